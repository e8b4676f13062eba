#pragma once
// Little-endian fields of the binary file forms: put/get at fixed offsets of a buffer, and a
// Writer and Reader that append and take them in order.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace plat::bytes {

static_assert(std::endian::native == std::endian::little,
              "the file forms are little-endian; a big-endian port needs byte swaps here");

// --- At fixed offsets: the caller sizes the buffer ------------------------------------------

namespace detail {
template <class T>
void put(void* b, std::size_t off, T v) {
  std::memcpy(static_cast<std::uint8_t*>(b) + off, &v, sizeof v);
}
template <class T>
T get(const void* b, std::size_t off) {
  T v;
  std::memcpy(&v, static_cast<const std::uint8_t*>(b) + off, sizeof v);
  return v;
}
}  // namespace detail

inline void putU8(void* b, std::size_t off, std::uint8_t v) { detail::put(b, off, v); }
inline void putU16(void* b, std::size_t off, std::uint16_t v) { detail::put(b, off, v); }
inline void putI16(void* b, std::size_t off, std::int16_t v) { detail::put(b, off, v); }
inline void putU32(void* b, std::size_t off, std::uint32_t v) { detail::put(b, off, v); }
inline void putI32(void* b, std::size_t off, std::int32_t v) { detail::put(b, off, v); }
inline void putF32(void* b, std::size_t off, float v) { detail::put(b, off, v); }
inline void putF64(void* b, std::size_t off, double v) { detail::put(b, off, v); }
inline void putBytes(void* b, std::size_t off, const void* p, std::size_t n) {
  if (n) std::memcpy(static_cast<std::uint8_t*>(b) + off, p, n);
}

inline std::uint8_t getU8(const void* b, std::size_t off) {
  return detail::get<std::uint8_t>(b, off);
}
inline std::uint16_t getU16(const void* b, std::size_t off) {
  return detail::get<std::uint16_t>(b, off);
}
inline std::int16_t getI16(const void* b, std::size_t off) {
  return detail::get<std::int16_t>(b, off);
}
inline std::uint32_t getU32(const void* b, std::size_t off) {
  return detail::get<std::uint32_t>(b, off);
}
inline std::int32_t getI32(const void* b, std::size_t off) {
  return detail::get<std::int32_t>(b, off);
}
inline float getF32(const void* b, std::size_t off) { return detail::get<float>(b, off); }
inline double getF64(const void* b, std::size_t off) { return detail::get<double>(b, off); }
inline void getBytes(const void* b, std::size_t off, void* p, std::size_t n) {
  if (n) std::memcpy(p, static_cast<const std::uint8_t*>(b) + off, n);
}

// --- In order -------------------------------------------------------------------------------

// Appends fields to the bytes it holds.
class Writer {
 public:
  void raw(const void* p, std::size_t n) {
    if (n) out_.append(static_cast<const char*>(p), n);
  }
  void raw(std::string_view s) { out_.append(s); }
  void zeros(std::size_t n) { out_.append(n, '\0'); }
  void u8(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
  void u16(std::uint16_t v) { append(v); }
  void i16(std::int16_t v) { append(v); }
  void u32(std::uint32_t v) { append(v); }
  void i32(std::int32_t v) { append(v); }
  void f32(float v) { append(v); }
  void f64(double v) { append(v); }
  // Overwrites a field already written (a length known only later).
  void patchU16(std::size_t at, std::uint16_t v) { putU16(field(at, sizeof v), 0, v); }
  void patchU32(std::size_t at, std::uint32_t v) { putU32(field(at, sizeof v), 0, v); }

  std::size_t size() const { return out_.size(); }
  const std::string& data() const { return out_; }
  std::string take() { return std::move(out_); }

 private:
  template <class T>
  void append(T v) {
    char b[sizeof v];
    std::memcpy(b, &v, sizeof v);
    out_.append(b, sizeof v);
  }
  char* field(std::size_t at, std::size_t n) {
    if (at > out_.size() || n > out_.size() - at)
      throw std::out_of_range("patch beyond the bytes written");
    return out_.data() + at;
  }
  std::string out_;
};

// Takes fields from a byte view. A read past the end takes nothing, yields zero and clears
// ok(); callers that check left() for a whole record first never see that.
class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  Reader(const void* p, std::size_t n) : in_(static_cast<const char*>(p), n) {}
  std::size_t left() const { return in_.size() - pos_; }
  std::size_t pos() const { return pos_; }
  bool ok() const { return ok_; }
  // False, leaving p as it was, when fewer than n bytes are left.
  bool raw(void* p, std::size_t n) {
    const char* s = take(n);
    if (s && n) std::memcpy(p, s, n);
    return s != nullptr;
  }
  // The next n bytes, or null (taking nothing) when fewer are left.
  const std::uint8_t* block(std::size_t n) {
    return reinterpret_cast<const std::uint8_t*>(take(n));
  }
  std::uint8_t u8() { return next<std::uint8_t>(); }
  std::uint16_t u16() { return next<std::uint16_t>(); }
  std::int16_t i16() { return next<std::int16_t>(); }
  std::uint32_t u32() { return next<std::uint32_t>(); }
  std::int32_t i32() { return next<std::int32_t>(); }
  float f32() { return next<float>(); }
  double f64() { return next<double>(); }

 private:
  const char* take(std::size_t n) {
    if (n > left()) {
      ok_ = false;
      return nullptr;
    }
    const char* s = in_.data() + pos_;
    pos_ += n;
    return s;
  }
  template <class T>
  T next() {
    const char* s = take(sizeof(T));
    return s ? detail::get<T>(s, 0) : T{};
  }
  std::string_view in_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace plat::bytes
