#pragma once
// What the autosampler tests share: a link that keeps what the models send and log, payloads
// written out as hex, and sample records written out byte by byte.
#include <cstdint>
#include <cstring>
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

// A sample as "sampler.pty" holds it: position, injections, method and volume at bytes 0, 1, 2
// and 4, then the texts at 8 (sample name), 40, 72, 104.
inline Bytes sampleBytes(std::uint8_t position, std::uint8_t injections, std::uint8_t method,
                         std::uint8_t volume, std::string_view project = {},
                         std::string_view group = {}, std::string_view file = {},
                         std::string_view name = {}) {
  Bytes b(200, 0);
  b[0] = position;
  b[1] = injections;
  b[2] = method;
  b[4] = volume;
  for (auto [at, text] : {std::pair{8, name}, {40, project}, {72, group}, {104, file}})
    std::memcpy(&b[std::size_t(at)], text.data(), text.size());
  return b;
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
