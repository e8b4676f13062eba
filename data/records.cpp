/*
 * Supplies the starting values of the analysis records, the array counts stored with them, and the
 * headers of signal files. A new AnalysisRecord fills its head first and then has its method and
 * condition blocks set their defaults. SetDefaults assigns fields in place, while Reset swaps in a
 * newly constructed block. Counts are taken from the vectors on demand, so no separate counter has
 * to be kept in step.
 */
#include "data/records.h"

#include <cstring>
#include <limits>
#include <string>

#include "plat/core/gbk.h"

namespace kv {

ComponentRow::ComponentRow(std::string_view name) { plat::setField(CompName, name); }

ComponentRow ComponentRow::newRow(std::string_view name, float window) {
  ComponentRow r(name);
  r.Window = window;
  r.Factor1 = 1.0f;
  return r;
}

// Only the name takes part, so two rows with equal names are equivalent in a sort or ordered
// container, whatever their times or factors.
bool ComponentRow::operator<(const ComponentRow& o) const {
  // std::string compares bytes as unsigned char, like strcmp.
  return plat::getField(CompName) < plat::getField(o.CompName);
}

// Caps the count instead of letting the cast wrap: 70000 rows give 65535, where a bare cast would
// give 4464.
std::uint16_t AnalysisParam::ComponentCount() const {
  constexpr std::size_t kMax = std::numeric_limits<std::uint16_t>::max();
  return static_cast<std::uint16_t>(Components.size() > kMax ? kMax : Components.size());
}

// Leaves Components, HandEvents and Extra as they are; ClearArrays or Reset deals with those.
void AnalysisParam::SetDefaults() {
  std::memset(MethodName, 0, sizeof MethodName);
  std::memset(AdjustName, 0, sizeof AdjustName);
  Slope = 100.0f;
  Drift = 0;
  MinWidth = 1.0f;
  MinArea = 10.0f;
  MinHeight = 10.0f;
  HeightRatio = 100;
  Separation = 50;
  Resolution = 1.0f;
  LockTime = 0;
  StopTime = kNoTime;
  VarParamTime = kNoTime;
  UseHandEvents = 0;
  FindNegPeaks = 0;
  MinNegHeight = 1000.0f;
  TailMode = 0;
  CurUnit = 0;
  RealUnit = 0;
  SampleType = 0;
  SampleAmount = 100.0f;
  IstdAmount = 10.0f;
  QuantBasis = 0;
  DefTimeWindow = 5;
  PpmToMgm3 = 0;
  ResetUnit = 0;
  QuantMethod = 0;
  AdjustBasis = 0;
  SampleUnit = 0;
  VolumeUnit = 0;
  AllowSameComponent = 0;
  UseZero = 0;
  ZeroValue = 0;
  Dilution = 1.0f;
  ConvFactor = 1.0f;
  Volume = 1.0f;
}

void AnalysisParam::ClearArrays() {
  // Assigning an empty vector releases the storage too.
  Components = {};
  HandEvents = {};
  Extra = {};
}

void AnalysisParam::Reset() { *this = AnalysisParam(); }

void AnalysisParam::setMethodName(std::string_view name) { plat::setField(MethodName, name); }
void AnalysisParam::setAdjustName(std::string_view name) { plat::setField(AdjustName, name); }

// Saturates at 255, since 256 steps would otherwise be reported as 0.
std::uint8_t InstCondRecord::ExtractStepCount() const {
  return static_cast<std::uint8_t>(ExtractSteps.size() > 255 ? 255 : ExtractSteps.size());
}
std::uint8_t InstCondRecord::CmcStepCount() const {
  return static_cast<std::uint8_t>(CmcSteps.size() > 255 ? 255 : CmcSteps.size());
}

// Empties the extraction and CMC programs but keeps GradSteps and WaveSteps, which ClearArrays
// also covers.
void InstCondRecord::SetDefaults() {
  std::memset(CondName, 0, sizeof CondName);
  std::memset(InstName, 0, sizeof InstName);
  std::memset(ColumnModel, 0, sizeof ColumnModel);
  std::memset(ColumnSpec, 0, sizeof ColumnSpec);
  std::memset(MobilePhase, 0, sizeof MobilePhase);
  derivTemp = 30.0f;
  microPumpFlow = 1.0f;
  TenPortValve = 0;
  SixPortValve = 0;
  CmcStartTime = 0;
  CmcStartHeight = 500;
  CmcEndHeight = 500;
  CmcLowerPressure = 0;
  CmcUpperPressure = 25.0f;
  FlowA = 1.0f;
  FlowB = 1.0f;
  OvenTemp = 30.0f;
  CmcOvenTemp = 30.0f;
  CmcFlow = 1.0f;
  ExtractFlow = 1.0f;
  for (auto& q : QuatRatio) q = 0;
  PumpMode = 0;
  ExtractSteps.clear();
  CmcSteps.clear();
  ExtractMode = 0;
  PumpSetting = 2;
  CmcWorkMode = 0;
  CmcPressureUnit = 0;
  CmcOvenAutoStart = 0;
  LowerPressure = 0;
  UpperPressure = 25.0f;
  PressureUnit = 0;
  CarriedValue1 = 0;
  CarriedValue2 = 0;
  TotalFlow = 3.0f;
  ScanMode = 0;
  ResponseTime = 1.0f;
  DetMode = 0;
  Wavelength = 254.0f;
  // The default range runs downwards, from 700 to 190, so code using this pair cannot assume that
  // the start is the smaller value.
  ScanEnd = 190.0f;
  ScanStart = 700.0f;
  ScanStep = 1.0f;
}

void InstCondRecord::ClearArrays() {
  // Assigning an empty vector releases the storage too.
  GradSteps = {};
  WaveSteps = {};
  ExtractSteps = {};
  CmcSteps = {};
}

void InstCondRecord::Reset() { *this = InstCondRecord(); }

void InstCondRecord::setCondName(std::string_view name) { plat::setField(CondName, name); }

AnalysisRecord::AnalysisRecord() {
  InitHead();
  Param.SetDefaults();
  InstCond.SetDefaults();
}

// Touches the head only; Param and InstCond keep their content. CreateTime takes the current time,
// so two fresh heads need not be equal.
void AnalysisRecord::InitHead() {
  Version = kRecordVersion;
  std::memset(ProjectName, 0, sizeof ProjectName);
  std::memset(Sample, 0, sizeof Sample);
  std::memset(Analyst, 0, sizeof Analyst);
  CreateTime = plat::now();
  std::memset(Laboratory, 0, sizeof Laboratory);
  std::memset(Submitter, 0, sizeof Submitter);
  std::memset(ProjectFolder, 0, sizeof ProjectFolder);
  std::memset(Description, 0, sizeof Description);
  std::memset(BaselineFile, 0, sizeof BaselineFile);
  AutoReport = 0;
  std::memset(TemplateFile, 0, sizeof TemplateFile);
  KeepExtra = 0;
  std::memset(Reserved, 0, sizeof Reserved);
}

void AnalysisRecord::setProjectName(std::string_view name) { plat::setField(ProjectName, name); }

void SrcFileHeader::setMagic() { std::memcpy(Magic, kMagic.data(), sizeof Magic); }

// A header with no samples passes, but a SampleValue of zero or less does not.
bool SrcFileHeader::isValid() const {
  return hasMagic() && FormatNumber == 2 && SampleCount >= 0 && SampleValue > 0;
}

SrcFileHeader SrcFileHeader::chromatogram(std::int32_t count, std::int32_t periodMs,
                                          std::string_view unit) {
  SrcFileHeader h;
  h.setMagic();
  h.Kind = kKindChromatogram;
  h.SampleCount = count;
  h.SampleValue = periodMs;
  h.XMin = 0;
  // Milliseconds to minutes: 1200 samples at 500 ms end at 10. Widening to double before
  // multiplying keeps a long recording from overflowing 32 bits.
  h.XMax = static_cast<float>(static_cast<double>(count) * periodMs / 60000.0);
  plat::setField(h.SignalUnit, unit);
  return h;
}

SrcFileHeader SrcFileHeader::scan(std::int32_t count, float fromNm, float toNm, float stepNm,
                                  std::string_view unit) {
  SrcFileHeader h;
  h.setMagic();
  h.Kind = kKindScan;
  h.SampleCount = count;
  // The limits may come in either order; XMin always receives the smaller.
  h.XMax = fromNm > toNm ? fromNm : toNm;
  h.XMin = fromNm > toNm ? toNm : fromNm;
  // Hundredths of a nanometre, sign dropped; the added 0.5 makes the truncating cast round to
  // nearest. A step of -0.5 becomes 50.5 and is stored as 50, while one below 0.005 becomes 0,
  // which isValid rejects.
  const double v = static_cast<double>(stepNm < 0 ? -stepNm : stepNm) * 100.0 + 0.5;
  // Capped before the cast, because converting a double beyond the int32 range is undefined.
  h.SampleValue = v >= 2147483647.0 ? 2147483647 : static_cast<std::int32_t>(v);
  plat::setField(h.SignalUnit, unit);
  return h;
}

}  // namespace kv
