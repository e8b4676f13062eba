#pragma once
// A payload as the instrument sends it: address 0x20, module and command, three 32-bit
// little-endian words at offsets 4, 8 and 12, and the checksum filled in.
#include <cstdint>
#include <vector>

#include "instrument/inst_packet.h"

namespace kvtest {

inline std::vector<std::uint8_t> instPayload(std::uint8_t module, std::uint8_t command,
                                             std::uint32_t l4 = 0, std::uint32_t l8 = 0,
                                             std::uint32_t l12 = 0) {
  std::vector<std::uint8_t> p(16, 0);
  p[0] = 0x20;
  p[1] = module;
  p[2] = command;
  for (int i = 0; i < 4; ++i) {
    p[std::size_t(4 + i)] = std::uint8_t(l4 >> (8 * i));
    p[std::size_t(8 + i)] = std::uint8_t(l8 >> (8 * i));
    p[std::size_t(12 + i)] = std::uint8_t(l12 >> (8 * i));
  }
  p[3] = inst::checksumOf(p);
  return p;
}

}  // namespace kvtest
