// Areas summed only where they are read: a full run must end with every area summed, and with
// the same records as a run that sums every area at once (as a run whose samples hold a value
// that is no number does).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "data/engine/nan_search.h"
#include "tests/engine/chromatogram.h"
#include "tests/engine/engine_fixture.h"

namespace kv::test {
namespace {

TEST(AnyNaN, FindsOneNaNAnywhereAndNothingElse) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float odd[] = {nan, -nan, std::numeric_limits<float>::signaling_NaN()};
  // Lengths around the blocks of four and sixteen; the NaN at every place, in the last lanes.
  for (std::size_t n = 0; n <= 37; ++n) {
    std::vector<float> v(n, 1.0f);
    for (std::size_t i = 0; i < n; ++i) v[i] = i % 3 == 0 ? inf : (i % 3 == 1 ? -inf : -0.0f);
    SCOPED_TRACE(n);
    EXPECT_FALSE(engine::anyNaN(v.data(), n));
    for (std::size_t at = 0; at < n; ++at)
      for (const float x : odd) {
        std::vector<float> w = v;
        w[at] = x;
        EXPECT_TRUE(engine::anyNaN(w.data(), n)) << "at " << at;
        EXPECT_FALSE(engine::anyNaN(w.data(), at)) << "before " << at;
      }
  }
}

struct RunCase {
  const char* name;
  void (*setUp)(Engine& t);
};

// Noisy peaks the rejection passes thin out, with what reads areas on the way: tail ranges,
// drift, negative ranges and manual events.
const RunCase kRuns[] = {
    {"plain", [](Engine&) {}},
    {"tailing", [](Engine& t) { t.method.TailMode = 1; }},
    {"forced tail range", [](Engine& t) { t.event(16, 5.5f, 7.5f); }},
    {"drift", [](Engine& t) { t.method.Drift = 2.0f; }},
    {"negative range",
     [](Engine& t) {
       t.method.FindNegPeaks = 1;
       t.event(17, 1.0f, 3.0f);
     }},
    {"manual events",
     [](Engine& t) {
       t.event(7, 0.5f, 1.5f);
       t.event(10, 2.0f, 3.0f);
       t.event(13, 3.2f, 0.0f);
     }},
};

std::vector<float> noisyPeaks() {
  constexpr int n = 30000;  // 10 minutes at 20 ms
  Chromatogram c(n, 0.5f);
  for (int k = 1; k <= 12; ++k) {
    const double centre = k * 2200.0;
    if (k % 3 == 0)
      c.tailing(centre, 30.0 + k, 150.0, 5.0 * k);
    else
      c.gauss(centre, 20.0 + 3 * k, 4.0 * k);
  }
  c.gauss(21000.0, 200.0, 3.0).tailing(21500.0, 25.0, 60.0, 2.0);
  return c.drift(1e-6).noise(0.004, 11).v;
}

TEST(PendingAreas, RunEndsWithTheAreasSummedAtOnce) {
  for (const RunCase& run : kRuns) {
    SCOPED_TRACE(run.name);
    std::vector<float> samples = noisyPeaks();
    Engine waiting(samples, 20);
    run.setUp(waiting);
    waiting.run();
    // A sample that is no number past the last peak: areas are summed at once in this run.
    samples.back() = std::numeric_limits<float>::quiet_NaN();
    Engine atOnce(samples, 20);
    run.setUp(atOnce);
    atOnce.run();

    ASSERT_GT(waiting.e.peakCount(), 5);
    const int last = static_cast<int>(samples.size()) - 1500;
    int compared = 0;
    for (const PeakResult& p : waiting.e.m_vPeaks) {
      EXPECT_FALSE(std::isnan(p.fArea)) << "peak at " << p.lStart;
      if (p.lEnd >= last) continue;
      bool same = false;
      for (const PeakResult& q : atOnce.e.m_vPeaks)
        if (std::memcmp(&p, &q, sizeof p) == 0) same = true;
      EXPECT_TRUE(same) << "peak " << p.lStart << ".." << p.lEnd << " area " << p.fArea;
      ++compared;
    }
    EXPECT_GT(compared, 5);
  }
}

}  // namespace
}  // namespace kv::test
