// The readers of other systems' data files, on files whose bytes are written out here from the
// layouts: the values, intervals and problems each gives, and damaged files that must give a
// clear problem and nothing else.
#include "project/importers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "plat/core/gbk.h"
#include "tests/support/temp_home.h"

namespace {

using kv::ImportedData;
using kv::ImportProblem;

// Little-endian bytes laid out by offset.
struct Bytes {
  std::string b;
  Bytes& at(std::size_t offset) {
    if (b.size() < offset) b.resize(offset, '\0');
    return *this;
  }
  Bytes& raw(std::string_view s) {
    b += s;
    return *this;
  }
  Bytes& u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xFF);
    return *this;
  }
  Bytes& i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
  Bytes& f32(float v) {
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    return u32(u);
  }
};

// The layouts' "x 0.001": the integer as a float times the float constant 0.001.
float milli(std::int32_t v) { return static_cast<float>(v) * 0.001f; }
std::vector<float> milli(std::initializer_list<std::int32_t> vs) {
  std::vector<float> out;
  for (const auto v : vs) out.push_back(milli(v));
  return out;
}

class Importers : public kv::test::HomeTest {
 protected:
  std::string file(const std::string& name, const std::string& bytes) {
    const std::string path = home_ + "/" + name;
    write(path, bytes);
    return path;
  }
  // A text table with one header line over X = 0, 1/60 ... 1 and Y = 1.5.
  std::string table(const std::string& header, const std::string& name = "t.txt") {
    std::string text = header + "\n";
    for (int i = 0; i <= 60; ++i) {
      char line[64];
      std::snprintf(line, sizeof line, "%.6f\t1.5\n", i / 60.0);
      text += line;
    }
    return file(name, text);
  }
};

TEST_F(Importers, TextTablesTakeTheirUnitsAndTimeWords) {
  const ImportedData min = kv::ImportTextFile(table("min mV"));
  EXPECT_EQ(min.problem, ImportProblem::None);
  EXPECT_EQ(min.samples, std::vector<float>(61, 1.5f));
  EXPECT_EQ(min.unit, "mV");
  EXPECT_EQ(min.interval, 990);  // 1/61 min = 983.6 ms, up to the next 10
  EXPECT_FALSE(min.scan);

  EXPECT_EQ(kv::ImportTextFile(table("sec mV")).interval, 20);  // 16.4 ms, up to 20
  // Words are found inside others: "Minutes" holds "s", "Sample name" holds "na".
  EXPECT_EQ(kv::ImportTextFile(table("Minutes")).interval, 20);
  EXPECT_EQ(kv::ImportTextFile(table("Sample name")).unit, "nA");
  const ImportedData micro = kv::ImportTextFile(table("uV"));
  EXPECT_EQ(micro.unit, "mV");
  EXPECT_FLOAT_EQ(micro.samples.front(), 0.0015f);
  EXPECT_EQ(kv::ImportTextFile(table("mAU")).unit, "mAU");
  EXPECT_EQ(kv::ImportTextFile(table(plat::utf8ToGbk("信号(皮安)"))).unit, "pA");
  // The caller's unit stays when the header names none.
  EXPECT_EQ(kv::ImportTextFile(table("time"), "nA").unit, "nA");
}

TEST_F(Importers, AUnitBesideTheTimeColumnsNameDecidesTheTimeUnit) {
  using kv::TimeUnit;
  // X runs over one unit in 61 points: minutes give 990 ms, seconds 20, milliseconds 1.
  struct Row {
    std::string header;
    std::int32_t interval;
    TimeUnit unit;
    bool assumed;
  };
  const Row rows[] = {
      // "Signal" holds "S", which the word rule alone reads as seconds.
      {"Time (min) Signal (mV)", 990, TimeUnit::Minutes, false},
      {"Time[s]\tSignal[mV]", 20, TimeUnit::Seconds, false},
      {"Time (sec), Signal (mV)", 20, TimeUnit::Seconds, false},
      {"Time (ms) Signal (mV)", 1, TimeUnit::Milliseconds, false},
      {"Time ( Min )  Signal", 990, TimeUnit::Minutes, false},
      {"Signal (mV) Time (s)", 20, TimeUnit::Seconds, false},  // the bracket that is a time unit
      {plat::utf8ToGbk("时间（分钟）  信号"), 990, TimeUnit::Minutes, false},
      // Without one, the words of the header decide and the unit counts as assumed.
      {"Time Signal", 20, TimeUnit::Seconds, true},
      {"min mV", 990, TimeUnit::Minutes, true},
      {"Minutes", 20, TimeUnit::Seconds, true},
      {"t y", 990, TimeUnit::Minutes, true},
      {"Peak (A12)", 990, TimeUnit::Minutes, true},  // a bracket that names no time unit
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.header);
    const ImportedData d = kv::ImportTextFile(table(r.header));
    EXPECT_EQ(d.interval, r.interval);
    EXPECT_EQ(d.timeUnit, r.unit);
    EXPECT_EQ(d.timeUnitAssumed, r.assumed);
  }
  // A bracket below the numbers names no column.
  std::string below = "0 1\n0.5 1\n1 1\nTime (s)\n";
  const ImportedData late = kv::ImportTextFile(file("late.txt", below));
  EXPECT_EQ(late.timeUnit, TimeUnit::Seconds);  // "s" by the word rule
  EXPECT_TRUE(late.timeUnitAssumed);
  // A scan has no time column.
  EXPECT_FALSE(
      kv::ImportTextFile(file("s.txt", "Wavelength (nm)\n250 1\n251 2\n")).timeUnitAssumed);
}

TEST_F(Importers, TextLinesAreDataOnlyWhenTwoNumbersEndInThem) {
  struct Row {
    const char* text;
    std::vector<float> samples;
  } rows[] = {
      {"Time: 1 2\n", {}},                 // the colon ends the scan before a number
      {"12:30 5\n", {30}},                 // after the first number it separates
      {"1.5e-2,  -3.25E+01\n", {-32.5f}},  // exponents and signs
      {"1 2\n3 4", {2}},                   // the last line has no line end
      {"1 2\r\n3 4\r\n", {2, 4}},          // CR LF
      {"\xb2\xe2 1 2\n", {}},              // a Chinese character ends the scan
      {"x=1 y=2 z=3\n", {2}},              // text around the numbers
      {"+-1 2\n", {2}},                    // no number where "+-" stands: 0
  };
  for (const auto& r : rows) {
    const ImportedData d = kv::ImportTextFile(file("l.txt", r.text));
    EXPECT_EQ(d.samples, r.samples) << r.text;
  }
  // The span of X over the points gives the interval: 0.015 min over 1 point.
  EXPECT_EQ(kv::ImportTextFile(file("l.txt", "0 1\n0.015 2\n")).interval, 450);
  // No data at all: the smallest interval.
  const ImportedData none = kv::ImportTextFile(file("l.txt", "nothing here\n"));
  EXPECT_TRUE(none.samples.empty());
  EXPECT_EQ(none.interval, 1);
  EXPECT_EQ(kv::ImportTextFile(home_ + "/missing.txt").problem, ImportProblem::OpenFailed);
}

TEST_F(Importers, LongLinesAreReadInPiecesOf255Characters) {
  // A 300-character line of blanks with "1 2" at its end: the second piece holds the numbers.
  std::string line(297, ' ');
  line += "1 2\n";
  EXPECT_EQ(kv::ImportTextFile(file("l.txt", line)).samples, std::vector<float>{2});
  // Two numbers split across the piece border: "12" ends the first piece as X, "3 4" follows.
  std::string split(253, ' ');
  split += "12 3 4\n";
  EXPECT_EQ(kv::ImportTextFile(file("l.txt", split)).samples, std::vector<float>{4});
  // A line longer than the reader's block is still cut at the same places.
  std::string huge(255 * 20000, ' ');
  huge += "1 2\r\n3 4\n";
  EXPECT_EQ(kv::ImportTextFile(file("l.txt", huge)).samples, (std::vector<float>{2, 4}));
}

TEST_F(Importers, ScansAreStoredFromTheHighestWavelengthDown) {
  std::string text = "Wavelength (nm)\tmAU\n";
  for (int nm = 200; nm <= 210; ++nm)
    text += std::to_string(nm) + " " + std::to_string(nm - 200) + "\n";
  const ImportedData up = kv::ImportTextFile(file("s.txt", text));
  ASSERT_TRUE(up.scan);
  EXPECT_EQ(up.problem, ImportProblem::None);
  EXPECT_EQ(up.interval, 100);  // 1 nm x 100
  EXPECT_EQ(up.highWavelength, 210);
  EXPECT_EQ(up.lowWavelength, 200);
  ASSERT_EQ(up.samples.size(), 11u);
  EXPECT_EQ(up.samples.front(), 10);  // 210 nm
  EXPECT_EQ(up.samples.back(), 0);
  EXPECT_EQ(up.unit, "mAU");

  const ImportedData one = kv::ImportTextFile(file("s.txt", "nm\n250 1\n"));
  EXPECT_EQ(one.problem, ImportProblem::ScanTooShort);
  EXPECT_TRUE(one.samples.empty());
}

TEST_F(Importers, OrgStdFilesCheckTypeVersionAndBlock) {
  int made = 0;
  auto org = [&](std::uint32_t version, const char* type, std::int32_t block, std::int32_t count,
                 std::int32_t size, int present) {
    Bytes b;
    b.u32(version).raw(type).at(104).i32(block).at(std::size_t(block));
    b.i32(count).i32(size).i32(0);
    for (int i = 0; i < present; ++i) {
      b.i32(1000 * (i + 1));
      for (int k = 4; k < size; ++k) b.raw("\x7f");  // the rest of a record is not used
    }
    return file("d" + std::to_string(made++) + ".org", b.b);
  };
  const ImportedData good = kv::ImportOrgStdFile(org(262, "ORG", 200, 3, 8, 3));
  EXPECT_EQ(good.problem, ImportProblem::None);
  EXPECT_EQ(good.samples, milli({1000, 2000, 3000}));
  EXPECT_EQ(good.interval, 50);
  EXPECT_EQ(kv::ImportOrgStdFile(org(258, "STD", 120, 2, 4, 2)).interval, 100);

  struct Row {
    std::string path;
    ImportProblem problem;
    std::size_t samples;
  } rows[] = {
      {org(257, "ORG", 200, 3, 8, 3), ImportProblem::FileVersionError, 0},
      {org(263, "ORG", 200, 3, 8, 3), ImportProblem::FileVersionError, 0},
      {org(262, "TXT", 200, 3, 8, 3), ImportProblem::FileTypeError, 0},
      {org(262, "ORG", 200, 3, 3, 3), ImportProblem::FileTypeError, 0},  // records under 4
      {org(262, "ORG", 200, 3, 1 << 30, 0), ImportProblem::Damaged, 0},  // absurd record
      {org(262, "ORG", 200, -1, 8, 3), ImportProblem::Damaged, 0},       // negative count
      {org(262, "ORG", 200, 1 << 30, 8, 3), ImportProblem::Short, 3},    // count past the end
      {file("e.org", Bytes().u32(262).raw("ORG").at(104).i32(5000).b), ImportProblem::Damaged, 0},
      {file("f.org", Bytes().u32(262).raw("ORG").at(104).i32(-8).b), ImportProblem::Damaged, 0},
      {file("g.org", "\x06\x01"), ImportProblem::FileTypeError, 0},
  };
  for (const auto& r : rows) {
    const ImportedData d = kv::ImportOrgStdFile(r.path);
    EXPECT_EQ(d.problem, r.problem) << &r - rows;
    EXPECT_EQ(d.samples.size(), r.samples) << &r - rows;
  }
}

TEST_F(Importers, CountedLayoutsReadAtMostTheirCount) {
  // ".srd": count 3 at 13, ten values from 17.
  Bytes srd;
  srd.at(13).i32(3);
  for (int i = 1; i <= 10; ++i) srd.i32(i * 1000);
  const ImportedData s = kv::ImportSrdFile(file("a.srd", srd.b));
  EXPECT_EQ(s.samples, milli({1000, 2000, 3000}));
  EXPECT_EQ(s.interval, 16);
  const ImportedData hw = kv::ImportHwFile(file("a.hw", srd.b));
  EXPECT_EQ(hw.samples.size(), 3u);
  EXPECT_EQ(hw.interval, 50);

  // ".dat" scaled: count at 40, (v - 1000) x 23.5 / 1000 from 44.
  Bytes dat;
  dat.at(40).i32(2).i32(1000).i32(3000).i32(99);
  const ImportedData d = kv::ImportDatScaledFile(file("a.dat", dat.b));
  ASSERT_EQ(d.samples.size(), 2u);
  EXPECT_FLOAT_EQ(d.samples[0], 0.0f);
  EXPECT_EQ(d.samples[1], 2000.0f * 23.5f * 0.001f);
  EXPECT_EQ(d.interval, 50);

  // ".sla": count at 0, 24-bit values from 256.
  Bytes sla;
  sla.i32(2).at(256).raw(std::string("\x00\x00\x80", 3)).raw("\xff\xff\x7f");
  const ImportedData a = kv::ImportSlaSlbFile(file("a.sla", sla.b));
  ASSERT_EQ(a.samples.size(), 2u);
  EXPECT_EQ(a.samples[0], milli(-8388608));
  EXPECT_EQ(a.samples[1], milli(8388607));
  EXPECT_EQ(a.interval, 110);

  // More announced than held: what is there, and the file named short.
  Bytes shortSrd;
  shortSrd.at(13).i32(0x7fffffff).i32(5000);
  const ImportedData sh = kv::ImportSrdFile(file("b.srd", shortSrd.b));
  EXPECT_EQ(sh.samples, milli({5000}));
  EXPECT_EQ(sh.problem, ImportProblem::Short);
  EXPECT_EQ(sh.announced, 0x7fffffff);
}

TEST_F(Importers, CheFilesTakeTheirRateMark) {
  auto che = [&](float mark, bool extraValue) {
    Bytes b;
    b.at(254).i32(2).f32(1000).f32(2000);
    if (extraValue) {
      b.f32(3000);  // read as the value beyond the count
      b.at(318 + 4 * 2).f32(mark);
    }
    return file("a.che", b.b);
  };
  const ImportedData fast = kv::ImportCheFile(che(20.0f, true));
  EXPECT_EQ(fast.samples, (std::vector<float>{1000 * 0.001f, 2000 * 0.001f}));
  EXPECT_EQ(fast.interval, 50);
  EXPECT_EQ(kv::ImportCheFile(che(10.0f, true)).interval, 100);
  EXPECT_EQ(kv::ImportCheFile(che(20.0f, false)).interval, 100);  // no mark
}

TEST_F(Importers, UncountedLayoutsReadToTheEnd) {
  Bytes tmp;
  tmp.f32(1.25f).f32(-2.5f).raw("\x01\x02");  // a cut value at the end is not one
  const ImportedData t = kv::ImportTmpFile(file("a.tmp", tmp.b));
  EXPECT_EQ(t.samples, (std::vector<float>{1.25f, -2.5f}));
  EXPECT_EQ(t.interval, 20);

  // ".dat" pairs: 8-byte records, a last one of only its value still counts.
  Bytes pairs;
  pairs.i32(1000).i32(7).i32(2000).i32(7).i32(3000);
  const ImportedData p = kv::ImportDatPairsFile(file("p.dat", pairs.b));
  EXPECT_EQ(p.samples, milli({1000, 2000, 3000}));
  EXPECT_EQ(p.interval, 100);

  // ".raw": the block offset at 11; one word skipped there.
  Bytes raw;
  raw.at(11).i32(20).at(20).i32(99).i32(4000).i32(-5000);
  const ImportedData r = kv::ImportRawFile(file("a.raw", raw.b));
  EXPECT_EQ(r.samples, milli({4000, -5000}));
  EXPECT_EQ(r.interval, 50);
  EXPECT_EQ(kv::ImportRawFile(file("b.raw", Bytes().at(11).i32(400).b)).problem,
            ImportProblem::Damaged);
}

TEST_F(Importers, SgSigFilesFindTheirHeader) {
  // The header at 368: count 4 (two records hold no sample), records of 44 bytes from 372.
  Bytes sg;
  sg.at(16).i32(7);  // 16 is not accepted: no 100 at 68
  sg.at(368).i32(4);
  for (int i = 0; i < 3; ++i) {
    const std::size_t rec = 372 + 44 * std::size_t(i);
    sg.at(rec).i32(1000 * (i + 1)).i32(i == 0 ? 0 : 100);
  }
  sg.at(372 + 44 * 3);
  const ImportedData h = kv::ImportSgSigFile(file("a.sg", sg.b));
  EXPECT_EQ(h.samples, milli({1000, 2000}));
  EXPECT_EQ(h.interval, 100);

  // None accepted: words from 48 to the end.
  Bytes plain;
  plain.at(48).i32(1000).i32(2000);
  EXPECT_EQ(kv::ImportSgSigFile(file("b.sig", plain.b)).samples, milli({1000, 2000}));
}

TEST_F(Importers, OrgStdScansFindTheirBlockByARunOfSmallValues) {
  Bytes b;
  b.i32(100000);  // not small: no run
  b.i32(7).i32(3).i32(1000).i32(2000).i32(3000);
  for (int i = 5; i < 101; ++i) b.i32(1);
  b.i32(100000);
  const ImportedData d = kv::ImportOrgStdScanFile(file("a.std", b.b));
  EXPECT_EQ(d.problem, ImportProblem::None);
  EXPECT_EQ(d.samples, milli({1000, 2000, 3000}));
  EXPECT_EQ(d.interval, 100);
  EXPECT_EQ(kv::ImportOrgStdScanFile(file("b.std", Bytes().i32(1).i32(2).b)).problem,
            ImportProblem::Damaged);
}

TEST_F(Importers, TinyAndEmptyFilesGiveNothingAndNeverCrash) {
  using Reader = ImportedData (*)(const std::string&);
  const Reader readers[] = {
      &kv::ImportTmpFile,        &kv::ImportOrgStdFile, &kv::ImportDatPairsFile,
      &kv::ImportSgSigFile,      &kv::ImportRawFile,    &kv::ImportSrdFile,
      &kv::ImportDatScaledFile,  &kv::ImportHwFile,     &kv::ImportSlaSlbFile,
      &kv::ImportOrgStdScanFile, &kv::ImportCheFile};
  for (const std::string& bytes :
       {std::string(), std::string("\x01"), std::string("\xff\xff\xff")}) {
    const std::string path = file("tiny.bin", bytes);
    for (const Reader read : readers) {
      const ImportedData d = read(path);
      EXPECT_TRUE(d.samples.empty());
    }
  }
  for (const Reader read : readers)
    EXPECT_EQ(read(home_ + "/none").problem, ImportProblem::OpenFailed);
}

TEST_F(Importers, AFileLargerThanAnyDataFileIsRefusedUnread) {
  // One byte over 1 GiB, sparse: it takes no room, and a reader that read it would be slow.
  const std::string path = file("huge.dat", "1 2\n");
  std::filesystem::resize_file(path, (std::uint64_t{1} << 30) + 1);
  using Reader = ImportedData (*)(const std::string&);
  for (const Reader read : {&kv::ImportTmpFile, &kv::ImportDatPairsFile, &kv::ImportCheFile}) {
    const ImportedData d = read(path);
    EXPECT_EQ(d.problem, ImportProblem::OpenFailed);
    EXPECT_TRUE(d.samples.empty());
  }
  const ImportedData text = kv::ImportTextFile(path);
  EXPECT_EQ(text.problem, ImportProblem::OpenFailed);
  EXPECT_TRUE(text.samples.empty());
}

TEST(ImportSources, EachListIndexHasItsFilterAndReader) {
  EXPECT_EQ(kv::importSource(0).read, &kv::ImportTmpFile);
  EXPECT_EQ(kv::importSource(0).filter.key(), "62197");
  EXPECT_EQ(kv::importSource(1).filter.key(), "62231");
  for (int i = 2; i <= 6; ++i) EXPECT_EQ(kv::importSource(i).read, &kv::ImportOrgStdFile);
  EXPECT_EQ(kv::importSource(7).read, &kv::ImportDatPairsFile);
  EXPECT_EQ(kv::importSource(11).read, &kv::ImportDatScaledFile);
  EXPECT_EQ(kv::importSource(13).read, &kv::ImportHwFile);
  EXPECT_EQ(kv::importSource(15).read, &kv::ImportOrgStdScanFile);
  EXPECT_EQ(kv::importSource(16).read, &kv::ImportCheFile);
  EXPECT_EQ(kv::importSource(17).read, nullptr);
  EXPECT_EQ(kv::importSource(-1).read, nullptr);
  EXPECT_EQ(kv::importSource(-1).filter.key(), "62231");
}

}  // namespace
