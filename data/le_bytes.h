/*
 * Copies fixed-width numbers and raw byte runs between a byte buffer and native values, each at a
 * byte offset the caller gives. The put and get halves mirror each other, so a field written at
 * one offset reads back bit for bit from the same one. Bounds are not checked: the buffer must
 * hold at least offset plus width bytes.
 */
#pragma once
// Little-endian fields at fixed offsets of a byte buffer (the disk forms).
#include <bit>
#include <cstdint>
#include <cstring>

namespace kv::le {

static_assert(std::endian::native == std::endian::little,
              "disk forms are little-endian; a big-endian port needs byte swaps here");

inline void putU8(std::uint8_t* b, std::size_t off, std::uint8_t v) { b[off] = v; }
// memcpy is used instead of a pointer cast because an offset may be unaligned for the type.
// Example: putU16 of 0x0102 at offset 4 stores 0x02 in b[4] and 0x01 in b[5].
inline void putU16(std::uint8_t* b, std::size_t off, std::uint16_t v) { std::memcpy(b + off, &v, 2); }
inline void putI16(std::uint8_t* b, std::size_t off, std::int16_t v) { std::memcpy(b + off, &v, 2); }
inline void putU32(std::uint8_t* b, std::size_t off, std::uint32_t v) { std::memcpy(b + off, &v, 4); }
inline void putI32(std::uint8_t* b, std::size_t off, std::int32_t v) { std::memcpy(b + off, &v, 4); }
inline void putF32(std::uint8_t* b, std::size_t off, float v) { std::memcpy(b + off, &v, 4); }
inline void putBytes(std::uint8_t* b, std::size_t off, const void* p, std::size_t n) { std::memcpy(b + off, p, n); }

inline std::uint8_t getU8(const std::uint8_t* b, std::size_t off) { return b[off]; }
inline std::uint16_t getU16(const std::uint8_t* b, std::size_t off) { std::uint16_t v; std::memcpy(&v, b + off, 2); return v; }
inline std::int16_t getI16(const std::uint8_t* b, std::size_t off) { std::int16_t v; std::memcpy(&v, b + off, 2); return v; }
inline std::uint32_t getU32(const std::uint8_t* b, std::size_t off) { std::uint32_t v; std::memcpy(&v, b + off, 4); return v; }
inline std::int32_t getI32(const std::uint8_t* b, std::size_t off) { std::int32_t v; std::memcpy(&v, b + off, 4); return v; }
inline float getF32(const std::uint8_t* b, std::size_t off) { float v; std::memcpy(&v, b + off, 4); return v; }
inline void getBytes(const std::uint8_t* b, std::size_t off, void* p, std::size_t n) { std::memcpy(p, b + off, n); }

}  // namespace kv::le
