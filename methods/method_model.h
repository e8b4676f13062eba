#pragma once
// An analysis method as its four pages edit it: integration parameters, quantitation
// parameters, the component table and the manual events. Hosts load an AnalysisParam into the
// model, let the pages edit it and gather it back.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/records.h"
#include "methods/calibration_catalog.h"
#include "methods/component_table.h"
#include "plat/core/gbk.h"
#include "plat/core/text_id.h"

namespace kv {

// The integration page.
struct IntegrationSettings {
  plat::gbk methodName;
  float slope = 100.0f;     // uV/min
  float drift = 0;          // uV/min
  float minWidth = 1.0f;    // s
  float minArea = 10.0f;    // uV*s
  float minHeight = 10.0f;  // uV
  std::int32_t heightRatio = 100;
  std::int32_t separation = 20;  // 1000 / sampling period
  float resolution = 1.0f;
  float lockTime = 0;            // min
  float stopTime = kNoTime;      // min
  float varParamTime = kNoTime;  // min
  std::int32_t useHandEvents = 0;
  float zeroValue = 0;  // uV (the method stores mV)
  std::int32_t useZero = 0;
  std::int32_t findNegPeaks = 0;
  float minNegHeight = 1000.0f;  // uV
  std::int32_t tailMode = 0;     // 0 adaptive, 1 weak, 2 strong
};

// The quantitation page.
struct QuantSettings {
  std::int16_t quantBasis = 0;  // 0 area, 1 height
  std::uint8_t ppmToMgm3 = 0;
  std::uint8_t sampleType = 0;
  std::uint8_t resetUnit = 0;
  std::int16_t quantMethod = 0;  // QuantMethod code
  plat::gbk adjustName;          // calibration, at most 31 bytes
  float istdAmount = 10.0f;
  float sampleAmount = 100.0f;
  std::uint16_t curUnit = 0;
  std::uint16_t realUnit = 0;
  float dilution = 1.0f;
  float convFactor = 1.0f;
  float volume = 1.0f;
  std::uint8_t sampleUnit = 0;   // 0 mg, 1 g, 2 ug
  std::uint8_t volumeUnit = 0;   // 0 mL, 1 L, 2 m3
  std::int16_t adjustBasis = 0;  // line form of the chosen calibration
};

class MethodModel {
 public:
  IntegrationSettings integration;
  QuantSettings quant;
  ComponentTable components;
  std::vector<HandEvent> events;

  // A manual event made on the chromatogram, and the undo of the last one (it stays in the list,
  // switched off).
  void AddEvent(const HandEvent& e) { events.push_back(e); }
  void DisableLastEvent() {
    if (!events.empty()) events.back().Enabled = 0;
  }

  int samplingPeriodMs() const { return samplingPeriodMs_; }
  // The separation default follows it (1000 / period).
  void setSamplingPeriod(int ms) { samplingPeriodMs_ = ms; }

  // "缺省参数": the integration defaults; the name, the manual-event switch, the zero
  // adjustment and negative-peak detection are kept. With `resetQuant` also ResetQuantDefaults.
  void SetDefaults(bool resetQuant);
  // Area basis, normalization, no ppm conversion, no content-unit reset.
  void ResetQuantDefaults();

  void LoadMethod(const AnalysisParam& method);
  // A fresh method from the settings: names cut to their fields, no extra block.
  AnalysisParam GatherMethod() const;

  // Quantitation method radios: units back to "%"; a change of method drops the calibration.
  void chooseQuantMethod(int method);
  bool istdAmountEnabled() const { return quant.quantMethod == 2; }
  bool calibrationEnabled() const { return quant.quantMethod != 0; }

  // The calibration choices for the current method: an empty entry, then the names of the
  // calibrations of that method in catalog order.
  std::vector<plat::gbk> calibrationChoices(const std::vector<CalibrationEntry>& catalog) const;
  // The choice that shows the stored calibration: exactly its name. A name no longer listed
  // gives none and stays stored.
  std::optional<std::size_t> selectedCalibration(const std::vector<plat::gbk>& choices) const;
  // A calibration picked from the choices (empty: the link is dropped). Takes its unit and line
  // form and applies it to the component table.
  void chooseCalibration(std::string_view name, const std::vector<CalibrationEntry>& catalog);

  void setResetUnit(bool on) { quant.resetUnit = on ? 1 : 0; }
  void setRealUnit(int unit) { quant.realUnit = static_cast<std::uint16_t>(unit); }
  // Which unit fields the current pair of units asks for (quant_units.h flags).
  int unitFlags() const;
  std::string formula() const;

 private:
  int samplingPeriodMs_ = 50;
};

enum class NameCheck { Ok, Empty, Duplicate };
class MethodLibrary;
// The name check of a new method: not empty, not held by the library.
NameCheck checkNewMethodName(std::string_view name, const MethodLibrary& library);
// The message of a failed check (none for Ok).
std::optional<plat::TextId> nameCheckMessage(NameCheck check);

// The unit the integration page's "uv" labels take for a signal unit: the next smaller unit
// ("mAU" -> "uAU", "pA" -> "fA", "nA" -> "pA", "uA" -> "nA"), any other unit as it is; none for
// an empty unit or "mV" (the labels keep "uv").
std::optional<std::string> labelUnitFor(std::string_view signalUnit);
// A label with every "uv" replaced by `unit`.
std::string relabel(std::string_view label, std::string_view unit);

}  // namespace kv
