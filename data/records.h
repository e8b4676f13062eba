#pragma once
// The analysis record that travels with every project and chromatogram file: the head, the
// integration and quantitation method (AnalysisParam) and the instrument conditions
// (InstCondRecord), with their row and step records.
//
// Texts are GBK bytes in fixed zero-terminated arrays; read them with plat::getField (never past
// the array) and store them with plat::setField (cut at a character boundary). The raw bytes are
// kept as read, so a record loaded and saved again gives the same bytes.
//
// Owned arrays are std::vector; each count of the file format is a member function derived from
// its vector, so a count and its array can never disagree. The disk forms (record_io.h) are
// written field by field and never depend on the in-memory layout.
#include <cstdint>
#include <string_view>
#include <vector>

#include "plat/core/clock.h"

namespace kv {

inline constexpr float kRecordVersion = 1.4f;  // format mark of heads and library entries
inline constexpr float kNoTime = 999999.0f;    // StopTime / VarParamTime "none"

// One row of a method's component table (48 bytes on disk; also the ".zf" record).
struct ComponentRow {
  char CompName[20] = {};
  float RetTime = 0;     // minutes
  float Window = 0;      // minutes (WindowKind 1) or percent of RetTime (WindowKind 0)
  float WindowKind = 0;  // 1 time band, 0 time window
  float IsIstd = 0;      // 1 internal standard
  float Factor1 = 0;     // calibration slope
  float Factor2 = 0;     // calibration intercept
  float IstdAmount = 0;

  ComponentRow() = default;
  // A row that carries only a name (cut to 19 bytes), used as a lookup key.
  explicit ComponentRow(std::string_view name);
  explicit ComponentRow(const char* name) : ComponentRow(std::string_view(name ? name : "")) {}

  // The defaults of a new row in the component table (Window from the method's DefTimeWindow).
  static ComponentRow newRow(std::string_view name, float window);

  // Byte-wise (C string) order of the names: upper-case B sorts before lower-case a.
  bool operator<(const ComponentRow& o) const;
};

// One manual or time-programmed integration event (20 bytes on disk).
struct HandEvent {
  std::int32_t EventType = 0;  // 1..5 time-programmed parameters, 7..21 integration events
  float StartMin = 0;
  float EndMin = 0;
  float Value = 0;
  std::int32_t Enabled = 0;  // 1 used
};

// Gradient step (28 bytes on disk; also the gradient program files).
struct PumpGradStep {
  float StepTime = 0;             // minutes
  float StepFlow = 0;             // mL/min
  std::int16_t StepFunction = 0;  // 0 flow, 1 function, 2 stop pump
  std::int16_t Reserved = 0;      // low byte: curve number of a function row
  float StepRatio[4] = {};        // A, B, C, D percent
};

// Extraction-pump or CMC-pump step (12 bytes on disk; also the pump program files).
struct PumpProgStep {
  float StepTime = 0;   // minutes
  float StepValue = 0;  // valve position or flow
  std::int16_t StepOperation = 0;
  std::int16_t Reserved = 0;
};

// Detector time-program step (12 bytes on disk).
struct WaveProgStep {
  float StepTime = 0;        // duration of the step, seconds
  float StepWavelength = 0;  // nm
  float StepBlank = 0;       // mAU
};

// The integration and quantitation method.
struct AnalysisParam {
  char MethodName[20] = {};
  float Slope = 0;
  float Drift = 0;
  float MinWidth = 0;
  float MinArea = 0;
  float MinHeight = 0;
  std::int32_t HeightRatio = 0;
  std::int32_t Separation = 0;
  float Resolution = 0;
  float LockTime = 0;
  float StopTime = 0;
  float VarParamTime = 0;
  std::int32_t UseHandEvents = 0;
  std::int32_t FindNegPeaks = 0;
  float MinNegHeight = 0;
  std::int32_t TailMode = 0;
  std::uint16_t CurUnit = 0;
  std::uint8_t RealUnit = 0;
  std::uint8_t SampleType = 0;
  float SampleAmount = 0;
  float IstdAmount = 0;
  std::uint8_t QuantBasis = 0;
  std::uint8_t DefTimeWindow = 0;
  std::uint8_t PpmToMgm3 = 0;
  std::uint8_t ResetUnit = 0;
  std::uint8_t QuantMethod = 0;
  std::uint8_t AdjustBasis = 0;
  std::uint8_t SampleUnit = 0;
  std::uint8_t VolumeUnit = 0;
  char AdjustName[32] = {};
  std::int16_t AllowSameComponent = 0;
  std::int32_t UseZero = 0;
  float ZeroValue = 0;
  float Dilution = 0;
  float ConvFactor = 0;
  float Volume = 0;
  // Bytes of the disk form without meaning, kept as read so that a rewrite is byte-identical.
  std::uint32_t ExtraSlot = 0;  // place of the old in-memory Extra pointer
  std::uint8_t Reserved[4] = {};

  std::vector<ComponentRow> Components;
  std::vector<HandEvent> HandEvents;
  std::vector<std::uint8_t> Extra;  // opaque; read, copied and written byte for byte

  // Counts of the disk form. ComponentCount saturates at 65535; the writer refuses more rows.
  std::uint16_t ComponentCount() const;
  std::int32_t HandEventCount() const { return static_cast<std::int32_t>(HandEvents.size()); }
  std::int32_t ExtraSize() const { return static_cast<std::int32_t>(Extra.size()); }

  // The defaults of a new method (texts empty); the arrays are not touched.
  void SetDefaults();
  // Releases the three arrays (counts become 0). Harmless when repeated.
  void ClearArrays();
  // Every fixed field back to zero and no arrays.
  void Reset();
  void setMethodName(std::string_view name);  // cut to 19 bytes
  void setAdjustName(std::string_view name);  // cut to 31 bytes
};

// The instrument conditions.
struct InstCondRecord {
  char CondName[20] = {};
  char InstName[20] = {};
  std::uint32_t ExtractSlot = 0;  // disk offset 40: place of the old ExtractSteps pointer
  float derivTemp = 0;            // derivatisation oven, deg C (30.0 in a new record)
  float microPumpFlow = 0;        // micro pump, mL/min (1.0 in a new record)
  char ColumnModel[20] = {};
  std::uint8_t Reserved72[2] = {};
  std::uint8_t TenPortValve = 0;  // 0 INJECT, 1 LOAD
  std::uint8_t SixPortValve = 0;
  float CmcStartTime = 0;
  std::int16_t CmcStartHeight = 0;
  std::int16_t CmcEndHeight = 0;
  char ColumnSpec[24] = {};
  float CmcLowerPressure = 0;
  float CmcUpperPressure = 0;
  float FlowA = 0;
  float FlowB = 0;
  float OvenTemp = 0;
  char MobilePhase[40] = {};
  float CmcOvenTemp = 0;
  std::uint32_t CmcSlot = 0;  // disk offset 172: place of the old CmcSteps pointer
  float CmcFlow = 0;
  float ExtractFlow = 0;
  std::int16_t QuatRatio[4] = {};  // tenths of a percent
  std::uint8_t PumpMode = 0;       // 0 isocratic, 1 high-pressure binary, 2 low-pressure quaternary
  std::uint8_t ExtractMode = 0;
  std::uint8_t PumpSetting = 0;
  std::uint8_t CmcWorkMode = 0;
  std::uint8_t CmcPressureUnit = 0;
  std::uint8_t CmcOvenAutoStart = 0;
  float LowerPressure = 0;
  float UpperPressure = 0;
  std::int32_t PressureUnit = 0;  // 0 Mpa, 1 bar, 2 psi
  std::uint8_t Reserved216[4] = {};
  float CarriedValue1 = 0;
  float CarriedValue2 = 0;
  float TotalFlow = 0;
  std::int32_t ScanMode = 0;  // 0 absorbance, 1 energy
  float ResponseTime = 0;     // seconds
  std::int32_t DetMode = 0;   // 0 single wavelength, 1 time program, 2 scan
  float Wavelength = 0;
  float ScanEnd = 0;    // low end of a scan (190 by default)
  float ScanStart = 0;  // high end of a scan (700 by default)
  float ScanStep = 0;

  std::vector<PumpGradStep> GradSteps;
  std::vector<WaveProgStep> WaveSteps;
  std::vector<PumpProgStep> ExtractSteps;  // at most 255
  std::vector<PumpProgStep> CmcSteps;      // at most 255

  std::int32_t GradStepCount() const { return static_cast<std::int32_t>(GradSteps.size()); }
  std::int32_t WaveStepCount() const { return static_cast<std::int32_t>(WaveSteps.size()); }
  // Byte counts of the disk form; they saturate at 255 and the writer refuses more steps.
  std::uint8_t ExtractStepCount() const;
  std::uint8_t CmcStepCount() const;

  // The defaults of new conditions; also empties the extraction and CMC programs (their counts
  // are part of the defaults). The gradient and wavelength programs are not touched.
  void SetDefaults();
  void ClearArrays();
  void Reset();
  void setCondName(std::string_view name);  // cut to 19 bytes
};

// Project head, method and conditions: the content of project.pty and the trailer of a ".src".
struct AnalysisRecord {
  float Version = kRecordVersion;
  char ProjectName[32] = {};
  char Sample[32] = {};
  char Analyst[32] = {};
  plat::SysTime CreateTime;
  char Laboratory[64] = {};
  char Submitter[64] = {};
  char ProjectFolder[128] = {};
  char Description[256] = {};
  char BaselineFile[128] = {};
  std::int32_t AutoReport = 0;  // 1 built-in default layout, 0 TemplateFile
  char TemplateFile[120] = {};
  std::uint8_t KeepExtra = 0;
  std::uint8_t Reserved[7] = {};

  AnalysisParam Param;
  InstCondRecord InstCond;

  // Head initialised (version 1.4, local time), method and conditions with their defaults.
  AnalysisRecord();
  // Zeroes the head, sets Version 1.4 and CreateTime to the local time.
  void InitHead();
  void setProjectName(std::string_view name);  // cut to 31 bytes
};

// The first 72 bytes of a ".src" file.
struct SrcFileHeader {
  char Magic[9] = {};  // "Version1." without terminator
  char Kind = 0;       // '1' wavelength scan; anything else chromatogram
  std::uint8_t Reserved[2] = {};
  std::int32_t SampleCount = 0;
  float YMax = 0;
  float YMin = 0;
  float XMax = 0;             // minutes; scan: upper wavelength, nm
  float XMin = 0;             // 0; scan: lower wavelength, nm
  std::uint32_t BkColor = 0;  // COLORREF 0x00BBGGRR
  std::uint32_t CurveColor = 0;
  std::uint32_t BaselineColor = 0;
  std::int32_t SampleValue = 0;  // sampling period in ms; scan: step nm x 100
  char SignalUnit[20] = {};
  std::int32_t FormatNumber = 2;

  static constexpr std::string_view kMagic = "Version1.";
  static constexpr char kKindChromatogram = '0';
  static constexpr char kKindScan = '1';

  bool isScan() const { return Kind == kKindScan; }
  bool hasMagic() const { return std::string_view(Magic, 9) == kMagic; }
  void setMagic();
  // A header this program accepts as a chromatogram: the marker, format number 2, a sample
  // count of at least 0 and a positive sampling value (the latter is a divisor everywhere).
  bool isValid() const;

  // A chromatogram header: samples every periodMs, run length count x period in XMax.
  static SrcFileHeader chromatogram(std::int32_t count, std::int32_t periodMs,
                                    std::string_view unit = "mV");
  // A wavelength-scan header from the two ends of the scan in either order; the high end goes
  // to XMax (sample 0 is the highest wavelength). stepNm is stored x 100.
  static SrcFileHeader scan(std::int32_t count, float fromNm, float toNm, float stepNm,
                            std::string_view unit = "mAU");
};

}  // namespace kv
