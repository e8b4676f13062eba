#pragma once
// The 12 parameter bytes of an instrument command (payload bytes 4 to 15), little-endian.
// Each filler writes only its own fields, in layout order; start from the zeroing constructor.
#include <array>
#include <cstdint>

class InstCmdParam {
 public:
  InstCmdParam() = default;  // all 12 bytes 0

  // byte 0 = sub-command, byte 1 = value, bytes 2 and 3 = 0 (control command 0x81)
  void SetCommand(std::uint8_t code, std::uint8_t value);
  // bytes 0 to 3, int32 at 4, int32 at 8
  void Set(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::int32_t l4,
           std::int32_t l8);
  // byte 0, byte 1, int16 at 2, int32 at 4, int32 at 8
  void SetFields(std::uint8_t b0, std::uint8_t b1, std::int16_t w2, std::int32_t l4,
                 std::int32_t l8);
  // int32 at 0, 4, 8
  void SetLongs(std::int32_t l0, std::int32_t l4, std::int32_t l8);
  // bytes 0 to 3, int16 at 4, 6, 8, 10; the last argument is accepted and ignored
  void SetShorts(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                 std::int16_t w4, std::int16_t w6, std::int16_t w8, std::int16_t w10,
                 std::int16_t ignored = 0);
  // int16 at 0, 2, 4, 6, 8, 10
  void SetSixShorts(std::int16_t w0, std::int16_t w2, std::int16_t w4, std::int16_t w6,
                    std::int16_t w8, std::int16_t w10);
  // bytes 0 to 3, int16 at 4 and 6, int32 at 8
  void SetShortsLong(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                     std::int16_t w4, std::int16_t w6, std::int32_t l8);
  // byte 0, byte 1, int16 at 2, 4, 6, 8, 10; the last argument is accepted and ignored
  void SetFiveShorts(std::uint8_t b0, std::uint8_t b1, std::int16_t w2, std::int16_t w4,
                     std::int16_t w6, std::int16_t w8, std::int16_t w10, std::int16_t ignored = 0);

  const std::array<std::uint8_t, 12>& bytes() const { return bytes_; }
  bool operator==(const InstCmdParam&) const = default;

 private:
  void put8(int at, std::uint8_t v) { bytes_[at] = v; }
  void put16(int at, std::int16_t v);
  void put32(int at, std::int32_t v);

  std::array<std::uint8_t, 12> bytes_{};
};
static_assert(sizeof(InstCmdParam) == 12);
