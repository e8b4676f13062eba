#pragma once
// The archive forms of the records that report objects carry: sample and instrument
// information, component rows, peak results, baseline segments, calibration points and the
// gas and heat rows. Each form is little-endian, fixed width, without tags; texts are written at
// their full width and read back byte for byte (their accessors stop at the field's end).
#include "data/peak_records.h"
#include "data/records.h"
#include "plat/core/archive.h"
#include "results/report_data.h"

namespace kv {

// One row of the gas and heat block (72 bytes: eighteen floats).
struct GasHeatRecord {
  float values[18] = {};
};

constexpr std::size_t kSampleInfoForm = 544;
constexpr std::size_t kRptInstFixedForm = 208;
constexpr std::size_t kGradStepForm = 76;
constexpr std::size_t kWaveStepForm = 12;
constexpr std::size_t kPeakResultForm = 121;

plat::ArchiveWriter& WriteSampleInfo(plat::ArchiveWriter& ar, const SampleInfoRecord& r);
// The day of week and the milliseconds of the time stay as they were.
plat::ArchiveReader& ReadSampleInfo(plat::ArchiveReader& ar, SampleInfoRecord& r);
plat::ArchiveWriter& WriteGradStep(plat::ArchiveWriter& ar, const PumpGradStep& s);
plat::ArchiveReader& ReadGradStep(plat::ArchiveReader& ar, PumpGradStep& s);
plat::ArchiveWriter& WriteWaveStep(plat::ArchiveWriter& ar, const WaveProgStep& s);
plat::ArchiveReader& ReadWaveStep(plat::ArchiveReader& ar, WaveProgStep& s);
// The fixed part, then gradStepCount steps and waveStepCount items (none for counts <= 0).
plat::ArchiveWriter& WriteRptInstRecord(plat::ArchiveWriter& ar, const RptInstRecord& r);
// Step counts that cannot fit in the data left are refused before anything is allocated;
// the pump count is kept within 0..4.
plat::ArchiveReader& ReadRptInstRecord(plat::ArchiveReader& ar, RptInstRecord& r);
plat::ArchiveWriter& WriteComponentRow(plat::ArchiveWriter& ar, const ComponentRow& r);
plat::ArchiveReader& ReadComponentRow(plat::ArchiveReader& ar, ComponentRow& r);
// 121 bytes: the 124-byte result record without its three padding bytes.
plat::ArchiveWriter& WritePeakResult(plat::ArchiveWriter& ar, const PeakResult& r);
plat::ArchiveReader& ReadPeakResult(plat::ArchiveReader& ar, PeakResult& r);
plat::ArchiveWriter& WriteBaselineEntry(plat::ArchiveWriter& ar, const BaseLine& b);
plat::ArchiveReader& ReadBaselineEntry(plat::ArchiveReader& ar, BaseLine& b);
plat::ArchiveWriter& WriteCurvePoint(plat::ArchiveWriter& ar, const CurvePoint& p);
plat::ArchiveReader& ReadCurvePoint(plat::ArchiveReader& ar, CurvePoint& p);
plat::ArchiveWriter& WriteGasHeatRow(plat::ArchiveWriter& ar, const GasHeatRecord& r);
plat::ArchiveReader& ReadGasHeatRow(plat::ArchiveReader& ar, GasHeatRecord& r);

}  // namespace kv
