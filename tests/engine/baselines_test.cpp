// Baselines, drop lines and baseline edits.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "tests/engine/engine_fixture.h"

namespace kv {
namespace {

using test::Chromatogram;
using test::Engine;

TEST(Baselines, SeparatedPeaksGetTheirOwnBaselines) {
  Engine t(Chromatogram(3000).gauss(800, 20, 10).gauss(2000, 20, 6).v);
  const auto& peaks = t.run().m_vPeaks;
  ASSERT_EQ(peaks.size(), 2u);
  EXPECT_TRUE(t.e.m_mapVBaseLine.empty());
  for (const PeakResult& p : peaks) {
    EXPECT_STREQ(p.szType, "BB");
    bool found = false;
    const BaseLine b = t.e.FindBaseLine(p, found);
    ASSERT_TRUE(found);
    EXPECT_EQ(b.lStart, p.lStart);
    EXPECT_EQ(b.lEnd, p.lEnd);
  }
}

TEST(Baselines, PositiveThenNegativeNeverShare) {
  Engine t(Chromatogram(2000).gauss(900, 25, 6).gauss(1010, 25, -6).v);
  t.event(17, 0.80f, 1.5f);  // samples 960..1800: the negative peak only
  const auto& peaks = t.run().m_vPeaks;
  ASSERT_EQ(peaks.size(), 2u);
  EXPECT_EQ(peaks[0].lPositive, 1);
  EXPECT_EQ(peaks[1].lPositive, 0);
  EXPECT_TRUE(t.e.m_mapVBaseLine.empty());
  EXPECT_EQ(peaks[0].szType[1], 'B');
}

TEST(Baselines, DriftRuleReplacesTheGapRule) {
  // Far apart, yet with a drift allowance the run only ends where a peak's end falls below the
  // drift line; on a flat baseline none does, so both peaks share one line.
  const std::vector<float> v = Chromatogram(3000).gauss(800, 20, 10).gauss(2000, 20, 6).v;
  Engine gap(v);
  gap.run();
  Engine drift(v);
  drift.method.Drift = 1.0f;
  drift.run();
  ASSERT_EQ(drift.e.m_vPeaks.size(), 2u);
  // Both peaks' ends lie on the common line (zero), so their pieces are the same as before.
  EXPECT_EQ(drift.e.m_mapBaseLine, gap.e.m_mapBaseLine);
}

TEST(Baselines, LineAboveAnInnerStartCutsTheRun) {
  // Three fused peaks where the middle valley lies lower than the line over the run.
  std::vector<float> v =
      Chromatogram(3000).gauss(1000, 30, 10).gauss(1110, 30, 8).gauss(1220, 30, 9).v;
  for (int i = 1000; i < 1600; ++i) v[i] += 0.5f;  // a raised stretch under the first two
  Engine t(v);
  t.run();
  EXPECT_GE(t.e.m_vPeaks.size(), 2u);
  // Every piece lies at or below the signal at both of its peak's ends.
  for (const PeakResult& p : t.e.m_vPeaks) {
    bool found = false;
    const BaseLine b = t.e.FindBaseLine(p, found);
    if (!found) continue;
    EXPECT_LE(b.fStartValue, p.fStartValue + 1e-6f);
    EXPECT_LE(b.fEndValue, p.fEndValue + 1e-6f);
  }
}

TEST(Baselines, RemovingAPeakKeepsTheDropLineItsNeighbourNeeds) {
  Engine t(Chromatogram(2000).gauss(1200, 30, 5).gauss(1300, 30, 4).v);
  t.run();
  ASSERT_EQ(t.e.m_vPeaks.size(), 2u);
  const int valley = t.e.m_vPeaks[1].lStart;
  ASSERT_TRUE(t.e.m_mapVBaseLine.count(valley));
  // The left neighbour ends exactly at peak 1's start and above its own baseline there.
  t.e.RemovePeakBaseLines(1, 1);
  EXPECT_TRUE(t.e.m_mapVBaseLine.count(valley));
  t.e.RemovePeakBaseLines(0, 0);
  EXPECT_FALSE(t.e.m_mapVBaseLine.count(valley));
  EXPECT_TRUE(t.e.m_mapBaseLine.empty());
}

// A peak over s..s+10 whose ends have the value given, standing on piece.
void addPeakOnPiece(Engine& t, int s, float ends, const BaseLine& piece) {
  PeakResult p;
  p.lStart = s;
  p.lEnd = s + 10;
  p.fStartValue = p.fEndValue = ends;
  t.e.m_vPeaks.push_back(p);
  t.e.m_mapBaseLine[{s, s + 10}] = piece;
}

// A run reaches over neighbours whose pieces have the same slope, on the sides that have drop
// lines. The neighbours' pieces are found whether or not they sit next to each other among the
// pieces, and a drop line at a piece's end is found past one inside it.
TEST(Baselines, RunExtentOverNeighboursOfTheSameSlope) {
  struct Row {
    std::string name;
    std::vector<BaseLine> extraPieces;  // pieces of no peak, between the peaks' own
    std::vector<int> drops;
    int k, flags, first, last;
  };
  // Peaks 0..4 over 10-20, 20-30, 30-40, 40-50, 50-60; pieces flat except peak 4's.
  const std::vector<Row> rows = {
      {"both sides", {}, {20, 30, 40, 50}, 2, 3, 0, 3},
      {"start side only", {}, {30}, 2, 1, 0, 2},
      {"end side only", {}, {40}, 2, 2, 2, 3},
      {"no drop lines", {}, {}, 2, 0, 2, 2},
      {"pieces between the neighbours", {{21, 22, 0, 0}, {38, 39, 0, 0}}, {30, 40}, 2, 3, 0, 3},
      {"a drop line inside the piece", {}, {30, 35, 40}, 2, 3, 0, 3},
      {"only one inside the piece", {}, {35}, 2, 0, 2, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Engine t(std::vector<float>(100, 0.0f));
    for (int s = 10; s < 60; s += 10)
      addPeakOnPiece(t, s, 0.0f, BaseLine{s, s + 10, 0, s == 50 ? 1.0f : 0.0f});
    for (const BaseLine& b : row.extraPieces) t.e.m_mapBaseLine[{b.lStart, b.lEnd}] = b;
    for (int i : row.drops) t.e.m_mapVBaseLine[i] = BaseLine{i, i, 1, 0};
    int flags = -1, first = -1, last = -1;
    t.e.GetRunExtent(row.k, flags, first, last);
    EXPECT_EQ(flags, row.flags);
    EXPECT_EQ(first, row.first);
    EXPECT_EQ(last, row.last);
  }
}

// Removing peaks' pieces keeps the drop lines at ends their neighbours still stand on (a
// neighbour whose piece ends below its own end there), wherever the neighbours' pieces and the
// drop lines lie among the others.
TEST(Baselines, RemovingPiecesKeepsTheNeighboursDropLines) {
  struct Row {
    std::string name;
    bool valleys;                 // the neighbours' pieces end below the peaks' ends at 20, 30
    std::vector<BaseLine> extra;  // pieces of no peak
    std::vector<int> drops;
    int a, b;
    std::vector<BaseLineKey> piecesLeft;
    std::vector<int> dropsLeft;
  };
  const std::vector<Row> rows = {
      {"valleys kept", true, {}, {20, 30}, 1, 1, {{10, 20}, {30, 40}}, {20, 30}},
      {"no valleys", false, {}, {20, 30}, 1, 1, {{10, 20}, {30, 40}}, {}},
      {"pieces between",
       true,
       {{19, 25, 0, 0}, {25, 26, 0, 0}},
       {20, 30},
       1,
       1,
       {{10, 20}, {19, 25}, {25, 26}, {30, 40}},
       {20, 30}},
      {"a drop line inside", false, {}, {20, 25, 30}, 1, 1, {{10, 20}, {30, 40}}, {25}},
      {"only the start kept", true, {}, {20, 25, 30}, 1, 2, {{10, 20}}, {20, 25}},
      {"all of them", true, {}, {10, 20, 30, 40}, 0, 2, {}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Engine t(std::vector<float>(100, 1.0f));
    const float valley = row.valleys ? 0.5f : 1.0f;
    for (int s = 10; s < 40; s += 10)
      addPeakOnPiece(t, s, 1.0f,
                     BaseLine{s, s + 10, s == 30 ? valley : 1.0f, s == 10 ? valley : 1.0f});
    for (const BaseLine& b : row.extra) t.e.m_mapBaseLine[{b.lStart, b.lEnd}] = b;
    for (int i : row.drops) t.e.m_mapVBaseLine[i] = BaseLine{i, i, 1, 0.5f};
    t.e.RemovePeakBaseLines(row.a, row.b);
    std::vector<BaseLineKey> pieces;
    for (const auto& [key, piece] : t.e.m_mapBaseLine) pieces.push_back(key);
    std::vector<int> drops;
    for (const auto& [i, line] : t.e.m_mapVBaseLine) drops.push_back(i);
    EXPECT_EQ(pieces, row.piecesLeft);
    EXPECT_EQ(drops, row.dropsLeft);
  }
}

TEST(Baselines, ForcedDropsAndValleyToValley) {
  Engine t(Chromatogram(2000).gauss(1200, 30, 5).gauss(1300, 30, 4).v);
  t.run();
  EXPECT_TRUE(t.e.HasValleyPeak(0, 1));
  t.e.ClearBaseLines();
  t.e.SetValleyToValley(0, 1, true);
  EXPECT_TRUE(t.e.m_mapVBaseLine.empty());
  // Each peak's line runs under its own ends (tangent-adjusted): none lies above the signal.
  for (const auto& [key, b] : t.e.m_mapBaseLine) {
    EXPECT_FLOAT_EQ(b.fStartValue, t.e.m_vSamples[b.lStart]);
    EXPECT_FLOAT_EQ(b.fEndValue, t.e.m_vSamples[b.lEnd]);
  }
  t.e.ClearBaseLines();
  t.e.SetForcedDrops(0, 1);
  ASSERT_EQ(t.e.m_mapVBaseLine.size(), 1u);
  EXPECT_EQ(t.e.m_mapVBaseLine.begin()->first, t.e.m_vPeaks[1].lStart);
}

TEST(Baselines, TangentMovesAnEndOffAPeakFoot) {
  // A line end lifted above the peak's foot moves to the tangent point.
  Engine t(Chromatogram(400).gauss(100, 10, 10).v);
  PeakResult p;
  p.lStart = 60;
  p.lEnd = 140;
  p.lPositive = 1;
  t.e.ComputePeakData(p);
  t.e.m_vPeaks.push_back(p);
  int s = 60, e = 140;
  t.e.AdjustToTangent(&s, &e, 0, 0, true);
  EXPECT_EQ(s, 60);  // a symmetric foot at zero: nothing to move
  EXPECT_EQ(e, 140);
  t.e.m_vSamples[140] = 0.5f;  // the end is lifted above the foot
  s = 60;
  e = 140;
  t.e.AdjustToTangent(&s, &e, 0, 0, true);
  EXPECT_LT(e, 140);
  EXPECT_GT(e, 100);
}

TEST(Baselines, ValleyToValleyPeakFollowsItsTangentPoints) {
  // A negative peak right after a positive one gets its own piece; where the piece starts at a
  // tangent point the peak starts there too, so it finds its piece and its area is taken above
  // it (positive), never the raw signed area under the signal.
  Engine t(Chromatogram(2000).gauss(900, 25, 6).gauss(1010, 25, -6).v);
  t.event(17, 0.80f, 1.5f);
  const auto& peaks = t.run().m_vPeaks;
  ASSERT_EQ(peaks.size(), 2u);
  for (const PeakResult& p : peaks) {
    bool found = false;
    const BaseLine b = t.e.FindBaseLine(p, found);
    EXPECT_TRUE(found) << p.lStart << ".." << p.lEnd;
    EXPECT_EQ(b.fStartValue, p.fStartValue);
    EXPECT_EQ(b.fEndValue, p.fEndValue);
    EXPECT_GT(p.fArea, 0.0f);
  }
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// The rejection pass with neighbour repair, worked by hand at 1 s per sample.
// A peak too small to keep that is fused with its neighbour is merged into it: the neighbour
// takes its start and the common baseline is extended under it.
TEST(RepairByHand, FusedPeakIsMergedIntoItsNeighbour) {
  test::Engine t({0, 0, 0, 1, 2, 3, 2, 1, 2, 3, 4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1000);
  t.method.MinArea = 10000.0f;  // the first triangle (8500 uV s) fails, the second passes
  const auto& peaks = t.run().m_vPeaks;
  ASSERT_EQ(peaks.size(), 1u);
  EXPECT_EQ(peaks[0].lStart, 2);
  EXPECT_EQ(peaks[0].lEnd, 14);
  EXPECT_EQ(t.e.apexIndexOf(peaks[0]), 10);
  EXPECT_NEAR(peaks[0].fArea * 60000.0f, 24000.0f, 0.01f);
  EXPECT_FLOAT_EQ(peaks[0].fHeight, 4.0f);
  EXPECT_STREQ(peaks[0].szType, "VB");  // recomputing never turns a V back
  EXPECT_TRUE(t.e.m_mapVBaseLine.empty());
  EXPECT_EQ(t.e.m_mapBaseLine.size(), 1u);
  EXPECT_EQ(t.e.m_mapBaseLine.at({2, 14}), (BaseLine{2, 14, 0.0f, 0.0f}));
}

// A peak too small to keep between two neighbours that are not fused with it: it separated
// them (the gap it leaves is wider than 1.5 half widths of the left one), so each side gets a
// baseline of its own.
TEST(RepairByHand, SeparatingPeakLeavesTwoRuns) {
  test::Engine t({0, 0, 0, 2, 4, 6, 4, 2, 2.002f, 2.004f, 2.006f, 2.008f, 2.006f, 2.004f, 2.002f, 2,
                  4, 6, 8, 6, 4, 2, 0, 0, 0,      0,      0,      0,      0,      0,      0},
                 1000);
  t.method.MinHeight = 3000.0f;  // the 2 mV plateau peak fails
  const auto& peaks = t.run().m_vPeaks;
  ASSERT_EQ(peaks.size(), 2u);
  EXPECT_EQ(peaks[0].lStart, 2);
  EXPECT_EQ(peaks[0].lEnd, 7);
  EXPECT_EQ(peaks[1].lStart, 15);
  EXPECT_EQ(peaks[1].lEnd, 22);
  EXPECT_STREQ(peaks[0].szType, "BB");
  EXPECT_STREQ(peaks[1].szType, "BB");
  EXPECT_TRUE(t.e.m_mapVBaseLine.empty());
  EXPECT_EQ(t.e.m_mapBaseLine.at({2, 7}), (BaseLine{2, 7, 0.0f, 2.0f}));
  EXPECT_EQ(t.e.m_mapBaseLine.at({15, 22}), (BaseLine{15, 22, 2.0f, 0.0f}));
  EXPECT_NEAR(peaks[0].fArea * 60000.0f, 12000.0f, 0.01f);  // 17 minus the 5 under the line
  EXPECT_NEAR(peaks[1].fArea * 60000.0f, 24000.0f, 0.01f);  // 31 minus 7
  EXPECT_NEAR(peaks[0].fHeight, 4.8f, 1e-5f);
  EXPECT_NEAR(peaks[1].fHeight, 8.0f - 8.0f / 7.0f, 1e-5f);
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// The area lies above the baseline once: a peak on a raised or drifting baseline has the area
// of the same peak on zero.
TEST(Baselines, AreaIsTakenAboveTheBaselineOnce) {
  test::Engine flat(test::Chromatogram(2000).gauss(1000, 20, 10).v);
  flat.run();
  ASSERT_EQ(flat.e.m_vPeaks.size(), 1u);
  const float area = flat.e.m_vPeaks[0].fArea;
  for (const auto& samples : {test::Chromatogram(2000, 1.0f).gauss(1000, 20, 10).v,
                              test::Chromatogram(2000, 3.0f).gauss(1000, 20, 10).drift(0.0005).v}) {
    test::Engine t(samples);
    t.run();
    ASSERT_EQ(t.e.m_vPeaks.size(), 1u);
    EXPECT_NEAR(t.e.m_vPeaks[0].fArea, area, area * 2e-3f);
    EXPECT_NEAR(t.e.m_vPeaks[0].fHeight, 10.0f, 0.02f);
  }
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// The end of a line from (0, 0) to (10, 0.5) cuts the foot of a peak with its apex at 3: walking
// back from 9, the line lies above the signal first at 9 (H) and below it last at 6 (G); of
// 6..9 the point seen at the smallest slope from the start is 8, where the line becomes a
// tangent.
TEST(Baselines, TangentEndByHand) {
  test::Engine t({0, 2, 5, 10, 6, 3, 1, 0.2f, 0.1f, 0.3f, 0.5f, 0, 0});
  PeakResult p;
  p.lStart = 0;
  p.lEnd = 10;
  p.lPositive = 1;
  p.fRetTime = 3 * t.e.minutesPerSample();
  t.e.m_vPeaks.push_back(p);
  int s = 0, e = 10;
  t.e.AdjustToTangent(&s, &e, 0, 0, true);
  EXPECT_EQ(s, 0);  // the rise is above the band at once: the start stays
  EXPECT_EQ(e, 8);
  EXPECT_EQ(t.e.MinSlopePoint(6, 9, 0), 8);
  EXPECT_EQ(t.e.MaxSlopePoint(6, 9, 0), 6);
}

// The tangent rule taken sample by sample: walk from an end towards the apex until the signal
// passes the band; the first point where the chord passes the signal, and the last where it comes
// back, bound the points from which the one seen at the extreme slope from the other end is taken.
void tangentReference(const std::vector<float>& v, int& s, int& e, int apexA, int apexB,
                      bool positive, const CPeakProcess& eng) {
  const int s0 = s, e0 = e;
  const BaseLine seg{s0, e0, v[s0], v[e0]};
  // No band lies between the higher end and an apex that stands no higher: the ends stay.
  const float sign = positive ? 1.0f : -1.0f;
  const float higher = std::max(sign * v[s0], sign * v[e0]);
  if (!(sign * v[apexA] > higher) || !(sign * v[apexB] > higher)) return;
  if (positive) {
    const float top = std::max(v[s0], v[e0]);
    int h = -1, g = -1;
    for (int i = e0 - 1; i > apexB && !(v[i] > top + (v[apexB] - top) * 0.1f); --i) {
      if (h < 0 && seg.valueAt(i) > v[i])
        h = i;
      else if (h >= 0 && seg.valueAt(i) < v[i])
        g = i;
    }
    if (h >= 0 && g >= 0) e = eng.MinSlopePoint(g, h, s0);
    int l = -1, m = -1;
    for (int i = s0 + 1; i < apexA && !(v[i] > top + (v[apexA] - top) * 0.1f); ++i) {
      if (l < 0 && seg.valueAt(i) > v[i])
        l = i;
      else if (l >= 0 && seg.valueAt(i) <= v[i])
        m = i;
    }
    if (l >= 0 && m >= 0) s = eng.MaxSlopePoint(l, m, e);
    return;
  }
  const float bottom = std::min(v[s0], v[e0]);
  int l = -1, m = -1;
  for (int i = s0 + 1; i < apexA && !(v[i] < bottom - (bottom - v[apexA]) * 0.1f); ++i) {
    if (l < 0 && seg.valueAt(i) < v[i])
      l = i;
    else if (l >= 0 && !(seg.valueAt(i) > v[i]))
      m = i;
  }
  if (l >= 0) s = m >= 0 ? eng.MaxSlopePoint(l, m, e0) : l;
  int h = -1, g = -1;
  for (int i = e0 - 1; i > apexB && !(v[i] < bottom - (bottom - v[apexB]) * 0.1f); --i) {
    if (h < 0 && seg.valueAt(i) < v[i])
      h = i;
    else if (h >= 0 && !(seg.valueAt(i) > v[i]))
      g = i;
  }
  if (h >= 0 && g >= 0) e = eng.MinSlopePoint(g, h, s);
}

// AdjustToTangent on samples v with one peak over all of them, its apex at sample apex, against
// the rule; false (with a message) where they differ.
::testing::AssertionResult tangentMatchesRule(const std::vector<float>& v, int apex,
                                              bool positive) {
  Engine t(v);
  PeakResult p;
  p.lStart = 0;
  p.lEnd = static_cast<int>(v.size()) - 1;
  p.lPositive = positive ? 1 : 0;
  p.fRetTime = static_cast<float>(apex) * t.e.minutesPerSample();
  t.e.m_vPeaks.push_back(p);
  int s = p.lStart, e = p.lEnd, rs = s, re = e;
  t.e.AdjustToTangent(&s, &e, 0, 0, positive);
  tangentReference(t.e.m_vSamples, rs, re, t.e.apexIndexOf(p), t.e.apexIndexOf(p), positive, t.e);
  if (s == rs && e == re) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "walks (" << s << ", " << e << "), rule (" << rs << ", " << re << ")";
}

// The walks settle most ends in one pass over both tests; the cases where that pass must hand
// over to the full searches: the band and the chord crossing at one sample (the band wins), the
// chord crossing one sample earlier, crossings at either side of a four-sample block, numbers
// that are infinite or no numbers, signed zeros, and walks of no length. Each foot is tried as
// it stands and mirrored as a negative peak.
TEST(Baselines, TangentShortcutsFollowTheRule) {
  const float inf = std::numeric_limits<float>::infinity(), nan = NAN;
  // A falling chord from 10 to 0 over 100 samples with its apex at 60 (value 0): the band's
  // level is 9, below the chord's first ten samples. Samples before the crossing are no number,
  // so neither test holds there.
  auto crossing = [&](int at, float value, float next) {
    std::vector<float> v(101, 0.0f);
    v[0] = 10.0f;
    for (int i = 1; i < at; ++i) v[static_cast<std::size_t>(i)] = nan;
    v[static_cast<std::size_t>(at)] = value;
    v[static_cast<std::size_t>(at) + 1] = next;
    return v;
  };
  struct Row {
    std::string name;
    std::vector<float> v;
    int apex;
  };
  std::vector<Row> rows;
  for (int at : {1, 3, 4, 5, 8}) {
    const std::string n = std::to_string(at);
    rows.push_back({"band and chord at " + n, crossing(at, 9.05f, 0.0f), 60});
    rows.push_back({"chord first at " + n, crossing(at, 8.0f, 9.8f), 60});
  }
  rows.push_back({"plus infinity", {0, 0.5f, inf, 0.2f, 3, 8, 3, -0.1f, 0.4f, 0}, 5});
  rows.push_back({"minus infinity", {0, 0.5f, -inf, 0.2f, 3, 8, 3, -inf, 0.4f, 0}, 5});
  rows.push_back({"infinite end", {inf, 0.5f, 0.2f, 3, 8, 3, -0.1f, 0}, 4});
  rows.push_back({"no number at the apex", {0, -0.5f, 0.2f, 3, nan, 3, -0.1f, -0.3f, 0}, 4});
  rows.push_back({"signed zeros", {-0.0f, 0.0f, -0.0f, 0.0f, 1, 0.0f, -0.0f, 0.0f, -0.0f}, 4});
  rows.push_back({"two samples", {1, 0}, 0});
  rows.push_back({"three samples", {0, -1, 0}, 1});
  rows.push_back({"apex at the end", {0, -1, 0.5f, 2, 3}, 4});
  for (const Row& row : rows) {
    for (const bool positive : {true, false}) {
      SCOPED_TRACE(row.name + (positive ? ", positive" : ", negative"));
      std::vector<float> v = row.v;
      if (!positive)
        for (float& x : v) x = -x;
      EXPECT_TRUE(tangentMatchesRule(v, row.apex, positive));
    }
  }
}

// The tangent walks against the rule taken sample by sample, on random feet (noise, steps, NaN)
// of every length and both directions: the walks go four samples at a time where they can.
TEST(Baselines, TangentPointsFollowTheRuleSampleBySample) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  int moved = 0;
  for (int round = 0; round < 400; ++round) {
    const bool positive = round % 2 == 0;
    const int len = 3 + static_cast<int>(u(rng) * 60.0f);
    const float sign = positive ? 1.0f : -1.0f;
    std::vector<float> v(static_cast<std::size_t>(len) + 1);
    const int apex = static_cast<int>(u(rng) * static_cast<float>(len));
    for (int i = 0; i <= len; ++i) {
      const float d = static_cast<float>(i - apex) / (1.0f + static_cast<float>(len) / 6.0f);
      v[static_cast<std::size_t>(i)] =
          sign * (10.0f * std::exp(-d * d) + (u(rng) - 0.5f) * (round % 3 == 0 ? 4.0f : 0.2f));
    }
    if (round % 7 == 0) v[static_cast<std::size_t>(u(rng) * static_cast<float>(len))] = NAN;
    v[0] += sign * (u(rng) - 0.3f);
    v[static_cast<std::size_t>(len)] += sign * (u(rng) - 0.3f);
    Engine t(v);
    PeakResult p;
    p.lStart = 0;
    p.lEnd = len;
    p.lPositive = positive ? 1 : 0;
    p.fRetTime = static_cast<float>(apex) * t.e.minutesPerSample();
    t.e.m_vPeaks.push_back(p);
    SCOPED_TRACE("round " + std::to_string(round));
    int s = 0, e = len, rs = 0, re = len;
    t.e.AdjustToTangent(&s, &e, 0, 0, positive);
    tangentReference(t.e.m_vSamples, rs, re, t.e.apexIndexOf(p), t.e.apexIndexOf(p), positive, t.e);
    EXPECT_EQ(s, rs);
    EXPECT_EQ(e, re);
    if (s != 0 || e != len) ++moved;
  }
  EXPECT_GT(moved, 40);  // the walks moved ends often enough to be judged
}

}  // namespace
}  // namespace kv
