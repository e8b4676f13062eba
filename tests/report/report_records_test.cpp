// The archive forms of the records report objects carry.
#include <gtest/gtest.h>

#include "plat/core/archive.h"
#include "report/report_doc.h"
#include "report/report_records.h"

namespace {

// Demands that the reader uses up exactly the bytes written. The record comes from the caller, so
// a test can fill it beforehand and see what reading replaces or keeps.
template <typename Record, typename Reader>
void readBack(const std::string& bytes, Record& r, Reader read) {
  plat::ArchiveReader ar(bytes, kv::reportClasses());
  read(ar, r);
  EXPECT_EQ(ar.bytesLeft(), 0u);
}

TEST(ReportRecords, InstrumentRecordCarriesItsSteps) {
  kv::RptInstRecord r;
  plat::setField(r.instName, "LC-1");
  r.pumpMode = 1;
  r.pumpCount = 2;
  plat::ArchiveWriter empty;
  kv::WriteRptInstRecord(empty, r);
  // The fixed part alone: with both step counts 0 nothing follows it, whatever the pump fields
  // say.
  EXPECT_EQ(empty.data().size(), 208u);

  r.gradStepCount = 3;
  // The count field and the list are set together, since the record holds both.
  r.gradSteps.resize(3);
  r.gradSteps[2].StepTime = 12.5f;
  r.gradSteps[2].StepRatio[3] = 40.0f;
  r.waveStepCount = 1;
  r.waveSteps = {{30.0f, 254.0f, 0.5f}};
  plat::ArchiveWriter w;
  kv::WriteRptInstRecord(w, r);
  std::string bytes = w.data();
  // Each gradient step takes 76 bytes and each wavelength step 12, so the total is 208 + 228 + 12
  // = 448.
  ASSERT_EQ(bytes.size(), 208u + 3 * 76 + 12);
  EXPECT_EQ(bytes.substr(208 + 28, 48), std::string(48, '\0'));  // reserved values
  bytes.replace(208 + 28, 4, "junk");                            // ignored when read

  kv::RptInstRecord back;
  // Starts with more steps than the archive has, to show that reading replaces the list instead of
  // adding to it.
  back.gradSteps.resize(9);
  readBack(bytes, back, kv::ReadRptInstRecord);
  EXPECT_EQ(plat::getField(back.instName), "LC-1");
  ASSERT_EQ(back.gradSteps.size(), 3u);
  EXPECT_FLOAT_EQ(back.gradSteps[2].StepTime, 12.5f);
  EXPECT_FLOAT_EQ(back.gradSteps[2].StepRatio[3], 40.0f);
  ASSERT_EQ(back.waveSteps.size(), 1u);
  EXPECT_FLOAT_EQ(back.waveSteps[0].StepWavelength, 254.0f);

  // A count of 0 must likewise empty a list that held steps before.
  kv::RptInstRecord none;
  none.gradSteps.resize(2);
  readBack(empty.data(), none, kv::ReadRptInstRecord);
  EXPECT_TRUE(none.gradSteps.empty());
  EXPECT_TRUE(none.waveSteps.empty());
}

TEST(ReportRecords, DamagedInstrumentCountsAreRefusedOrClamped) {
  kv::RptInstRecord r;
  plat::ArchiveWriter w;
  kv::WriteRptInstRecord(w, r);
  std::string bytes = w.data();
  const std::int32_t huge = 50'000'000, five = 5;
  // Offset 180 holds a step count. This one asks for far more steps than the 208 bytes can hold,
  // and the reader has to throw.
  bytes.replace(180, 4, reinterpret_cast<const char*>(&huge), 4);
  kv::RptInstRecord back;
  plat::ArchiveReader ar(bytes, kv::reportClasses());
  EXPECT_THROW(kv::ReadRptInstRecord(ar, back), plat::ArchiveError);

  // Starts again from the undamaged bytes. Offset 176 is the pump count, where 5 is cut to 4 and
  // the read goes on.
  bytes = w.data();
  bytes.replace(176, 4, reinterpret_cast<const char*>(&five), 4);
  readBack(bytes, back, kv::ReadRptInstRecord);
  EXPECT_EQ(back.pumpCount, 4);
}

// The weekday (third field) and the milliseconds (last) are not taken from the archive. The target
// is given 6 and 7, unlike the written 2 and 999, so that keeping them shows.
TEST(ReportRecords, SampleInfoKeepsTheTargetsWeekdayAndMilliseconds) {
  kv::SampleInfoRecord r;
  plat::setField(r.sampleName, "S-7");
  r.sampleTime = {2024, 3, 2, 12, 9, 15, 30, 999};
  r.runMinutes = 25.0f;
  r.quantMethod = 3;
  plat::ArchiveWriter w;
  kv::WriteSampleInfo(w, r);
  ASSERT_EQ(w.data().size(), 544u);

  kv::SampleInfoRecord back;
  back.sampleTime.dayOfWeek = 6;
  back.sampleTime.milliseconds = 7;
  readBack(w.data(), back, kv::ReadSampleInfo);
  EXPECT_EQ(plat::getField(back.sampleName), "S-7");
  EXPECT_EQ(back.sampleTime, (plat::SysTime{2024, 3, 6, 12, 9, 15, 30, 7}));
  EXPECT_FLOAT_EQ(back.runMinutes, 25.0f);
  EXPECT_EQ(back.quantMethod, 3);
}

TEST(ReportRecords, PeakResultDropsItsPadding) {
  kv::PeakResult p;
  p.setName("Benzene");
  p.setType("BV");
  p.lStart = 120;
  p.lEnd = 300;
  p.fEndValue = 1.5f;
  p.lPlates = 4321;
  p.bManual = 1;
  // A non-zero reserved byte, so the comparison below also proves that these bytes are archived.
  p.bReserved[10] = 0x7E;
  plat::ArchiveWriter w;
  kv::WritePeakResult(w, p);
  ASSERT_EQ(w.data().size(), 121u);
  // Offset 65 is not a multiple of four: the fields follow each other without alignment gaps.
  EXPECT_EQ(plat::bytes::getI32(w.data().data(), 65), 120);
  EXPECT_EQ(plat::bytes::getI32(w.data().data(), 89), 4321);
  kv::PeakResult back;
  readBack(w.data(), back, kv::ReadPeakResult);
  // Compares raw memory, including any gaps between fields, so it relies on both records starting
  // out with the same bytes there.
  EXPECT_EQ(std::memcmp(&back, &p, sizeof p), 0);

  kv::ComponentRow row("C1");
  row.Factor2 = 2.5f;
  plat::ArchiveWriter cw;
  kv::WriteComponentRow(cw, row);
  EXPECT_EQ(cw.data().size(), 48u);
  kv::BaseLine b{1, 2, 3.0f, 4.0f};
  plat::ArchiveWriter bw;
  kv::WriteBaselineEntry(bw, b);
  kv::BaseLine bb;
  readBack(bw.data(), bb, kv::ReadBaselineEntry);
  EXPECT_EQ(bb, b);
}

}  // namespace
