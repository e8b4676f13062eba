/*
 * Checks the analysis record in memory and as bytes on disk. A default record, or the one from
 * filledRecord, is turned into bytes by recordBytes or through a StringSink, and these are
 * compared with offsets worked out by hand or fed back to ReadAnalysisRecord through a
 * MemorySource. The creation time comes from a clock shared by the whole process, so a test that
 * looks at it must set up ClockGuard before it builds a record.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

#include "bytes_builder.h"
#include "data/record_io.h"
#include "data/records.h"
#include "plat/core/clock.h"
#include "plat/core/gbk.h"

using kvtest::Bytes;

namespace {

// Gives the same time on each call, so a default trailer can be compared byte by byte although it
// holds its creation time.
class FixedClock : public plat::Clock {
 public:
  plat::SysTime now() const override { return {2014, 3, 3, 5, 10, 20, 30, 400}; }
};

// Installs the fixed clock for one scope. The destructor also runs when an ASSERT leaves the test
// early, so the fixed clock does not carry over into later tests.
struct ClockGuard {
  ClockGuard() { plat::setClock(std::make_shared<FixedClock>()); }
  ~ClockGuard() { plat::setClock(nullptr); }
};

// The array sizes matter as much as the values: 2 Components, 1 HandEvents entry, 3 bytes of
// Extra, 2 WaveSteps and 1 entry each in GradSteps, ExtractSteps and CmcSteps. The offsets in
// ArraysFollowTheirFixedPartsWithTheirCounts are derived from these sizes, so the two must change
// together.
kv::AnalysisRecord filledRecord() {
  kv::AnalysisRecord r;
  r.setProjectName("P1");
  plat::setField(r.Description, "line1\r\nline2");
  r.KeepExtra = 1;
  r.Param.setMethodName("M");
  r.Param.Components.push_back(kv::ComponentRow::newRow("B", 5));
  r.Param.Components.push_back(kv::ComponentRow::newRow("a", 2));
  r.Param.HandEvents.push_back({9, 1.5f, 2.5f, 0, 1});
  r.Param.Extra = {1, 2, 3};
  r.InstCond.setCondName("C");
  r.InstCond.GradSteps.push_back({1.0f, 1.0f, 0, 0, {50, 50, 0, 0}});
  r.InstCond.WaveSteps.push_back({60, 254, 0});
  r.InstCond.WaveSteps.push_back({30, 280, 0.5f});
  r.InstCond.ExtractSteps.push_back({0.5f, 1, 0, 0});
  r.InstCond.CmcSteps.push_back({0.7f, 2, 1, 0});
  return r;
}

}  // namespace

TEST(Records, NewRecordCarriesTheDefaults) {
  // Must come before the record, which takes its creation time while it is constructed.
  ClockGuard clock;
  kv::AnalysisRecord r;
  EXPECT_EQ(r.Version, 1.4f);
  EXPECT_EQ(r.CreateTime, FixedClock().now());
  EXPECT_EQ(r.Param.StopTime, 999999.0f);
  EXPECT_EQ(r.Param.VarParamTime, 999999.0f);
  EXPECT_EQ(r.Param.DefTimeWindow, 5);
  EXPECT_EQ(r.InstCond.Wavelength, 254.0f);
  EXPECT_EQ(r.InstCond.ScanStart, 700.0f);
  EXPECT_EQ(r.InstCond.ScanEnd, 190.0f);
  EXPECT_EQ(r.InstCond.CmcStartHeight, 500);
  EXPECT_EQ(r.InstCond.CmcEndHeight, 500);
  EXPECT_EQ(r.InstCond.derivTemp, 30.0f);
  EXPECT_EQ(r.InstCond.microPumpFlow, 1.0f);
  EXPECT_EQ(r.InstCond.PumpSetting, 2);
  EXPECT_EQ(r.Param.ComponentCount(), 0);
  EXPECT_EQ(r.Param.HandEventCount(), 0);
  EXPECT_EQ(r.InstCond.GradStepCount(), 0);
  // Bare blocks are all zero.
  EXPECT_EQ(kv::AnalysisParam().Slope, 0.0f);
  EXPECT_EQ(kv::InstCondRecord().Wavelength, 0.0f);
}

TEST(Records, CopiesAreDeepAndClearingTwiceIsHarmless) {
  kv::AnalysisRecord a = filledRecord();
  kv::AnalysisRecord b;
  b = a;
  ASSERT_EQ(b.Param.ComponentCount(), 2);
  EXPECT_NE(b.Param.Components.data(), a.Param.Components.data());
  b.Param.Components[0].RetTime = 9;
  EXPECT_EQ(a.Param.Components[0].RetTime, 0);
  EXPECT_EQ(kv::recordBytes(kv::AnalysisRecord(a)), kv::recordBytes(a));

  // A block without array entries is a copy case of its own: there is nothing to duplicate.
  kv::AnalysisParam empty;
  kv::AnalysisParam copy = empty;
  EXPECT_TRUE(copy.Components.empty());
  b.Param.ClearArrays();
  b.Param.ClearArrays();
  EXPECT_EQ(b.Param.ComponentCount(), 0);
  EXPECT_EQ(b.Param.ExtraSize(), 0);
}

TEST(Records, ComponentRowsSortByBytes) {
  // Bytes compare as unsigned values: 0x42 for B, 0x61 for a, then 0xB0. A signed comparison would
  // put 0xB0 first, and one that ignores case would put a before B.
  std::set<kv::ComponentRow> rows{kv::ComponentRow("a"), kv::ComponentRow("B"),
                                  kv::ComponentRow("\xB0\xA1")};
  std::vector<std::string> names;
  for (const auto& r : rows) names.push_back(plat::getField(r.CompName));
  EXPECT_EQ(names, (std::vector<std::string>{"B", "a", "\xB0\xA1"}));
}

TEST(Records, NamesAreCutToTheirFieldAtACharacterBoundary) {
  kv::AnalysisParam p;
  p.setMethodName("ABCDEFGHIJKLMNOPQRSTUVWXY");  // 25 characters
  // The field has 20 bytes and one stays free for the terminator, so 19 letters, A to S, are left.
  EXPECT_EQ(plat::getField(p.MethodName), "ABCDEFGHIJKLMNOPQRS");
  // 18 ASCII bytes and a double-byte character do not fit in 19 bytes: the character goes whole.
  p.setMethodName("ABCDEFGHIJKLMNOPQR\xB0\xA1");
  EXPECT_EQ(plat::getField(p.MethodName), "ABCDEFGHIJKLMNOPQR");
  kv::AnalysisRecord r;
  r.setProjectName(std::string(40, 'x'));
  // The same rule on a 32-byte field: 40 characters become 31.
  EXPECT_EQ(plat::getField(r.ProjectName).size(), 31u);
}

TEST(RecordDisk, DefaultTrailerMatchesTheLayoutTable) {
  ClockGuard clock;
  kv::AnalysisRecord r;
  // The three blocks are built apart so that each offset counts from the start of its own block.
  // Offsets not set here must hold zero in the record too.
  Bytes head(888);
  // The bit pattern of 1.4f, the version mark.
  head.u32(0, 0x3FB33333);
  const std::uint16_t t[8] = {2014, 3, 3, 5, 10, 20, 30, 400};
  for (int i = 0; i < 8; ++i) head.u16(100 + 2 * i, t[i]);
  Bytes param(172);
  param.f32(20, 100).f32(28, 1).f32(32, 10).f32(36, 10).i32(40, 100).i32(44, 50).f32(48, 1);
  param.f32(56, 999999).f32(60, 999999).f32(72, 1000).f32(84, 100).f32(88, 10).u8(93, 5);
  param.f32(156, 1).f32(160, 1).f32(164, 1);
  Bytes cond(264);
  cond.f32(44, 30).f32(48, 1).i16(80, 500).i16(82, 500).f32(112, 25).f32(116, 1).f32(120, 1).f32(
      124, 30);
  cond.f32(168, 30).f32(176, 1).f32(180, 1).u8(196, 2).f32(208, 25).f32(228, 3).f32(236, 1);
  // The end of the scan is stored before its start: 190 at 248, 700 at 252.
  cond.f32(244, 254).f32(248, 190).f32(252, 700).f32(256, 1);
  const std::string expected = head.str() + param.str() + cond.str();
  const std::string got = kv::recordBytes(r);
  EXPECT_EQ(got.size(), 888u + 172u + 264u);
  EXPECT_EQ(got, expected) << kvtest::firstDiff(got, expected);
}

TEST(RecordDisk, ArraysFollowTheirFixedPartsWithTheirCounts) {
  const kv::AnalysisRecord r = filledRecord();
  const std::string b = kv::recordBytes(r);
  // Each offset is the previous one plus the size of what lies there: rows take 48 bytes and an
  // event 20, so comps is 1060, events 1156, extra 1176 and cond 1179. One wrong size shifts
  // everything after it.
  const std::size_t param = 888, comps = param + 172, events = comps + 2 * 48, extra = events + 20;
  const std::size_t cond = extra + 3, grad = cond + 264, wave = grad + 28, ext = wave + 24,
                    cmc = ext + 12;
  ASSERT_EQ(b.size(), cmc + 12);
  // Copies the bytes out instead of casting the pointer, because the three extra bytes leave later
  // offsets unaligned; cond is 1179.
  auto i32 = [&](std::size_t off) {
    std::int32_t v;
    std::memcpy(&v, b.data() + off, 4);
    return v;
  };
  auto u16 = [&](std::size_t off) {
    std::uint16_t v;
    std::memcpy(&v, b.data() + off, 2);
    return v;
  };
  EXPECT_EQ(u16(param + 132), 2);
  EXPECT_EQ(i32(param + 136), 1);
  EXPECT_EQ(i32(param + 148), 3);
  EXPECT_EQ(b.substr(comps, 2), std::string("B\0", 2));
  EXPECT_EQ(i32(events), 9);
  EXPECT_EQ(b.substr(extra, 3), "\x01\x02\x03");
  // This count and the next take one byte each, which limits them to 255; the cast keeps values
  // above 127 from turning negative.
  EXPECT_EQ(static_cast<unsigned char>(b[cond + 193]), 1);  // CmcStepCount
  EXPECT_EQ(static_cast<unsigned char>(b[cond + 194]), 1);  // ExtractStepCount
  EXPECT_EQ(i32(cond + 200), 1);
  EXPECT_EQ(i32(cond + 260), 2);
  float ratioA;
  std::memcpy(&ratioA, b.data() + grad + 12, 4);
  EXPECT_EQ(ratioA, 50.0f);
  std::int16_t op;
  std::memcpy(&op, b.data() + cmc + 8, 2);
  EXPECT_EQ(op, 1);

  // A parameter block without rows or events is 172 bytes plus its extra block.
  kv::AnalysisParam p;
  p.Extra = {7, 7};
  std::string pb;
  kv::StringSink sink(pb);
  ASSERT_TRUE(kv::WriteAnalysisParam(sink, p));
  EXPECT_EQ(pb.size(), 174u);
}

TEST(RecordDisk, ReadBackIsByteIdenticalIncludingBytesAfterTerminators) {
  kv::AnalysisRecord r = filledRecord();
  // Fills all 32 bytes, so getField has to stop at the end of the field and not at a zero.
  std::memcpy(r.ProjectName, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", 32);  // no terminator
  // The bytes after the zero are no part of the text but must survive the round trip, so fields
  // are carried whole and not rebuilt from their strings.
  std::memcpy(r.Sample, "s\0junk", 6);
  r.Param.ExtraSlot = 0xDEADBEEF;
  r.InstCond.CmcSlot = 0x12345678;
  r.Reserved[3] = 9;
  const std::string bytes = kv::recordBytes(r);
  kv::MemorySource in(bytes);
  kv::AnalysisRecord back;
  ASSERT_EQ(kv::ReadAnalysisRecord(in, back), 1);
  EXPECT_EQ(in.remaining(), 0u);
  EXPECT_EQ(kv::recordBytes(back), bytes);
  EXPECT_EQ(plat::getField(back.ProjectName).size(), 32u);
  EXPECT_EQ(plat::getField(back.Sample), "s");
  EXPECT_EQ(back.Param.ComponentCount(), 2);
  EXPECT_EQ(back.InstCond.WaveStepCount(), 2);
}

TEST(RecordDisk, VersionMarkIsCheckedAndForcedOnWrite) {
  kv::AnalysisRecord r;
  // The writer ignores this value and stores 1.4f.
  r.Version = 2.0f;
  const std::string bytes = kv::recordBytes(r);
  std::uint32_t mark;
  std::memcpy(&mark, bytes.data(), 4);
  EXPECT_EQ(mark, 0x3FB33333u);

  std::string other = bytes;
  const float v = 1.5f;
  std::memcpy(other.data(), &v, 4);
  kv::AnalysisRecord target = filledRecord();
  kv::MemorySource in(other);
  // The mark is tested before the target is changed, so a refused record leaves the caller's data
  // as it was.
  EXPECT_EQ(kv::ReadAnalysisRecord(in, target), 0);
  EXPECT_EQ(plat::getField(target.ProjectName), "P1");  // unchanged
}

TEST(RecordDisk, WritersRefuseCountsTheirFieldCannotHold) {
  kv::AnalysisRecord r;
  // One more than the one-byte count can express; 256 would be stored as 0 and the steps would
  // then be misread.
  r.InstCond.CmcSteps.resize(256);
  std::string out;
  kv::StringSink sink(out);
  EXPECT_FALSE(kv::WriteAnalysisRecord(sink, r));
  // The counts are checked before the first byte goes out, so a refusal leaves no half-written
  // record.
  EXPECT_TRUE(out.empty());
}

TEST(RecordDisk, NullStreamsKeepTheirClassicResults) {
  kv::AnalysisRecord r = filledRecord();
  // The cast picks the FILE overload. The result is 1 although nothing was read, so a caller
  // cannot take 1 as proof that the record was filled.
  EXPECT_EQ(kv::ReadAnalysisRecord(static_cast<std::FILE*>(nullptr), r), 1);
  EXPECT_EQ(plat::getField(r.ProjectName), "P1");
  EXPECT_FALSE(kv::WriteAnalysisRecord(static_cast<std::FILE*>(nullptr), r));
}
