/*
 * Assembles a byte string to compare with the contents of a file. The setters that take an offset
 * go through raw, which grows the buffer when needed; the append calls add at the current end.
 * Both kinds return the object, so calls can be chained. firstDiff turns a mismatch into a short
 * message.
 */
#pragma once
// Builds expected file bytes by offset, straight from the layout tables.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace kvtest {

class Bytes {
 public:
  explicit Bytes(std::size_t n = 0) : b_(n, '\0') {}
  // Numbers are copied as they lie in memory, so the result has the byte order of the host.
  Bytes& i32(std::size_t off, std::int32_t v) { return raw(off, &v, 4); }
  Bytes& u32(std::size_t off, std::uint32_t v) { return raw(off, &v, 4); }
  Bytes& i16(std::size_t off, std::int16_t v) { return raw(off, &v, 2); }
  Bytes& u16(std::size_t off, std::uint16_t v) { return raw(off, &v, 2); }
  Bytes& u8(std::size_t off, std::uint8_t v) { return raw(off, &v, 1); }
  Bytes& f32(std::size_t off, float v) { return raw(off, &v, 4); }
  Bytes& text(std::size_t off, std::string_view s) { return raw(off, s.data(), s.size()); }
  Bytes& append(std::string_view s) {
    b_ += s;
    return *this;
  }
  Bytes& appendI32(std::int32_t v) {
    b_.append(reinterpret_cast<const char*>(&v), 4);
    return *this;
  }
  const std::string& str() const { return b_; }
  std::size_t size() const { return b_.size(); }

 private:
  Bytes& raw(std::size_t off, const void* p, std::size_t n) {
    // A write beyond the end fills the gap with zeros: i32 at offset 8 of an empty buffer makes 12
    // bytes, the first 8 of them zero.
    if (b_.size() < off + n) b_.resize(off + n, '\0');
    std::memcpy(b_.data() + off, p, n);
    return *this;
  }
  std::string b_;
};

// Offset of the first difference, for readable failures.
inline std::string firstDiff(const std::string& a, const std::string& b) {
  // The common part is compared first; the sizes are reported only when it is equal.
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return "first difference at byte " + std::to_string(i);
  if (a.size() != b.size())
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
  return "equal";
}

}  // namespace kvtest
