#pragma once
// printf-style formatting with the program's fixed rules: C locale, exact binary ties
// rounded half away from zero, exponents with at least two digits.
// Arguments are type-checked at run time against the conversions; a mismatch gives
// "<bad format>" (and a warning on stderr) instead of undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace plat {

using FormatArg = std::variant<std::int64_t, std::uint64_t, double, std::string_view, const void*>;

// Formats with an explicit argument list. `ok` (optional) tells whether the format matched.
std::string vformat(std::string_view format, const std::vector<FormatArg>& args,
                    bool* ok = nullptr);

namespace detail {
template <typename T>
FormatArg toArg(const T& v) {
  using D = std::decay_t<T>;
  if constexpr (std::is_array_v<T> &&
                std::is_same_v<std::remove_cv_t<std::remove_extent_t<T>>, char>) {
    // A fixed char field: its text ends at the first zero or at the end of the array.
    std::size_t n = 0;
    while (n < std::extent_v<T> && v[n] != 0) ++n;
    return std::string_view(v, n);
  } else if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>) {
    return v ? std::string_view(v) : std::string_view("(null)");
  } else if constexpr (std::is_same_v<D, bool>)
    return std::int64_t(v);
  else if constexpr (std::is_same_v<D, char> || std::is_same_v<D, signed char>)
    return std::int64_t(v);
  else if constexpr (std::is_same_v<D, unsigned char>)
    return std::uint64_t(v);
  else if constexpr (std::is_enum_v<D>)
    return std::int64_t(static_cast<std::underlying_type_t<D>>(v));
  else if constexpr (std::is_integral_v<D> && std::is_signed_v<D>)
    return std::int64_t(v);
  else if constexpr (std::is_integral_v<D>)
    return std::uint64_t(v);
  else if constexpr (std::is_floating_point_v<D>)
    return double(v);
  else if constexpr (std::is_convertible_v<const T&, std::string_view>)
    return std::string_view(v);
  else if constexpr (std::is_pointer_v<D>)
    return static_cast<const void*>(v);
  else
    static_assert(sizeof(T) == 0, "unsupported format argument");
}
}  // namespace detail

// plat::fmt("%.3f min", t) -> GBK/ASCII bytes. %s takes GBK text (std::string, string_view, const
// char*).
template <typename... A>
std::string fmt(std::string_view format, const A&... args) {
  return vformat(format, std::vector<FormatArg>{detail::toArg(args)...});
}

// One number for an axis or readout: a value that rounds to zero shows no sign ("-0.00" is
// "0.00"), since a scale that starts a hair below zero still starts at zero to the reader.
std::string fmtNoNegativeZero(std::string_view format, double v);

// C-locale parsers like the classic C functions: skip blanks, optional sign, digits, optional
// fraction and exponent; stop at the first other character; 0 when there is no number.
// No hex floats, no inf/nan. atoiC saturates to the int range.
double atofC(std::string_view s);
int atoiC(std::string_view s);
long long atollC(std::string_view s);
// Decimal text as a whole number of tenths, exactly (no binary fraction in between): blanks
// around, an optional sign, digits with an optional fraction whose digits after the first are
// cut ("2.3" -> 23, "2.55" -> 25, "-.5" -> -5, "80" -> 800). nullopt for anything else (no
// digit, another character, an exponent, more than 15 digits before the point).
std::optional<std::int64_t> parseTenths(std::string_view s);
// Comma-separated lists built on the parsers above ("1, 2.5,3" -> {1, 2.5, 3}).
std::vector<double> parseFloatList(std::string_view s);
std::vector<int> parseIntList(std::string_view s);

}  // namespace plat
