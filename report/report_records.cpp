#include "report/report_records.h"

#include <algorithm>

namespace kv {

plat::ArchiveWriter& WriteSampleInfo(plat::ArchiveWriter& ar, const SampleInfoRecord& r) {
  ar.bytes(r.projectName, sizeof r.projectName);
  ar.bytes(r.sampleName, sizeof r.sampleName);
  ar.bytes(r.experimenter, sizeof r.experimenter);
  ar.bytes(r.fileName, sizeof r.fileName);
  ar.bytes(r.laboratory, sizeof r.laboratory);
  ar.bytes(r.submitter, sizeof r.submitter);
  ar.bytes(r.filePath, sizeof r.filePath);
  ar.bytes(r.batchNo, sizeof r.batchNo);
  ar.bytes(r.spareText, sizeof r.spareText);
  const plat::SysTime& t = r.sampleTime;
  for (std::uint16_t v : {t.year, t.month, t.day, t.hour, t.minute, t.second}) ar.u16(v);
  ar.f32(r.slope);
  ar.f32(r.peakWidth);
  ar.f32(r.runMinutes);
  ar.f32(r.sampleAmount);
  ar.i32(r.quantMethod);
  return ar;
}

plat::ArchiveReader& ReadSampleInfo(plat::ArchiveReader& ar, SampleInfoRecord& r) {
  ar.bytes(r.projectName, sizeof r.projectName);
  ar.bytes(r.sampleName, sizeof r.sampleName);
  ar.bytes(r.experimenter, sizeof r.experimenter);
  ar.bytes(r.fileName, sizeof r.fileName);
  ar.bytes(r.laboratory, sizeof r.laboratory);
  ar.bytes(r.submitter, sizeof r.submitter);
  ar.bytes(r.filePath, sizeof r.filePath);
  ar.bytes(r.batchNo, sizeof r.batchNo);
  ar.bytes(r.spareText, sizeof r.spareText);
  plat::SysTime& t = r.sampleTime;
  for (std::uint16_t* v : {&t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second}) *v = ar.u16();
  r.slope = ar.f32();
  r.peakWidth = ar.f32();
  r.runMinutes = ar.f32();
  r.sampleAmount = ar.f32();
  r.quantMethod = ar.i32();
  return ar;
}

plat::ArchiveWriter& WriteGradStep(plat::ArchiveWriter& ar, const PumpGradStep& s) {
  ar.f32(s.StepTime);
  ar.f32(s.StepFlow);
  ar.u16(static_cast<std::uint16_t>(s.StepFunction));
  ar.u16(static_cast<std::uint16_t>(s.Reserved));
  for (float v : s.StepRatio) ar.f32(v);
  for (int i = 0; i < 12; ++i) ar.u32(0);
  return ar;
}

plat::ArchiveReader& ReadGradStep(plat::ArchiveReader& ar, PumpGradStep& s) {
  s.StepTime = ar.f32();
  s.StepFlow = ar.f32();
  s.StepFunction = static_cast<std::int16_t>(ar.u16());
  s.Reserved = static_cast<std::int16_t>(ar.u16());
  for (float& v : s.StepRatio) v = ar.f32();
  for (int i = 0; i < 12; ++i) ar.u32();  // reserved, ignored
  return ar;
}

plat::ArchiveWriter& WriteWaveStep(plat::ArchiveWriter& ar, const WaveProgStep& s) {
  ar.f32(s.StepTime);
  ar.f32(s.StepWavelength);
  ar.f32(s.StepBlank);
  return ar;
}

plat::ArchiveReader& ReadWaveStep(plat::ArchiveReader& ar, WaveProgStep& s) {
  s.StepTime = ar.f32();
  s.StepWavelength = ar.f32();
  s.StepBlank = ar.f32();
  return ar;
}

plat::ArchiveWriter& WriteRptInstRecord(plat::ArchiveWriter& ar, const RptInstRecord& r) {
  ar.bytes(r.instName, sizeof r.instName);
  ar.bytes(r.columnModel, sizeof r.columnModel);
  ar.bytes(r.columnSpec, sizeof r.columnSpec);
  ar.bytes(r.mobilePhase, sizeof r.mobilePhase);
  ar.f32(r.ovenTemp);
  ar.f32(r.flow1);
  ar.f32(r.flow2);
  ar.i32(r.pumpMode);
  ar.i32(r.pumpCount);
  // The counts say what follows: only steps that exist are written.
  const std::int32_t grads =
      std::clamp<std::int32_t>(r.gradStepCount, 0, std::int32_t(r.gradSteps.size()));
  const std::int32_t waves =
      std::clamp<std::int32_t>(r.waveStepCount, 0, std::int32_t(r.waveSteps.size()));
  ar.i32(r.gradStepCount > 0 ? grads : r.gradStepCount);
  ar.i32(r.detMode);
  ar.f32(r.wavelength);
  ar.f32(r.scanLow);
  ar.f32(r.scanHigh);
  ar.f32(r.scanStep);
  ar.i32(r.waveStepCount > 0 ? waves : r.waveStepCount);
  for (std::int32_t i = 0; i < grads; ++i) WriteGradStep(ar, r.gradSteps[i]);
  for (std::int32_t i = 0; i < waves; ++i) WriteWaveStep(ar, r.waveSteps[i]);
  return ar;
}

plat::ArchiveReader& ReadRptInstRecord(plat::ArchiveReader& ar, RptInstRecord& r) {
  r.gradSteps.clear();
  r.waveSteps.clear();
  ar.bytes(r.instName, sizeof r.instName);
  ar.bytes(r.columnModel, sizeof r.columnModel);
  ar.bytes(r.columnSpec, sizeof r.columnSpec);
  ar.bytes(r.mobilePhase, sizeof r.mobilePhase);
  r.ovenTemp = ar.f32();
  r.flow1 = ar.f32();
  r.flow2 = ar.f32();
  r.pumpMode = ar.i32();
  r.pumpCount = std::clamp<std::int32_t>(ar.i32(), 0, 4);
  r.gradStepCount = ar.i32();
  r.detMode = ar.i32();
  r.wavelength = ar.f32();
  r.scanLow = ar.f32();
  r.scanHigh = ar.f32();
  r.scanStep = ar.f32();
  r.waveStepCount = ar.i32();
  const std::uint64_t grads = r.gradStepCount > 0 ? std::uint64_t(r.gradStepCount) : 0;
  const std::uint64_t waves = r.waveStepCount > 0 ? std::uint64_t(r.waveStepCount) : 0;
  if (grads * kGradStepForm + waves * kWaveStepForm > ar.bytesLeft())
    throw plat::ArchiveError("instrument steps beyond the data left");
  r.gradSteps.resize(grads);
  for (PumpGradStep& s : r.gradSteps) ReadGradStep(ar, s);
  r.waveSteps.resize(waves);
  for (WaveProgStep& s : r.waveSteps) ReadWaveStep(ar, s);
  return ar;
}

plat::ArchiveWriter& WriteComponentRow(plat::ArchiveWriter& ar, const ComponentRow& r) {
  ar.bytes(r.CompName, sizeof r.CompName);
  for (float v : {r.RetTime, r.Window, r.WindowKind, r.IsIstd, r.Factor1, r.Factor2, r.IstdAmount})
    ar.f32(v);
  return ar;
}

plat::ArchiveReader& ReadComponentRow(plat::ArchiveReader& ar, ComponentRow& r) {
  ar.bytes(r.CompName, sizeof r.CompName);
  for (float* v :
       {&r.RetTime, &r.Window, &r.WindowKind, &r.IsIstd, &r.Factor1, &r.Factor2, &r.IstdAmount})
    *v = ar.f32();
  return ar;
}

plat::ArchiveWriter& WritePeakResult(plat::ArchiveWriter& ar, const PeakResult& r) {
  ar.bytes(r.szName, sizeof r.szName);
  for (float v : {r.fRetTime, r.fHalfWidth, r.fHeight, r.fArea, r.fAreaPct, r.fContent}) ar.f32(v);
  ar.i32(r.lPositive);
  ar.bytes(r.szType, sizeof r.szType);
  ar.i32(r.lStart);
  ar.i32(r.lEnd);
  for (float v : {r.fStartValue, r.fEndValue, r.fFactor1, r.fFactor2}) ar.f32(v);
  ar.i32(r.lPlates);
  for (float v : {r.fResolution, r.fTailing, r.fCapacity, r.fReserved}) ar.f32(v);
  ar.u8(r.bManual);
  ar.bytes(r.bReserved, sizeof r.bReserved);  // byte, int16 and two floats
  return ar;
}

plat::ArchiveReader& ReadPeakResult(plat::ArchiveReader& ar, PeakResult& r) {
  ar.bytes(r.szName, sizeof r.szName);
  for (float* v : {&r.fRetTime, &r.fHalfWidth, &r.fHeight, &r.fArea, &r.fAreaPct, &r.fContent})
    *v = ar.f32();
  r.lPositive = ar.i32();
  ar.bytes(r.szType, sizeof r.szType);
  std::fill(std::begin(r.bPad), std::end(r.bPad), std::uint8_t{0});
  r.lStart = ar.i32();
  r.lEnd = ar.i32();
  for (float* v : {&r.fStartValue, &r.fEndValue, &r.fFactor1, &r.fFactor2}) *v = ar.f32();
  r.lPlates = ar.i32();
  for (float* v : {&r.fResolution, &r.fTailing, &r.fCapacity, &r.fReserved}) *v = ar.f32();
  r.bManual = ar.u8();
  ar.bytes(r.bReserved, sizeof r.bReserved);
  return ar;
}

plat::ArchiveWriter& WriteBaselineEntry(plat::ArchiveWriter& ar, const BaseLine& b) {
  ar.i32(b.lStart);
  ar.i32(b.lEnd);
  ar.f32(b.fStartValue);
  ar.f32(b.fEndValue);
  return ar;
}

plat::ArchiveReader& ReadBaselineEntry(plat::ArchiveReader& ar, BaseLine& b) {
  b.lStart = ar.i32();
  b.lEnd = ar.i32();
  b.fStartValue = ar.f32();
  b.fEndValue = ar.f32();
  return ar;
}

plat::ArchiveWriter& WriteCurvePoint(plat::ArchiveWriter& ar, const CurvePoint& p) {
  ar.f32(p.x);
  ar.f32(p.y);
  ar.i32(p.weight);
  return ar;
}

plat::ArchiveReader& ReadCurvePoint(plat::ArchiveReader& ar, CurvePoint& p) {
  p.x = ar.f32();
  p.y = ar.f32();
  p.weight = ar.i32();
  return ar;
}

plat::ArchiveWriter& WriteGasHeatRow(plat::ArchiveWriter& ar, const GasHeatRecord& r) {
  for (float v : r.values) ar.f32(v);
  return ar;
}

plat::ArchiveReader& ReadGasHeatRow(plat::ArchiveReader& ar, GasHeatRecord& r) {
  for (float& v : r.values) v = ar.f32();
  return ar;
}

}  // namespace kv
