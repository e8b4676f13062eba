#pragma once
// How code names a text of the string tables. Each folder names the texts it shows once, in its
// `texts.h` (`inline constexpr plat::TextId stopped{62158};` in namespace `txt::<folder>`), and
// uses those names everywhere else. The tables keep their keys as they are: the numbers the
// program has always given its strings, and named keys ("status.flow", "dlg.356.label").
// Texts a form shows come from its description (form_description.h) and are not named here.
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

class TextId {
 public:
  // A numbered string of the tables.
  explicit constexpr TextId(std::uint32_t number) : number_(number) {}
  // A named key of the tables. The key must outlive the id: a literal, or a key the caller
  // composed and holds (a menu item's command, a row of a table of texts).
  explicit constexpr TextId(std::string_view key) : key_(key) {}

  // The key in the tables.
  std::string key() const { return number_ != 0 ? std::to_string(number_) : std::string(key_); }
  constexpr bool operator==(const TextId& other) const {
    return number_ == other.number_ && key_ == other.key_;
  }

 private:
  std::uint32_t number_ = 0;
  std::string_view key_;
};

}  // namespace plat
