#pragma once
// Membership of peaks in the tail-peak ranges. A range (first, last) holds the peaks first..last
// when first >= 0; its tailing peak is first when first <= last. The ranges come as two parallel
// lists of any order and content (a damaged file may store any pairs).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv::engine {

using TailList = std::vector<std::int32_t>;

// Whether peak k lies in one of the ranges, asking every range.
inline bool inAnyTailRange(const TailList& firsts, const TailList& lasts, int k) {
  for (std::size_t r = 0; r < firsts.size() && r < lasts.size(); ++r)
    if (firsts[r] >= 0 && firsts[r] <= k && k <= lasts[r]) return true;
  return false;
}

// Whether peak k is the tailing peak of one of the ranges, asking every range.
inline bool startsAnyTailRange(const TailList& firsts, const TailList& lasts, int k) {
  for (std::size_t r = 0; r < firsts.size() && r < lasts.size(); ++r)
    if (firsts[r] == k && k <= lasts[r]) return true;
  return false;
}

// A list as detection makes it: every range holds its tailing peak (0 <= first <= last) and ends
// before the next one begins, so firsts and lasts both ascend. Erasing or inserting peaks keeps a
// list orderly; such a list is searched by halves.
inline bool tailRangesOrderly(const TailList& firsts, const TailList& lasts) {
  if (firsts.size() != lasts.size()) return false;
  for (std::size_t r = 0; r < firsts.size(); ++r) {
    if (firsts[r] < 0 || firsts[r] > lasts[r]) return false;
    if (r + 1 < firsts.size() && lasts[r] >= firsts[r + 1]) return false;
  }
  return true;
}

// Lookups in an orderly list: the index of the range, or -1 when there is none. Each is the first
// (and only) range that the walk over the whole list would find.
inline std::ptrdiff_t orderlyRangeHolding(const TailList& firsts, const TailList& lasts, int k) {
  const auto r = std::upper_bound(firsts.begin(), firsts.end(), k) - firsts.begin() - 1;
  return r >= 0 && k <= lasts[static_cast<std::size_t>(r)] ? r : -1;
}
inline std::ptrdiff_t orderlyRangeStartingAt(const TailList& firsts, int k) {
  const auto it = std::lower_bound(firsts.begin(), firsts.end(), k);
  return it != firsts.end() && *it == k ? it - firsts.begin() : -1;
}
inline std::ptrdiff_t orderlyRangeEndingAt(const TailList& lasts, int k) {
  const auto it = std::lower_bound(lasts.begin(), lasts.end(), k);
  return it != lasts.end() && *it == k ? it - lasts.begin() : -1;
}
// The first range that lies wholly inside [a, b] (first >= a, last <= b).
inline std::ptrdiff_t orderlyRangeWithin(const TailList& firsts, const TailList& lasts, int a,
                                         int b) {
  const auto r = std::lower_bound(firsts.begin(), firsts.end(), a) - firsts.begin();
  return static_cast<std::size_t>(r) < lasts.size() && lasts[static_cast<std::size_t>(r)] <= b ? r
                                                                                               : -1;
}

// The same two answers for every peak of a window [lo, hi), marked range by range: one pass over
// the ranges and one over the window, where asking peak by peak costs a pass over the ranges for
// each peak. A loop over the peaks of a long run with many ranges takes these once. The marks
// hold while the ranges stay as they are; a peak outside the window is asked of the ranges.
class TailMarks {
 public:
  TailMarks(const TailList& firsts, const TailList& lasts, int lo, int hi)
      : TailMarks(firsts, lasts, lo, hi, 0, std::min(firsts.size(), lasts.size())) {}

  // For an orderly list (tailRangesOrderly): the ranges that reach into the window are found by
  // binary search, and only they are marked.
  static TailMarks ofOrderly(const TailList& firsts, const TailList& lasts, int lo, int hi) {
    const auto from = std::lower_bound(lasts.begin(), lasts.end(), lo) - lasts.begin();
    const auto to = std::lower_bound(firsts.begin(), firsts.end(), hi) - firsts.begin();
    return TailMarks(firsts, lasts, lo, hi, static_cast<std::size_t>(from),
                     static_cast<std::size_t>(std::max(from, to)));
  }

  bool inRange(int k) const {
    return within(k) ? (marks_[index(k)] & kIn) != 0 : inAnyTailRange(firsts_, lasts_, k);
  }
  bool start(int k) const {
    return within(k) ? (marks_[index(k)] & kStart) != 0 : startsAnyTailRange(firsts_, lasts_, k);
  }

 private:
  static constexpr unsigned char kIn = 1, kStart = 2;

  // Marks from the ranges rFrom..rTo - 1, which must be every range that reaches into the window.
  TailMarks(const TailList& firsts, const TailList& lasts, int lo, int hi, std::size_t rFrom,
            std::size_t rTo)
      : firsts_(firsts), lasts_(lasts), lo_(lo), hi_(std::max(lo, hi)) {
    const std::size_t width = static_cast<std::size_t>(std::int64_t{hi_} - lo_);
    marks_.assign(width + 1, 0);
    // Range starts and ends as steps of a running count: +1 where a range begins to cover the
    // window, -1 after it stops.
    std::vector<std::int32_t> steps(width + 1, 0);
    for (std::size_t r = rFrom; r < rTo; ++r) {
      const int f = firsts[r], l = lasts[r];
      if (f >= lo_ && f < hi_ && f <= l) marks_[static_cast<std::size_t>(f - lo_)] = kStart;
      if (f < 0) continue;
      const int a = std::max(f, lo_), b = std::min(l, hi_ - 1);
      if (a > b) continue;
      ++steps[static_cast<std::size_t>(a - lo_)];
      --steps[static_cast<std::size_t>(b - lo_) + 1];
    }
    std::int32_t covering = 0;
    for (std::size_t i = 0; i < width; ++i) {
      covering += steps[i];
      if (covering > 0) marks_[i] |= kIn;
    }
  }

  bool within(int k) const { return k >= lo_ && k < hi_; }
  std::size_t index(int k) const { return static_cast<std::size_t>(k - lo_); }

  const TailList& firsts_;
  const TailList& lasts_;
  int lo_, hi_;
  std::vector<unsigned char> marks_;
};

}  // namespace kv::engine
