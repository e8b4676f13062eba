/*
 * Checks the whole data file: a 72-byte header, the samples as 4-byte floats, the record trailer,
 * then optional result sections for baselines, drop lines, peaks, tail ranges and groups, in that
 * order. The helpers build such files in memory or in a TempHome, and the tests compare them with
 * hand-laid bytes, read them back, rewrite their results or damage them on purpose. No section
 * stores its own position, so readers must be called in file order, and a wrong count shifts what
 * the later ones see. The tests for damaged files pin how far such an error may spread.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>

#include "bytes_builder.h"
#include "data/record_io.h"
#include "data/src_file.h"
#include "plat/core/files.h"
#include "plat/core/gbk.h"
#include "tests/support/temp_home.h"

using kvtest::Bytes;
namespace fs = std::filesystem;

namespace {

using kv::test::TempHome;

// The stream is a temporary that closes at the end of the statement, so the bytes are in the file
// when the function returns.
void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be read gives the same empty string as an empty one.
std::string readBytes(const std::string& path) { return plat::fs::readFile(path).value_or(""); }

kv::PeakResult peak(const char* name, std::int32_t start, std::int32_t end) {
  kv::PeakResult p;
  p.setName(name);
  p.setType("BV");
  p.fRetTime = 1.25f;
  p.fArea = 3.5f;
  p.lStart = start;
  p.lEnd = end;
  p.bManual = 1;
  // The last byte of the 124-byte peak on disk, at offset 123, so a copy that stops short is
  // noticed.
  p.bReserved[10] = 0x55;
  return p;
}

// Only the number of peaks varies; the rest is fixed at two baselines, one drop line, one tail
// range and one group. Peak i runs from 10 * i to 10 * i + 5. With two peaks the sections take 456
// bytes, a size the offsets in the tests below rely on.
kv::ResultSections results(int peakCount) {
  kv::ResultSections r;
  // Each key repeats the first values of its entry, as the reader has only the stored entry to
  // rebuild the map from.
  r.baseLines[{1, 5}] = {1, 5, 0.5f, 0.25f};
  r.baseLines[{6, 9}] = {6, 9, 0.25f, 0.0f};
  r.dropLines[5] = {5, 5, 2.0f, 0.25f};
  for (int i = 0; i < peakCount; ++i) r.peaks.push_back(peak("p", i * 10, i * 10 + 5));
  r.tails.tailPeak = 1;
  r.tails.ranges.push_back({0, 1});
  r.groups.push_back(peak("G", 0, 0));
  return r;
}

std::string sectionBytes(const kv::ResultSections& r) {
  std::string s;
  kv::StringSink out(s);
  // EXPECT and not ASSERT, because ASSERT may only be used in functions that return void.
  EXPECT_TRUE(kv::WriteResultSections(out, r));
  return s;
}

std::string headerBytes(const kv::SrcFileHeader& h) {
  std::string s;
  kv::StringSink out(s);
  kv::WriteSrcHeader(out, h);
  return s;
}

// A whole valid file in memory: header, samples, trailer, optional sections.
std::string fileBytes(int samples, const kv::ResultSections* r) {
  // Sample i has the value i / 2, which a float holds exactly.
  std::vector<float> v(static_cast<std::size_t>(samples));
  for (int i = 0; i < samples; ++i) v[static_cast<std::size_t>(i)] = static_cast<float>(i) * 0.5f;
  std::string s = headerBytes(kv::SrcFileHeader::chromatogram(samples, 50));
  kv::StringSink out(s);
  kv::WriteSampleBlock(v, out);
  // One row and two steps make the trailer 888 + 172 + 48 + 264 + 56 = 1428 bytes, so a file with
  // 10 samples and no sections has 1540. The creation time is taken anew on each call, so two
  // results may differ inside the trailer.
  kv::AnalysisRecord rec;
  rec.Param.Components.push_back(kv::ComponentRow::newRow("c", 5));
  rec.InstCond.GradSteps.resize(2);
  kv::WriteAnalysisRecord(out, rec);
  if (r) kv::WriteResultSections(out, *r);
  return s;
}

}  // namespace

TEST(SrcHeader, ChromatogramAndScanHeadersMatchTheLayoutTable) {
  // The value expected at offset 24 is count * period / 60000, the run time in minutes for a
  // period in milliseconds: 1200 * 50 / 60000 = 1.
  const std::string chrom = headerBytes(kv::SrcFileHeader::chromatogram(1200, 50));
  Bytes c(72);
  c.text(0, "Version1.")
      .text(9, "0")
      .i32(12, 1200)
      .f32(24, 1.0f)
      .f32(28, 0)
      .i32(44, 50)
      .text(48, "mV")
      .i32(68, 2);
  EXPECT_EQ(chrom, c.str()) << kvtest::firstDiff(chrom, c.str());

  // 190 to 700 nm in 1-nm steps, given in either order.
  for (auto [from, to] : {std::pair{190.0f, 700.0f}, std::pair{700.0f, 190.0f}}) {
    // Both ends count, so 190 to 700 makes 511 points. The larger bound lands at offset 24 and the
    // smaller at 28, whichever is passed first.
    const std::string scan = headerBytes(kv::SrcFileHeader::scan(511, from, to, 1.0f));
    Bytes s(72);
    s.text(0, "Version1.")
        .text(9, "1")
        .i32(12, 511)
        .f32(24, 700)
        .f32(28, 190)
        .i32(44, 100)
        .text(48, "mAU")
        .i32(68, 2);
    EXPECT_EQ(scan, s.str()) << kvtest::firstDiff(scan, s.str());
  }

  // Gives values to the fields that the first header leaves at zero. The time axis now ends at 3 *
  // 100 / 60000 = 0.005.
  kv::SrcFileHeader h = kv::SrcFileHeader::chromatogram(3, 100);
  h.YMax = 10;
  h.YMin = -1;
  h.BkColor = 0x00FFFFFF;
  h.CurveColor = 0x000000FF;
  h.BaselineColor = 0x00FF0000;
  Bytes e(72);
  e.text(0, "Version1.")
      .text(9, "0")
      .i32(12, 3)
      .f32(16, 10)
      .f32(20, -1)
      .f32(24, 0.005f)
      .i32(44, 100);
  e.u32(32, 0x00FFFFFF).u32(36, 0xFF).u32(40, 0x00FF0000).text(48, "mV").i32(68, 2);
  EXPECT_EQ(headerBytes(h), e.str()) << kvtest::firstDiff(headerBytes(h), e.str());
}

TEST(SrcSections, EmptyAndFilledSectionsMatchTheLayoutTable) {
  const std::string empty = sectionBytes(kv::ResultSections());
  Bytes e;
  // Seven numbers remain when there are no results: the counts of baselines, drop lines and peaks,
  // the mark 9876, the tail flag, the range count and the group count. Empty sections are thus 28
  // bytes and not the same as absent ones.
  e.appendI32(0).appendI32(0).appendI32(0).appendI32(9876).appendI32(0).appendI32(0).appendI32(0);
  EXPECT_EQ(empty, e.str());

  const kv::ResultSections r = results(2);
  const std::string filled = sectionBytes(r);
  // Two counted lists in a row: a count and two 16-byte baselines, then a count and one 16-byte
  // drop line, 56 bytes together.
  Bytes bl(4 + 2 * 16 + 4 + 16);
  bl.i32(0, 2).i32(4, 1).i32(8, 5).f32(12, 0.5f).f32(16, 0.25f);
  bl.i32(20, 6).i32(24, 9).f32(28, 0.25f).f32(32, 0.0f);
  bl.i32(36, 1).i32(40, 5).i32(44, 5).f32(48, 2.0f).f32(52, 0.25f);
  // The 124 bytes of one peak with the fixed values that peak() sets; only the name and the two
  // indexes vary.
  auto peakBytes = [](const char* name, std::int32_t start, std::int32_t end) {
    Bytes p(124);
    p.text(0, name)
        .f32(32, 1.25f)
        .f32(44, 3.5f)
        .text(60, "BV")
        .i32(68, start)
        .i32(72, end)
        .u8(112, 1)
        .u8(123, 0x55);
    return p.str();
  };
  Bytes pk;
  pk.appendI32(2).append(peakBytes("p", 0, 5)).append(peakBytes("p", 10, 15));
  Bytes tails;
  tails.appendI32(9876).appendI32(1).appendI32(1).appendI32(0).appendI32(1);
  Bytes groups;
  groups.appendI32(1).append(peakBytes("G", 0, 0));
  const std::string expected = bl.str() + pk.str() + tails.str() + groups.str();
  EXPECT_EQ(filled, expected) << kvtest::firstDiff(filled, expected);

  kv::MemorySource in(filled);
  kv::BaseLineMap b;
  kv::DropLineMap d;
  std::vector<kv::PeakResult> peaks, gs;
  kv::TailRangeSection t;
  // Success is 0 here but 1 for the peak and range readers, so the results cannot be tested alike.
  EXPECT_EQ(kv::ReadBaseLines(in, b, d), 0);
  EXPECT_EQ(kv::ReadPeakList(in, peaks), 1);
  EXPECT_EQ(kv::ReadSplitRanges(in, t), 1);
  EXPECT_EQ(kv::ReadPeakList(in, gs), 1);
  EXPECT_EQ(in.remaining(), 0u);
  EXPECT_EQ(b, r.baseLines);
  EXPECT_EQ(d, r.dropLines);
  ASSERT_EQ(peaks.size(), 2u);
  EXPECT_EQ(peaks[1].lStart, 10);
  EXPECT_EQ(peaks[1].type(), "BV");
  EXPECT_EQ(peaks[1].bReserved[10], 0x55);
  EXPECT_EQ(t.ranges, r.tails.ranges);
}

// When the first number is not 9876, the section is just three numbers, the last two being the
// start and end of a single range. The flag is set to 1 although the first number is 0.
TEST(SrcSections, ShortTailFormReadsAsOneRangeWithTheFlagSet) {
  Bytes b;
  b.appendI32(0).appendI32(3).appendI32(7).appendI32(42);
  kv::MemorySource in(b.str());
  kv::TailRangeSection t;
  EXPECT_EQ(kv::ReadSplitRanges(in, t), 1);
  EXPECT_EQ(t.tailPeak, 1);
  ASSERT_EQ(t.ranges.size(), 1u);
  EXPECT_EQ(t.ranges[0], std::make_pair(3, 7));
  // The 42 belongs to whatever follows and must stay unread.
  EXPECT_EQ(in.remaining(), 4u);

  kv::MemorySource again(b.str());
  // Skipping must use up exactly as many bytes as reading, or the group list after it would start
  // at the wrong place.
  EXPECT_EQ(kv::SkipSplitSection(again), 1);
  EXPECT_EQ(again.remaining(), 4u);

  // Pairs are kept as stored, even when they cannot index a peak list.
  Bytes odd;
  // Here the long form: mark, flag, range count, then one pair. Code that uses the pairs as
  // indexes has to check them itself.
  odd.appendI32(9876).appendI32(1).appendI32(1).appendI32(-4).appendI32(99);
  kv::MemorySource oddIn(odd.str());
  EXPECT_EQ(kv::ReadSplitRanges(oddIn, t), 1);
  EXPECT_EQ(t.ranges[0], std::make_pair(-4, 99));
}

TEST(SrcFile, WritesAndReadsAWholeFile) {
  TempHome dir;
  const std::string path = dir / "run.src";
  std::vector<float> samples{0.0f, 1.0f, 2.5f, -1.0f};
  kv::AnalysisRecord rec;
  rec.setProjectName("P");
  const kv::ResultSections r = results(3);
  // The header claims 99 samples; the writer stores the real number, 4, as the read below shows.
  ASSERT_EQ(kv::writeSrcFile(path, kv::SrcFileHeader::chromatogram(99, 50), samples, rec, &r),
            kv::SrcStatus::Ok);
  EXPECT_TRUE(kv::IsSrcFile(path));
  kv::SrcFile f;
  ASSERT_EQ(kv::readSrcFile(path, f), kv::SrcStatus::Ok);
  EXPECT_EQ(f.header.SampleCount, 4);
  EXPECT_EQ(f.samples, samples);
  EXPECT_EQ(plat::getField(f.record.ProjectName), "P");
  EXPECT_TRUE(f.hasStoredResults());
  EXPECT_EQ(f.results.peaks.size(), 3u);
  EXPECT_EQ(f.results.groups.size(), 1u);

  // Header, samples and trailer alone: opens, with no stored results.
  ASSERT_EQ(kv::writeSrcFile(path, kv::SrcFileHeader::chromatogram(4, 50), samples, rec),
            kv::SrcStatus::Ok);
  // Reads into the object that still holds three peaks, so this also shows that old results are
  // dropped.
  ASSERT_EQ(kv::readSrcFile(path, f), kv::SrcStatus::Ok);
  EXPECT_EQ(f.recordStatus, 1);
  EXPECT_FALSE(f.hasStoredResults());
  EXPECT_TRUE(f.results.peaks.empty());

  // The calibration reader skips the samples.
  ASSERT_EQ(kv::readSrcFile(path, f, kv::SrcReadDepth::Results, false), kv::SrcStatus::Ok);
  EXPECT_TRUE(f.samples.empty());
  EXPECT_EQ(plat::getField(f.record.ProjectName), "P");

  EXPECT_FALSE(kv::IsSrcFile(""));
  EXPECT_FALSE(kv::IsSrcFile(dir / "missing.src"));
  EXPECT_EQ(kv::readSrcFile(dir / "missing.src", f), kv::SrcStatus::OpenFailed);
}

TEST(SrcFile, RewriteOfLongerResultsEndsExactlyAfterTheGroups) {
  TempHome dir;
  const std::string path = dir / "run.src";
  // Starts with 40 peaks so that the new content is 38 * 124 = 4712 bytes shorter; any old bytes
  // left at the end would make the sizes differ.
  writeBytes(path, fileBytes(100, nullptr) + sectionBytes(results(40)));

  kv::AnalysisRecord rec;
  rec.setProjectName("new");
  const kv::ResultSections fewer = results(2);
  kv::SrcFileHeader display = kv::SrcFileHeader::chromatogram(7, 50);  // its count is not taken
  display.YMax = 123;
  ASSERT_EQ(kv::rewriteSrcResults(path, rec, fewer, &display), kv::SrcStatus::Ok);

  // The expected header takes its axis limits from the display header but keeps the 100 samples of
  // the file, since the sample block is not rewritten.
  kv::SrcFileHeader h = kv::SrcFileHeader::chromatogram(100, 50);
  h.YMax = 123;
  h.XMax = display.XMax;
  // Takes only the 400 sample bytes from the second build, so its newer creation time does not
  // matter. The trailer is written from the same rec that went into the file.
  std::string expected = headerBytes(h) + fileBytes(100, nullptr).substr(72, 400);
  kv::StringSink out(expected);
  kv::WriteAnalysisRecord(out, rec);
  expected += sectionBytes(fewer);
  const std::string got = readBytes(path);
  EXPECT_EQ(got.size(), expected.size());
  EXPECT_EQ(got, expected) << kvtest::firstDiff(got, expected);
}

TEST(SrcFile, RewriteIsRefusedOrLeavesTheOldFileOnFailure) {
  TempHome dir;
  const std::string path = dir / "run.src";
  // Samples said to reach beyond the end of the file.
  std::string cut = fileBytes(10, nullptr).substr(0, 72 + 20);
  writeBytes(path, cut);
  EXPECT_EQ(kv::rewriteSrcResults(path, kv::AnalysisRecord(), results(1)), kv::SrcStatus::Refused);
  EXPECT_EQ(readBytes(path), cut);

  writeBytes(path, "Version1.");
  EXPECT_EQ(kv::rewriteSrcResults(path, kv::AnalysisRecord(), results(1)),
            kv::SrcStatus::NotChromatogram);

  const std::string good = fileBytes(10, nullptr);
  writeBytes(path, good);
  // Results found in 12 samples never go into a file of 10.
  EXPECT_EQ(kv::rewriteSrcResults(path, kv::AnalysisRecord(), results(1), nullptr, 12),
            kv::SrcStatus::Refused);
  EXPECT_EQ(readBytes(path), good);
  ::chmod(path.c_str(), 0444);
  // Replacing a file by renaming another over it needs write permission on the directory only, so
  // this holds only if the mode of the file itself is respected.
  EXPECT_EQ(kv::rewriteSrcResults(path, kv::AnalysisRecord(), results(1)),
            kv::SrcStatus::OpenFailed);
  ::chmod(path.c_str(), 0644);
  plat::fs::failWritesAfter(2);
  EXPECT_EQ(kv::rewriteSrcResults(path, kv::AnalysisRecord(), results(1)),
            kv::SrcStatus::WriteFailed);
  // Ends the forced failure before anything else is done; the setting lives outside this test and
  // would otherwise reach later ones.
  plat::fs::failWritesAfter(0);
  EXPECT_EQ(readBytes(path), good);
  EXPECT_EQ(fs::directory_iterator(fs::path(path).parent_path())->path(),
            fs::path(path));  // no temporary left
}

namespace {

// Works on its own copy, so one good file can serve for many damaged ones. The four bytes replace
// existing ones and the length stays the same, so off + 4 must not go past the end.
std::string withI32(std::string s, std::size_t off, std::int32_t v) {
  std::memcpy(s.data() + off, &v, 4);
  return s;
}

// One row of the damage table. The three fields after status count only when status is Ok, because
// the loop goes on to the next row for a refused file.
struct Damaged {
  const char* name;
  std::string bytes;
  kv::SrcStatus status;
  // How many samples must be read, which is less than the header claims when the file is cut.
  std::size_t samples;
  bool defaultRecord;  // the trailer was missing: the record holds the defaults
  bool storedResults;
};

}  // namespace

TEST(SrcFile, DamagedFilesReadWithoutHarm) {
  const std::string plain = fileBytes(10, nullptr);  // 72 + 40 + trailer
  const std::string full = fileBytes(10, nullptr) + sectionBytes(results(2));
  // With 10 samples the trailer starts at 112, the parameter block at 1000, the block after its
  // single component row at 1220 and the sections at 1540.
  const std::size_t trailer = 72 + 40;
  const std::size_t param = trailer + 888, cond = param + 172 + 48;
  const std::size_t sections = plain.size();
  const std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

  // Fills four text fields to their last byte, so a reader that looks for a zero would run on into
  // the next field.
  std::string noTerminator = plain;
  std::memset(noTerminator.data() + 48, 'U', 20);           // SignalUnit
  std::memset(noTerminator.data() + trailer + 4, 'P', 32);  // ProjectName
  std::memset(noTerminator.data() + param, 'M', 20);        // MethodName
  std::memset(noTerminator.data() + param + 172, 'C', 20);  // CompName

  // Two kinds of damage have different effects. A header that makes no sense refuses the file,
  // while a bad count further on still gives Ok with what could be read. For the absurd sample
  // count, all (1540 - 72) / 4 = 367 floats after the header become samples, which uses up the
  // trailer and leaves the default record. For negative grad steps, the 56 zero bytes of the two
  // steps are left over, and the first 28 of them read as empty sections.
  const std::vector<Damaged> table = {
      {"empty", "", kv::SrcStatus::NotChromatogram, 0, false, false},
      {"nine bytes", "Version1.", kv::SrcStatus::NotChromatogram, 0, false, false},
      {"header cut", plain.substr(0, 71), kv::SrcStatus::NotChromatogram, 0, false, false},
      {"negative count", withI32(plain, 12, -1), kv::SrcStatus::NotChromatogram, 0, false, false},
      {"period 0", withI32(plain, 44, 0), kv::SrcStatus::NotChromatogram, 0, false, false},
      {"negative period", withI32(plain, 44, -50), kv::SrcStatus::NotChromatogram, 0, false, false},
      {"format 3", withI32(plain, 68, 3), kv::SrcStatus::NotChromatogram, 0, false, false},
      {"absurd sample count", withI32(plain, 12, kMax), kv::SrcStatus::Ok, (plain.size() - 72) / 4,
       true, false},
      {"cut in samples", plain.substr(0, 72 + 22), kv::SrcStatus::Ok, 5, true, false},
      {"cut in head", plain.substr(0, trailer + 400), kv::SrcStatus::Ok, 10, true, false},
      {"absurd component count", withI32(plain, param + 132, 0xFFFF), kv::SrcStatus::Ok, 10, false,
       false},
      {"negative event count", withI32(plain, param + 136, -5), kv::SrcStatus::Ok, 10, false,
       false},
      {"absurd extra size", withI32(plain, param + 148, kMax), kv::SrcStatus::Ok, 10, false, false},
      // The steps a refused count leaves in the file are then taken for result sections.
      {"negative grad steps", withI32(plain, cond + 200, -1), kv::SrcStatus::Ok, 10, false, true},
      {"absurd wave steps", withI32(plain, cond + 260, kMax), kv::SrcStatus::Ok, 10, false, false},
      {"negative baselines", withI32(full, sections, -3), kv::SrcStatus::Ok, 10, false, true},
      {"absurd baselines", withI32(full, sections, kMax), kv::SrcStatus::Ok, 10, false, false},
      {"absurd peaks", withI32(full, sections + 4 + 32 + 4 + 16, kMax), kv::SrcStatus::Ok, 10,
       false, false},
      {"no terminators", noTerminator, kv::SrcStatus::Ok, 10, false, false},
  };
  for (const Damaged& d : table) {
    // Names the row in a failure message, which would otherwise show only the line in the loop.
    SCOPED_TRACE(d.name);
    kv::MemorySource in(d.bytes);
    kv::SrcFile f;
    ASSERT_EQ(kv::readSrcFile(in, f), d.status);
    if (d.status != kv::SrcStatus::Ok) continue;
    EXPECT_EQ(f.samples.size(), d.samples);
    // The status is 1 even where the trailer was missing and defaults were filled in, so it does
    // not tell the two cases apart.
    EXPECT_EQ(f.recordStatus, 1);
    if (d.defaultRecord) {
      EXPECT_EQ(f.record.Param.StopTime, 999999.0f);
      EXPECT_EQ(f.record.Param.ComponentCount(), 0);
    }
    EXPECT_EQ(f.hasStoredResults(), d.storedResults);
    // Whatever was read is safe to copy and write.
    kv::SrcFile copy = f;
    EXPECT_FALSE(kv::recordBytes(copy.record).empty());
    // A full field may return all its bytes, 20 here and 32 below, but never more.
    EXPECT_LE(plat::getField(f.header.SignalUnit).size(), 20u);
    EXPECT_LE(plat::getField(f.record.ProjectName).size(), 32u);
  }
}

// A count too large for the file and a negative one are handled differently. The first drops its
// array and ends the record there, keeping what came before; the second reads as no entries, and
// the reading goes on.
TEST(SrcFile, ArraysTheFileCannotHoldAreLeftOut) {
  const std::string plain = fileBytes(10, nullptr);
  const std::size_t param = 72 + 40 + 888;
  const std::string hugeExtra = withI32(plain, param + 148, 0x7FFFFFFF);  // larger than the file
  kv::MemorySource in(hugeExtra);
  kv::SrcFile f;
  ASSERT_EQ(kv::readSrcFile(in, f), kv::SrcStatus::Ok);
  EXPECT_EQ(f.record.Param.ExtraSize(), 0);
  // The component row lies before the extra block, so it had already been read.
  EXPECT_EQ(f.record.Param.ComponentCount(), 1);
  EXPECT_EQ(f.record.InstCond.GradStepCount(), 0);  // the rest of the file was taken as cut

  const std::string negativeEvents = withI32(plain, param + 136, -5);
  kv::MemorySource in2(negativeEvents);
  ASSERT_EQ(kv::readSrcFile(in2, f), kv::SrcStatus::Ok);
  EXPECT_EQ(f.record.Param.HandEventCount(), 0);
  EXPECT_EQ(f.record.InstCond.GradStepCount(), 2);  // the negative count read nothing
}

TEST(SrcFile, AReusedRecordDoesNotKeepAnotherFilesMethod) {
  const std::string noTrailer = fileBytes(10, nullptr).substr(0, 72 + 40);
  kv::MemorySource in(noTrailer);
  kv::SrcFileHeader h;
  ASSERT_TRUE(kv::ReadSrcHeader(in, h));
  std::vector<float> s;
  // Leaves the source at its very end, so the record read below finds no byte at all.
  kv::ReadSampleBlock(s, in, h.SampleCount);
  // Holds another method on purpose: a missing trailer must reset the record to its defaults,
  // unlike a null stream, which leaves it as it was.
  kv::AnalysisRecord reused;
  reused.Param.setMethodName("other file");
  reused.Param.Components.resize(3);
  EXPECT_EQ(kv::ReadAnalysisRecord(in, reused), 1);
  EXPECT_EQ(plat::getField(reused.Param.MethodName), "");
  EXPECT_EQ(reused.Param.ComponentCount(), 0);
}

// Tries each length from 0 up to and including the full 1996 bytes, so each field is cut at each
// of its bytes once.
TEST(SrcFile, EveryCutOfAFullFileReadsSafely) {
  const std::string full = fileBytes(10, nullptr) + sectionBytes(results(2));
  for (std::size_t n = 0; n <= full.size(); ++n) {
    kv::MemorySource in(std::string_view(full).substr(0, n));
    kv::SrcFile f;
    const kv::SrcStatus st = kv::readSrcFile(in, f);
    ASSERT_EQ(st, n < 72 ? kv::SrcStatus::NotChromatogram : kv::SrcStatus::Ok) << n;
    if (st != kv::SrcStatus::Ok) continue;
    // Only whole floats count: at n = 94 there are 22 sample bytes, which give 5 samples. From n =
    // 112 on the number stays at 10.
    ASSERT_EQ(f.samples.size(), std::min<std::size_t>(10, (n - 72) / 4)) << n;
    ASSERT_LE(f.results.peaks.size(), 2u);
    // Results count as stored once the group count could be read.
    ASSERT_EQ(f.hasStoredResults(), n >= full.size() - 124) << n;
  }
}

TEST(SrcSamples, InPlaceReadIsBoundedByTheVectorAndTheFile) {
  std::string bytes(12, '\0');
  const float v[3] = {1, 2, 3};
  std::memcpy(bytes.data(), v, 12);
  std::vector<float> s(2, 0.0f);
  kv::MemorySource in(bytes);
  // The smallest of three limits wins: 100 were asked for and the file has 3, but the vector has
  // room for 2. With room for 10 below, the file is the limit.
  EXPECT_EQ(kv::ReadSampleBlockInPlace(s, in, 100), 2u);
  EXPECT_EQ(s, (std::vector<float>{1, 2}));
  std::vector<float> t(10, 0.0f);
  kv::MemorySource in2(bytes);
  EXPECT_EQ(kv::ReadSampleBlockInPlace(t, in2, 100), 3u);

  std::string out;
  kv::StringSink sink(out);
  // The last argument is the index of the first sample to write; starting at 1 leaves out the
  // first 4 bytes.
  EXPECT_TRUE(kv::WriteSampleBlock({1, 2, 3}, sink, 1));
  EXPECT_EQ(out, bytes.substr(4));
}

TEST(SrcFile, CStreamFormsWorkOnOneOpenFile) {
  TempHome dir;
  const std::string path = dir / "c.src";
  // This mode creates the file and allows both writing and reading on the same stream.
  std::FILE* f = std::fopen(path.c_str(), "w+b");
  ASSERT_NE(f, nullptr);
  const std::vector<float> samples{1, 2, 3};
  const kv::ResultSections r = results(2);
  ASSERT_TRUE(kv::WriteSrcHeader(f, kv::SrcFileHeader::chromatogram(3, 100)));
  ASSERT_TRUE(kv::WriteSampleBlock(samples, f));
  ASSERT_TRUE(kv::WriteAnalysisRecord(f, kv::AnalysisRecord()));
  ASSERT_TRUE(kv::WriteBaseLines(f, r.baseLines, r.dropLines));
  ASSERT_TRUE(kv::WritePeakList(f, r.peaks));
  // Takes the flag, the range starts and the range ends as separate lists, here the same single
  // range as in r.tails.
  ASSERT_TRUE(kv::WriteSplitSection(f, 1, {0}, {1}));
  ASSERT_TRUE(kv::WritePeakList2(f, r.groups));
  // C requires a repositioning call between writing and reading on one stream; it also puts the
  // reader at the header.
  std::rewind(f);

  kv::SrcFileHeader h;
  ASSERT_TRUE(kv::ReadSrcHeader(f, h));
  std::vector<float> s;
  EXPECT_EQ(kv::ReadSampleBlock(s, f, h.SampleCount), 3u);
  kv::AnalysisRecord rec;
  EXPECT_EQ(kv::ReadAnalysisRecord(f, rec), 1);
  kv::BaseLineMap b;
  kv::DropLineMap d;
  std::vector<kv::PeakResult> peaks;
  EXPECT_EQ(kv::ReadBaseLines(f, b, d), 0);
  EXPECT_EQ(kv::ReadPeakList(f, peaks), 1);
  EXPECT_EQ(kv::SkipSplitSection(f), 1);
  // Reads into the vector that still holds the two peaks. It is replaced and not extended, so one
  // entry remains.
  EXPECT_EQ(kv::ReadPeakList(f, peaks), 1);
  EXPECT_EQ(peaks.size(), 1u);                // the groups
  // The end of the file gives -1, which sets a missing list apart from a stored list of length 0.
  EXPECT_EQ(kv::ReadPeakList(f, peaks), -1);  // nothing after them
  std::fclose(f);

  // Null streams: the classic results, nothing touched.
  EXPECT_EQ(kv::ReadBaseLines(static_cast<std::FILE*>(nullptr), b, d), -1);
  EXPECT_EQ(b.size(), 2u);
  peaks = r.peaks;
  EXPECT_EQ(kv::ReadPeakList(static_cast<std::FILE*>(nullptr), peaks), -1);
  EXPECT_EQ(peaks.size(), 2u);
  // Skipping a null stream reports 1, while the readers above report -1.
  EXPECT_EQ(kv::SkipSplitSection(static_cast<std::FILE*>(nullptr)), 1);
  EXPECT_FALSE(kv::WritePeakList(static_cast<std::FILE*>(nullptr), peaks));
}

// A long run is read in stretches the observer sees one by one; it may stop the reading, and the
// file then reads as nothing at all.
TEST(SrcFile, TheObserverSeesEachStretchAndMayStopTheReading) {
  // Two full stretches and a remainder of 3, so the last call comes with a partly filled stretch.
  const std::size_t n = 2 * kv::kSampleStretch + 3;
  Bytes file(72);
  file.text(0, "Version1.").text(9, "0").i32(12, static_cast<std::int32_t>(n)).i32(44, 2);
  file.i32(68, 2);
  // Multiples of a quarter are exact in a float, so the samples can be compared as raw bytes
  // afterwards.
  for (std::size_t i = 0; i < n; ++i) file.f32(72 + 4 * i, static_cast<float>(i % 1000) * 0.25f);
  const std::string bytes = file.str();

  kv::MemorySource in(bytes);
  kv::SrcFile read;
  std::vector<std::size_t> seen;
  ASSERT_EQ(kv::readSrcFile(in, read, kv::SrcReadDepth::Results, true,
                            [&](const std::vector<float>& s, std::size_t expected) {
                              EXPECT_EQ(expected, n);
                              seen.push_back(s.size());
                              return true;
                            }),
            kv::SrcStatus::Ok);
  // The observer is given all samples read so far, not just the new ones, so the sizes add up to
  // n.
  EXPECT_EQ(seen, (std::vector<std::size_t>{kv::kSampleStretch, 2 * kv::kSampleStretch, n}));
  ASSERT_EQ(read.samples.size(), n);
  EXPECT_EQ(std::memcmp(read.samples.data(), bytes.data() + 72, 4 * n), 0);

  // Stopped after the first stretch: Cancelled, and what the caller held is left alone.
  kv::MemorySource again(bytes);
  kv::SrcFile held;
  held.samples = {7.0f};
  int calls = 0;
  // The counter is 1 at the first call and 1 < 1 is false, so the observer asks to stop at once.
  EXPECT_EQ(kv::readSrcFile(again, held, kv::SrcReadDepth::Results, true,
                            [&](const std::vector<float>&, std::size_t) { return ++calls < 1; }),
            kv::SrcStatus::Cancelled);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(held.samples, std::vector<float>{7.0f});

  // A file cut short ends its last stretch early; an empty run is seen once, with nothing.
  kv::MemorySource cut(std::string_view(bytes).substr(0, 72 + 4 * (kv::kSampleStretch + 10) + 2));
  seen.clear();
  ASSERT_EQ(kv::readSrcFile(cut, read, kv::SrcReadDepth::Results, true,
                            [&](const std::vector<float>& s, std::size_t expected) {
                              // The announced total is what the file can hold, not the larger
                              // number in its header, so progress can still reach the end.
                              EXPECT_EQ(expected, kv::kSampleStretch + 10);
                              seen.push_back(s.size());
                              return true;
                            }),
            kv::SrcStatus::Ok);
  EXPECT_EQ(seen, (std::vector<std::size_t>{kv::kSampleStretch, kv::kSampleStretch + 10}));
  Bytes empty(72);
  // The sample count at offset 12 is left at zero, which is valid, whereas a period of zero would
  // have the file refused.
  empty.text(0, "Version1.").text(9, "0").i32(44, 2).i32(68, 2);
  kv::MemorySource zero(empty.str());
  seen.clear();
  ASSERT_EQ(kv::readSrcFile(zero, read, kv::SrcReadDepth::Results, true,
                            [&](const std::vector<float>& s, std::size_t) {
                              seen.push_back(s.size());
                              return true;
                            }),
            kv::SrcStatus::Ok);
  EXPECT_EQ(seen, std::vector<std::size_t>{0});
}
