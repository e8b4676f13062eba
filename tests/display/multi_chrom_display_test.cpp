// The overlay model: the curve list with its compatibility test, curve arithmetic, the cam
// test and what the full view fits.
#include "display/multi_chrom_display.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include "data/edge_search.h"
#include "plat/core/gbk.h"
#include "plat/core/strings.h"
#include "tests/display/overlay_fixture.h"

using kv::AddCurveResult;
using kv::CombineResult;
using kvtest::peak;

namespace {

// One colour for each of the three curves of an arithmetic display. The difference test finds
// kColours[2] on the curve at index 2, the result.
constexpr std::array<kv::COLORREF, 3> kColours{0xFF0000, 0x00FF00, 0x0000FF};

// gtest builds a new fixture object for each test, so curves, groups and the host's counters never
// carry over from one test to the next. ArithmeticTest derives from this class and works on the
// same d_.
class OverlayModelTest : public kvtest::OverlayTest {
 protected:
  // The host has to be connected before the first curve is added, or the change notices that the
  // first test counts would go nowhere.
  void SetUp() override { d_.setOverlayHost(&host_); }
  kv::MultiChromDisplay d_;
  kvtest::RecordingOverlayHost host_;
};

// Covers a successful add from file to statistics, then two paths that cannot be read. The curve
// keeps two names: info.file() holds the bare one, while path holds the absolute one it was opened
// by.
TEST_F(OverlayModelTest, CurvesOpenByTheirAbsolutePathAndKeepTheBareName) {
  const std::string path = writeSrc("run 1.src", ramp(50), 500, {peak("A", 0.1f)});
  // The arguments after the path are colour, injection time, x offset, y offset and the show flag.
  // The x offset of 3.0 is found again in info.fXOffset below.
  EXPECT_EQ(d_.AddMultiCurve(path, 0x8080FF, {2024, 1, 1, 2}, 3.0f, 1.0f, 1),
            AddCurveResult::Added);
  // Must be fatal: the reference taken on the next line would be invalid with an empty list.
  ASSERT_EQ(d_.curveCount(), 1);
  const kv::OverlayCurve& c = d_.m_vCurves[0];
  EXPECT_EQ(c.info.file(), "run 1.src");
  EXPECT_EQ(c.path, path);
  EXPECT_EQ(c.info.nSampleValue, 500);
  EXPECT_EQ(c.info.fXOffset, 3.0f);
  EXPECT_EQ(c.samples.size(), 50u);
  EXPECT_EQ(c.peaks.size(), 1u);
  EXPECT_EQ(d_.GetSamplingValue(), 500);  // the first file's header went into the control
  EXPECT_EQ(d_.m_vRepeatRows.size(), 1u);
  EXPECT_GT(host_.changes, 0);

  // A bare name is not looked up in the current folder, even when a file of that name is there.
  char old[4096];
  // The working folder belongs to the whole process, so it is saved here and restored right after
  // the attempt. Otherwise later tests would run inside this test's folder.
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(home_.path().c_str()), 0);
  // The file does exist in the current folder at this point, so Unreadable can come only from the
  // missing absolute path, not from a missing file.
  EXPECT_EQ(d_.AddMultiCurve("run 1.src", 0, {}, 0, 0, 1), AddCurveResult::Unreadable);
  ASSERT_EQ(chdir(old), 0);
  EXPECT_EQ(d_.AddMultiCurve(home_ / "missing.src", 0, {}, 0, 0, 1), AddCurveResult::Unreadable);
  EXPECT_EQ(d_.curveCount(), 1);
  // An unreadable overlay file yields no message text, so a caller has to look at the result code
  // to notice it. CombineCurves differs here: its message names the source.
  EXPECT_TRUE(kv::messageOf(AddCurveResult::Unreadable).empty());
}

// A refused file must leave nothing behind, neither a curve nor its peaks in the statistics. The
// peak areas 10, 20 and 30 differ so that a leftover shows up as a wrong mean.
TEST_F(OverlayModelTest, AnotherSamplingPeriodIsRefusedAndTheOverlayStaysAsItWas) {
  const std::string a = writeSrc("a.src", ramp(40), 500, {peak("A", 0.1f, 10)});
  const std::string b = writeSrc("b.src", ramp(40), 250, {peak("A", 0.1f, 20)});
  const std::string c = writeSrc("c.src", ramp(30), 500, {peak("A", 0.1f, 30), peak("B", 0.2f)});
  ASSERT_EQ(d_.AddMultiCurve(a, 0x8080FF, {}, 0, 0, 1), AddCurveResult::Added);
  // Copied by value before the refused add. With b.src counted in, the mean area of "A" would
  // become (10 + 20) / 2 = 15 instead of 10.
  const std::vector<kv::RepeatRow> rows = d_.m_vRepeatRows;
  EXPECT_EQ(d_.AddMultiCurve(b, 0x404080, {}, 0, 0, 1), AddCurveResult::Incompatible);
  EXPECT_EQ(kv::messageOf(AddCurveResult::Incompatible), plat::str(62268));
  EXPECT_EQ(d_.curveCount(), 1);
  EXPECT_EQ(d_.m_vCurves[0].info.crColor, 0x8080FFu);
  ASSERT_EQ(d_.m_vRepeatRows.size(), rows.size());
  EXPECT_EQ(d_.m_vRepeatRows[0].fMeanArea, rows[0].fMeanArea);

  // A later file that fits comes with its own peaks.
  ASSERT_EQ(d_.AddMultiCurve(c, 0x404080, {}, 0, 0, 1), AddCurveResult::Added);
  ASSERT_EQ(d_.curveCount(), 2);
  EXPECT_EQ(d_.m_vCurves[1].peaks.size(), 2u);
  EXPECT_EQ(d_.m_vCurves[1].samples.size(), 30u);
  // Group "A" holds one peak from a.src and one from c.src. A peak left over from the refused
  // b.src would make it three.
  EXPECT_EQ(d_.m_mapGroups.at("A").size(), 2u);
}

// The same file is added again and again, which also shows that a path may occur more than once in
// the list. The limit is tested on the number of curves, not of distinct files.
TEST_F(OverlayModelTest, AtMostTwelveCurves) {
  const std::string a = writeSrc("a.src", ramp(10), 500);
  for (int i = 0; i < kv::kMaxOverlayCurves; ++i)
    ASSERT_EQ(d_.AddMultiCurve(a, 0, {}, 0, 0, 1), AddCurveResult::Added);
  EXPECT_EQ(d_.AddMultiCurve(a, 0, {}, 0, 0, 1), AddCurveResult::Full);
  EXPECT_EQ(kv::messageOf(AddCurveResult::Full), plat::str(62333));
  EXPECT_EQ(d_.curveCount(), kv::kMaxOverlayCurves);
}

// For scans the period test is replaced by step and end wavelength. The other end may differ: 600
// to 200 and 600 to 300 fit together, while 650 to 300 does not.
TEST_F(OverlayModelTest, WavelengthScansWithTheSameStepAndEndOverlay) {
  auto scan = [&](const char* name, float from, float to) {
    const std::string path = home_ / name;
    // EXPECT rather than ASSERT, because a fatal gtest assertion returns without a value and would
    // not compile in a lambda that returns the path.
    EXPECT_EQ(kv::writeSrcFile(path, kv::SrcFileHeader::scan(0, from, to, 1.0f), ramp(100),
                               kv::AnalysisRecord()),
              kv::SrcStatus::Ok);
    return path;
  };
  ASSERT_EQ(d_.AddMultiCurve(scan("s1.src", 600, 200), 0, {}, 0, 0, 1), AddCurveResult::Added);
  ASSERT_EQ(d_.AddMultiCurve(scan("s2.src", 600, 300), 0, {}, 0, 0, 1), AddCurveResult::Added);
  EXPECT_EQ(d_.m_vCurves[1].info.nKind, 1);
  EXPECT_EQ(d_.m_vCurves[1].info.nSampleValue, 10);  // 1 nm in 0.1 nm
  // fScanEnd takes the upper wavelength, which is the value passed as `from`, and that is why s1
  // and s2 match although their `to` values differ.
  EXPECT_EQ(d_.m_vCurves[1].info.fScanEnd, 600.0f);
  EXPECT_EQ(d_.AddMultiCurve(scan("s3.src", 650, 300), 0, {}, 0, 0, 1),
            AddCurveResult::Incompatible);
  // A time run cannot join a list of scans either, whatever its period.
  EXPECT_EQ(d_.AddMultiCurve(writeSrc("c.src", ramp(10), 500), 0, {}, 0, 0, 1),
            AddCurveResult::Incompatible);
}

// Index and file name must both fit before a curve is changed or removed, so a call made with an
// outdated index cannot hit another curve. A mismatch is ignored without any error.
TEST_F(OverlayModelTest, ChangesAndRemovalsNeedTheMatchingName) {
  const std::string a = writeSrc("a.src", ramp(10), 500, {peak("A", 0.01f, 1)});
  const std::string b = writeSrc("b.src", ramp(10), 500, {peak("A", 0.01f, 3)});
  ASSERT_EQ(d_.AddMultiCurve(a, 1, {}, 0, 0, 1), AddCurveResult::Added);
  ASSERT_EQ(d_.AddMultiCurve(b, 2, {}, 0, 0, 1), AddCurveResult::Added);
  // Areas 1 and 3 give (1 + 3) / 2 = 2. Hiding b.src below leaves the 1 of a.src alone.
  EXPECT_EQ(d_.m_vRepeatRows[0].fMeanArea, 2.0f);

  d_.SetCurveParams(1, "a.src", 7, 1, 1, 0, 1);  // wrong name: nothing
  EXPECT_EQ(d_.m_vCurves[1].info.crColor, 2u);
  d_.SetCurveParams(1, "b.src", 7, 1, 1, 0, 1);  // hidden: out of the statistics
  EXPECT_EQ(d_.m_vCurves[1].info.crColor, 7u);
  EXPECT_EQ(d_.m_vRepeatRows[0].fMeanArea, 1.0f);
  d_.SetCurveParams(9, "b.src", 7, 1, 1, 1, 1);  // out of range: nothing

  // Index 0 is a.src, so the wrong name keeps both curves. After the next call b.src moves up to
  // index 0, and callers have to use the new index from then on.
  d_.RemoveCurve(0, "b.src");
  EXPECT_EQ(d_.curveCount(), 2);
  d_.RemoveCurve(0, "a.src");
  ASSERT_EQ(d_.curveCount(), 1);
  EXPECT_EQ(d_.m_vCurves[0].info.file(), "b.src");
  EXPECT_TRUE(d_.m_vRepeatRows.empty());  // the one left is hidden
  // Clearing drops the peak groups along with the curves; hiding a curve, as above, already takes
  // its peaks out of the rows.
  d_.ClearCurves();
  EXPECT_EQ(d_.curveCount(), 0);
  EXPECT_TRUE(d_.m_mapGroups.empty());
}

// The hidden first curve is short and flat, 120 samples or 1 min at height 1, so a view fitted to
// it by mistake would miss both upper limits checked below.
TEST_F(OverlayModelTest, FullViewFitsTheFirstShownCurve) {
  std::vector<float> tall(1200, 5.0f);
  tall[600] = 380.0f;
  const std::string a = writeSrc("a.src", std::vector<float>(120, 1.0f), 500);
  const std::string b = writeSrc("b.src", tall, 500);
  ASSERT_EQ(d_.AddMultiCurve(a, 1, {}, 0, 0, 0), AddCurveResult::Added);  // not shown
  ASSERT_EQ(d_.AddMultiCurve(b, 2, {}, 0, 0, 1), AddCurveResult::Added);
  // Compares addresses, not contents: GetActiveSamples hands out a reference to the curve's own
  // vector. Such a reference must not be kept across a change of the curve list.
  EXPECT_EQ(&d_.GetActiveSamples(), &d_.m_vCurves[1].samples);
  d_.setPlotSize(500, 300);
  d_.OnZoom(kv::cmd::FullView);
  // 1200 * 0.5 s = 600 s = 10 min, as the x axis is in minutes while the period is in
  // milliseconds.
  EXPECT_GE(d_.m_fXMax, 10.0f);  // 1200 samples of 0.5 s
  EXPECT_GE(d_.m_fYMax, 380.0f);
  EXPECT_LE(d_.m_fYMin, 5.0f);
}

// ---- arithmetic --------------------------------------------------------------------------

class ArithmeticTest : public OverlayModelTest {
 protected:
  // Mode 0 turns the control into the arithmetic one. This replaces the base SetUp without calling
  // it, so no host is connected in these tests.
  void SetUp() override { d_.SetOverlayMode(0); }
  // Reloads both sources unless told otherwise. The meaning of value depends on op: seconds of
  // shift for the second curve in a difference, but a height for the y shift.
  CombineResult combine(const std::string& a, const std::string& b, int op, float value,
                        std::array<float, 4> windows = {}, int reload = 1) {
    return d_.CombineCurves(a, b, op, kColours, reload, value, windows);
  }
  // Sources sit at index 0 and 1, the result at 2. at() throws when a refused calculation has left
  // the list empty, where [] would read out of bounds.
  const std::vector<float>& result() const { return d_.m_vCurves.at(2).samples; }
};

// In the ramps, sample k of the first curve is k and of the second 1000 + k, so one result value
// reveals the index pair it came from.
TEST_F(ArithmeticTest, DifferenceWithTheSecondCurveShifted) {
  const std::string a = writeSrc("a.src", ramp(100), 500);
  const std::string b = writeSrc("b.src", ramp(80, 1000), 500);
  struct Case {
    float value;  // seconds; one sample is 0.5 s
    std::size_t count;
    int ia, ib;  // r[k] = a[k + ia] - b[k + ib]
    float drawnAt;
  };
  // A shift of -1.0 s is 2 samples: b starts at its sample 2 and 80 - 2 = 78 remain. With +1.0 s,
  // a starts at 2 and has 98 left, so the 80 of b set the length; r[0] = 2 - 1000 = -998, drawn
  // 1.0 s later.
  for (const Case& c :
       {Case{0.0f, 80, 0, 0, 0.0f}, Case{-1.0f, 78, 0, 2, 0.0f}, Case{1.0f, 80, 2, 0, 1.0f}}) {
    SCOPED_TRACE(c.value);
    ASSERT_EQ(combine(a, b, 0, c.value).kind, CombineResult::Done);
    ASSERT_EQ(d_.curveCount(), 3);
    ASSERT_EQ(result().size(), c.count);
    // First and last sample are enough to pin down both start indices and the end of the overlap.
    for (std::size_t k : {std::size_t{0}, c.count - 1})
      EXPECT_EQ(result()[k],
                static_cast<float>(k + c.ia) - (1000.0f + static_cast<float>(k + c.ib)));
    EXPECT_EQ(d_.m_vCurves[2].info.fXOffset, c.drawnAt);
    EXPECT_EQ(d_.m_vCurves[1].info.fXOffset, c.value);
    EXPECT_EQ(d_.m_vCurves[2].info.crColor, kColours[2]);
  }
  ASSERT_EQ(combine(a, b, 1, 0).kind, CombineResult::Done);  // sum
  EXPECT_EQ(result()[5], 5.0f + 1005.0f);
}

// Op 2 joins a piece of each curve. The windows are in minutes, start and end for the first curve,
// then for the second, and one minute is 60 / 0.5 = 120 samples.
TEST_F(ArithmeticTest, SegmentsOfEachCurve) {
  const std::string a = writeSrc("a.src", ramp(300), 500);
  const std::string b = writeSrc("b.src", ramp(600, 1000), 500);
  // Minutes 1 to 2 of a are samples 120 to 239, minutes 3 to 4 of b are 360 to 479. The end index
  // is excluded, which gives 120 + 120 = 240 samples.
  ASSERT_EQ(combine(a, b, 2, 0, {1, 2, 3, 4}).kind, CombineResult::Done);
  ASSERT_EQ(result().size(), 240u);
  EXPECT_EQ(result()[0], 120.0f);
  EXPECT_EQ(result()[119], 239.0f);
  EXPECT_EQ(result()[120], 1360.0f);
  EXPECT_EQ(result()[239], 1479.0f);
  // An end beyond the data stops at the last sample.
  ASSERT_EQ(combine(a, b, 2, 0, {2, 9, 4.5f, 5}).kind, CombineResult::Done);
  ASSERT_EQ(result().size(), 60u + 60u);
  EXPECT_EQ(result()[59], 299.0f);
  EXPECT_EQ(result()[60], 1540.0f);
}

// Ops 4 and 3 accept an empty second name. The second curve still takes its place in the list,
// empty and hidden, so that the result stays at index 2.
TEST_F(ArithmeticTest, NegationAndYShiftUseTheFirstCurveOnly) {
  const std::string a = writeSrc("a.src", ramp(50, 1), 500);
  ASSERT_EQ(combine(a, "", 4, 0).kind, CombineResult::Done);
  ASSERT_EQ(result().size(), 50u);
  EXPECT_EQ(result()[3], -4.0f);
  EXPECT_TRUE(d_.m_vCurves[1].samples.empty());
  EXPECT_EQ(d_.m_vCurves[1].info.bShow, 0);
  ASSERT_EQ(combine(a, "", 3, 2.5f).kind, CombineResult::Done);
  EXPECT_EQ(result()[3], 4.0f - 2.5f);
  // The shift is kept in the second curve's y offset, though that curve has no samples.
  EXPECT_EQ(d_.m_vCurves[1].info.fYOffset, 2.5f);
}

// With reload 0 the samples already in memory are used. Deleting a.src proves it, since reading
// the file again could only fail.
TEST_F(ArithmeticTest, UnchangedSourcesAreNotReadAgain) {
  const std::string a = writeSrc("a.src", ramp(100), 500);
  const std::string b = writeSrc("b.src", ramp(100, 1000), 500);
  ASSERT_EQ(combine(a, b, 0, 0).kind, CombineResult::Done);
  ASSERT_TRUE(plat::fs::removeFile(a));
  ASSERT_EQ(combine(a, b, 0, 1.0f, {}, /*reload*/ 0).kind, CombineResult::Done);
  // +1.0 s moves the start of a by 2 samples, and 100 - 2 = 98 are left. The calculation itself is
  // thus repeated, only the reading is skipped.
  EXPECT_EQ(result().size(), 98u);
  EXPECT_EQ(d_.m_vCurves[1].info.fXOffset, 1.0f);
}

// After any refusal the list is empty, so no earlier result can be taken for the answer to the new
// request.
TEST_F(ArithmeticTest, RefusedSourcesLeaveTheControlEmpty) {
  const std::string a = writeSrc("a.src", ramp(100), 500);
  const std::string b = writeSrc("b.src", ramp(100), 200);
  const std::string c = writeSrc("c.src", ramp(100), 500);
  CombineResult r = combine(a, b, 0, 0);
  EXPECT_EQ(r.kind, CombineResult::Incompatible);
  EXPECT_EQ(kv::messageOf(r, a, b), plat::str(62268));
  EXPECT_EQ(d_.curveCount(), 0);

  // An unreadable source is refused with a message that names it; two of them too (they would
  // have passed as equal and divided by their period of 0).
  ASSERT_EQ(combine(a, c, 0, 0).kind, CombineResult::Done);
  r = combine(a, home_ / "gone.src", 0, 0);
  EXPECT_EQ(r.kind, CombineResult::Unreadable);
  EXPECT_EQ(r.source, 1);
  EXPECT_NE(kv::messageOf(r, a, home_ / "gone.src").find("gone.src"), std::string::npos);
  EXPECT_EQ(d_.curveCount(), 0);
  r = combine(home_ / "x.src", home_ / "y.src", 1, 0);
  EXPECT_EQ(r.kind, CombineResult::Unreadable);
  // When both sources are unreadable the first is the one reported; source counts from 0.
  EXPECT_EQ(r.source, 0);
  // An empty first name is a separate case from an unreadable file.
  EXPECT_EQ(combine("", c, 0, 0).kind, CombineResult::NoSource);
}

// Without a result nothing can be written. Afterwards the file is read back through the normal
// reader, so it has to be a valid source with the period of the first curve.
TEST_F(ArithmeticTest, TheResultIsWrittenAsAChromatogram) {
  const std::string a = writeSrc("a.src", ramp(20), 500);
  std::string out = home_ / "result.src";
  EXPECT_EQ(d_.WriteResultCurve(out, "P").ok, 0);  // nothing computed yet
  ASSERT_EQ(combine(a, "", 4, 0).kind, CombineResult::Done);
  ASSERT_EQ(d_.WriteResultCurve(out, "P").ok, 1);
  kv::SrcFile f;
  ASSERT_EQ(kv::readSrcFile(out, f), kv::SrcStatus::Ok);
  EXPECT_EQ(f.header.SampleValue, 500);
  EXPECT_EQ(f.samples, result());
}

// ---- cam test ----------------------------------------------------------------------------

using kvtest::cam;

TEST_F(OverlayModelTest, CamTestOfAMainAndASecondaryCam) {
  // 10 ms per sample: 60 samples are 0.01 min.
  const std::string main = writeSrc("main.src", cam(800), 10);
  // The second cam runs 60 samples behind the main one. Half a cam turn is 120 samples here, so a
  // secondary valley is followed by a main peak after 120 - 60 = 60, and a main valley by a
  // secondary peak after 120 + 60 = 180.
  const std::string second = writeSrc("second.src", cam(350, 60), 10);
  EXPECT_EQ(d_.OnCamTest().kind, kv::CamTestResult::Nothing);
  ASSERT_EQ(d_.AddMultiCurve(main, 0, {}, 0, 0, 1), AddCurveResult::Added);
  kv::CamTestResult one = d_.OnCamTest();
  ASSERT_EQ(one.kind, kv::CamTestResult::Done);
  EXPECT_NEAR(one.rows[0].D3, 0.02f, 1e-6);  // valley centre to the next peak centre: 120
  // D4 belongs to the secondary cam and stays 0 while there is a main cam alone.
  EXPECT_EQ(one.rows[0].D4, 0.0f);

  ASSERT_EQ(d_.AddMultiCurve(second, 0, {}, 0, 0, 1), AddCurveResult::Added);
  const kv::CamTestResult two = d_.OnCamTest();
  ASSERT_EQ(two.kind, kv::CamTestResult::Done);
  EXPECT_NEAR(two.rows[0].D1, 0.01f, 1e-6);  // secondary valleys to main peaks: 60
  EXPECT_NEAR(two.rows[0].D2, 0.03f, 1e-6);  // main valleys to secondary peaks: 180
  EXPECT_NEAR(two.rows[0].D3, 0.02f, 1e-6);
  EXPECT_NEAR(two.rows[0].D4, 0.02f, 1e-6);
  // The list takes them one by one or as the pair.
  EXPECT_EQ(d_.OnCamTestList(1).rows.size(), 2u);
  EXPECT_NEAR(d_.OnCamTestList(1).rows[1].D4, 0.02f, 1e-6);
  EXPECT_EQ(d_.OnCamTestList(2).rows, two.rows);
}

TEST_F(OverlayModelTest, CamDataOutsideTheRangesAreInvalid) {
  // A secondary cam alone is a valid test as well: D4 is filled and D3 stays 0, the mirror image
  // of the main cam above.
  ASSERT_EQ(d_.AddMultiCurve(writeSrc("s.src", cam(350), 10), 0, {}, 0, 0, 1),
            AddCurveResult::Added);
  const kv::CamTestResult secondary = d_.OnCamTest();
  ASSERT_EQ(secondary.kind, kv::CamTestResult::Done);
  EXPECT_EQ(secondary.rows[0].D3, 0.0f);
  EXPECT_NEAR(secondary.rows[0].D4, 0.02f, 1e-6);
  EXPECT_TRUE(kv::messageOf(secondary).empty());

  d_.ClearCurves();
  // A cam made with 500 counts neither as main, like 800, nor as secondary, like 350.
  ASSERT_EQ(d_.AddMultiCurve(writeSrc("e.src", cam(500), 10), 0, {}, 0, 0, 1),
            AddCurveResult::Added);
  const kv::CamTestResult exact = d_.OnCamTest();
  EXPECT_EQ(exact.kind, kv::CamTestResult::Invalid);
  EXPECT_EQ(kv::messageOf(exact), plat::str(62447));
  // Two cams of one kind, and an odd count for the pair list.
  ASSERT_EQ(d_.AddMultiCurve(writeSrc("m.src", cam(800), 10), 0, {}, 0, 0, 1),
            AddCurveResult::Added);
  EXPECT_EQ(d_.OnCamTest().kind, kv::CamTestResult::Invalid);
  ASSERT_EQ(d_.AddMultiCurve(writeSrc("m2.src", cam(800), 10), 0, {}, 0, 0, 1),
            AddCurveResult::Added);
  // Three curves are in the list by now, e.src, m.src and m2.src, and they cannot be split into
  // pairs.
  EXPECT_EQ(d_.OnCamTestList(2).kind, kv::CamTestResult::Nothing);
  // The list stops at the first curve that is no cam.
  EXPECT_EQ(d_.OnCamTestList(1).kind, kv::CamTestResult::Invalid);
  // A flat line has no edges, so no delay.
  EXPECT_FALSE(kv::MeanEdgeDelay({}, {1, 2}, 10));
  EXPECT_FALSE(kv::MeanEdgeDelay({5}, {1, 2}, 10));
  EXPECT_TRUE(kv::FindRisingEdges(std::vector<float>(100, 3.0f), 3.0f, 0.0f, 0.5f).empty());
}

}  // namespace
