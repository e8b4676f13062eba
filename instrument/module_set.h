#pragma once
// A set of module bytes: the modules one routing row of received payloads applies to.
#include <array>
#include <cstdint>

namespace inst {

class ModuleSet {
 public:
  constexpr ModuleSet() = default;
  // One module; implicit, so a row names a single module as it stands.
  constexpr ModuleSet(std::uint8_t module) { bits_[module / kWord] |= bit(module); }

  static constexpr ModuleSet range(std::uint8_t first, std::uint8_t last) {
    ModuleSet s;
    for (int m = first; m <= last; ++m) s = s | ModuleSet(static_cast<std::uint8_t>(m));
    return s;
  }
  static constexpr ModuleSet all() { return range(0, kLast); }

  constexpr ModuleSet operator|(ModuleSet other) const {
    ModuleSet s;
    for (std::size_t i = 0; i < bits_.size(); ++i) s.bits_[i] = bits_[i] | other.bits_[i];
    return s;
  }
  constexpr ModuleSet without(ModuleSet other) const {
    ModuleSet s;
    for (std::size_t i = 0; i < bits_.size(); ++i) s.bits_[i] = bits_[i] & ~other.bits_[i];
    return s;
  }
  constexpr bool contains(std::uint8_t module) const {
    return (bits_[module / kWord] & bit(module)) != 0;
  }
  constexpr bool overlaps(ModuleSet other) const {
    for (std::size_t i = 0; i < bits_.size(); ++i)
      if (bits_[i] & other.bits_[i]) return true;
    return false;
  }

 private:
  static constexpr int kWord = 64;
  static constexpr std::uint8_t kLast = 255;
  static constexpr std::uint64_t bit(std::uint8_t module) {
    return std::uint64_t{1} << (module % kWord);
  }
  std::array<std::uint64_t, 4> bits_{};
};

}  // namespace inst
