// Opening chromatogram files: stored results are restored as they are, others are integrated
// and written back; what is written reads back the same, and a failed write loses nothing.
#include "results/ana_result.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include "data/record_io.h"
#include "plat/core/files.h"
#include "tests/results/results_home.h"
#include "tests/results/src_maker.h"

namespace {

using kv::CAnaResult;
using kv::PeakResult;

// Joins the peaks in their disk form, so that comparing two strings compares everything that would
// be stored, floats bit for bit.
std::string peakBytes(const std::vector<PeakResult>& peaks) {
  std::string out;
  for (const PeakResult& p : peaks) {
    std::uint8_t b[kv::kPeakResultDiskSize];
    kv::encodePeakResult(p, b);
    out.append(reinterpret_cast<const char*>(b), sizeof b);
  }
  return out;
}

// Reads a file through and tells whether anything follows the groups section.
kv::SrcFile readAll(const std::string& bytes, std::uint64_t* left = nullptr) {
  // A bad status is only an EXPECT failure, so the caller goes on with whatever was read into f.
  kv::MemorySource in(bytes);
  kv::SrcFile f;
  EXPECT_EQ(kv::readSrcFile(in, f), kv::SrcStatus::Ok);
  if (left) *left = in.remaining();
  return f;
}

// Stored results no integration would ever produce.
kv::ResultSections handMadeResults() {
  kv::ResultSections r;
  PeakResult a, b;
  a.setName("X1");
  a.fRetTime = 0.75f;
  a.lStart = 800;
  a.lEnd = 1200;
  a.fArea = 1.25f;
  a.setType("BV");
  // The second peak starts as a copy and keeps the area, type and retention time of the first;
  // only the fields set below differ.
  b = a;
  b.setName("X2");
  // The second peak begins where the first ends, at 1200. The drop line below stands at that
  // sample, and the baseline from 800 to 1300 spans both peaks.
  b.lStart = 1200;
  b.lEnd = 1300;
  // A content of -1 marks a peak without one.
  b.fContent = -1.0f;
  r.peaks = {a, b};
  r.baseLines[{800, 1300}] = kv::BaseLine{800, 1300, 0.5f, 0.25f};
  r.dropLines[1200] = kv::BaseLine{1200, 1200, 0.4f, 7.0f};
  r.tails.tailPeak = 1;
  // One tail range, from peak 0 to peak 1. Loading splits such pairs into m_vTailStart and
  // m_vTailEnd.
  r.tails.ranges = {{0, 1}};
  PeakResult grp;
  grp.setName("G");
  grp.fRetTime = 199.0f;
  r.groups = {grp};
  return r;
}

// The chromatogram window's side: unless told otherwise its ranges are unchanged, there is no
// save-on-close option and every question is answered No.
class MockHost : public kv::ResultHost {
 public:
  // A gMock method without an action returns false for bool, which gives the quiet answers
  // described above.
  MOCK_METHOD(bool, storeRangesInHeader, (kv::SrcFileHeader&), (override));
  MOCK_METHOD(bool, isAutoSaveOnClose, (), (override));
  MOCK_METHOD(bool, askRewrite, (), (override));
};

using AnaResult = kvtest::ResultsHome;

TEST_F(AnaResult, FileWithoutResultsIsIntegratedWrittenBackAndReopenedUnchanged) {
  const std::string file = path("run.src");
  const std::vector<float> samples = kvtest::threePeaks();
  kvtest::writeSrc(file, samples);

  CAnaResult first;
  ASSERT_EQ(first.LoadAndCompute(file), 1);
  ASSERT_EQ(first.m_vPeaks.size(), 3u);
  // The write-back on opening has already cleared the flag, so closing now would have nothing to
  // save.
  EXPECT_EQ(first.m_bResultChanged, 0);
  EXPECT_EQ(audited("Compute Analysis Result["), 1);
  // The open bracket is part of the search text: without it the entry for a failed write would
  // match as well.
  EXPECT_EQ(audited("Write Analysis Result to File["), 1);

  const std::string written = read(file);
  // Starts at 1 so that the check for 0 fails if readAll never sets it.
  std::uint64_t left = 1;
  const kv::SrcFile stored = readAll(written, &left);
  EXPECT_EQ(left, 0u) << "the file ends after the groups section";
  EXPECT_TRUE(stored.hasStoredResults());
  EXPECT_EQ(stored.samples, samples);
  EXPECT_EQ(peakBytes(stored.results.peaks), peakBytes(first.m_vPeaks));
  EXPECT_EQ(stored.results.baseLines, first.m_mapBaseLine);

  CAnaResult second;
  ASSERT_EQ(second.LoadAndCompute(file), 1);
  // The count covers the whole test, so 1 here is still the entry of the first opening.
  EXPECT_EQ(audited("Compute Analysis Result["), 1) << "stored results are not computed again";
  EXPECT_EQ(peakBytes(second.m_vPeaks), peakBytes(first.m_vPeaks));
  EXPECT_EQ(second.m_mapBaseLine, first.m_mapBaseLine);
  EXPECT_EQ(second.m_mapVBaseLine, first.m_mapVBaseLine);
  // Equal bytes show that the second opening did not write the file again.
  EXPECT_EQ(read(file), written);
}

TEST_F(AnaResult, StoredResultsAreRestoredAsTheyAre) {
  const std::string file = path("stored.src");
  const kv::ResultSections results = handMadeResults();
  kvtest::writeSrc(file, kvtest::threePeaks(), 50, kvtest::newRecord(), &results);
  const std::string before = read(file);

  CAnaResult r;
  ASSERT_EQ(r.LoadAndCompute(file), 1);
  EXPECT_EQ(peakBytes(r.m_vPeaks), peakBytes(results.peaks));
  EXPECT_EQ(peakBytes(r.m_vGroupPeaks), peakBytes(results.groups));
  EXPECT_EQ(r.m_lGroupCount, 1);
  EXPECT_EQ(r.m_mapBaseLine, results.baseLines);
  EXPECT_EQ(r.m_mapVBaseLine, results.dropLines);
  EXPECT_EQ(r.m_vTailStart, std::vector<std::int32_t>{0});
  EXPECT_EQ(r.m_vTailEnd, std::vector<std::int32_t>{1});
  EXPECT_EQ(r.m_bTailPeak, 1);
  // These peaks could not come from the samples, so any integration would also have replaced them
  // above.
  EXPECT_EQ(audited("Compute Analysis Result["), 0);

  // Opening the same document again (a hidden one is loaded twice) does not double the ranges.
  ASSERT_EQ(r.LoadAndCompute(file), 1);
  // Loading has to clear the tail ranges before filling them; appending would give two entries
  // here.
  EXPECT_EQ(r.m_vTailStart.size(), 1u);
  EXPECT_TRUE(r.m_mapInverted.empty());

  // Nothing changed, so saving writes nothing.
  EXPECT_EQ(r.WriteAnalysisResult(file, 0), 1);
  EXPECT_EQ(read(file), before);
}

TEST_F(AnaResult, ResultsStoredWithoutPeaksAreNotIntegratedAgain) {
  const std::string file = path("none.src");
  // Result sections that exist but hold no peaks differ from a file without sections, which is
  // what writeSrc makes when this argument is left out. The presence of the sections decides, not
  // the number of peaks.
  const kv::ResultSections empty;
  kvtest::writeSrc(file, kvtest::threePeaks(), 50, kvtest::newRecord(), &empty);
  CAnaResult r;
  ASSERT_EQ(r.LoadAndCompute(file), 1);
  EXPECT_TRUE(r.m_vPeaks.empty());
  EXPECT_EQ(audited("Compute Analysis Result["), 0);
}

TEST_F(AnaResult, TwoHoursOfSamplesWithoutResultsAreNotIntegrated) {
  struct Case {
    int samples;
    bool integrated;
  } cases[] = {{144000, false}, {143999, true}};
  // At 50 ms a sample, 144000 samples are 7200 seconds, exactly two hours, and that length is
  // already too long. One sample less is integrated. The peak at sample 100000 lies within both
  // files, so only the length makes the difference.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.samples << " samples");
    const std::string file = path("long" + std::to_string(c.samples) + ".src");
    kvtest::writeSrc(file, kvtest::gaussians(c.samples, {{{100000, 60, 80}}}));
    const std::string before = read(file);
    CAnaResult r;
    ASSERT_EQ(r.LoadAndCompute(file), 1);
    EXPECT_EQ(!r.m_vPeaks.empty(), c.integrated) << c.samples;
    // The write-back follows the integration: the long file keeps its bytes, the shorter one gains
    // results.
    EXPECT_EQ(read(file) != before, c.integrated) << c.samples;
  }
}

TEST_F(AnaResult, IntegrationWithoutPeaksWritesNothing) {
  const std::string file = path("flat.src");
  kvtest::writeSrc(file, std::vector<float>(3000, 1.0f));
  const std::string before = read(file);
  CAnaResult r;
  ASSERT_EQ(r.LoadAndCompute(file), 1);
  EXPECT_TRUE(r.m_vPeaks.empty());
  // The integration did run; it is the empty peak list that keeps the file from being written.
  EXPECT_EQ(audited("Compute Analysis Result["), 1);
  EXPECT_EQ(read(file), before);
}

TEST_F(AnaResult, RecordOfAnotherVersionIsNotOverwrittenOnOpening) {
  const std::string file = path("v13.src");
  kvtest::writeSrc(file, kvtest::threePeaks());
  std::string bytes = read(file);
  const float version = 1.3f;
  // The record follows 72 bytes of header and 6000 samples of 4 bytes, so its version is at offset
  // 24072.
  std::memcpy(&bytes[72 + 6000 * 4], &version, 4);  // the head starts with its version
  ASSERT_TRUE(plat::fs::writeFileAtomic(file, bytes));

  CAnaResult r;
  ASSERT_EQ(r.LoadAndCompute(file), 1);
  EXPECT_FALSE(r.m_vPeaks.empty()) << "integrated with the default method";
  // The results exist in memory only, so they stay marked as changed.
  EXPECT_EQ(r.m_bResultChanged, 1);
  EXPECT_EQ(audited("Analysis record of another version"), 1);
  EXPECT_EQ(read(file), bytes);
}

TEST_F(AnaResult, OldTailSectionGivesOneRange) {
  // Header, samples, trailer, baselines, peaks, then the form before the marker: flag, one pair.
  const std::vector<float> samples = kvtest::threePeaks();
  const kv::ResultSections results = handMadeResults();
  std::string bytes;
  // The sections are written one by one to get the old tail form into the middle. Their order has
  // to be kept, because the reader takes them one after another.
  kv::StringSink out(bytes);
  ASSERT_TRUE(kv::WriteSrcHeader(out, kv::SrcFileHeader::chromatogram(6000, 50)));
  ASSERT_TRUE(kv::WriteSampleBlock(samples, out));
  ASSERT_TRUE(kv::WriteAnalysisRecord(out, kvtest::newRecord()));
  ASSERT_TRUE(kv::WriteBaseLines(out, results.baseLines, results.dropLines));
  ASSERT_TRUE(kv::WritePeakList(out, results.peaks));
  // Flag 1 and the pair 0, 1 say the same as the tails of handMadeResults, so the expected values
  // below match those of the newer form.
  const std::int32_t oldForm[] = {1, 0, 1};
  ASSERT_TRUE(out.write(oldForm, sizeof oldForm));
  // The empty group list completes the file after the old tail section.
  ASSERT_TRUE(kv::WritePeakList2(out, {}));
  const std::string file = path("old.src");
  ASSERT_TRUE(plat::fs::writeFileAtomic(file, bytes));

  CAnaResult r;
  ASSERT_EQ(r.LoadAndCompute(file), 1);
  EXPECT_EQ(r.m_vTailStart, std::vector<std::int32_t>{0});
  EXPECT_EQ(r.m_vTailEnd, std::vector<std::int32_t>{1});
  EXPECT_EQ(r.m_bTailPeak, 1);
  EXPECT_EQ(peakBytes(r.m_vPeaks), peakBytes(results.peaks));
}

TEST_F(AnaResult, ScanFilesUseFiftyMillisecondsAndTheScanTitles) {
  const std::string file = path("scan.src");
  const std::vector<float> samples = kvtest::gaussians(511, {{{200, 10, 50}}});
  // From 190 to 700 in steps of 1 there are 700 - 190 + 1 = 511 points, the number of samples
  // above.
  const kv::SrcFileHeader h = kv::SrcFileHeader::scan(511, 190.0f, 700.0f, 1.0f);
  ASSERT_EQ(kv::writeSrcFile(file, h, samples, kvtest::newRecord()), kv::SrcStatus::Ok);
  CAnaResult r;
  ASSERT_EQ(r.LoadAndCompute(file), 1);
  EXPECT_EQ(r.m_bScanData, 1);
  EXPECT_EQ(r.m_lSamplePeriod, 50);
  // The scan starts at the upper end, so the start is 700 and not 190.
  EXPECT_FLOAT_EQ(r.scanStartWavelength(), 700.0f);
  EXPECT_FLOAT_EQ(r.scanStep(), 1.0f);
  EXPECT_TRUE(r.titles().isScan());
}

TEST_F(AnaResult, ForeignAndMissingFilesAreRefused) {
  const std::string file = path("short.src");
  // Nine bytes are too few for a header, even though they begin like readable text.
  ASSERT_TRUE(plat::fs::writeFileAtomic(file, "Version1."));
  CAnaResult r;
  EXPECT_EQ(r.LoadAndCompute(file), 0);
  EXPECT_EQ(r.LoadAndCompute(path("missing.src")), 0);
  EXPECT_EQ(r.LoadAndCompute(""), 0);
  // No refused file may leave a method or samples behind, since the same object was used for all
  // three.
  EXPECT_EQ(r.m_pParam, nullptr);
  EXPECT_TRUE(r.m_vSamples.empty());
  EXPECT_EQ(read(file), "Version1.");
}

TEST_F(AnaResult, FailedWriteBackIsReportedAndLeavesTheFileWhole) {
  const std::string file = path("full.src");
  kvtest::writeSrc(file, kvtest::threePeaks());
  const std::string before = read(file);

  CAnaResult r;
  plat::fs::failWritesAfter(1);
  // Loading still succeeds: a failed write-back does not take the opened chromatogram away.
  ASSERT_EQ(r.LoadAndCompute(file), 1);  // the chromatogram is open, its results shown
  // Lifts the failure again, or the save at the end would fail too.
  plat::fs::failWritesAfter(0);
  EXPECT_FALSE(r.m_vPeaks.empty());
  EXPECT_EQ(r.lastWriteStatus(), kv::SrcStatus::WriteFailed);
  // The flag has to survive the failure, because a save with nothing changed writes nothing and
  // the results would be lost.
  EXPECT_EQ(r.m_bResultChanged, 1) << "the results still wait to be written";
  EXPECT_EQ(audited("Write Analysis Result to File Failed["), 1);
  EXPECT_EQ(audited("Write Analysis Result to File["), 0);
  EXPECT_EQ(read(file), before);

  // The next save writes them.
  EXPECT_EQ(r.WriteAnalysisResult(file, 0), 1);
  EXPECT_EQ(peakBytes(readAll(read(file)).results.peaks), peakBytes(r.m_vPeaks));
}

TEST_F(AnaResult, ReadOnlyFileIsNotWritten) {
  const std::string file = path("ro.src");
  kvtest::writeSrc(file, kvtest::threePeaks());
  // Mode 0444 leaves the file readable for loading and takes the write permission away, even from
  // its owner.
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  CAnaResult r;
  ASSERT_EQ(r.LoadAndCompute(file), 1);
  // Here the file cannot even be opened for writing, which is told apart from the WriteFailed of a
  // write that breaks off.
  EXPECT_EQ(r.lastWriteStatus(), kv::SrcStatus::OpenFailed);
  EXPECT_EQ(r.WriteAnalysisResult(file, 0), 0);
  EXPECT_EQ(r.m_bResultChanged, 1);
}

TEST_F(AnaResult, ChangedRangesAskButAnAutomaticWriteHappensAnyway) {
  const std::string file = path("ask.src");
  const kv::ResultSections results = handMadeResults();
  kvtest::writeSrc(file, kvtest::threePeaks(), 50, kvtest::newRecord(), &results);
  testing::NiceMock<MockHost> host;
  CAnaResult r;
  // The object is handed a plain pointer. The host is declared first, so it is destroyed after r
  // and outlives it.
  r.attachHost(&host);
  ASSERT_EQ(r.LoadAndCompute(file), 1);

  // Ranges and results changed, method and user flag not: asked, written whatever the answer.
  r.Integrate(1);
  // The host reports changed ranges by writing them into the header it is given and returning
  // true. YMax is set to a value that can be recognised in the file afterwards.
  ON_CALL(host, storeRangesInHeader).WillByDefault([](kv::SrcFileHeader& h) {
    h.YMax = 123.0f;
    return true;
  });
  // No action is set, so the answer is No, and the write expected below happens in spite of it.
  EXPECT_CALL(host, askRewrite()).Times(1);
  EXPECT_EQ(r.WriteAnalysisResult(file, 0), 1);
  // Checks the count of questions at this point and drops the expectation, so that the next step
  // can set its own. The ON_CALL defaults stay in force.
  testing::Mock::VerifyAndClearExpectations(&host);
  const kv::SrcFile written = readAll(read(file));
  EXPECT_EQ(peakBytes(written.results.peaks), peakBytes(r.m_vPeaks));
  EXPECT_FLOAT_EQ(written.header.YMax, 123.0f);

  // A user change answered No: nothing written, the change is settled.
  const std::string before = read(file);
  r.SetUserChanged(1);
  // Makes memory differ from the file, so a write against the answer would show in the bytes.
  r.m_vPeaks.pop_back();
  r.m_bResultChanged = 1;
  ON_CALL(host, storeRangesInHeader).WillByDefault(testing::Return(false));
  EXPECT_CALL(host, askRewrite()).Times(1);
  // Returns 1 although nothing is written: declining is not a failure.
  EXPECT_EQ(r.WriteAnalysisResult(file, 0), 1);
  testing::Mock::VerifyAndClearExpectations(&host);
  EXPECT_EQ(read(file), before);
  EXPECT_EQ(r.m_bResultChanged, 0);

  // With the save-on-close option the answer is Yes without asking.
  ON_CALL(host, isAutoSaveOnClose).WillByDefault(testing::Return(true));
  EXPECT_CALL(host, askRewrite()).Times(0);
  // The answer No above cleared the flag, so it has to be set again for there to be something to
  // save.
  r.m_bResultChanged = 1;
  EXPECT_EQ(r.WriteAnalysisResult(file, 0), 1);
  testing::Mock::VerifyAndClearExpectations(&host);
  // The file now has the list without the removed peak, which the refused save had left out.
  EXPECT_EQ(peakBytes(readAll(read(file)).results.peaks), peakBytes(r.m_vPeaks));
}

TEST_F(AnaResult, SaveAsWritesTheSamplesOfTheFileNotTheInvertedOnes) {
  const std::string file = path("orig.src");
  const std::vector<float> samples = kvtest::threePeaks();
  kvtest::writeSrc(file, samples);
  CAnaResult r;
  ASSERT_EQ(r.LoadAndCompute(file), 1);
  r.invertRange(2300, 2700);  // a negative-peak inversion mirrors samples in memory
  // If the inversion changed nothing, the comparison of the samples below would prove nothing.
  ASSERT_NE(r.m_vSamples, samples);

  const std::string copy = path("copy.src");
  ASSERT_EQ(r.WriteAnalysisResult(copy, 1), 1);
  const kv::SrcFile saved = readAll(read(copy));
  // The copy takes its samples from the original file and its peaks from memory, so the mirrored
  // samples are not stored.
  EXPECT_EQ(saved.samples, samples);
  EXPECT_EQ(peakBytes(saved.results.peaks), peakBytes(r.m_vPeaks));
}

TEST_F(AnaResult, InversionEventsOfTheMethodApplyOnEveryOpening) {
  const std::string file = path("negative.src");
  std::vector<float> samples = kvtest::threePeaks();
  const std::vector<float> dip = kvtest::gaussians(6000, {{{3000, 50, -30}}});
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] += dip[i];
  kv::AnalysisRecord rec = kvtest::newRecord();
  rec.Param.UseHandEvents = 1;
  // Event times are in minutes. With 50 ms a sample a minute has 1200 samples, so the event covers
  // samples 2800 to 3200, around the dip at 3000.
  rec.Param.HandEvents = {kv::HandEvent{18, 2800.0f / 1200.0f, 3200.0f / 1200.0f, 0, 1}};
  kvtest::writeSrc(file, samples, 50, rec);

  CAnaResult r;
  for (int run = 0; run < 2; ++run) {  // a hidden document is loaded twice
    // The first run integrates and stores; the second finds stored results and still has to mirror
    // the samples it has just read. Mirroring samples left over from the first run would turn the
    // peak back into a dip.
    ASSERT_EQ(r.LoadAndCompute(file), 1);
    EXPECT_EQ(r.m_mapInverted.size(), 1u);
    EXPECT_GT(r.m_vSamples[3000], 25.0f) << "the dip is mirrored into a peak, once";
    // The three peaks of the plain signal and the mirrored dip.
    EXPECT_EQ(r.m_vPeaks.size(), 4u);
  }
  const kv::SrcFile stored = readAll(read(file));
  EXPECT_EQ(stored.samples, samples) << "the file keeps the measured samples";
  EXPECT_EQ(stored.results.peaks.size(), 4u);

  const std::string copy = path("negative-copy.src");
  ASSERT_EQ(r.WriteAnalysisResult(copy, 1), 1);
  EXPECT_EQ(readAll(read(copy)).samples, samples);
}

TEST_F(AnaResult, ChangedMethodIsGatheredIntoTheRecord) {
  const std::string file = path("method.src");
  kv::AnalysisRecord rec = kvtest::newRecord();
  rec.KeepExtra = 1;
  rec.Param.Extra = {1, 2, 3};
  kvtest::writeSrc(file, kvtest::threePeaks(), 50, rec);
  CAnaResult r;
  ASSERT_EQ(r.LoadAndCompute(file), 1);
  EXPECT_EQ(r.PagesDiffer(), 0) << "the pages show the stored method";
  // 0 means that the pages hold nothing new; the edit below makes the same call return 1.
  EXPECT_EQ(r.ParamsFromPages(), 0);

  r.pages().integration.slope = 250.0f;
  r.pages().integration.separation = 12;
  EXPECT_EQ(r.ParamsFromPages(), 1);
  EXPECT_FLOAT_EQ(r.GetAnalysisRecord()->Param.Slope, 250.0f);
  // The separation from the page also reaches the working value used by the integration, not just
  // the record.
  EXPECT_EQ(r.m_lPeakWidthSamples, 12);
  EXPECT_EQ(r.record().Param.Extra, (std::vector<std::uint8_t>{1, 2, 3}))
      << "KeepExtra keeps the block";
  // The record has to be updated in place: m_pParam points into it and must not be left on an
  // older copy.
  EXPECT_EQ(r.m_pParam, &r.record().Param);

  // A method changed on the pages and recalculated is written back on saving (no host: nobody
  // to ask).
  r.pages().integration.slope = 300.0f;
  r.pages().quant.quantMethod = 3;
  r.pages().quant.curUnit = 3;
  r.Recalculate();
  EXPECT_EQ(r.userChanged(), 1);
  // Titles are held in GBK, so the UTF-8 literal is converted before comparing. The unit in the
  // title follows the choice made on the page.
  EXPECT_EQ(r.titles().titles()[7], plat::utf8ToGbk("含量[ug/mL]"));
  EXPECT_EQ(r.WriteAnalysisResult(file, 0), 1);
  EXPECT_FLOAT_EQ(readAll(read(file)).record.Param.Slope, 300.0f);
}

TEST_F(AnaResult, GroupOfPeaksWithoutContentHasContentZero) {
  CAnaResult r;
  kv::AnalysisParam method;
  method.SetDefaults();
  r.LoadMethod(&method);
  PeakResult p;
  p.fHeight = 1.0f;
  p.fArea = 2.0f;
  p.fAreaPct = 25.0f;
  p.fContent = -1.0f;
  r.m_vPeaks = {p, p, p};
  // Peaks 0 to 1, both ends included: the sums are 1 + 1 = 2, 2 + 2 = 4 and 25 + 25 = 50. The
  // third, equal peak stays out and would show up in each sum.
  r.AddComponentGroup(0, 1, 0);
  ASSERT_EQ(r.m_vGroupPeaks.size(), 1u);
  const PeakResult& g = r.m_vGroupPeaks[0];
  EXPECT_EQ(g.name(), plat::utf8ToGbk("组_A"));
  EXPECT_FLOAT_EQ(g.fRetTime, 199.0f);
  EXPECT_FLOAT_EQ(g.fHeight, 2.0f);
  EXPECT_FLOAT_EQ(g.fArea, 4.0f);
  EXPECT_FLOAT_EQ(g.fAreaPct, 50.0f);
  // The marker -1 is not added up; otherwise the two peaks would give -2.
  EXPECT_FLOAT_EQ(g.fContent, 0.0f);
}

TEST_F(AnaResult, RenamingARowMarksTheResultsChanged) {
  CAnaResult r;
  PeakResult p;
  r.m_vPeaks = {p, p};
  r.m_vGroupPeaks = {p};
  // Rows count the peaks first and then the groups: with two peaks, row 2 is the first group and
  // row 3 is past the end.
  EXPECT_TRUE(r.RenameResultRow(1, "Toluene-with-a-name-far-too-long-for-it"));
  // A name too long for its field is cut to 31 characters and the renaming still succeeds.
  EXPECT_EQ(r.m_vPeaks[1].name(), "Toluene-with-a-name-far-too-lon");
  EXPECT_TRUE(r.RenameResultRow(2, "G"));
  EXPECT_EQ(r.m_vGroupPeaks[0].name(), "G");
  EXPECT_FALSE(r.RenameResultRow(3, "none"));
  EXPECT_FALSE(r.RenameResultRow(-1, "none"));
  EXPECT_EQ(r.userChanged(), 1);
  EXPECT_EQ(r.m_bResultChanged, 1);
}

TEST_F(AnaResult, TakingPeaksFillsTheComponentTable) {
  CAnaResult r;
  kv::AnalysisParam m;
  m.SetDefaults();
  r.LoadMethod(&m);
  PeakResult a, b, grp;
  a.setName("A");
  a.fRetTime = 1.0f;
  b.fRetTime = 2.0f;
  grp.setName("G");
  grp.fRetTime = 199.0f;
  r.m_vPeaks = {a, b};
  r.m_vGroupPeaks = {grp};
  r.TakePeaks();
  const auto& rows = r.pages().components.rows;
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(plat::getField(rows[0].CompName), "A");
  // The second peak has no name, so its row gets one made from its position, counted from 1.
  EXPECT_EQ(plat::getField(rows[1].CompName), plat::utf8ToGbk("组份2"));
  EXPECT_FLOAT_EQ(rows[1].RetTime, 2.0f);
  // Groups follow the peaks in the table.
  EXPECT_EQ(plat::getField(rows[2].CompName), "G");
  // TakePeaks fills only the page; this call carries the rows over into the method of the record.
  EXPECT_EQ(r.ComponentsFromPage(), 1);
  EXPECT_EQ(r.record().Param.Components.size(), 3u);
}

TEST_F(AnaResult, AutomaticTextExportUsesTheCurrentTitles) {
  const std::string file = path("text.src");
  kvtest::writeSrc(file, kvtest::threePeaks());
  CAnaResult r;
  ASSERT_EQ(r.LoadAndCompute(file), 1);
  ASSERT_EQ(r.ExportResultText("text", home_ + "/data_vu", true), 1);
  const std::string text = read(path("text.txt"));
  EXPECT_EQ(text.size(), 4u * 129u);
  EXPECT_NE(text.find(plat::utf8ToGbk("含量[%]")), std::string::npos);

  // Interactive export without a host to ask: nothing happens.
  EXPECT_EQ(r.ExportResultText("text", "", false), 0);
  // A folder that does not exist: the automatic export fails and says so in the audit trail.
  EXPECT_EQ(r.ExportResultText("text", home_ + "/nowhere", true), 0);
  // Only the automatic export into the absent folder leaves this entry; the interactive one before
  // it did not try to write.
  EXPECT_EQ(audited("Write Result Text File Failed["), 1);
}

}  // namespace
