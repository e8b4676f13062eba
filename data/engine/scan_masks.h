#pragma once
// The events the positive scan of the detector acts on, as bit tables over one block of samples:
// one bit per sample (bit b of word k is sample base () + 64 k + b). With them the scan jumps from
// one event of its state to the next with a few word operations instead of branching on every
// sample, where the noise makes each branch a coin toss. Every bit is the same float test the
// sample-by-sample scan makes; the thresholds must hold over the whole run.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "data/engine/derivative_signs.h"
#include "data/engine/vector_lanes.h"
#include "data/float_math.h"

namespace kv::engine {

struct ScanThresholds {
  int width = 0;      // a rise or fall is v[i + width] - v[i], the far end clamped to the run
  float rise = 0.0f;  // rises: more than rise; falls: less than -rise
  float zero = 0.0f;  // added to a sample before the over-range test
  int flatSpan = 0;   // flat: |v[i] - v[i - flatSpan]| < flatLimit, for i >= flatSpan
  float flatLimit = 0.0f;
};

class ScanMasks {
 public:
  static constexpr int kWords = DerivativeSigns::kBlock / 64;
  using Words = std::array<std::uint64_t, kWords>;

  // eightLanes: the tables sixteen samples at a time in two vectors of eight, where the
  // processor has them (tests ask for either way).
  ScanMasks(const std::vector<float>& v, const ScanThresholds& t,
            bool eightLanes = hasEightLanes())
      : v_(v), t_(t), eightLanes_(eightLanes) {}

  // The tables of samples i .. i + kBlock - 1 (those of them in the run), i >= 1; prevDeriv is
  // the derivative of sample i - 1.
  void fill(int i, float prevDeriv) {
    base_ = i;
    count_ = std::max(0, std::min(DerivativeSigns::kBlock, static_cast<int>(v_.size()) - i));
    flatsMade_ = 0;
    // Bits past the block stay clear in every table.
    Words pos{}, neg{}, zero{}, small{}, falls{};
    ups.fill(0);
    tables(pos, neg, zero, small, falls);
    const float* x = v_.data() + base_;  // x [j] is sample base () + j, x [-1] the one before
    std::uint64_t carrySmall = std::fabs(x[-1]) < 999.0f;
    std::uint64_t carryPos = prevDeriv > 0, carryNeg = prevDeriv < 0, carryZero = prevDeriv == 0;
    for (int k = 0; k < kWords; ++k) {
      std::uint64_t p = pos[k], n = neg[k], z = zero[k];
      if (64 * k < count_) {
        // The float compares hold only where both samples are below 999 (see signs below);
        // the rest, and the samples past the last whole sixteen, are counted.
        const std::uint64_t s = small[k], bothSmall = s & ((s << 1) | carrySmall);
        carrySmall = s >> 63;
        p &= bothSmall;
        n &= bothSmall;
        z &= bothSmall;
        const int left = count_ - 64 * k;
        const std::uint64_t inBlock =
            left >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << left) - 1;
        for (std::uint64_t open = ~(p | n | z) & inBlock; open != 0; open &= open - 1) {
          const int b = std::countr_zero(open), at = 64 * k + b;
          const float d = DerivativeSigns::exact(x[at], x[at - 1]);
          p |= static_cast<std::uint64_t>(d > 0) << b;
          n |= static_cast<std::uint64_t>(d < 0) << b;
          z |= static_cast<std::uint64_t>(d == 0) << b;
        }
      }
      const std::uint64_t prevPos = (p << 1) | carryPos, prevNeg = (n << 1) | carryNeg,
                          prevZero = (z << 1) | carryZero;
      carryPos = p >> 63;
      carryNeg = n >> 63;
      carryZero = z >> 63;
      starts[k] = p & ups[k];
      apexes[k] = (prevPos | prevZero) & n & falls[k];
      risingTurns[k] = (prevNeg | prevZero) & p;
      fallingTurns[k] = prevNeg & (p | z);
    }
  }

  int base() const { return base_; }
  int size() const { return count_; }

  static bool has(const Words& m, int p) { return (m[p >> 6] >> (p & 63)) & 1; }
  // The first position of [from, to) set in m; to when there is none.
  static int next(const Words& m, int from, int to) {
    if (from >= to) return to;
    int k = from >> 6;
    std::uint64_t word = m[k] & (~std::uint64_t{0} << (from & 63));
    const int last = (to - 1) >> 6;
    while (word == 0) {
      if (++k > last) return to;
      word = m[k];
    }
    return std::min(to, 64 * k + std::countr_zero(word));
  }
  // The first position of [from, to) set in a or b, or in word k = cWord (k) of a third table
  // from cFrom on; to when there is none. The third table is asked only for words where a or b
  // leave the answer open.
  template <class CWord>
  static int nextOf(const Words& a, const Words& b, CWord&& cWord, int cFrom, int from, int to) {
    if (from >= to) return to;
    int k = from >> 6;
    const int last = (to - 1) >> 6;
    std::uint64_t fromMask = ~std::uint64_t{0} << (from & 63);
    for (;; ++k, fromMask = ~std::uint64_t{0}) {
      if (k > last) return to;
      const int first = 64 * k;
      const std::uint64_t cMask = cFrom <= first        ? ~std::uint64_t{0}
                                  : cFrom >= first + 64 ? 0
                                                        : ~std::uint64_t{0} << (cFrom - first);
      std::uint64_t word = (a[k] | b[k]) & fromMask;
      // Settled without c when a or b has a bit before c counts, or c does not count here.
      if ((word & ~cMask) == 0 && (cMask & fromMask) != 0) word |= cWord(k) & cMask & fromMask;
      if (word != 0) return std::min(to, first + std::countr_zero(word));
    }
  }
  // The next end or apex move of a peak after its apex: an apex, an up, or flat from flatFrom on.
  int nextAfterApex(int flatFrom, int from, int to) {
    return nextOf(
        apexes, ups,
        [this](int k) {
          if (!(flatsMade_ >> k & 1)) makeFlats(k);
          return flats_[k];
        },
        flatFrom, from, to);
  }

  // The same tests one sample at a time, by their definitions.
  bool upAt(int i) const {
    return v_[far(i)] - v_[i] > t_.rise && !IsSignalOverRange(v_[i] + t_.zero);
  }
  bool fallsAt(int i) const { return v_[far(i)] - v_[i] < -t_.rise; }
  bool flatAt(int i) const {
    return i >= t_.flatSpan && std::fabs(v_[i] - v_[i - t_.flatSpan]) < t_.flatLimit;
  }

  Words starts{};  // d > 0 and up: a peak opens (sample before: its start)
  Words apexes{};  // previous d >= 0, d < 0 and falls: the sample before is an apex
  Words ups{};     // rises over one width and is not over range: a new peak begins
  // Whether the signal has settled at position q (by flatAt). Only the tail of a peak long past
  // its apex asks, so the table is made a word at a time when first asked for.
  bool flat(int q) {
    if (!(flatsMade_ >> (q >> 6) & 1)) makeFlats(q >> 6);
    return has(flats_, q);
  }
  Words risingTurns{};   // previous d <= 0, d > 0: the sample before is a low on a rising flank
  Words fallingTurns{};  // previous d < 0, d >= 0: the sample before is a low on a falling flank

 private:
  std::size_t far(int i) const {
    const std::int64_t n = static_cast<std::int64_t>(v_.size());
    return static_cast<std::size_t>(std::clamp<std::int64_t>(std::int64_t{i} + t_.width, 0, n - 1));
  }

  static void setBit(Words& m, int j, bool on) {
    m[j >> 6] |= static_cast<std::uint64_t>(on) << (j & 63);
  }

  // One pass over the block's samples, sixteen at a time: the raw tables of the derivative signs
  // (pos, neg, zero as float compares of two samples, small: below 999 in magnitude) and ups and
  // falls. A sign compare is exact where both samples are below 999: equal ones have equal
  // counts, and a float difference beyond 1.001e-4 is a true difference of at least 1e-4, one
  // whole count, so their counts differ the same way; fill counts the rest. Samples past the last
  // whole sixteen get no sign bits here (fill counts them), and ups and falls where a far end is
  // clamped are made one at a time.
  void tables(Words& pos, Words& neg, Words& zero, Words& small, Words& falls) {
    int j = 0;
#if defined(KV_EIGHT_LANES)
    if (eightLanes_) {
      j = eightLaneTables(pos, neg, zero, small, falls);
      for (; j < count_; ++j) scalarAt(j, falls);
      return;
    }
#endif
#if defined(__SSE2__)
    // Locals: the stores below may alias any member as far as the compiler knows.
    const int count = count_, width = t_.width;
    const std::int64_t n = static_cast<std::int64_t>(v_.size());
    const std::int64_t lo = std::max<std::int64_t>(0, -std::int64_t{width} - base_);
    const std::int64_t hi = std::min<std::int64_t>(count, n - width - base_);
    const float* x = v_.data() + base_;
    const __m128 margin = _mm_set1_ps(1.001e-4f), minusMargin = _mm_set1_ps(-1.001e-4f),
                 large = _mm_set1_ps(999.0f),
                 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 rise = _mm_set1_ps(t_.rise), fall = _mm_set1_ps(-t_.rise),
                 zeroShift = _mm_set1_ps(t_.zero), over = _mm_set1_ps(1000.0f);
    // Sixteen lane masks, four per vector, as sixteen bits stored in place (bit b of word k is
    // byte 8 k + b / 8 on this byte order).
    const auto put16 = [](Words& m, int at, __m128 a, __m128 b, __m128 c, __m128 e) {
      const __m128i lo16 = _mm_packs_epi32(_mm_castps_si128(a), _mm_castps_si128(b));
      const __m128i hi16 = _mm_packs_epi32(_mm_castps_si128(c), _mm_castps_si128(e));
      const auto bits = static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_packs_epi16(lo16, hi16)));
      std::memcpy(reinterpret_cast<unsigned char*>(m.data()) + (at >> 3), &bits, sizeof bits);
    };
    for (; j + 16 <= count; j += 16) {
      const float* p = x + j;
      {
        const __m128 c0 = _mm_loadu_ps(p), c1 = _mm_loadu_ps(p + 4), c2 = _mm_loadu_ps(p + 8),
                     c3 = _mm_loadu_ps(p + 12);
        const __m128 b0 = _mm_loadu_ps(p - 1), b1 = _mm_loadu_ps(p + 3), b2 = _mm_loadu_ps(p + 7),
                     b3 = _mm_loadu_ps(p + 11);
        const __m128 d0 = _mm_sub_ps(c0, b0), d1 = _mm_sub_ps(c1, b1), d2 = _mm_sub_ps(c2, b2),
                     d3 = _mm_sub_ps(c3, b3);
        put16(pos, j, _mm_cmpgt_ps(d0, margin), _mm_cmpgt_ps(d1, margin), _mm_cmpgt_ps(d2, margin),
              _mm_cmpgt_ps(d3, margin));
        put16(neg, j, _mm_cmplt_ps(d0, minusMargin), _mm_cmplt_ps(d1, minusMargin),
              _mm_cmplt_ps(d2, minusMargin), _mm_cmplt_ps(d3, minusMargin));
        put16(zero, j, _mm_cmpeq_ps(c0, b0), _mm_cmpeq_ps(c1, b1), _mm_cmpeq_ps(c2, b2),
              _mm_cmpeq_ps(c3, b3));
        put16(small, j, _mm_cmplt_ps(_mm_and_ps(c0, absMask), large),
              _mm_cmplt_ps(_mm_and_ps(c1, absMask), large),
              _mm_cmplt_ps(_mm_and_ps(c2, absMask), large),
              _mm_cmplt_ps(_mm_and_ps(c3, absMask), large));
      }
      if (j < lo || j + 16 > hi) {
        for (int m = j; m < j + 16; ++m) scalarAt(m, falls);
        continue;
      }
      const __m128 c0 = _mm_loadu_ps(p), c1 = _mm_loadu_ps(p + 4), c2 = _mm_loadu_ps(p + 8),
                   c3 = _mm_loadu_ps(p + 12);
      const float* f = p + width;
      const __m128 f0 = _mm_loadu_ps(f), f1 = _mm_loadu_ps(f + 4), f2 = _mm_loadu_ps(f + 8),
                   f3 = _mm_loadu_ps(f + 12);
      const __m128 d0 = _mm_sub_ps(f0, c0), d1 = _mm_sub_ps(f1, c1), d2 = _mm_sub_ps(f2, c2),
                   d3 = _mm_sub_ps(f3, c3);
      const auto up = [&](__m128 cur, __m128 diff) {
        return _mm_andnot_ps(_mm_cmpgt_ps(_mm_add_ps(cur, zeroShift), over),
                             _mm_cmpgt_ps(diff, rise));
      };
      put16(ups, j, up(c0, d0), up(c1, d1), up(c2, d2), up(c3, d3));
      put16(falls, j, _mm_cmplt_ps(d0, fall), _mm_cmplt_ps(d1, fall), _mm_cmplt_ps(d2, fall),
            _mm_cmplt_ps(d3, fall));
    }
#endif
    for (; j < count_; ++j) scalarAt(j, falls);
  }
#if defined(KV_EIGHT_LANES)
  // The loop of tables above with each vector of four made one of eight: the sixteen bits of a
  // table are the sign masks of two vectors. Returns where the whole sixteens end.
  __attribute__((target("avx"))) int eightLaneTables(Words& pos, Words& neg, Words& zero,
                                                     Words& small, Words& falls) {
    const int count = count_, width = t_.width;
    const std::int64_t n = static_cast<std::int64_t>(v_.size());
    const std::int64_t lo = std::max<std::int64_t>(0, -std::int64_t{width} - base_);
    const std::int64_t hi = std::min<std::int64_t>(count, n - width - base_);
    const float* x = v_.data() + base_;
    const __m256 margin = _mm256_set1_ps(1.001e-4f), minusMargin = _mm256_set1_ps(-1.001e-4f),
                 large = _mm256_set1_ps(999.0f),
                 absMask = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    const __m256 rise = _mm256_set1_ps(t_.rise), fall = _mm256_set1_ps(-t_.rise),
                 zeroShift = _mm256_set1_ps(t_.zero), over = _mm256_set1_ps(1000.0f);
    int j = 0;
    for (; j + 16 <= count; j += 16) {
      const float* p = x + j;
      const __m256 c0 = _mm256_loadu_ps(p), c1 = _mm256_loadu_ps(p + 8);
      const __m256 b0 = _mm256_loadu_ps(p - 1), b1 = _mm256_loadu_ps(p + 7);
      const __m256 d0 = _mm256_sub_ps(c0, b0), d1 = _mm256_sub_ps(c1, b1);
      putSixteen(pos, j, _mm256_cmp_ps(d0, margin, _CMP_GT_OS),
                 _mm256_cmp_ps(d1, margin, _CMP_GT_OS));
      putSixteen(neg, j, _mm256_cmp_ps(d0, minusMargin, _CMP_LT_OS),
                 _mm256_cmp_ps(d1, minusMargin, _CMP_LT_OS));
      putSixteen(zero, j, _mm256_cmp_ps(c0, b0, _CMP_EQ_OQ), _mm256_cmp_ps(c1, b1, _CMP_EQ_OQ));
      putSixteen(small, j, _mm256_cmp_ps(_mm256_and_ps(c0, absMask), large, _CMP_LT_OS),
                 _mm256_cmp_ps(_mm256_and_ps(c1, absMask), large, _CMP_LT_OS));
      if (j < lo || j + 16 > hi) {
        for (int m = j; m < j + 16; ++m) scalarAt(m, falls);
        continue;
      }
      const float* f = p + width;
      const __m256 e0 = _mm256_sub_ps(_mm256_loadu_ps(f), c0),
                   e1 = _mm256_sub_ps(_mm256_loadu_ps(f + 8), c1);
      putSixteen(ups, j,
                 _mm256_andnot_ps(_mm256_cmp_ps(_mm256_add_ps(c0, zeroShift), over, _CMP_GT_OS),
                                  _mm256_cmp_ps(e0, rise, _CMP_GT_OS)),
                 _mm256_andnot_ps(_mm256_cmp_ps(_mm256_add_ps(c1, zeroShift), over, _CMP_GT_OS),
                                  _mm256_cmp_ps(e1, rise, _CMP_GT_OS)));
      putSixteen(falls, j, _mm256_cmp_ps(e0, fall, _CMP_LT_OS), _mm256_cmp_ps(e1, fall, _CMP_LT_OS));
    }
    return j;
  }
  __attribute__((target("avx"))) static void putSixteen(Words& m, int at, __m256 a, __m256 b) {
    const auto bits =
        static_cast<std::uint16_t>(_mm256_movemask_ps(a) | (_mm256_movemask_ps(b) << 8));
    std::memcpy(reinterpret_cast<unsigned char*>(m.data()) + (at >> 3), &bits, sizeof bits);
  }
#endif

  void scalarAt(int j, Words& falls) {
    const int i = base_ + j;
    setBit(ups, j, upAt(i));
    setBit(falls, j, fallsAt(i));
  }

  void makeFlats(int k) {
    flatsMade_ |= std::uint32_t{1} << k;
    flats_[k] = 0;
    const int end = std::min(count_, 64 * k + 64);
    int j = 64 * k;
#if defined(__SSE2__)
    // Sixteen at a time where every test reaches back far enough.
    const int lo = std::max(0, t_.flatSpan - base_);
    const __m128 limit = _mm_set1_ps(t_.flatLimit),
                 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const auto four = [&](const float* p) {
      const __m128 back = _mm_sub_ps(_mm_loadu_ps(p), _mm_loadu_ps(p - t_.flatSpan));
      return _mm_castps_si128(_mm_cmplt_ps(_mm_and_ps(back, absMask), limit));
    };
    for (; j + 16 <= end; j += 16) {
      if (j < lo) {
        for (int m = j; m < j + 16; ++m) setBit(flats_, m, flatAt(base_ + m));
        continue;
      }
      const float* p = v_.data() + base_ + j;
      const __m128i bytes = _mm_packs_epi16(_mm_packs_epi32(four(p), four(p + 4)),
                                            _mm_packs_epi32(four(p + 8), four(p + 12)));
      flats_[k] |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(bytes)))
                   << (j & 63);
    }
#endif
    for (; j < end; ++j) setBit(flats_, j, flatAt(base_ + j));
  }

  const std::vector<float>& v_;
  ScanThresholds t_;
  bool eightLanes_;
  int base_ = 0, count_ = 0;
  Words flats_{};
  std::uint32_t flatsMade_ = 0;  // bit k: word k of flats_ is made for this block
  static_assert(kWords <= 32);
  static_assert(std::endian::native == std::endian::little);
};

}  // namespace kv::engine
