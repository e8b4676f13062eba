#pragma once
// The commands of a download as the hex the instrument protocol writes them in, pauses left out.
#include <cstdio>
#include <string>
#include <vector>

#include "instrument/condition_download.h"

namespace kvtest {

inline std::string hex(const inst::Command& c) {
  std::string out;
  char b[4];
  for (std::size_t i = 0; i < c.size(); ++i) {
    std::snprintf(b, sizeof b, i ? " %02X" : "%02X", c[i]);
    out += b;
  }
  return out;
}

inline std::vector<std::string> commandHex(const inst::DownloadSteps& steps) {
  std::vector<std::string> out;
  for (const auto& s : steps)
    if (s.command) out.push_back(hex(*s.command));
  return out;
}

}  // namespace kvtest
