#pragma once
// The disk form of a binary record, described once as a table of fields, and the reader and
// writer that table drives. A description names each stored member with the offset of its
// bytes; the width comes from the member's type:
//
//   inline constexpr auto kStepDisk = plat::layout::record<Step, 12>(
//       field<&Step::time>(0), field<&Step::value>(4), field<&Step::op>(8), field<&Step::pad>(10));
//
//   kStepDisk.encode(step, bytes);   // exactly 12 bytes
//   kStepDisk.decode(bytes, step);
//
// Kinds of field:
//   field<&R::m>(off)          a number (8, 16, 32 or 64-bit integer, float, double, enum), an
//                              array of numbers, a char[] text or uint8_t[] reserved bytes. Texts
//                              and reserved bytes are copied as they stand, so a record read and
//                              written again is byte-identical; read texts with text<&R::m>().
//   field<&R::m, fn>(off)      the same, stored as fn(member) (a value normalised on writing).
//   nested<&R::m>(off, L)      a record (or an array of records) with a description L of its own.
//   count<&S::n, get>(off)     a value derived from the record, such as the length of an array
//                              stored after it: written as get(record), read into side.n of a
//                              side structure passed to decode (ignored when none is passed).
//   padding<&R::m>(off)        bytes written as zero; the member is cleared on reading.
//   zeros(off, n)              bytes no member holds: written as zero, ignored on reading.
//
// record<R, Size>(...) refuses at compile time a description whose fields overlap, leave a gap or
// pass the end of the record. Numbers are little-endian (plat/core/bytes.h asserts the host is).
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "plat/core/bytes.h"
#include "plat/core/clock.h"

namespace plat::layout {

namespace detail {

template <class M>
struct MemberOf;
template <class C, class T>
struct MemberOf<T C::*> {
  using Class = C;
  using Type = T;
};
template <auto M>
using ClassOf = typename MemberOf<decltype(M)>::Class;
template <auto M>
using TypeOf = typename MemberOf<decltype(M)>::Type;

// Types whose bytes are their disk form on a little-endian host. Not bool: a stored byte other
// than 0 or 1 would be no valid bool.
template <class T>
inline constexpr bool kPlain =
    (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T>;
template <class T, std::size_t N>
inline constexpr bool kPlain<T[N]> = kPlain<T>;

template <class T>
struct Extent {
  using Element = T;
  static constexpr std::size_t count = 1;
};
template <class T, std::size_t N>
struct Extent<T[N]> {
  using Element = T;
  static constexpr std::size_t count = N;
};

}  // namespace detail

// The bytes of one field.
struct Span {
  std::size_t offset = 0;
  std::size_t width = 0;
};

enum class Problem { None, Overlap, Gap, PastEnd };

template <auto M, auto WriteAs = nullptr>
struct Field {
  using Record = detail::ClassOf<M>;
  using Type = detail::TypeOf<M>;
  static_assert(detail::kPlain<Type>, "a field holds numbers, texts or bytes; use nested<>");
  static constexpr std::size_t width = sizeof(Type);
  std::size_t offset;

  constexpr Span span() const { return {offset, width}; }
  [[gnu::always_inline]] void put(const Record& r, std::uint8_t* out) const {
    if constexpr (std::is_null_pointer_v<decltype(WriteAs)>) {
      std::memcpy(out + offset, &(r.*M), width);
    } else {
      const Type v = WriteAs(r.*M);
      std::memcpy(out + offset, &v, width);
    }
  }
  template <class... Side>
  [[gnu::always_inline]] void get(const std::uint8_t* in, Record& r, Side&...) const {
    std::memcpy(&(r.*M), in + offset, width);
  }
};

template <auto M, class L>
struct Nested {
  using Record = detail::ClassOf<M>;
  using Extent = detail::Extent<detail::TypeOf<M>>;
  static_assert(std::is_same_v<typename Extent::Element, typename L::Record>,
                "the nested description is not that of the member");
  static constexpr std::size_t width = L::size * Extent::count;
  std::size_t offset;
  L layout;

  constexpr Span span() const { return {offset, width}; }
  [[gnu::always_inline]] void put(const Record& r, std::uint8_t* out) const {
    if constexpr (!std::is_array_v<detail::TypeOf<M>>)
      layout.encode(r.*M, out + offset);
    else
      layout.encodeArray(r.*M, Extent::count, out + offset);
  }
  template <class... Side>
  [[gnu::always_inline]] void get(const std::uint8_t* in, Record& r, Side&...) const {
    if constexpr (!std::is_array_v<detail::TypeOf<M>>)
      layout.decode(in + offset, r.*M);
    else
      layout.decodeArray(in + offset, Extent::count, r.*M);
  }
};

template <auto S, auto Get>
struct Count {
  using SideRecord = detail::ClassOf<S>;
  using Type = detail::TypeOf<S>;
  static_assert(detail::kPlain<Type> && !std::is_array_v<Type>);
  static constexpr std::size_t width = sizeof(Type);
  std::size_t offset;

  constexpr Span span() const { return {offset, width}; }
  template <class Record>
  [[gnu::always_inline]] void put(const Record& r, std::uint8_t* out) const {
    const Type v = static_cast<Type>(std::invoke(Get, r));
    std::memcpy(out + offset, &v, width);
  }
  template <class Record, class... Side>
  [[gnu::always_inline]] void get([[maybe_unused]] const std::uint8_t* in, Record&,
                                  Side&... side) const {
    (store(in, side), ...);
  }

 private:
  template <class Target>
  [[gnu::always_inline]] void store(const std::uint8_t* in, Target& side) const {
    if constexpr (std::is_same_v<Target, SideRecord>) std::memcpy(&(side.*S), in + offset, width);
  }
};

template <auto M>
struct Padding {
  using Record = detail::ClassOf<M>;
  static_assert(detail::kPlain<detail::TypeOf<M>>);
  static constexpr std::size_t width = sizeof(detail::TypeOf<M>);
  std::size_t offset;

  constexpr Span span() const { return {offset, width}; }
  [[gnu::always_inline]] void put(const Record&, std::uint8_t* out) const {
    std::memset(out + offset, 0, width);
  }
  template <class... Side>
  [[gnu::always_inline]] void get(const std::uint8_t*, Record& r, Side&...) const {
    std::memset(&(r.*M), 0, width);
  }
};

struct Zeros {
  std::size_t offset;
  std::size_t width;

  constexpr Span span() const { return {offset, width}; }
  template <class Record>
  [[gnu::always_inline]] void put(const Record&, std::uint8_t* out) const {
    std::memset(out + offset, 0, width);
  }
  template <class Record, class... Side>
  [[gnu::always_inline]] void get(const std::uint8_t*, Record&, Side&...) const {}
};

namespace detail {
// Whether field kind F stores member M.
template <auto M, class F>
inline constexpr bool kHolds = false;
template <auto M, auto W>
inline constexpr bool kHolds<M, Field<M, W>> = true;
template <auto M, class L>
inline constexpr bool kHolds<M, Nested<M, L>> = true;
template <auto M>
inline constexpr bool kHolds<M, Padding<M>> = true;
}  // namespace detail

template <auto M, auto WriteAs = nullptr>
constexpr Field<M, WriteAs> field(std::size_t offset) {
  return {offset};
}
template <auto M, class L>
constexpr Nested<M, L> nested(std::size_t offset, const L& layout) {
  return {offset, layout};
}
template <auto S, auto Get>
constexpr Count<S, Get> count(std::size_t offset) {
  return {offset};
}
template <auto M>
constexpr Padding<M> padding(std::size_t offset) {
  return {offset};
}
constexpr Zeros zeros(std::size_t offset, std::size_t width) { return {offset, width}; }

// Whether fields with these spans fill a record of `size` bytes exactly, each byte once.
template <std::size_t N>
constexpr Problem check(std::size_t size, std::array<Span, N> spans) {
  std::sort(spans.begin(), spans.end(),
            [](const Span& a, const Span& b) { return a.offset < b.offset; });
  std::size_t end = 0;
  for (const Span& s : spans) {
    if (s.offset > size || s.width > size - s.offset) return Problem::PastEnd;
    if (s.offset < end) return Problem::Overlap;
    if (s.offset > end) return Problem::Gap;
    end = s.offset + s.width;
  }
  return end == size ? Problem::None : Problem::Gap;
}
template <class... F>
constexpr Problem check(std::size_t size, const F&... fields) {
  return check(size, std::array<Span, sizeof...(F)>{fields.span()...});
}

template <class R, std::size_t Size, class... F>
struct Layout {
  using Record = R;
  static constexpr std::size_t size = Size;
  std::tuple<F...> fields;

  // Writes exactly `size` bytes.
  [[gnu::always_inline]] void encode(const R& r, std::uint8_t* out) const {
    encodeEach(r, out, std::index_sequence_for<F...>{});
  }
  // Reads exactly `size` bytes. Derived values (count<>) go to the side structures given.
  template <class... Side>
  [[gnu::always_inline]] void decode(const std::uint8_t* in, R& r, Side&... side) const {
    decodeEach(in, r, std::index_sequence_for<F...>{}, side...);
  }
  void encodeArray(const R* items, std::size_t n, std::uint8_t* out) const {
    for (std::size_t i = 0; i < n; ++i) encode(items[i], out + i * size);
  }
  void decodeArray(const std::uint8_t* in, std::size_t n, R* items) const {
    for (std::size_t i = 0; i < n; ++i) decode(in + i * size, items[i]);
  }
  std::array<std::uint8_t, Size> bytes(const R& r) const {
    std::array<std::uint8_t, Size> b;
    encode(r, b.data());
    return b;
  }

  // Where member M is stored.
  template <auto M>
  constexpr std::size_t offsetOf() const {
    static_assert((detail::kHolds<M, F> || ...), "the description has no such member");
    std::size_t at = 0;
    std::apply([&](const auto&... f) { ((at = detail::kHolds<M, F> ? f.offset : at), ...); },
               fields);
    return at;
  }
  // Member M alone, from a record's bytes (a prefix that holds the field will do).
  template <auto M>
  detail::TypeOf<M> read(const std::uint8_t* in) const {
    static_assert(!std::is_array_v<detail::TypeOf<M>>, "use text<> for a text");
    detail::TypeOf<M> v;
    std::memcpy(&v, in + offsetOf<M>(), sizeof v);
    return v;
  }
  // Text member M from a record's bytes, up to its first zero byte and never past the end of
  // its field.
  template <auto M>
  std::string_view text(const std::uint8_t* in) const {
    const char* p = reinterpret_cast<const char*>(in + offsetOf<M>());
    const std::size_t n = sizeof(detail::TypeOf<M>);
    const void* zero = std::memchr(p, 0, n);
    return {p, zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - p) : n};
  }

 private:
  // Inlined whole, so that the offsets of a constant description fold into the code: the hot
  // paths (peak lists, component rows) then run as fast as hand-written field copies.
  template <std::size_t... I>
  [[gnu::always_inline]] void encodeEach(const R& r, std::uint8_t* out,
                                         std::index_sequence<I...>) const {
    (std::get<I>(fields).put(r, out), ...);
  }
  template <std::size_t... I, class... Side>
  [[gnu::always_inline]] void decodeEach(const std::uint8_t* in, R& r, std::index_sequence<I...>,
                                         Side&... side) const {
    (std::get<I>(fields).get(in, r, side...), ...);
  }
};

// The description of record R, `Size` bytes on disk. Fields that overlap, leave a gap or pass
// the end stop the build.
template <class R, std::size_t Size, class... F>
consteval Layout<R, Size, F...> record(F... fields) {
  if (check(Size, fields...) != Problem::None)
    throw "the fields of a record must cover its bytes once each";
  return {{fields...}};
}

// Records in order from a byte reader, and to a byte writer.
template <class L, class... Side>
bool readRecord(bytes::Reader& in, const L& layout, typename L::Record& r, Side&... side) {
  const std::uint8_t* b = in.block(L::size);
  if (!b) return false;
  layout.decode(b, r, side...);
  return true;
}
template <class L>
void writeRecord(bytes::Writer& out, const L& layout, const typename L::Record& r) {
  out.raw(layout.bytes(r).data(), L::size);
}

// The 16-byte time stamp of the file heads: year, month, day of week, day, hour, minute,
// second, milliseconds.
inline constexpr auto kSysTimeDisk = record<SysTime, 16>(
    field<&SysTime::year>(0), field<&SysTime::month>(2), field<&SysTime::dayOfWeek>(4),
    field<&SysTime::day>(6), field<&SysTime::hour>(8), field<&SysTime::minute>(10),
    field<&SysTime::second>(12), field<&SysTime::milliseconds>(14));

}  // namespace plat::layout
