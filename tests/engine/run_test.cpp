#include <gtest/gtest.h>

#include <cstdio>

#include "tests/engine/chromatogram.h"

namespace kv {
namespace {

TEST(Explore, Gaussian) {
  AnalysisParam m = test::defaultMethod();
  CPeakProcess e;
  e.m_pParam = &m;
  e.m_lSamplePeriod = 50;
  e.m_vSamples = test::Chromatogram(2000).gauss(500, 20, 10).gauss(1200, 30, 5).gauss(1300, 30, 4).v;
  e.Integrate(1);
  for (const auto& p : e.m_vPeaks)
    std::printf("%d..%d ret %f (%d) h %f a %f hw %f %s\n", p.lStart, p.lEnd, p.fRetTime, e.apexIndexOf(p), p.fHeight, p.fArea*60000, p.fHalfWidth, p.szType);
  for (auto& [k, b] : e.m_mapVBaseLine) std::printf("drop %d %f %f\n", k, b.fStartValue, b.fEndValue);
}

}  // namespace
}  // namespace kv
