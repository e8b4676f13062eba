// Where a peak ends when its fall turns into the baseline settling, and where a tail is kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/engine/engine_fixture.h"

namespace kv {
namespace {

using test::Chromatogram;
using test::Engine;

// One peak at sample 1500 (sd 40 samples, 20 mV) on a baseline 1 mV up that, from sample 1650,
// falls straight to rest by 2100, or settles with a decay of 300 samples; or the peak tails
// (tau 120 samples) over a flat baseline. The true area comes from the curve put in, the end
// from where the baseline starts to fall.
TEST(SettlingEnds, SlowerFallAfterAKneeIsBaselineButATailIsThePeaks) {
  struct Case {
    const char* name;
    std::vector<float> signal;  // with its noise
    std::vector<float> peak;    // the peak's own curve, without baseline or noise
    int endFrom, endTo;         // where its end may lie
  };
  const int n = 4000;
  const std::vector<float> gauss = Chromatogram(n).gauss(1500, 40, 20).v;
  const std::vector<float> tail = Chromatogram(n).tailing(1500, 40, 120, 20).v;
  Chromatogram decaying(n, 1.0f);
  for (int i = 1650; i < n; ++i) decaying.v[i] = static_cast<float>(std::exp(-(i - 1650) / 300.0));
  const std::vector<Case> cases = {
      {"settling", Chromatogram(n, 1.0f).gauss(1500, 40, 20).step(1650, -1.0, 450).noise(0.005, 7).v,
       gauss, 1600, 1700},
      {"decay", decaying.gauss(1500, 40, 20).noise(0.005, 7).v, gauss, 1600, 1700},
      {"tail", Chromatogram(n, 1.0f).tailing(1500, 40, 120, 20).noise(0.005, 7).v, tail, 2000,
       n - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine t(c.signal);
    const auto& peaks = t.run().m_vPeaks;
    // The noise leaves small peaks of its own about it.
    const auto p = std::find_if(peaks.begin(), peaks.end(),
                                [](const PeakResult& q) { return q.lStart < 1500 && 1500 < q.lEnd; });
    ASSERT_NE(p, peaks.end());
    double truth = 0;
    for (float x : c.peak) truth += x;
    truth *= t.e.minutesPerSample();
    EXPECT_GE(p->lEnd, c.endFrom);
    EXPECT_LE(p->lEnd, c.endTo);
    EXPECT_NEAR(p->fArea, truth, 0.01 * truth);
  }
}

// The same peak where the baseline rises 1 mV under it (a ramp over samples 1400..1600), then
// sinks 60 uV by 1900 and rests there until a taller peak at 2150 rises out of it: the peak ends
// where its fall meets the raised baseline, not at the valley before the next peak, though little
// falls past that knee: what counts is how far it stands over the chord the peak would be cut by.
// So too under noise of 2 and 5 uV, where the slow fall past the knee (some 5 uV over a quarter of
// the peak's width) is lost in the noise of falls taken over so short a stretch and is told over
// the whole way to the valley.
TEST(SettlingEnds, KneeOntoARaisedBaselineEndsThePeak) {
  const int n = 4000;
  for (const double noise : {0.0005, 0.002, 0.005}) {
    SCOPED_TRACE(noise);
    Engine t(Chromatogram(n)
                 .gauss(1500, 40, 20)
                 .step(1400, 1.0, 200)
                 .step(1650, -0.06, 250)
                 .gauss(2150, 40, 100)
                 .noise(noise, 7)
                 .v);
    const auto& peaks = t.run().m_vPeaks;
    const auto p = std::find_if(peaks.begin(), peaks.end(), [](const PeakResult& q) {
      return q.lStart < 1500 && 1500 < q.lEnd;
    });
    ASSERT_NE(p, peaks.end());
    // 20 mV x 40 samples x sqrt(2 pi).
    const double truth = 20.0 * 40.0 * std::sqrt(2.0 * M_PI) * t.e.minutesPerSample();
    EXPECT_GE(p->lEnd, 1600);
    EXPECT_LE(p->lEnd, 1700);
    EXPECT_NEAR(p->fArea, truth, 0.01 * truth);
  }
}

}  // namespace
}  // namespace kv
