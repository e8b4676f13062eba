// The autosampler's records byte for byte, and its five kinds of file: what a missing, short,
// damaged or empty file gives, and that every write replaces the whole file or nothing.
#include "instcond/sampler_files.h"

#include <gtest/gtest.h>

#include <cstring>

#include "plat/core/files.h"
#include "plat/core/gbk.h"
#include "tests/instcond/sampler_fixtures.h"
#include "tests/support/temp_home.h"

namespace {

using kvtest::Bytes;

// Builds record files from hand-written bytes, loads them through the autosampler's file
// functions, and compares the results and the files written back with bytes again. The layout is
// thus checked against literals and not against the code's own encoder. The tests with files share
// a fixture that puts bytes into a folder and gets them back. The loaders' results carry two
// things, the values and whether a file was there, and some loaders fill in defaults even when
// they return false.
std::string str(const Bytes& b) { return std::string(b.begin(), b.end()); }
template <std::size_t N>
Bytes vec(const std::array<std::uint8_t, N>& a) {
  return Bytes(a.begin(), a.end());
}
std::string gbk(const char* utf8) { return plat::utf8ToGbk(utf8); }

// A default method as the autosampler's file holds it, written out by hand.
Bytes defaultMethodBytes(const char* name = "") {
  // The record has 80 bytes: the name in 0 to 31, the thirty field bytes below in 32 to 61, and
  // zeros from 62 on. The zero fill also ends the name, which therefore must stay shorter than 32
  // bytes.
  Bytes b(80, 0);
  std::memcpy(b.data(), name, std::strlen(name));
  const Bytes fields = {0,    1,    0,    1,    1,    2,    45, 0,  // 32..39
                        0x2C, 0x01, 0xC8, 0x00, 0xC8, 0x00,         // depth 300, speeds 200
                        0x64, 0x00, 0x0A, 0x00,                     // 10.0 min, 1.0 min
                        0x64, 0x00, 0x64, 0x00, 0x64, 0x00,         // pre-wash 100 x 3
                        0x64, 0x00, 0x64, 0x00, 0x64, 0x00};        // post-wash 100 x 3
  std::copy(fields.begin(), fields.end(), b.begin() + 32);
  return b;
}

// A sample as the queue file holds it, its sample name made from its file name.
Bytes sampleBytes(std::uint8_t position, std::uint8_t injections, std::uint8_t method,
                  std::uint8_t volume, const char* file, const char* project = "",
                  const char* group = "") {
  // The shared helper takes the file name after project and group, so the arguments change places
  // here; file "F1" gets the sample name "SF1".
  return kvtest::sampleBytes(position, injections, method, volume, project, group, file,
                             std::string("S") + file);
}

// The left side is taken by value and extended, so neither operand changes and records can be
// chained into a file.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Starting from altered values shows which bytes SetDefaults() really writes: the loop volume 7 is
// replaced, while the mark in the unused bytes survives.
TEST(SamplerRecords, DefaultsAndFieldsLieWhereTheAutosamplerExpectsThem) {
  kv::AsMethodRecord m;
  m.unused62[0] = 0x5A;  // what the defaults leave alone
  m.SetDefaults();
  Bytes expected = defaultMethodBytes();
  expected[62] = 0x5A;
  EXPECT_EQ(vec(kv::disk::kAsMethod.bytes(m)), expected);

  // Twenty bytes, words low byte first: 64 00 is 100 for the loop and the wash volume, and 2C 01
  // is 300, a wash depth of 30.0.
  const Bytes para = {1, 0, 0, 0, 0x64, 0, 0x64, 0, 0x2C, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  kv::AsParaRecord p;
  p.loopVolume = 7;
  p.SetDefaults();
  EXPECT_EQ(vec(kv::disk::kAsPara.bytes(p)), para);

  // A sample of tray B, vial 84, read from bytes and written back unchanged.
  Bytes s = sampleBytes(179, 2, 1, 20, "F1", "P1", "G1");
  // The remark fills bytes 136 to 198, and byte 199 stays zero as its terminator. A vial at
  // position 179 is B84, since tray A takes 0 to 95 and 179 - 96 + 1 is 84.
  std::memset(&s[136], 'r', 63);  // a remark of the full 63 bytes
  kv::SampleRecord r;
  kv::disk::kSample.decode(s.data(), r);
  EXPECT_EQ(r.position, 179);
  EXPECT_EQ(kv::trayLabel(r.position), "B84");
  EXPECT_EQ(r.injections, 2);
  EXPECT_EQ(r.method, 1);
  EXPECT_EQ(r.volume, 20);
  EXPECT_EQ(plat::getField(r.sampleName), "SF1");
  EXPECT_EQ(plat::getField(r.project), "P1");
  EXPECT_EQ(plat::getField(r.group), "G1");
  EXPECT_EQ(plat::getField(r.fileName), "F1");
  EXPECT_EQ(plat::getField(r.remark), std::string(63, 'r'));
  EXPECT_EQ(vec(kv::disk::kSample.bytes(r)), s);

  // A user record has 50 bytes: the position at 0, the sample name from 2 and the file name from
  // 34. Fifteen characters there leave just byte 49 for the terminator.
  Bytes u(50, 0);
  u[0] = 5;
  std::memcpy(&u[2], "S5", 2);
  std::memcpy(&u[34], "abcdefghijklmno", 15);
  kv::AsUserRecord user;
  kv::disk::kAsUser.decode(u.data(), user);
  EXPECT_EQ(plat::getField(user.fileName), "abcdefghijklmno");
  EXPECT_EQ(vec(kv::disk::kAsUser.bytes(user)), u);
}

// Only the two bytes at 62 are left out of the comparison. The reserved bytes behind them count,
// and so do name bytes after the terminator, so two methods that show the same name can still
// differ.
TEST(SamplerRecords, MethodsCompareWithoutTheUnusedBytes) {
  kv::AsMethodRecord a, b;
  b.unused62[1] = 9;
  EXPECT_TRUE(a.IsSameAs(b));
  b.reserved64[15] = 1;
  EXPECT_FALSE(a.IsSameAs(b));
  // Copying drops the differences made so far, so that the name byte is the only one left.
  b = a;
  b.name[31] = 'x';  // the whole name field counts
  EXPECT_FALSE(a.IsSameAs(b));
}

// Tray positions count from 0 and end at 179, but vial numbers count from 1: position 96 and vial
// 97 are both B01. vialLabel() sets no upper bound, so vial 200 becomes B104, whereas trayLabel()
// gives an empty text from 180 on.
TEST(SamplerRecords, TrayLabelsAndVials) {
  EXPECT_EQ(kv::trayLabel(0), "A01");
  EXPECT_EQ(kv::trayLabel(95), "A96");
  EXPECT_EQ(kv::trayLabel(96), "B01");
  EXPECT_EQ(kv::trayLabel(180), "");
  EXPECT_EQ(kv::positionOfLabel("B84"), 179);
  EXPECT_EQ(kv::positionOfLabel("A96"), 95);
  EXPECT_FALSE(kv::positionOfLabel("B85"));
  EXPECT_FALSE(kv::positionOfLabel("A00"));
  EXPECT_EQ(kv::vialLabel(96), "A96");
  EXPECT_EQ(kv::vialLabel(97), "B01");
  EXPECT_EQ(kv::vialLabel(200), "B104");
}

class SamplerFiles : public kv::test::HomeTest {
 protected:
  std::string dir = folder("data_vu");
  // A failed ASSERT leaves only this helper, not the test that called it; the test goes on and
  // fails at its own checks.
  void put(std::string_view name, const Bytes& b) {
    ASSERT_TRUE(plat::fs::writeFileAtomic(kv::samplerFilePath(dir, name), str(b)));
  }
  // A missing file and an empty one both come back as no bytes.
  Bytes get(std::string_view name) {
    const auto s = plat::fs::readFile(kv::samplerFilePath(dir, name));
    return s ? Bytes(s->begin(), s->end()) : Bytes{};
  }
};

// False means that there was no file, not that the output is unusable: names and times are filled
// in anyway, and the old list content is replaced. The parameters are the exception and stay as
// the caller had them.
TEST_F(SamplerFiles, WithoutAMethodFileTheMethodsTakeTheirDefaultNamesAndTimes) {
  std::vector<std::string> names{"old"};
  EXPECT_FALSE(kv::LoadSamplerMethodNames(names, dir));
  ASSERT_EQ(names.size(), 10u);
  EXPECT_EQ(names[0], gbk("进样方法1"));
  EXPECT_EQ(names[9], gbk("进样方法10"));

  std::vector<float> times;
  EXPECT_FALSE(kv::LoadSamplerMethodTimes(times, dir));
  EXPECT_EQ(times, (std::vector<float>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));

  kv::SamplerMethods methods;
  plat::setField(methods[3].name, "mine");
  EXPECT_FALSE(kv::LoadSamplerMethods(methods, dir));
  EXPECT_EQ(plat::getField(methods[0].name), gbk("进样方法1"));
  EXPECT_EQ(plat::getField(methods[3].name), "mine");  // a name of its own stays
  // The record still says 100 tenths, or 10.0 minutes, for method 10, while the list of times
  // above gives it 100 minutes. Only the list has the staggered defaults.
  EXPECT_EQ(methods[9].analysisTime, 100);

  kv::AsParaRecord para;
  para.loopVolume = 55;
  EXPECT_FALSE(kv::LoadSamplerPara(para, dir));
  EXPECT_EQ(para.loopVolume, 55);  // untouched
}

// Once a file exists its stored times count: 100 tenths give 10 minutes for each method, not the
// 10 to 100 minutes used without a file.
TEST_F(SamplerFiles, AFileOfDefaultMethodsLastsTenMinutesEach) {
  Bytes file;
  for (int i = 0; i < 10; ++i) file = file + defaultMethodBytes();
  put(kv::kSamplerMethodFile, file);
  std::vector<float> times;
  EXPECT_TRUE(kv::LoadSamplerMethodTimes(times, dir));
  EXPECT_EQ(times, std::vector<float>(10, 10.0f));
}

TEST_F(SamplerFiles, AShortMethodFileKeepsTheOtherMethodsAndTheirNumbers) {
  // Method 1 named, method 2 without a name, half of method 3.
  Bytes third = defaultMethodBytes("M3");
  third[46] = 0xD2;  // 123.4 min, but the record is cut
  third[47] = 0x04;
  // The cut comes after the time at bytes 46 and 47, so a reader that took partial records would
  // report 0x04D2, 1234 tenths, for method 3.
  third.resize(50);
  put(kv::kSamplerMethodFile, defaultMethodBytes("M1") + defaultMethodBytes() + third);

  std::vector<std::string> names;
  EXPECT_TRUE(kv::LoadSamplerMethodNames(names, dir));
  ASSERT_EQ(names.size(), 10u);
  EXPECT_EQ(names[0], "M1");
  EXPECT_EQ(names[1], gbk("进样方法2"));
  EXPECT_EQ(names[2], gbk("进样方法3"));  // the cut record counts as missing
  EXPECT_EQ(names[3], gbk("进样方法4"));

  std::vector<float> times;
  EXPECT_TRUE(kv::LoadSamplerMethodTimes(times, dir));
  // With a file present, missing methods take the time of a default record, 10.0 minutes, so
  // method 3 does not get 30.
  EXPECT_EQ(times, std::vector<float>(10, 10.0f));

  kv::SamplerMethods methods;
  // A value unlike the default tells a record left alone from one that was reset.
  methods[2].analysisTime = 5;
  EXPECT_TRUE(kv::LoadSamplerMethods(methods, dir));
  EXPECT_EQ(plat::getField(methods[0].name), "M1");
  EXPECT_EQ(plat::getField(methods[1].name), "");  // with the file, names stay as stored
  EXPECT_EQ(methods[2].analysisTime, 5);           // what the caller had
}

TEST_F(SamplerFiles, MethodsAndParametersAreWrittenWholeOrNotAtAll) {
  kv::SamplerMethods methods;
  plat::setField(methods[0].name, "M1");
  ASSERT_TRUE(kv::SaveSamplerMethods(methods, dir));
  Bytes expected = defaultMethodBytes("M1");
  for (int i = 1; i < 10; ++i) expected = expected + defaultMethodBytes();
  EXPECT_EQ(get(kv::kSamplerMethodFile), expected);

  kv::AsParaRecord para;
  para.trayB = 1;
  ASSERT_TRUE(kv::SaveSamplerPara(para, dir));
  kv::AsParaRecord read;
  // Set apart from the saved value first, so that the equality below can only come from loading.
  read.trayB = 0;
  ASSERT_TRUE(kv::LoadSamplerPara(read, dir));
  EXPECT_EQ(read, para);

  // A full disk: false, and the files keep their old bytes.
  plat::fs::failWritesAfter(1);
  // The changed time would show up in the file if any part of the new content had got through.
  methods[0].analysisTime = 1;
  EXPECT_FALSE(kv::SaveSamplerMethods(methods, dir));
  // The failure is armed again for the second save.
  plat::fs::failWritesAfter(1);
  EXPECT_FALSE(kv::SaveSamplerPara(kv::AsParaRecord{}, dir));
  plat::fs::failWritesAfter(0);
  EXPECT_EQ(get(kv::kSamplerMethodFile), expected);
  // Byte 2 is trayB. The default record that failed to save has 0 there, so the 1 belongs to the
  // earlier file.
  EXPECT_EQ(get(kv::kSamplerParaFile)[2], 1);
}

// Two kinds of bad record are told apart: position 200 lies outside the trays and is counted as
// skipped, while the last 150 bytes, short of a 200-byte record, set the cut flag and are not
// counted.
TEST_F(SamplerFiles, TheQueueFileKeepsOnlyWholeRecordsOfTrayPositions) {
  Bytes cut = sampleBytes(5, 1, 0, 10, "cut");
  cut.resize(150);
  put(kv::kSampleQueueFile, sampleBytes(0, 1, 0, 10, "F1") + sampleBytes(200, 1, 0, 10, "X") +
                                sampleBytes(179, 2, 1, 20, "F3") + cut);
  const auto file = kv::readSampleFile(kv::samplerFilePath(dir, kv::kSampleQueueFile));
  ASSERT_TRUE(file);
  ASSERT_EQ(file->samples.size(), 2u);
  EXPECT_EQ(plat::getField(file->samples[0].fileName), "F1");
  EXPECT_EQ(file->samples[1].position, 179);
  EXPECT_EQ(kv::trayLabel(file->samples[1].position), "B84");
  EXPECT_EQ(file->skipped, 1);
  EXPECT_TRUE(file->cut);

  // Empty: an empty sequence; missing: no sequence file.
  put(kv::kSampleQueueFile, {});
  const auto empty = kv::readSampleFile(kv::samplerFilePath(dir, kv::kSampleQueueFile));
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->samples.empty());
  EXPECT_FALSE(kv::readSampleFile(dir + "/none.spl"));

  // Written back: the same bytes, in order.
  const std::string spl = dir + "/back.spl";
  // Only the two kept samples are written, so the skipped and the cut record are gone from the new
  // file.
  ASSERT_TRUE(kv::writeSampleFile(spl, file->samples));
  EXPECT_EQ(*plat::fs::readFile(spl),
            str(sampleBytes(0, 1, 0, 10, "F1") + sampleBytes(179, 2, 1, 20, "F3")));
}

// The first 180 records use up the positions 0 to 179 and the last twenty repeat 0 to 19. The
// surplus sets the overflow flag; the cut flag stays off because the file ends on a whole record.
TEST_F(SamplerFiles, ABoundlessSampleFileGivesOneRowPerTrayPositionAtMost) {
  Bytes file;
  for (int i = 0; i < 200; ++i) file = file + sampleBytes(std::uint8_t(i % 180), 1, 0, 1, "F");
  put(kv::kSampleQueueFile, file);
  const auto read = kv::readSampleFile(kv::samplerFilePath(dir, kv::kSampleQueueFile));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->samples.size(), 180u);
  EXPECT_TRUE(read->overflow);
  EXPECT_FALSE(read->cut);
}

// The records are kept by position, so a later one replaces an earlier one, position 190 is
// dropped, and writing sorts them: 9, 3, 9 comes back as 3, 9.
TEST_F(SamplerFiles, UserRecordsAreOnePerPositionInPositionOrder) {
  auto user = [](std::uint8_t position, const char* name) {
    Bytes u(50, 0);
    u[0] = position;
    std::memcpy(&u[2], name, std::strlen(name));
    return u;
  };
  // The twenty bytes at the end would read as position 1 if a partial record were accepted.
  put(kv::kSamplerUserFile,
      user(9, "old") + user(3, "c") + user(190, "none") + user(9, "new") + Bytes(20, 1));
  const kv::UserRecords read = kv::readUserFile(kv::samplerFilePath(dir, kv::kSamplerUserFile));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(plat::getField(read.at(9).sampleName), "new");
  ASSERT_TRUE(kv::writeUserFile(kv::samplerFilePath(dir, kv::kSamplerUserFile), read));
  EXPECT_EQ(get(kv::kSamplerUserFile), user(3, "c") + user(9, "new"));
  // Unlike the sample file, a missing user file looks the same as one without records.
  EXPECT_TRUE(kv::readUserFile(dir + "/missing.pty").empty());
}

}  // namespace
