#include <gtest/gtest.h>

#include <cstdio>

#include "tests/engine/chromatogram.h"

namespace kv {
namespace {

void dump(const CPeakProcess& e) {
  for (const auto& p : e.m_vPeaks)
    std::printf("%d..%d apex %d h %f a %f hw %f %s pos %d\n", p.lStart, p.lEnd, e.apexIndexOf(p), p.fHeight, p.fArea*60000, p.fHalfWidth, p.szType, p.lPositive);
  for (auto& [k, b] : e.m_mapVBaseLine) std::printf("drop %d %f %f\n", k, b.fStartValue, b.fEndValue);
  for (std::size_t r = 0; r < e.m_vTailStart.size(); ++r) std::printf("range %d %d\n", e.m_vTailStart[r], e.m_vTailEnd[r]);
  for (auto& [k, b] : e.m_mapBaseLine) std::printf("base %d %d %f %f\n", b.lStart, b.lEnd, b.fStartValue, b.fEndValue);
}

TEST(Explore, Solvent) {
  AnalysisParam m = test::defaultMethod();
  CPeakProcess e;
  e.m_pParam = &m;
  e.m_lSamplePeriod = 50;
  e.m_vSamples = test::Chromatogram(3000).tailing(200, 30, 300, 800).gauss(700, 15, 20).gauss(1000, 15, 10).gauss(2500, 30, 10).v;
  e.Integrate(1);
  dump(e);
}
TEST(Explore, Negative) {
  AnalysisParam m = test::defaultMethod();
  m.UseHandEvents = 1;
  m.HandEvents.push_back(HandEvent{17, 0.9f, 1.5f, 0, 1});
  CPeakProcess e;
  e.m_pParam = &m;
  e.m_lSamplePeriod = 50;
  e.m_vSamples = test::Chromatogram(2000).gauss(500, 20, 10).gauss(1400, 30, -5).v;
  e.Integrate(1);
  dump(e);
}

}  // namespace
}  // namespace kv
