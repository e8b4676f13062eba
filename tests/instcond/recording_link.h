#pragma once
// A link that keeps what the autosampler models send and log, and payloads written out as hex.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "instcond/sampler_commands.h"

namespace kvtest {

using Bytes = std::vector<std::uint8_t>;

// "20 A0 27 07 …" as bytes.
inline Bytes hex(std::string_view text) {
  Bytes out;
  int high = -1;
  for (char c : text) {
    int v = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (v < 0) continue;
    if (high < 0) {
      high = v;
    } else {
      out.push_back(std::uint8_t(high * 16 + v));
      high = -1;
    }
  }
  return out;
}

class RecordingLink : public kv::SamplerLink {
 public:
  void send(const inst::Command& c) override { sent.emplace_back(c.begin(), c.end()); }
  void audit(int code, const std::string& gbk) override {
    audits.push_back(std::to_string(code) + " " + gbk);
  }
  std::vector<Bytes> sent;
  std::vector<std::string> audits;
};

}  // namespace kvtest
