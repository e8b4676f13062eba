// Chromatogram files written and read by the display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "data/src_file.h"
#include "display/chromatogram_file.h"
#include "plat/core/files.h"
#include "tests/display/display_fixture.h"

using namespace kv;
using kvtest::DisplayTest;

namespace {

std::string readAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

TEST_F(DisplayTest, SavedRunLoadsBack) {
  host_.record = AnalysisRecord{};
  host_.record->setProjectName("proj");
  auto d = make(505, 300, 50, 7.0f, 40.0f);
  d->m_pParam = &d->m_Param;
  d->m_Param.UseZero = 1;
  d->m_Param.ZeroValue = 1.5f;
  d->SetUnit("C");
  for (int i = 0; i < 2500; ++i) d->m_vSamples.push_back(static_cast<float>(i) * 0.01f);
  std::string path = dir_ / "run.src";
  ASSERT_EQ(d->SaveCurrentSrc(path, "proj", 1).ok, 1);
  EXPECT_EQ(path, dir_ / "run.src");

  // The rewrite of a run file starts with the same header and samples.
  std::string head;
  StringSink sink(head);
  ASSERT_TRUE(d->WriteHeaderAndSamples(sink));
  std::string whole;
  {
    std::ifstream f(path, std::ios::binary);
    whole.assign(std::istreambuf_iterator<char>(f), {});
  }
  EXPECT_EQ(whole.substr(0, head.size()), head);

  ChromDisplay back;
  AnalysisRecord rec;
  ASSERT_EQ(back.LoadSrcFile(path, &rec), 1);
  EXPECT_EQ(back.m_vSamples, d->m_vSamples);
  EXPECT_EQ(back.GetSamplingValue(), 50);
  EXPECT_FLOAT_EQ(back.m_fXMax, 7.0f);
  EXPECT_FLOAT_EQ(back.m_fYMax, 40.0f);
  EXPECT_EQ(back.m_strUnit, "\xa1\xe6");  // the degree-Celsius sign
  EXPECT_EQ(back.m_bFromFile, 1);
  EXPECT_EQ(back.m_pParam, &back.m_Record.Param);
  EXPECT_EQ(rec.Param.UseZero, 1);
  EXPECT_FLOAT_EQ(rec.Param.ZeroValue, 1.5f);
  EXPECT_STREQ(rec.ProjectName, "proj");
}

// A file is read once, in stretches: the samples are the file's bytes, the pyramid is built on
// the way, the display shares the samples and takes the pyramid over, and a reading stopped
// half-way gives nothing.
TEST_F(DisplayTest, AFileReadOnceIsSharedAndItsPyramidTakenOver) {
  const std::size_t n = 3 * kSampleStretch + 5;
  std::string bytes(72, '\0');
  auto put = [&bytes](std::size_t at, const void* p, std::size_t k) {
    if (bytes.size() < at + k) bytes.resize(at + k);
    std::memcpy(bytes.data() + at, p, k);
  };
  const std::int32_t count = static_cast<std::int32_t>(n), period = 2, format = 2;
  const float yMax = 10.0f, xMax = 1.0f;
  put(0, "Version1.0", 10);
  put(12, &count, 4);
  put(16, &yMax, 4);
  put(24, &xMax, 4);
  put(44, &period, 4);
  put(48, "mV", 2);
  put(68, &format, 4);
  for (std::size_t i = 0; i < n; ++i) {
    const float v = static_cast<float>((i * 7919) % 4001) * 0.001f - 1.0f;  // -1 .. 3
    put(72 + 4 * i, &v, 4);
  }
  const std::string path = dir_ / "day.src";
  ASSERT_TRUE(plat::fs::writeFileAtomic(path, bytes));

  ChromatogramFile file;
  std::vector<double> heard;
  ASSERT_EQ(readChromatogramFile(path, file,
                                 [&](double f) {
                                   heard.push_back(f);
                                   return true;
                                 }),
            SrcStatus::Ok);
  ASSERT_EQ(file.samples.size(), n);
  EXPECT_EQ(std::memcmp(file.samples.data(), bytes.data() + 72, 4 * n), 0);
  ASSERT_EQ(heard.size(), 4u);
  EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));
  EXPECT_DOUBLE_EQ(heard.back(), 1.0);
  EXPECT_EQ(file.pyramid.size(), n);

  ChromDisplay d;
  ASSERT_EQ(d.LoadSrcFile(file, nullptr), 1);
  EXPECT_TRUE(d.m_vSamples.sharesWith(file.samples));
  EXPECT_EQ(file.pyramid.size(), 0u);  // taken over, not built again
  const auto extent = d.sampleExtent();
  ASSERT_TRUE(extent);
  EXPECT_FLOAT_EQ(extent->first, -1.0f);
  EXPECT_FLOAT_EQ(extent->second, 3.0f);
  EXPECT_GE(d.m_fYMax, 3.0f);  // opened showing all its data
  EXPECT_LE(d.m_fYMin, -1.0f);

  // Whoever else shares the samples changes one in place: the display's extremes follow.
  file.samples[n / 2] = 50.0f;
  file.samples.touch();
  EXPECT_FLOAT_EQ(d.sampleExtent()->second, 50.0f);

  ChromatogramFile stopped;
  stopped.samples = std::vector<float>{1.0f};
  int calls = 0;
  EXPECT_EQ(readChromatogramFile(path, stopped, [&](double) { return ++calls < 2; }),
            SrcStatus::Cancelled);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(stopped.samples, std::vector<float>{1.0f});
}

TEST_F(DisplayTest, ExistingRunFileIsNeverReplaced) {
  const std::string first = dir_ / "run.src";
  ASSERT_TRUE(plat::fs::writeFileAtomic(first, "earlier chromatogram"));
  ASSERT_TRUE(plat::fs::writeFileAtomic(dir_ / "run-1.src", "another"));
  auto d = make();
  d->m_vSamples = {1, 2, 3};
  std::string path = first;
  const ChromDisplay::SaveResult r = d->SaveCurrentSrc(path, "", 1);
  EXPECT_EQ(r.ok, 1);
  EXPECT_TRUE(r.renamed);
  EXPECT_EQ(path, dir_ / "run-2.src");
  EXPECT_EQ(readAll(first), "earlier chromatogram");
  EXPECT_EQ(host_.panes[2], path);
  EXPECT_EQ(host_.audits.size(), 1u);
  EXPECT_TRUE(IsSrcFile(path));

  std::string bad = dir_ / "missing/run.src";
  EXPECT_EQ(d->SaveCurrentSrc(bad, "", 1).ok, 0);
}

TEST_F(DisplayTest, ScanFileUsesTheFiftyMillisecondPeriod) {
  auto d = make();
  d->SetScanData();
  d->SetScanRange(700.0f, 190.0f, 0.5f);
  d->m_vSamples.assign(1021, 1.0f);
  std::string path = dir_ / "scan.src";
  ASSERT_EQ(d->SaveCurrentSrc(path, "", 1).ok, 1);
  SrcFile f;
  ASSERT_EQ(readSrcFile(path, f), SrcStatus::Ok);
  EXPECT_EQ(f.header.Kind, '1');
  EXPECT_EQ(f.header.SampleValue, 50);
  EXPECT_FLOAT_EQ(f.header.XMax, 700.0f);

  ChromDisplay back;
  ASSERT_EQ(back.LoadSrcFile(path, nullptr), 1);
  EXPECT_EQ(back.IsScanData(), 1);
  EXPECT_EQ(back.GetSamplingValue(), 50);
  EXPECT_FLOAT_EQ(back.m_fScanStep, 0.5f);
  EXPECT_FLOAT_EQ(back.m_fScanStart, 190.0f);
  EXPECT_EQ(back.m_bLambdaAxis, 1);
}

TEST_F(DisplayTest, BadFilesAndRangesAreRefused) {
  ChromDisplay d;
  EXPECT_EQ(d.LoadSrcFile("", nullptr), 0);
  EXPECT_EQ(d.LoadSrcFile(dir_ / "none.src", nullptr), 0);
  ASSERT_TRUE(plat::fs::writeFileAtomic(dir_ / "text.src", std::string(200, 'x')));
  EXPECT_EQ(d.LoadSrcFile(dir_ / "text.src", nullptr), 0);
  EXPECT_TRUE(d.m_vSamples.empty());

  // Inverted and non-finite ranges are not taken; the samples still open in a full view.
  SrcFileHeader h = SrcFileHeader::chromatogram(1200, 50);
  h.YMax = -5.0f;
  h.YMin = 5.0f;
  h.XMax = std::numeric_limits<float>::infinity();
  std::vector<float> samples(1200, 3.0f);
  ASSERT_EQ(writeSrcFile(dir_ / "odd.src", h, samples, AnalysisRecord{}), SrcStatus::Ok);
  ASSERT_EQ(d.LoadSrcFile(dir_ / "odd.src", nullptr), 1);
  EXPECT_EQ(d.m_vSamples.size(), 1200u);
  EXPECT_FLOAT_EQ(d.m_fXMin, 0.0f);
  EXPECT_FLOAT_EQ(d.m_fXMax, 2.0f);  // 1 minute of data: whole minutes above it
  EXPECT_LT(d.m_fYMin, 3.0f);
  EXPECT_GT(d.m_fYMax, 3.0f);

  // A range of no height (a header written without one) shows a flat run around its level.
  ASSERT_EQ(writeSrcFile(dir_ / "flat.src", SrcFileHeader::chromatogram(1200, 50),
                         std::vector<float>(1200, 0.0f), AnalysisRecord{}),
            SrcStatus::Ok);
  ChromDisplay flat;
  ASSERT_EQ(flat.LoadSrcFile(dir_ / "flat.src", nullptr), 1);
  EXPECT_LT(flat.m_fYMin, 0.0f);
  EXPECT_GT(flat.m_fYMax, 0.0f);
}

// A run file keeps the ranges of the window that wrote it. Opened, it shows all of its data:
// stored ranges that cut samples off give way to the full view, and that view is not a change
// worth storing back; ranges that show everything are kept.
TEST_F(DisplayTest, AFileOpensShowingAllOfItsData) {
  // Two minutes at 50 ms, a baseline near 2 with a peak of 480 in the middle.
  std::vector<float> samples(2400);
  for (int i = 0; i < 2400; ++i)
    samples[i] = 2.0f + 478.0f * std::exp(-0.5f * std::pow((i - 1200) / 40.0f, 2.0f));
  const struct {
    const char* name;
    float xMin, xMax, yMin, yMax;
    bool kept;
  } cases[] = {
      {"peak above the acquisition range", 0, 3, 0, 100, false},
      {"baseline below the range", 0, 3, 5, 600, false},
      {"only the run's last minutes", 1.5f, 2.5f, 0, 600, false},
      {"ends before the data", 0, 1, 0, 600, false},
      {"room around everything", 0, 3, -100, 600, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SrcFileHeader h = SrcFileHeader::chromatogram(2400, 50);
    h.XMin = c.xMin, h.XMax = c.xMax, h.YMin = c.yMin, h.YMax = c.yMax;
    const std::string path = dir_ / "run.src";
    ASSERT_EQ(writeSrcFile(path, h, samples, AnalysisRecord{}), SrcStatus::Ok);
    ChromDisplay d;
    d.setPlotSize(500, 300);
    ASSERT_EQ(d.LoadSrcFile(path, nullptr), 1);
    d.setPlotSize(640, 320);  // the window is laid out afterwards
    if (c.kept) {
      EXPECT_FLOAT_EQ(d.m_fYMax, c.yMax);
      EXPECT_FLOAT_EQ(d.m_fXMax, c.xMax);
    } else {
      EXPECT_FLOAT_EQ(d.m_fXMin, 0.0f);
      EXPECT_FLOAT_EQ(d.m_fXMax, 3.0f);
      EXPECT_LT(d.m_fYMin, 2.0f);
      EXPECT_GT(d.m_fYMax, 480.0f);
      EXPECT_LT(d.m_fYMax, 700.0f) << "a margin, not a blank upper half";
    }
    EXPECT_TRUE(d.showsAllSamples());
    EXPECT_TRUE(d.m_vZoomStack.empty());

    SrcFileHeader stored = h;
    EXPECT_EQ(d.StoreRangesInHeader(stored), 0) << "opening is no change of the view";
    d.OnZoom(cmd::YZoomIn);
    stored = h;
    EXPECT_EQ(d.StoreRangesInHeader(stored), 1) << "a zoom is";
    EXPECT_FLOAT_EQ(stored.YMax, d.m_fYMax);
  }
}

}  // namespace
