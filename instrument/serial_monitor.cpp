/*
 * Turns received bytes into hex rows that carry on from chunk to chunk, drops the oldest rows once
 * the text passes its limit, and writes the kept text to a file on request.
 */
#include "instrument/serial_monitor.h"

#include "plat/core/files.h"

namespace inst {

void SerialMonitor::AddData(std::span<const std::uint8_t> bytes) {
  if (!receiving_) return;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string chunk;
  chunk.reserve(bytes.size() * 3 + bytes.size() / kBytesPerLine * 2 + 2);
  for (const std::uint8_t b : bytes) {
    chunk += kHex[b >> 4];
    chunk += kHex[b & 0xF];
    chunk += ' ';
    if (++lineCount_ == kBytesPerLine) {
      chunk += "\r\n";
      lineCount_ = 0;
    }
  }
  text_ += chunk;
  if (text_.size() > kTextLimit) {
    // A monitor left open keeps showing the newest bytes: whole old lines go.
    std::size_t cut = text_.size() - kTextLimit;
    // With 300050 characters in rows of 62, cut is 50, the break is found at 60 and 62 characters
    // go.
    const std::size_t lineEnd = text_.find("\r\n", cut);
    cut = lineEnd == std::string::npos ? text_.size() : lineEnd + 2;
    text_.erase(0, cut);
  }
}

bool SerialMonitor::exportTo(const std::string& path) const {
  return plat::fs::writeFileAtomic(path, text_);
}

}  // namespace inst
