// The multi-chromatogram file against its layout tables, byte for byte: the 44-byte head, the
// control's header with the zero offset in its colour slot, the curve, table, peak, baseline and
// sample blocks and the print settings.
#include <gtest/gtest.h>

#include "display/multi_chrom_display.h"
#include "plat/core/files.h"
#include "plat/core/gbk.h"
#include "tests/data/bytes_builder.h"
#include "tests/display/overlay_fixture.h"

using kvtest::Bytes;
using kvtest::firstDiff;
using kvtest::peak;

namespace {

// A file that cannot be read becomes an empty string, which then shows as a difference from the
// expected bytes instead of stopping the test.
std::string readAll(const std::string& path) { return plat::fs::readFile(path).value_or(""); }

// The head (offsets 0..43): window flag, version 1.4, magic, the three alignment fields,
// 20 reserved bytes, curve count, the two option bytes.
void head(Bytes& b, std::int32_t flag, std::int16_t autoOffset, std::int16_t window,
          std::int32_t peakNo, std::int16_t n, std::uint8_t useX, std::uint8_t named,
          std::int32_t magic = 74565) {
  // The version is written as the bit pattern of 1.4f, because the reader compares it exactly. The
  // reserved bytes 20 to 39 are not set here. Magic 0 makes a file whose alignment fields are
  // ignored.
  b.i32(0, flag).u32(4, 0x3FB33333).i32(8, magic).i16(12, autoOffset).i16(14, window);
  b.i32(16, peakNo).i16(40, n).u8(42, useX).u8(43, named);
}

// The control's header at offset 44 (72 bytes), the zero offset in the curve colour slot.
void header(Bytes& b, float zero, std::int32_t period, std::uint32_t back, std::uint32_t base) {
  // All positions below are relative to o. The floats at +16 to +28 are y maximum, y minimum, x
  // maximum and x minimum, in that order, and match the ranges in fixDisplay.
  const std::size_t o = 44;
  b.text(o, "Version1.").u8(o + 9, '0').i32(o + 12, 0).f32(o + 16, 100.0f).f32(o + 20, 0.0f);
  b.f32(o + 24, 10.0f).f32(o + 28, 0.0f).u32(o + 32, back).f32(o + 36, zero).u32(o + 40, base);
  b.i32(o + 44, period).text(o + 48, "mV").i32(o + 68, 2);
}

// MultiPrintInfo (140 bytes) at `o`.
void printInfo(Bytes& b, std::size_t o) {
  // The texts have fixed widths: head 32 bytes at 8, foot 64 at 40, title 32 at 108. Three 32-bit
  // flags lie at 0, 4 and 104. The last byte of the title is kept zero.
  b.i32(o, 1).i32(o + 4, 0).text(o + 8, "Head").text(o + 40, "Foot").i32(o + 104, 1);
  b.text(o + 108, "Title").u8(o + 139, 0);
}

// The same settings as printInfo writes by hand. The two must be changed together, or the byte
// comparisons fail at the end of the file.
kv::MultiPrintInfo printSettings() {
  return kv::MultiPrintInfo::make(true, false, "Head", "Foot", true, "Title");
}

// CurveInfo (172 bytes) at `o`.
void curveInfo(Bytes& b, std::size_t o, const char* file, float x, float y, std::uint32_t colour,
               std::int32_t period, std::uint16_t day) {
  // The name takes the first 124 bytes. The colour at +136 is followed by the show flag, and the
  // period in milliseconds is at +148.
  b.text(o, file).f32(o + 124, 0.0f).f32(o + 128, x).f32(o + 132, y).u32(o + 136, colour);
  b.i32(o + 140, 1).i32(o + 144, 0).i32(o + 148, period).f32(o + 152, 0.0f);
  // The injection time fills the last 16 bytes, 156 + 8 * 2 = 172. The values repeat those of
  // injected(), where only the day varies, so that swapped curves are noticed.
  const std::uint16_t t[8] = {2024, 5, 5, day, 17, 9, 30, 0};
  for (int k = 0; k < 8; ++k) b.u16(o + 156 + 2 * k, t[k]);
}

// RepeatRow (84 bytes) at `o`.
void repeatRow(Bytes& b, std::size_t o, const std::string& nameGbk, float time, float area,
               float height, float content, float count) {
  // Time, area, height and content are each followed by a float that is 0 here, where the runs of
  // a group have equal values. The number of runs is stored as a float too.
  b.text(o, nameGbk).f32(o + 32, time).f32(o + 36, 0).f32(o + 40, area).f32(o + 44, 0);
  b.f32(o + 48, height).f32(o + 52, 0).f32(o + 56, content).f32(o + 60, 0).f32(o + 64, count);
}

// PeakResult (124 bytes) at `o`.
void peakRecord(Bytes& b, std::size_t o, const char* name, float t, float area, float height,
                float content, std::int32_t start, std::int32_t end) {
  // The record holds height before area, while the parameters come as area, then height; mixing
  // them up would go unnoticed if both values were equal. Positions that are not set are expected
  // to be zero.
  b.text(o, name).f32(o + 32, t).f32(o + 40, height).f32(o + 44, area).f32(o + 52, content);
  b.i32(o + 56, 1).text(o + 60, "BB").i32(o + 68, start).i32(o + 72, end);
}

// Builds in memory what peakRecord describes in bytes, including the positive flag and the type
// "BB" that peakRecord writes as constants.
kv::PeakResult peakOf(const char* name, float t, float area, float height, float content,
                      std::int32_t start, std::int32_t end) {
  kv::PeakResult p = peak(name, t, area, height, content);
  p.lPositive = 1;
  p.setType("BB");
  p.lStart = start;
  p.lEnd = end;
  return p;
}

plat::SysTime injected(std::uint16_t day) { return {2024, 5, 5, day, 17, 9, 30, 0}; }

// Adds to the overlay fixture a control with known display values. These end up in the file's
// header, so without them an expected file could not be written down for a control that has no
// curves.
class MultiFileTest : public kvtest::OverlayTest {
 protected:
  // The control as a new overlay window has it, with fixed ranges and colours.
  void fixDisplay(kv::MultiChromDisplay& d) {
    // The numbers and colours have to stay equal to the constants in header() and to its arguments
    // in the empty file test.
    d.m_fXMin = 0;
    d.m_fXMax = 10;
    d.m_fYMin = 0;
    d.m_fYMax = 100;
    d.SetSamplingValue(500);
    d.m_crBack = 0xFFFFFF;
    d.m_crBase = 0xFF0000;
    d.m_strUnit = "mV";
  }
};

// Even without curves a file has all three fixed parts, 44 + 72 + 140 = 256 bytes. No counts for
// tables or samples stand between them.
TEST_F(MultiFileTest, EmptyOverlayFileIsHeadHeaderAndPrintSettings) {
  Bytes expected(44 + 72 + 140);
  // The window of 5 is what a new control starts with; nothing here sets it.
  head(expected, 1, 0, 5, 0, 0, 0, 0);
  header(expected, 0.0f, 500, 0xFFFFFF, 0xFF0000);
  printInfo(expected, 116);

  kv::MultiChromDisplay d;
  fixDisplay(d);
  const std::string path = home_ / "empty.msr";
  ASSERT_EQ(d.SaveMultiFile(path, printSettings()), kv::MultiFileStatus::Ok);
  const std::string written = readAll(path);
  EXPECT_EQ(written.size(), 256u);
  EXPECT_EQ(written, expected.str()) << firstDiff(written, expected.str());

  // Read into a new control and written again: the same bytes.
  kv::MultiChromDisplay again;
  kv::MultiPrintInfo info;
  ASSERT_EQ(again.LoadMultiFile(path, &info), kv::MultiLoadResult::Loaded);
  EXPECT_EQ(again.curveCount(), 0);
  EXPECT_EQ(info.head(), "Head");
  EXPECT_EQ(info.title(), "Title");
  EXPECT_EQ(again.GetSamplingValue(), 500);
  const std::string copy = home_ / "copy.msr";
  ASSERT_EQ(again.SaveMultiFile(copy, info), kv::MultiFileStatus::Ok);
  EXPECT_EQ(readAll(copy), expected.str()) << firstDiff(readAll(copy), expected.str());
}

// Builds the whole expected file by hand, moving o from block to block. Each kind of block is
// written for all curves before the next kind starts: infos, the common table, peaks, baselines,
// drop lines, samples, print settings.
TEST_F(MultiFileTest, ThreeCurvesWithResultsAreWrittenAndReadBackByteForByte) {
  // Three runs: peak "A" at 2.00 min in each, and an unnamed peak at 5.00 min in the first.
  const kv::PeakResult a = peakOf("A", 2.0f, 0.5f, 0.25f, 1.5f, 10, 50);
  const kv::PeakResult u = peakOf("", 5.0f, 0.25f, 0.125f, 0.0f, 580, 620);
  const kv::BaseLine s1{10, 50, 1.0f, 2.0f}, s2{60, 90, 1.5f, 1.5f}, s3{4, 8, 0.5f, 0.25f};
  const kv::BaseLine drop{30, 30, 2.0f, 1.0f};
  // The maps are keyed by start and end index. r1 gets two baselines, r2 none and r3 one, which
  // covers an empty list between two filled ones.
  kv::BaseLineMap base0{{{10, 50}, s1}, {{60, 90}, s2}}, base2{{{4, 8}, s3}};
  // The peaks reach up to index 620 although the run has 4 samples. Peak and baseline indices are
  // stored as given and not checked against the sample count.
  const std::string r1 = writeSrc("r1.src", {1, 2, 3, 4}, 500, {a, u}, base0);
  const std::string r2 = writeSrc("r2.src", {5, 6, 7}, 500, {a});
  const std::string r3 = writeSrc("r3.src", {8, 9}, 500, {a}, base2);

  kv::MultiChromDisplay d;
  ASSERT_EQ(d.AddMultiCurve(r1, 0x8080FF, injected(1), 0, 0, 1), kv::AddCurveResult::Added);
  ASSERT_EQ(d.AddMultiCurve(r2, 0x404080, injected(2), 6.0f, 1.5f, 1), kv::AddCurveResult::Added);
  ASSERT_EQ(d.AddMultiCurve(r3, 0x00FF00, injected(3), -3.0f, 0, 1), kv::AddCurveResult::Added);
  // Put straight into the curve, as the source files here carry peaks and baselines but no drop
  // line. The key equals the line's start index.
  d.m_vCurves[0].dropLines[30] = drop;
  d.SetRtWindow(7);
  d.SetAutoOffset(0, 2);
  // Has no slot of its own in the file: it goes into the header at 44 + 36 = 80, where a
  // chromatogram's header has the curve colour.
  d.m_fZeroOffset = 2.5f;

  Bytes b;
  head(b, 1, 0, 7, 2, 3, 0, 0);
  header(b, 2.5f, 500, 0xFFFFFF, 0xFF0000);  // colours from the first run's header
  std::size_t o = 116;
  // Three records of 172 bytes follow the header, at 116, 288 and 460, and end at 632.
  curveInfo(b, o, "r1.src", 0, 0, 0x8080FF, 500, 1);
  curveInfo(b, o + 172, "r2.src", 6.0f, 1.5f, 0x404080, 500, 2);
  curveInfo(b, o + 344, "r3.src", -3.0f, 0, 0x00FF00, 500, 3);
  o += 3 * 172;
  // Two groups: "A" (three runs, equal values) and the generated group of the unnamed peak.
  b.i32(o, 2);
  repeatRow(b, o + 4, "A", 2.0f, 0.5f, 0.25f, 1.5f, 3.0f);
  // The unnamed peak gets a generated group name, converted to GBK as names are stored in that
  // encoding. The peak record itself further down keeps its empty name.
  repeatRow(b, o + 88, plat::utf8ToGbk("Varnek别名") + "000", 5.0f, 0.25f, 0.125f, 0.0f, 1.0f);
  o += 4 + 2 * 84;
  b.i32(o, 2);
  peakRecord(b, o + 4, "A", 2.0f, 0.5f, 0.25f, 1.5f, 10, 50);
  peakRecord(b, o + 128, "", 5.0f, 0.25f, 0.125f, 0.0f, 580, 620);
  o += 4 + 2 * 124;
  // A block of one peak takes 4 + 124 = 128 bytes, the count included.
  for (int k = 0; k < 2; ++k, o += 128) {  // runs 2 and 3: "A" alone
    b.i32(o, 1);
    peakRecord(b, o + 4, "A", 2.0f, 0.5f, 0.25f, 1.5f, 10, 50);
  }
  // 16 bytes for a line: two indices, then the two values. Baselines and drop lines share this
  // layout.
  auto segment = [&](std::size_t at, const kv::BaseLine& s) {
    b.i32(at, s.lStart).i32(at + 4, s.lEnd).f32(at + 8, s.fStartValue).f32(at + 12, s.fEndValue);
  };
  b.i32(o, 2);  // baselines of run 1, in key order
  segment(o + 4, s1);
  segment(o + 20, s2);
  // The zero count has to be written. Without it the reader would take the next curve's count for
  // this one's and misread everything after it.
  b.i32(o + 36, 0);  // run 2 has none
  b.i32(o + 40, 1);
  segment(o + 44, s3);
  o += 60;
  b.i32(o, 1);  // drop lines
  segment(o + 4, drop);
  b.i32(o + 20, 0).i32(o + 24, 0);
  o += 28;
  // Consecutive numbers across the three runs of 4, 3 and 2 samples, so a sample that slips into
  // the neighbouring run is seen at once.
  const float samples[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  b.i32(o, 4).f32(o + 4, samples[0]).f32(o + 8, samples[1]).f32(o + 12, samples[2]);
  b.f32(o + 16, samples[3]);
  b.i32(o + 20, 3).f32(o + 24, samples[4]).f32(o + 28, samples[5]).f32(o + 32, samples[6]);
  b.i32(o + 36, 2).f32(o + 40, samples[7]).f32(o + 44, samples[8]);
  o += 48;
  printInfo(b, o);
  // Checks the sums above: the blocks end at 1448, and 140 bytes of print settings make 1588.
  ASSERT_EQ(b.size(), o + 140);

  const std::string path = home_ / "three.msr";
  ASSERT_EQ(d.SaveMultiFile(path, printSettings()), kv::MultiFileStatus::Ok);
  EXPECT_EQ(readAll(path), b.str()) << firstDiff(readAll(path), b.str());

  kvtest::RecordingOverlayHost host;
  kv::MultiChromDisplay again;
  // Must come before the load, since the host learns of the file through calls made during it.
  again.setOverlayHost(&host);
  kv::MultiPrintInfo info;
  ASSERT_EQ(again.LoadMultiFile(path, &info), kv::MultiLoadResult::Loaded);
  ASSERT_EQ(again.curveCount(), 3);
  EXPECT_EQ(again.m_vCurves[1].info.file(), "r2.src");
  EXPECT_EQ(again.m_vCurves[1].info.fXOffset, 6.0f);
  EXPECT_EQ(again.m_vCurves[2].info.crColor, 0x00FF00u);
  EXPECT_EQ(again.m_vCurves[0].baseLines.size(), 2u);
  EXPECT_EQ(again.m_vCurves[0].dropLines.at(30), drop);
  EXPECT_EQ(again.m_vCurves[1].samples, (std::vector<float>{5, 6, 7}));
  EXPECT_EQ(again.m_nRtWindow, 7);
  EXPECT_EQ(again.m_nAutoPeakNo, 2);
  EXPECT_EQ(again.m_fZeroOffset, 2.5f);
  // The load sets up m_pParam as well, so zeroOffset() reports the value from the file without any
  // further call.
  ASSERT_TRUE(again.m_pParam);
  EXPECT_EQ(again.zeroOffset(), 2.5f);  // the stored zero offset is switched on
  ASSERT_EQ(again.m_vRepeatRows.size(), 2u);
  EXPECT_EQ(again.m_vRepeatRows[0].fCount, 3.0f);
  // Exactly one notice and one refresh for the whole file, not one per curve.
  EXPECT_EQ(host.overlayLoads, 1);
  EXPECT_EQ(host.refreshes, 1);
  EXPECT_EQ(host.loaded.foot(), "Foot");
  const std::string copy = home_ / "copy.msr";
  // Saving with the settings just read must give the same bytes, which would reveal a field that
  // is dropped or altered on the way in.
  ASSERT_EQ(again.SaveMultiFile(copy, info), kv::MultiFileStatus::Ok);
  EXPECT_EQ(readAll(copy), b.str()) << firstDiff(readAll(copy), b.str());
}

TEST_F(MultiFileTest, OnlyTheExactVersionFloatOpens) {
  kv::MultiChromDisplay d;
  fixDisplay(d);
  const std::string path = home_ / "v.msr";
  ASSERT_EQ(d.SaveMultiFile(path, printSettings()), kv::MultiFileStatus::Ok);
  std::string bytes = readAll(path);
  // One step above the bit pattern of 1.4f. The version is thus compared without tolerance, and
  // the file counts as a foreign kind.
  Bytes near(0);
  near.append(bytes).u32(4, 0x3FB33334);  // 1.4000001: equal within the float tolerance
  ASSERT_TRUE(plat::fs::writeFileAtomic(path, near.str()));

  kv::MultiChromDisplay other;
  // Differs from both the default and the 5 in the file, so a refused load that had already taken
  // over the head would be caught.
  other.m_nRtWindow = 9;
  EXPECT_EQ(other.LoadMultiFile(path, nullptr), kv::MultiLoadResult::NotMultiFile);
  EXPECT_EQ(other.m_nRtWindow, 9);
  EXPECT_EQ(other.LoadMultiFile(home_ / "missing.msr", nullptr), kv::MultiLoadResult::NotOpened);
  EXPECT_EQ(other.LoadMultiFile("", nullptr), kv::MultiLoadResult::NotOpened);
  // A head alone, or a header that is no chromatogram header, is no file of this kind.
  ASSERT_TRUE(plat::fs::writeFileAtomic(path, bytes.substr(0, 44)));
  EXPECT_EQ(other.LoadMultiFile(path, nullptr), kv::MultiLoadResult::NotMultiFile);
  Bytes badHeader(0);
  // The header starts at 44 and its period lies 44 bytes further in. A period of 0 is no usable
  // time base, so the header is rejected.
  badHeader.append(bytes).i32(44 + 44, 0);  // sampling value 0
  ASSERT_TRUE(plat::fs::writeFileAtomic(path, badHeader.str()));
  EXPECT_EQ(other.LoadMultiFile(path, nullptr), kv::MultiLoadResult::NotMultiFile);
}

// The magic tells whether the three alignment fields mean anything. Without it their contents are
// skipped and the control's own values stay, here the defaults 0, 0 and 5.
TEST_F(MultiFileTest, WithoutTheMagicTheControlKeepsItsAlignmentSettings) {
  Bytes b(256);
  // Each field differs from the default, so that a value taken or ignored can be told apart.
  head(b, 1, 1, 9, 3, 0, 1, 1, /*magic*/ 0);
  header(b, 0.0f, 500, 0xFFFFFF, 0xFF0000);
  printInfo(b, 116);
  const std::string path = home_ / "old.msr";
  ASSERT_TRUE(plat::fs::writeFileAtomic(path, b.str()));

  kv::MultiChromDisplay d;
  ASSERT_EQ(d.LoadMultiFile(path, nullptr), kv::MultiLoadResult::Loaded);
  EXPECT_EQ(d.m_bAutoOffset, 0);
  EXPECT_EQ(d.m_nAutoPeakNo, 0);
  EXPECT_EQ(d.m_nRtWindow, 5);
  // The two option bytes are taken in every case.
  EXPECT_EQ(d.m_bRtUseXOffset, 1);
  EXPECT_EQ(d.m_bNamedOnly, 1);

  // Nothing but the magic changes, and the same control is used again, so the different outcome
  // below is due to that field alone.
  b.i32(8, 74565);
  ASSERT_TRUE(plat::fs::writeFileAtomic(path, b.str()));
  ASSERT_EQ(d.LoadMultiFile(path, nullptr), kv::MultiLoadResult::Loaded);
  EXPECT_EQ(d.m_bAutoOffset, 1);
  EXPECT_EQ(d.m_nAutoPeakNo, 3);
  EXPECT_EQ(d.m_nRtWindow, 9);
}

// The operation and its windows travel in the injection time of the result curve, whose fields are
// whole numbers. Fractions of a minute are therefore cut off on saving.
TEST_F(MultiFileTest, ArithmeticParametersSurviveInWholeMinutes) {
  const std::string a = writeSrc("a.src", ramp(600), 500);
  const std::string b = writeSrc("b.src", ramp(600, 1000), 500);
  kv::MultiChromDisplay d;
  d.SetOverlayMode(0);
  const std::array<kv::COLORREF, 3> colours{0xFF0000, 0x00FF00, 0x0000FF};
  ASSERT_EQ(d.CombineCurves(a, b, 2, colours, 1, 0, {1.5f, 3.0f, 4.0f, 6.5f}).kind,
            kv::CombineResult::Done);
  const std::string path = home_ / "sum.osr";
  ASSERT_EQ(d.SaveMultiFile(path, kv::MultiPrintInfo{}), kv::MultiFileStatus::Ok);
  // The length is given explicitly, as a string built from the bare literal would end at its first
  // zero byte and be empty.
  EXPECT_EQ(readAll(path).substr(0, 4),
            std::string("\0\0\0\0", 4));  // the arithmetic window's flag

  kvtest::RecordingOverlayHost host;
  kv::MultiChromDisplay again;
  again.SetOverlayMode(0);
  again.setOverlayHost(&host);
  ASSERT_EQ(again.LoadMultiFile(path, nullptr), kv::MultiLoadResult::Loaded);
  // The window flag decides which notice the host gets, and just one of the two is sent.
  EXPECT_EQ(host.arithmeticLoads, 1);
  EXPECT_EQ(host.overlayLoads, 0);
  ASSERT_EQ(again.curveCount(), 3);
  const kv::ArithmeticParams p = kv::UnpackArithmeticParams(again.m_vCurves[2].info.stInjectTime);
  EXPECT_EQ(p.op, 2);
  // 1.5 becomes 1 and 6.5 becomes 6: cut off, not rounded.
  EXPECT_EQ(p.windows, (std::array<float, 4>{1, 3, 4, 6}));
  // In arithmetic mode file() holds the full path in GBK, not the bare name as in an overlay, so
  // the sources can be found again.
  EXPECT_EQ(plat::gbkToUtf8(again.m_vCurves[0].info.file()), a);
  EXPECT_EQ(plat::gbkToUtf8(again.m_vCurves[1].info.file()), b);
  EXPECT_EQ(again.m_vCurves[2].info.crColor, 0x0000FFu);
  // The samples are the stored ones, not a new calculation. Recomputed from the shortened windows,
  // the first piece would run over minutes 1 to 3 and give 240 samples instead of 180.
  EXPECT_EQ(again.m_vCurves[2].samples, d.m_vCurves[2].samples);
}

TEST_F(MultiFileTest, DamagedFilesReadAsFarAsTheyGo) {
  const std::string r1 = writeSrc("r1.src", ramp(40), 500, {peak("A", 0.1f)});
  const std::string r2 = writeSrc("r2.src", ramp(30), 500, {peak("A", 0.1f)});
  kv::MultiChromDisplay d;
  ASSERT_EQ(d.AddMultiCurve(r1, 1, {}, 0, 0, 1), kv::AddCurveResult::Added);
  ASSERT_EQ(d.AddMultiCurve(r2, 2, {}, 0, 0, 1), kv::AddCurveResult::Added);
  const std::string path = home_ / "whole.msr";
  ASSERT_EQ(d.SaveMultiFile(path, kv::MultiPrintInfo{}), kv::MultiFileStatus::Ok);
  const std::string whole = readAll(path);

  // Every cut of the file reads safely: refused inside head and header, partial after that.
  for (std::size_t n = 0; n < whole.size(); ++n) {
    // A view into whole, not a copy, which keeps the loop over every length cheap.
    kv::MemorySource in(std::string_view(whole).substr(0, n));
    kv::MultiChromFile f;
    const kv::MultiFileStatus s = kv::readMultiChromFile(in, f);
    // 116 = 44 + 72, the end of the header. From there on a cut file is accepted, but even one
    // that lacks a single byte must be marked as not complete.
    ASSERT_EQ(s, n < 116 ? kv::MultiFileStatus::NotMultiFile : kv::MultiFileStatus::Ok) << n;
    if (s == kv::MultiFileStatus::Ok) {
      EXPECT_FALSE(f.complete) << n;
    }
  }

  // Absurd counts are bounded by the bytes present: a curve count of 32767, a negative
  // table count, a sample count of two thousand million.
  const std::string cut = home_ / "cut.msr";
  Bytes many(0);
  many.append(whole).i16(40, 32767);
  ASSERT_TRUE(plat::fs::writeFileAtomic(cut, many.str()));
  kv::MultiChromDisplay r;
  EXPECT_EQ(r.LoadMultiFile(cut, nullptr), kv::MultiLoadResult::Incomplete);
  // A curve takes at least 172 bytes, so the file size limits how many can have been read,
  // whatever the count claims.
  EXPECT_LE(r.curveCount(), static_cast<int>(whole.size() / 172));

  // 116 + 2 * 172 = 460, the count of the table rows. The curve infos lie before it, which is why
  // both curves survive the damage.
  const std::size_t rowsAt = 116 + 2 * 172;
  Bytes negative(0);
  negative.append(whole).i32(rowsAt, -5);
  ASSERT_TRUE(plat::fs::writeFileAtomic(cut, negative.str()));
  EXPECT_EQ(r.LoadMultiFile(cut, nullptr), kv::MultiLoadResult::Incomplete);
  EXPECT_EQ(r.curveCount(), 2);

  // Counted from the end: 140 bytes of print settings, then 4 + 30 * 4 = 124 for r2 and 4 + 40 * 4
  // = 164 for r1. This is the sample count of the first curve.
  const std::size_t samplesAt = whole.size() - 140 - (4 + 30 * 4) - (4 + 40 * 4);
  Bytes huge(0);
  huge.append(whole).i32(samplesAt, 2000000000);
  ASSERT_TRUE(plat::fs::writeFileAtomic(cut, huge.str()));
  EXPECT_EQ(r.LoadMultiFile(cut, nullptr), kv::MultiLoadResult::Incomplete);
  ASSERT_EQ(r.curveCount(), 2);
  // Trusting the count would ask for 8 GB. At 4 bytes per sample no more than a quarter of the
  // file size can be real.
  EXPECT_LE(r.m_vCurves[0].samples.size(), whole.size() / 4);
}

TEST_F(MultiFileTest, AFailedSaveLeavesTheOldFile) {
  kv::MultiChromDisplay d;
  fixDisplay(d);
  const std::string path = home_ / "keep.msr";
  ASSERT_EQ(d.SaveMultiFile(path, printSettings()), kv::MultiFileStatus::Ok);
  const std::string before = readAll(path);
  // Changes a byte in the head, so a file that had been overwritten after all would differ from
  // the old one.
  d.m_nRtWindow = 8;
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    // Lets the save fail at three successive points, since a file with a head, a header and
    // further blocks can break off at any of them.
    plat::fs::failWritesAfter(n);
    EXPECT_EQ(d.SaveMultiFile(path, printSettings()), kv::MultiFileStatus::WriteFailed);
    // The setting is global. It is switched off at once so that it cannot reach later saves or
    // other tests.
    plat::fs::failWritesAfter(0);
    EXPECT_EQ(readAll(path), before);
  }
  // An empty path and a missing folder are told apart from a failed write: here there was never a
  // file to write to.
  EXPECT_EQ(d.SaveMultiFile("", printSettings()), kv::MultiFileStatus::OpenFailed);
  EXPECT_EQ(d.SaveMultiFile(home_ / "no/such/folder/x.msr", printSettings()),
            kv::MultiFileStatus::OpenFailed);
  EXPECT_FALSE(kv::messageOf(kv::MultiFileStatus::WriteFailed, path).empty());
}

}  // namespace
