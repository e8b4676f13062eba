/*
 * Lays out command parameters in a fixed 12-byte block, each value at a fixed offset. The public
 * fillers differ only in how they split the block into 8-, 16- and 32-bit fields, and they reach
 * it through three small put helpers that fix the byte order whatever the host's is. None of them
 * clears the block first: SetCommand stops after byte 3, while the others cover all 12 bytes.
 */
#include "instrument/inst_cmd_param.h"

// For example, -2 becomes 0xFFFE, stored as FE then FF. The index is not checked, so at may be 10
// at most.
void InstCmdParam::put16(int at, std::int16_t v) {
  const auto u = static_cast<std::uint16_t>(v);
  bytes_[at] = static_cast<std::uint8_t>(u);
  bytes_[at + 1] = static_cast<std::uint8_t>(u >> 8);
}

void InstCmdParam::put32(int at, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  // Shifts of 0, 8, 16 and 24 take the lowest byte first: 0x00012345 is stored as 45 23 01 00.
  // Here at may be 8 at most.
  for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<std::uint8_t>(u >> (8 * i));
}

void InstCmdParam::SetCommand(std::uint8_t code, std::uint8_t value) {
  put8(0, code);
  put8(1, value);
  put8(2, 0);
  put8(3, 0);
}

void InstCmdParam::Set(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                       std::int32_t l4, std::int32_t l8) {
  put8(0, b0);
  put8(1, b1);
  put8(2, b2);
  put8(3, b3);
  put32(4, l4);
  put32(8, l8);
}

void InstCmdParam::SetFields(std::uint8_t b0, std::uint8_t b1, std::int16_t w2, std::int32_t l4,
                             std::int32_t l8) {
  put8(0, b0);
  put8(1, b1);
  put16(2, w2);
  put32(4, l4);
  put32(8, l8);
}

void InstCmdParam::SetLongs(std::int32_t l0, std::int32_t l4, std::int32_t l8) {
  put32(0, l0);
  put32(4, l4);
  put32(8, l8);
}

void InstCmdParam::SetShorts(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                             std::int16_t w4, std::int16_t w6, std::int16_t w8, std::int16_t w10,
                             std::int16_t) {
  put8(0, b0);
  put8(1, b1);
  put8(2, b2);
  put8(3, b3);
  put16(4, w4);
  put16(6, w6);
  put16(8, w8);
  // This fills bytes 10 and 11, the end of the block, so the unnamed last argument has no place
  // left.
  put16(10, w10);
}

void InstCmdParam::SetSixShorts(std::int16_t w0, std::int16_t w2, std::int16_t w4, std::int16_t w6,
                                std::int16_t w8, std::int16_t w10) {
  put16(0, w0);
  put16(2, w2);
  put16(4, w4);
  put16(6, w6);
  put16(8, w8);
  put16(10, w10);
}

void InstCmdParam::SetShortsLong(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                                 std::int16_t w4, std::int16_t w6, std::int32_t l8) {
  put8(0, b0);
  put8(1, b1);
  put8(2, b2);
  put8(3, b3);
  put16(4, w4);
  put16(6, w6);
  put32(8, l8);
}

void InstCmdParam::SetFiveShorts(std::uint8_t b0, std::uint8_t b1, std::int16_t w2, std::int16_t w4,
                                 std::int16_t w6, std::int16_t w8, std::int16_t w10, std::int16_t) {
  put8(0, b0);
  put8(1, b1);
  put16(2, w2);
  put16(4, w4);
  put16(6, w6);
  put16(8, w8);
  put16(10, w10);
}
