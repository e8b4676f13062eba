/*
 * Converts the report's records to and from fixed-size byte forms in an archive. A layout table
 * per record ties members to byte offsets; put encodes a record through its table, and get fetches
 * the full block before decoding it. The public Write and Read functions pair up on the same table
 * and return the archive so that calls can be chained. The instrument record alone has a variable
 * tail: the counts in its fixed part say how many gradient and wave steps follow.
 */
#include "report/report_records.h"

#include <algorithm>
#include <array>

#include "data/record_io.h"
#include "plat/core/record_layout.h"

namespace kv {
namespace {

using plat::layout::count;
using plat::layout::field;
using plat::layout::nested;
using plat::layout::record;
using plat::layout::zeros;

// The sample time without its day of week and milliseconds, which the report does not keep.
constexpr auto kSampleTimeDisk =
    record<plat::SysTime, 12>(field<&plat::SysTime::year>(0), field<&plat::SysTime::month>(2),
                              field<&plat::SysTime::day>(4), field<&plat::SysTime::hour>(6),
                              field<&plat::SysTime::minute>(8), field<&plat::SysTime::second>(10));

// The offsets are the file format, so moving one makes saved reports read wrongly. Each field has
// to start at or after the end of the one before: the sample time at 512 takes 12 bytes, so slope
// starts at 524.
constexpr auto kSampleInfoDisk = record<SampleInfoRecord, kSampleInfoForm>(
    field<&SampleInfoRecord::projectName>(0), field<&SampleInfoRecord::sampleName>(32),
    field<&SampleInfoRecord::experimenter>(64), field<&SampleInfoRecord::fileName>(96),
    field<&SampleInfoRecord::laboratory>(128), field<&SampleInfoRecord::submitter>(192),
    field<&SampleInfoRecord::filePath>(256), field<&SampleInfoRecord::batchNo>(384),
    field<&SampleInfoRecord::spareText>(400),
    nested<&SampleInfoRecord::sampleTime>(512, kSampleTimeDisk),
    field<&SampleInfoRecord::slope>(524), field<&SampleInfoRecord::peakWidth>(528),
    field<&SampleInfoRecord::runMinutes>(532), field<&SampleInfoRecord::sampleAmount>(536),
    field<&SampleInfoRecord::quantMethod>(540));

// The report's gradient step is the 28-byte step followed by 48 reserved bytes.
struct GradStepBox {
  // The box gives the nested layout a member to refer to, which lets the reserved bytes be
  // described beside the step.
  PumpGradStep step;
};
// 28 bytes of step and 48 of zeros make 76 bytes per gradient step.
constexpr auto kGradStepDisk = record<GradStepBox, kGradStepForm>(
    nested<&GradStepBox::step>(0, disk::kGradStep), zeros(28, kGradStepForm - 28));

// The step counts as stored: a positive count is cut to the steps that exist, so that the count
// says what follows; zero and negative counts are written as they stand.
std::int32_t storedGradCount(const RptInstRecord& r) {
  // With 8 steps in the vector, a count of 12 is stored as 8, a count of 5 as 5 and a count of -1
  // as -1.
  return r.gradStepCount > 0
             ? std::min<std::int32_t>(r.gradStepCount, std::int32_t(r.gradSteps.size()))
             : r.gradStepCount;
}
// Same rule as for the gradient steps. WriteRptInstRecord uses both functions for its loops too,
// so the stored counts and the steps written agree.
std::int32_t storedWaveCount(const RptInstRecord& r) {
  return r.waveStepCount > 0
             ? std::min<std::int32_t>(r.waveStepCount, std::int32_t(r.waveSteps.size()))
             : r.waveStepCount;
}

// Receives the two step counts while the fixed part is decoded. They are kept apart from the
// record because the layout writes them through the stored...Count functions and not straight from
// a member.
struct InstCounts {
  std::int32_t grads = 0;
  std::int32_t waves = 0;
};

// The count entries at 180 and 204 hold the cut counts on writing, and on reading they land in an
// InstCounts. The steps themselves are not part of this form.
constexpr auto kRptInstDisk = record<RptInstRecord, kRptInstFixedForm>(
    field<&RptInstRecord::instName>(0), field<&RptInstRecord::columnModel>(32),
    field<&RptInstRecord::columnSpec>(64), field<&RptInstRecord::mobilePhase>(96),
    field<&RptInstRecord::ovenTemp>(160), field<&RptInstRecord::flow1>(164),
    field<&RptInstRecord::flow2>(168), field<&RptInstRecord::pumpMode>(172),
    field<&RptInstRecord::pumpCount>(176), count<&InstCounts::grads, storedGradCount>(180),
    field<&RptInstRecord::detMode>(184), field<&RptInstRecord::wavelength>(188),
    field<&RptInstRecord::scanLow>(192), field<&RptInstRecord::scanHigh>(196),
    field<&RptInstRecord::scanStep>(200), count<&InstCounts::waves, storedWaveCount>(204));

// The result record packed: szType is followed directly by lStart, without bPad.
constexpr auto kPeakResultDisk = record<PeakResult, kPeakResultForm>(
    field<&PeakResult::szName>(0), field<&PeakResult::fRetTime>(32),
    field<&PeakResult::fHalfWidth>(36), field<&PeakResult::fHeight>(40),
    field<&PeakResult::fArea>(44), field<&PeakResult::fAreaPct>(48),
    field<&PeakResult::fContent>(52), field<&PeakResult::lPositive>(56),
    field<&PeakResult::szType>(60), field<&PeakResult::lStart>(65), field<&PeakResult::lEnd>(69),
    field<&PeakResult::fStartValue>(73), field<&PeakResult::fEndValue>(77),
    field<&PeakResult::fFactor1>(81), field<&PeakResult::fFactor2>(85),
    field<&PeakResult::lPlates>(89), field<&PeakResult::fResolution>(93),
    field<&PeakResult::fTailing>(97), field<&PeakResult::fCapacity>(101),
    field<&PeakResult::fReserved>(105), field<&PeakResult::bManual>(109),
    field<&PeakResult::bReserved>(110));

// Four 4-byte fields without gaps: the start and end positions, then the values at both.
constexpr auto kBaselineDisk =
    record<BaseLine, 16>(field<&BaseLine::lStart>(0), field<&BaseLine::lEnd>(4),
                         field<&BaseLine::fStartValue>(8), field<&BaseLine::fEndValue>(12));

// Three 4-byte fields in 12 bytes; the weight is stored with the point.
constexpr auto kCurvePointDisk = record<CurvePoint, 12>(
    field<&CurvePoint::x>(0), field<&CurvePoint::y>(4), field<&CurvePoint::weight>(8));

// A single entry at offset 0 covers the record: its values array is all that is stored.
constexpr auto kGasHeatDisk = record<GasHeatRecord, 72>(field<&GasHeatRecord::values>(0));

template <class L>
void put(plat::ArchiveWriter& ar, const L& layout, const typename L::Record& r) {
  // The temporary returned by layout.bytes lives until the end of the full expression, so its data
  // pointer stays valid during the call.
  ar.bytes(layout.bytes(r).data(), L::size);
}

// The whole record's bytes are taken from the archive before any member changes.
template <class L, class... Side>
void get(plat::ArchiveReader& ar, const L& layout, typename L::Record& r, Side&... side) {
  std::array<std::uint8_t, L::size> b;
  ar.bytes(b.data(), b.size());
  // The side objects take fields that have no member in the record itself; the instrument record
  // passes its InstCounts this way.
  layout.decode(b.data(), r, side...);
}

}  // namespace

// Writes the bare record without a tag or length, so the reader has to know from the context that
// a sample-info record comes next.
plat::ArchiveWriter& WriteSampleInfo(plat::ArchiveWriter& ar, const SampleInfoRecord& r) {
  put(ar, kSampleInfoDisk, r);
  return ar;
}

plat::ArchiveReader& ReadSampleInfo(plat::ArchiveReader& ar, SampleInfoRecord& r) {
  get(ar, kSampleInfoDisk, r);
  return ar;
}

plat::ArchiveWriter& WriteGradStep(plat::ArchiveWriter& ar, const PumpGradStep& s) {
  // The step is copied into a box because the 76-byte layout describes the box and not the step.
  put(ar, kGradStepDisk, GradStepBox{s});
  return ar;
}

plat::ArchiveReader& ReadGradStep(plat::ArchiveReader& ar, PumpGradStep& s) {
  // Decoding goes into a copy, so s keeps its old values if the read throws.
  GradStepBox box{s};
  get(ar, kGradStepDisk, box);
  s = box.step;
  return ar;
}

plat::ArchiveWriter& WriteWaveStep(plat::ArchiveWriter& ar, const WaveProgStep& s) {
  // The wave step is stored in its disk layout directly, with no box or reserved bytes added here.
  put(ar, disk::kWaveStep, s);
  return ar;
}

plat::ArchiveReader& ReadWaveStep(plat::ArchiveReader& ar, WaveProgStep& s) {
  get(ar, disk::kWaveStep, s);
  return ar;
}

plat::ArchiveWriter& WriteRptInstRecord(plat::ArchiveWriter& ar, const RptInstRecord& r) {
  // The fixed part goes first because the reader needs its counts before it can tell how many
  // steps follow.
  put(ar, kRptInstDisk, r);
  // The steps are variable in number: only steps that exist are written.
  const std::int32_t grads = std::max<std::int32_t>(storedGradCount(r), 0);
  const std::int32_t waves = std::max<std::int32_t>(storedWaveCount(r), 0);
  // Gradient steps come before wave steps. Nothing in the data marks where one group ends, so the
  // reader must keep this order.
  for (std::int32_t i = 0; i < grads; ++i) WriteGradStep(ar, r.gradSteps[i]);
  for (std::int32_t i = 0; i < waves; ++i) WriteWaveStep(ar, r.waveSteps[i]);
  return ar;
}

plat::ArchiveReader& ReadRptInstRecord(plat::ArchiveReader& ar, RptInstRecord& r) {
  // Emptied first, so that a read that fails later does not leave the previous record's steps
  // behind.
  r.gradSteps.clear();
  r.waveSteps.clear();
  InstCounts n;
  get(ar, kRptInstDisk, r, n);
  // Brings a stored pump count into 0 to 4: 7 becomes 4 and -1 becomes 0. The writer stores the
  // member without this limit.
  r.pumpCount = std::clamp<std::int32_t>(r.pumpCount, 0, 4);
  r.gradStepCount = n.grads;
  r.waveStepCount = n.waves;
  // Zero and negative counts mean no steps, though the record keeps the number as stored. The type
  // is 64-bit because the largest 32-bit count times 76 bytes is about 163 billion.
  const std::uint64_t grads = r.gradStepCount > 0 ? std::uint64_t(r.gradStepCount) : 0;
  const std::uint64_t waves = r.waveStepCount > 0 ? std::uint64_t(r.waveStepCount) : 0;
  // Checked before the resizes, so a damaged count ends in an error and not in a huge allocation.
  // Three gradient steps, for example, need 228 bytes to be left. When this throws, r already has
  // the new fixed fields but no steps.
  if (grads * kGradStepForm + waves * kWaveStepForm > ar.bytesLeft())
    throw plat::ArchiveError("instrument steps beyond the data left");
  // The size comes from the checked count, and the loop then fills each default-made step in file
  // order.
  r.gradSteps.resize(grads);
  for (PumpGradStep& s : r.gradSteps) ReadGradStep(ar, s);
  r.waveSteps.resize(waves);
  for (WaveProgStep& s : r.waveSteps) ReadWaveStep(ar, s);
  return ar;
}

plat::ArchiveWriter& WriteComponentRow(plat::ArchiveWriter& ar, const ComponentRow& r) {
  put(ar, disk::kComponentRow, r);
  return ar;
}

plat::ArchiveReader& ReadComponentRow(plat::ArchiveReader& ar, ComponentRow& r) {
  get(ar, disk::kComponentRow, r);
  return ar;
}

plat::ArchiveWriter& WritePeakResult(plat::ArchiveWriter& ar, const PeakResult& r) {
  // The form is packed, so fields after szType lie at odd offsets such as 65 and 69. It must go
  // through the layout and not be copied from the struct's memory.
  put(ar, kPeakResultDisk, r);
  return ar;
}

plat::ArchiveReader& ReadPeakResult(plat::ArchiveReader& ar, PeakResult& r) {
  get(ar, kPeakResultDisk, r);
  // bPad has no bytes in this form, so the description cannot clear it.
  std::fill(std::begin(r.bPad), std::end(r.bPad), std::uint8_t{0});
  return ar;
}

plat::ArchiveWriter& WriteBaselineEntry(plat::ArchiveWriter& ar, const BaseLine& b) {
  // Writes the 16-byte entry alone; the number of entries has to be stored by the caller.
  put(ar, kBaselineDisk, b);
  return ar;
}

plat::ArchiveReader& ReadBaselineEntry(plat::ArchiveReader& ar, BaseLine& b) {
  get(ar, kBaselineDisk, b);
  return ar;
}

plat::ArchiveWriter& WriteCurvePoint(plat::ArchiveWriter& ar, const CurvePoint& p) {
  // Writes 12 bytes for the point and no count, as with the baseline entries.
  put(ar, kCurvePointDisk, p);
  return ar;
}

plat::ArchiveReader& ReadCurvePoint(plat::ArchiveReader& ar, CurvePoint& p) {
  get(ar, kCurvePointDisk, p);
  return ar;
}

plat::ArchiveWriter& WriteGasHeatRow(plat::ArchiveWriter& ar, const GasHeatRecord& r) {
  // Writes exactly 72 bytes. A change in the size of the values array changes the form and makes
  // stored rows unreadable.
  put(ar, kGasHeatDisk, r);
  return ar;
}

plat::ArchiveReader& ReadGasHeatRow(plat::ArchiveReader& ar, GasHeatRecord& r) {
  get(ar, kGasHeatDisk, r);
  return ar;
}

}  // namespace kv
