// A real GC-FID run read against the peak table its acquisition software reported: the engine
// must find the table's peaks, measure them about as the table does, and mostly agree on which
// peaks start at a drop line and which on the baseline. Skipped where the shared folder is absent.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/src_file.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/other_detector.h"
#include "tests/engine/reference_table.h"

namespace kv {
namespace {

std::filesystem::path realCases() {
  const char* env = std::getenv("KV_REAL_CASES");
  return env && *env ? env : KV_REAL_CASES;
}

// The shared real run and its table of 83 rows: a test is skipped where they are not there (a
// damaged one fails it).
class RealRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::filesystem::path dir = realCases();
    if (!std::filesystem::exists(dir / "gc_fid_83.src"))
      GTEST_SKIP() << "the real runs are not at " << dir;
    rows = test::readTable((dir / "gc_fid_83.tsv").string());
    EXPECT_EQ(rows.size(), 83u);
    EXPECT_EQ(readSrcFile((dir / "gc_fid_83.src").string(), file), SrcStatus::Ok);
  }
  // An engine set up as the program sets it up when it opens the file, with the file's method, on
  // the run's samples or others in their place (sampled every `period` ms, the file's own when 0).
  std::unique_ptr<test::Engine> engineFor(std::vector<float> samples, int period = 0) const {
    auto t = std::make_unique<test::Engine>(std::move(samples),
                                            period > 0 ? period : file.header.SampleValue,
                                            test::Engine::AsOpened{});
    t->method = file.record.Param;
    return t;
  }
  // How much later (min) the table's system places a sample than the file does.
  double tableShift() const { return test::tableShift(file.header.SampleValue); }
  // The run as a detector set to a slower rate sends it: every `each` samples averaged into one,
  // starting at sample `phase`; and how much later (min) the table places an averaged sample.
  struct Slower {
    std::unique_ptr<test::Engine> engine;
    double shift = 0;
  };
  Slower averaged(int each, int phase) const {
    std::vector<float> slower;
    const auto n = static_cast<std::size_t>(each);
    for (std::size_t i = static_cast<std::size_t>(phase); i + n <= file.samples.size(); i += n) {
      double sum = 0;
      for (std::size_t j = 0; j < n; ++j) sum += file.samples[i + j];
      slower.push_back(static_cast<float>(sum / each));
    }
    // An averaged sample m stands for the original samples from phase + each m on: half a period
    // of the original, and (each - 1) / 2 + phase of them, later than the file places it.
    const int period = file.header.SampleValue;
    return {engineFor(std::move(slower), period * each),
            (0.5 + (each - 1) / 2.0 + phase) * period / 60000.0};
  }

  std::vector<test::TableRow> rows;
  SrcFile file;
};

TEST_F(RealRun, GcFidReadsLikeItsOwnPeakTable) {
  const auto t = engineFor(file.samples);
  const CPeakProcess& e = t->run();
  const double shift = tableShift();
  const test::TableReading r = test::readAgainst(rows, e, shift);
  test::printReading(rows, e, r, shift, false);
  EXPECT_GE(r.matched, 80);
  EXPECT_LE(r.median, 0.05);
  EXPECT_GE(3 * r.marksAgree, 2 * r.matched);
  // The large peaks stand far out of the noise, with feet that reach many widths: none loses part
  // of its area to a skim off a hump of its own foot. Those the table skims off a tailing parent,
  // or skims itself, are the table's own choice of baseline.
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const bool skim = rows[k].mark.find_first_of("ST") != std::string::npos;
    if (!skim && rows[k].area > 40000) {
      EXPECT_GT(r.deviation[k], -0.05) << "the peak at " << rows[k].rt << " min";
    }
  }
  // A small peak that ends in a valley on the front of a neighbour ten times its size, the signal
  // back on the baseline after it: its fall, cut short there, says nothing of how long its front
  // may be, and none loses the foot of its front as a rise of the baseline.
  for (std::size_t k = 0; k + 1 < rows.size(); ++k) {
    if (std::fabs(rows[k].end - rows[k + 1].start) < 0.001 &&
        rows[k + 1].area > 10 * rows[k].area) {
      EXPECT_GT(r.deviation[k], -0.1) << "the peak at " << rows[k].rt << " min";
    }
  }
  // A peak that the table starts in the valley with the one before it starts near there too: its
  // foot comes down towards that valley, and a start up its flank cuts off part of its area.
  for (std::size_t k = 1; k < rows.size(); ++k) {
    const int p = r.peakOf[k];
    if (p < 0 || r.peakOf[k - 1] < 0 || std::fabs(rows[k - 1].end - rows[k].start) >= 0.001)
      continue;
    const double start = e.m_vPeaks[p].lStart * e.minutesPerSample() + shift;
    EXPECT_NEAR(start, rows[k].start, 0.04) << "the peak at " << rows[k].rt << " min";
  }
  // Every matched peak has a width at half height, about within its extent in the table: one cut at
  // a valley above its half height (the first of the flat-topped pair at 2.29 min, on the steep
  // climb out of the solvent's dip) is as wide as its reach to the valley, never 0.
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const int p = r.peakOf[k];
    if (p < 0) continue;
    EXPECT_GT(e.m_vPeaks[p].fHalfWidth, 0.0f) << "the peak at " << rows[k].rt << " min";
    EXPECT_LE(e.m_vPeaks[p].fHalfWidth, 1.25 * (rows[k].end - rows[k].start))
        << "the peak at " << rows[k].rt << " min";
  }
}

// The same run as another detector would send it, its zero set elsewhere: every sample shifted by
// the same amount (half a millivolt to twenty) is read against the same table as well as the run
// itself (median 1.4 %, 90th percentile 9 %). The shift only moves how the signal's steps round,
// and with them decisions near a threshold; the results must not hang on those.
TEST_F(RealRun, AShiftedZeroReadsTheSameTable) {
  const double shift = tableShift();
  for (const float offset : {-2.0f, -1.0f, 0.5f, 5.0f, 20.0f}) {
    const auto t = engineFor(test::withZeroMoved(file.samples, offset));
    const CPeakProcess& e = t->run();
    const test::TableReading r = test::readAgainst(rows, e, shift);
    std::printf("zero moved by %+.1f mV: ", offset);
    test::printReading(rows, e, r, shift, false);
    EXPECT_GE(r.matched, 80) << offset << " mV";
    EXPECT_LE(r.median, 0.02) << offset << " mV";
    EXPECT_LE(r.p90, 0.15) << offset << " mV";
  }
}

// The run one count (a microvolt) higher, or lower, is the same chromatogram: every peak starts
// and ends on the same sample and holds the same area, to a thousandth. Half heights that fell
// exactly on a sample once read a sample wider or narrower by how the level rounded, the baseline
// model took other resting stretches from those widths, and the peak at 4.70 min read +11 % or
// -59 % against its table row.
TEST_F(RealRun, ARunOneCountHigherIsTheSameRun) {
  const std::vector<PeakResult> asRecorded = engineFor(file.samples)->run().m_vPeaks;
  for (const float count : {0.001f, -0.001f}) {
    const auto u = engineFor(test::withZeroMoved(file.samples, count));
    const std::vector<PeakResult>& peaks = u->run().m_vPeaks;
    ASSERT_EQ(peaks.size(), asRecorded.size()) << count << " mV";
    for (std::size_t k = 0; k < peaks.size(); ++k) {
      const PeakResult& p = peaks[k];
      const PeakResult& q = asRecorded[k];
      EXPECT_EQ(p.lStart, q.lStart) << "peak " << k << ", " << count << " mV";
      EXPECT_EQ(p.lEnd, q.lEnd) << "peak " << k << ", " << count << " mV";
      EXPECT_NEAR(p.fArea, q.fArea, 1e-3 * std::fabs(q.fArea) + 1e-6)
          << "peak " << k << ", " << count << " mV";
    }
  }
}

// The same run from a noisier detector: two microvolts of white noise added (three times the
// run's own one-count steps, a tenth of how far its baseline wanders between peaks). The 21 mV
// peak at 8.65 min stands ten thousand times higher than that noise, and its tail decays over
// many half widths to where the baseline rests: once the noise hid the small rider on that tail,
// the tail was taken for a hump under the peak and cut where the peak's own flanks end, a sixth
// of its height up (a fifth of the area lost). Read as the table reads it, over draws of the
// noise.
TEST_F(RealRun, ALittleMoreNoiseLeavesATailWhole) {
  const double shift = tableShift();
  std::size_t row = 0;
  while (row < rows.size() && std::fabs(rows[row].rt - 8.649) > 0.001) ++row;
  ASSERT_LT(row, rows.size());
  for (unsigned seed = 1; seed <= 6; ++seed) {
    const auto t = engineFor(test::withNoise(file.samples, seed));
    const test::TableReading r = test::readAgainst(rows, t->run(), shift);
    EXPECT_NEAR(r.deviation[row], 0.0, 0.03) << "noise drawn with seed " << seed;
  }
}

// The same noisier run at 33.5 and 42.5 min: a small peak's fall drops at a knee onto a raised
// baseline that sinks slowly to the valley before the next peak (4 to 6 uV over a quarter of the
// peak's width, where in that noise falls over so short a reach are told apart only from 6 to
// 8 uV); the table ends the peak at the knee. Where the noise hid so slow a fall, the knee was not
// told and the peak ran on to the valley with the raised baseline under it (all six draws 62 to
// 74 % over). Judged over the rest of the flank, the knee is found again in every draw.
TEST_F(RealRun, ANoisierRunEndsAPeakWhereItsFallMeetsARaisedBaseline) {
  const double shift = tableShift();
  for (const double rt : {33.486, 42.509}) {
    std::size_t row = 0;
    while (row < rows.size() && std::fabs(rows[row].rt - rt) > 0.001) ++row;
    ASSERT_LT(row, rows.size());
    for (unsigned seed = 1; seed <= 6; ++seed) {
      const auto t = engineFor(test::withNoise(file.samples, seed));
      const test::TableReading r = test::readAgainst(rows, t->run(), shift);
      EXPECT_NEAR(r.deviation[row], 0.0, 0.1) << rt << " min, noise drawn with seed " << seed;
    }
  }
}

TEST_F(RealRun, ANotchedPlateauKeepsTheShouldersArea) {
  const double shift = tableShift();
  // The shoulder at 2.287 min and the peak at 2.346 min.
  double first = 0, last = 0, table = 0;
  for (const test::TableRow& row : rows)
    if (std::fabs(row.rt - 2.287) < 0.001 || std::fabs(row.rt - 2.346) < 0.001) {
      first = first == 0 ? row.start : first;
      last = row.end;
      table += row.area;
    }
  ASSERT_GT(table, 20000);
  for (const unsigned seed : {1u, 2u, 4u}) {
    const auto t = engineFor(test::withNoise(file.samples, seed));
    const CPeakProcess& e = t->run();
    double reported = 0;
    for (const PeakResult& p : e.m_vPeaks) {
      const double apex = e.apexIndexOf(p) * e.minutesPerSample() + shift;
      if (apex > first && apex < last) reported += p.fArea * 60000.0;  // mV x min to uV x s
    }
    EXPECT_NEAR(reported / table, 1.0, 0.05) << "noise drawn with seed " << seed;
  }
}

// The same run from a detector set to a slower rate: every six samples averaged into one (240 ms),
// starting at each of the first three samples. The chain of eight peaks at 5.5–6.6 min, on a
// baseline some 0.8 mV under its valleys, reads as the table does: averaged, the floor of the
// valley at 5.88 min is flat for four or five samples, and taken for the baseline it restarted
// the chain there (13 to 88 % off each of the eight).
TEST_F(RealRun, SampledMoreSlowlyReadsTheChainAlike) {
  for (int phase = 0; phase < 3; ++phase) {
    const Slower slower = averaged(6, phase);
    const test::TableReading r = test::readAgainst(rows, slower.engine->run(), slower.shift);
    for (std::size_t k = 0; k < rows.size(); ++k)
      if (rows[k].rt > 5.5 && rows[k].rt < 6.6) {
        EXPECT_NEAR(r.deviation[k], 0.0, 0.05)
            << "the peak at " << rows[k].rt << " min, phase " << phase;
      }
  }
}

// The same run averaged four, five and six samples to one (160, 200 and 240 ms). At 2.2 min a
// shoulder climbs 2 mV in a few seconds onto a plateau, and a peak 0.8 mV high stands on the
// plateau. Sampled so coarsely, the climb is a few steps of the peak's own width long, and was
// taken for the baseline's slope under the peak: its start moved up onto the plateau and the
// shoulder was reported nowhere (the shoulder not found, the peak 85 % short). A slope that
// steepens threefold from one step to the next is no baseline's: both read as the table does.
// (At 160 ms from the third sample on, the two are reported as one peak.)
TEST_F(RealRun, SampledMoreSlowlyKeepsTheShoulderUnderAPeak) {
  for (const auto& [each, phases] : {std::pair{4, 2}, std::pair{5, 3}, std::pair{6, 3}})
    for (int phase = 0; phase < phases; ++phase) {
      const Slower slower = averaged(each, phase);
      const test::TableReading r = test::readAgainst(rows, slower.engine->run(), slower.shift);
      for (std::size_t k = 0; k < rows.size(); ++k)
        if (std::fabs(rows[k].rt - 2.287) < 0.001 || std::fabs(rows[k].rt - 2.346) < 0.001) {
          EXPECT_NEAR(r.deviation[k], 0.0, 0.05) << "the peak at " << rows[k].rt << " min, " << each
                                                 << " samples to one, phase " << phase;
        }
    }
}

// The same run averaged four and five samples to one (160 and 200 ms): the three peaks at 1.8 to
// 2.1 min rise out of the dip after the solvent in one run with the shoulder and peak above, whose
// baseline climbs 1 mV under them onto a raised level where the signal rests. Cut there, the run
// took the line from its first start to that raised end, which passes some 0.2 mV above the valley
// between the three and the shoulder (the three 16 to 83 % short at 160 ms); judged again, the
// line ends in that valley and the three read as the table does.
TEST_F(RealRun, SampledMoreSlowlyARunCutShortKeepsUnderItsValleys) {
  for (const int each : {4, 5})
    for (int phase = 0; phase < 3; ++phase) {
      const Slower slower = averaged(each, phase);
      const test::TableReading r = test::readAgainst(rows, slower.engine->run(), slower.shift);
      for (std::size_t k = 0; k < rows.size(); ++k)
        if (rows[k].rt > 1.8 && rows[k].rt < 2.1) {
          EXPECT_NEAR(r.deviation[k], 0.0, 0.1) << "the peak at " << rows[k].rt << " min, " << each
                                                << " samples to one, phase " << phase;
        }
    }
}

}  // namespace
}  // namespace kv
