// The generated sweep of shapes on moving baselines (tests/engine/shape_sweep.h): every case must
// pass; the tally by kind is printed for the record (KV_SWEEP_VERBOSE prints every peak).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "tests/engine/shape_sweep.h"

namespace kv {
namespace {

using test::shapes::SweepCase;
using test::shapes::Tally;

TEST(ShapeSweep, ClearPeaksOnMovingBaselinesAreFoundAndMeasured) {
  const bool verbose = std::getenv("KV_SWEEP_VERBOSE") != nullptr;
  std::map<std::string, Tally> tallies;
  int failed = 0, cases = 0;
  for (const SweepCase& c : test::shapes::sweep()) {
    SCOPED_TRACE(c.kind + " " + c.name);
    ++cases;
    if (!check(c, tallies[c.kind], verbose)) ++failed;
  }
  for (const auto& [kind, t] : tallies)
    std::printf("[sweep] %-8s %4d true peaks: %4d found, %4d within tolerance, %d false peaks\n",
                kind.c_str(), t.peaks, t.found, t.within, t.falsePeaks);
  std::printf("[sweep] %d of %d cases pass\n", cases - failed, cases);
  EXPECT_EQ(failed, 0);
}

}  // namespace
}  // namespace kv
