#pragma once
// Minimum and maximum of any range of a long sample vector in logarithmic time, so that a
// picture costs the same whether a pixel column covers ten samples or ten thousand.
//
// Level k keeps the extremes of aligned blocks of 16^(k+1) samples. Appended samples are taken
// in by extend(); samples changed in place need rebuild(). Only finite samples count: a value
// that is not a number or infinite (a damaged file) has no place on a scale.
#include <cstddef>
#include <utility>
#include <vector>

namespace kv {

class MinMaxPyramid {
 public:
  // Takes in the samples appended since the last call (all of them after a shrink).
  void extend(const std::vector<float>& samples);
  void rebuild(const std::vector<float>& samples);
  // Room for n samples, so that taking them in stretch by stretch moves nothing.
  void reserve(std::size_t n);
  void clear();
  std::size_t size() const { return count_; }

  // Extremes of the finite samples of [from, to) (clipped to what was taken in); false, and
  // min and max left as they are, when the range holds none.
  bool minMax(const std::vector<float>& samples, std::size_t from, std::size_t to, float& min,
              float& max) const;

 private:
  static constexpr std::size_t kFanShift = 4;  // 16 children per block
  struct Level {
    std::vector<float> min, max;
  };
  std::vector<Level> levels_;
  std::size_t count_ = 0;
};

}  // namespace kv
