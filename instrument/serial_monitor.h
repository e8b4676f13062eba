#pragma once
// The serial monitor's text: the raw bytes of the line as lower-case hex, 20 bytes to a line.
// While it is shown the link runs in raw mode, so every chunk the reader takes arrives here
// unframed (and no packet reaches the windows). A line carries over from one chunk to the next.
#include <cstdint>
#include <span>
#include <string>

#include "instrument/texts.h"

namespace inst {

class SerialMonitor {
 public:
  static constexpr int kBytesPerLine = 20;
  // The text the monitor keeps; beyond it the oldest lines go.
  static constexpr std::size_t kTextLimit = 300000;

  // Appends the chunk as "%02x " per byte with "\r\n" after every 20th byte of a line; nothing
  // while receiving is off (chunks are dropped, not queued).
  void AddData(std::span<const std::uint8_t> bytes);
  // Command 1043: receiving on or off; the button then reads "停止" while receiving and "接收"
  // while not.
  void toggleReceiving() { receiving_ = !receiving_; }
  bool receiving() const { return receiving_; }
  plat::TextId receiveButtonText() const {
    return receiving_ ? txt::instrument::stopButton : txt::instrument::receiveButton;
  }
  // Command 1050: the text is emptied (the line count carries on, as the shown text does).
  void clear() { text_.clear(); }
  const std::string& text() const { return text_; }
  // Command 1370: the text exactly as shown, into a new file. False when it was not written.
  bool exportTo(const std::string& path) const;

 private:
  std::string text_;
  int lineCount_ = 0;
  bool receiving_ = true;
};

}  // namespace inst
