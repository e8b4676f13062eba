#pragma once
// What a report takes from an analysis result: copies of the samples and results and the
// report's own records of the run (sample, instrument, integration and quantitation info) and
// the calibration-curve snapshot. Texts are GBK in fixed zero-terminated arrays, as the report
// stores them.
#include <cstdint>
#include <map>
#include <vector>

#include "data/peak_records.h"
#include "data/records.h"
#include "plat/core/clock.h"
#include "plat/core/gbk.h"

namespace kv {

// The sample block of a report (544 bytes in the report file: the day of week and the
// milliseconds of the time are not stored).
struct SampleInfoRecord {
  SampleInfoRecord() : sampleTime(plat::now()) {}  // all zero but the time
  char projectName[32] = {};
  char sampleName[32] = {};
  char experimenter[32] = {};
  char fileName[32] = {};  // with extension, without folder
  char laboratory[64] = {};
  char submitter[64] = {};
  char filePath[128] = {};   // at most 127 bytes
  char batchNo[16] = {};     // at most 15 bytes
  char spareText[112] = {};  // empty
  plat::SysTime sampleTime;  // local time of construction
  float slope = 0;
  float peakWidth = 0;
  float runMinutes = 0;
  float sampleAmount = 0;
  std::int32_t quantMethod = 0;
};

// The instrument block of a report (208 bytes in the report file, then the steps).
struct RptInstRecord {
  char instName[32] = {};
  char columnModel[32] = {};
  char columnSpec[32] = {};
  char mobilePhase[64] = {};
  float ovenTemp = 0;
  float flow1 = 0;  // total flow of a gradient pump, else pump A
  float flow2 = 0;  // 0 for a gradient pump, else pump B
  std::int32_t pumpMode = 0;
  std::int32_t pumpCount = 0;  // pump columns of the gradient table
  std::int32_t gradStepCount = 0;
  std::int32_t detMode = 0;
  float wavelength = 0;
  float scanLow = 0;   // the scan's end wavelength
  float scanHigh = 0;  // the scan's start wavelength
  float scanStep = 0;
  std::int32_t waveStepCount = 0;
  std::vector<PumpGradStep> gradSteps;
  std::vector<WaveProgStep> waveSteps;
};

// The experiment description (1024 bytes).
struct ExpIntrRecord {
  char text[1024] = {};
};

// The integration parameters of a report (36 bytes).
struct JFInfoRecord {
  float slope = 0;
  float drift = 0;
  float minWidth = 0;
  float minArea = 0;
  float minHeight = 0;
  float lockTime = 0;
  float stopTime = 0;
  float varParamTime = 0;
  std::int32_t useHandEvents = 0;
};

// The quantitation parameters of a report (52 bytes).
struct DLInfoRecord {
  float sampleAmount = 0;
  float istdAmount = 0;
  std::int32_t quantBasis = 0;
  std::int32_t quantMethod = 0;
  std::int32_t concUnit = 0;
  char adjustName[32] = {};
};

// One point of a calibration curve as the report draws it.
struct CurvePoint {
  float x = 0;
  float y = 0;
  std::int32_t weight = 1;
};

struct CurveEntry {
  std::uint8_t kind = 0;  // internal-standard flag of the component (low byte)
  float slope = 0;
  float intercept = 0;
  float determination = 0;
  std::vector<CurvePoint> points;
};

// The calibration of the method, one curve per component.
struct AdjustCurveData {
  std::uint8_t quantMethod = 0;
  std::uint8_t reserved = 0;
  std::uint8_t concUnit = 0;
  std::uint8_t responseBasis = 0;
  std::vector<plat::gbk> names;            // components in order of appearance
  std::map<plat::gbk, CurveEntry> curves;  // by component name
};

// Everything a report of one chromatogram needs.
struct ReportData {
  std::vector<float> samples;
  std::vector<PeakResult> peaks;
  std::vector<PeakResult> groups;
  std::vector<ComponentRow> components;
  ExpIntrRecord experiment;
  JFInfoRecord integration;
  DLInfoRecord quantitation;
  SampleInfoRecord sampleInfo;
  std::int32_t samplePeriod = 0;
  RptInstRecord instrument;
  BaseLineMap baseLines;
  DropLineMap dropLines;
  AdjustCurveData curves;
};

}  // namespace kv
