/*
 * Carries values between the status panel's small dialogs and the place they are kept: the
 * condition record for pump and oven, the registry settings for the solvent volumes. Pump and oven
 * values are loaded from the record, edited, checked and saved back. The step functions read the
 * record and not the dialog values, so saving has to come before the steps are built.
 */
#include "instrument/module_settings.h"

#include "data/text_lists.h"
#include "plat/core/format.h"
#include "plat/core/settings.h"
#include "plat/core/strings.h"

namespace inst {

namespace {
constexpr std::uint32_t kPumpCaption = 62431, kResetSolvent = 62493;
constexpr std::uint32_t kOvenTooHot = 62328, kDerivTooHot = 62615, kMicroPumpTooFast = 62616;
constexpr std::uint32_t kNotANumber = 61713, kNumberRange = 61715;
constexpr int kOvenEdit = 1070, kDerivEdit = 1071, kMicroPumpEdit = 1072;
}  // namespace

// ---- pump dialog ----

void PumpDialogValues::LoadInstCond(const kv::InstCondRecord& c, int config, float elapsed) {
  pumpConfig = config;
  elapsedMinutes = elapsed;
  pumpFlow = pumpIndex == 1 ? c.FlowB : c.FlowA;
  flowA = c.FlowA;
  flowB = c.FlowB;
  totalFlow = c.TotalFlow;
  pumpAux = c.PumpSetting;
  pumpMode = c.PumpMode;
  lowPressLimit = c.LowerPressure;
  highPressLimit = c.UpperPressure;
  pressUnit = c.PressureUnit;
  // Steps that share time and function collapse into one, and the later one in the record wins.
  for (const kv::PumpGradStep& s : c.GradSteps) steps[{s.StepTime, s.StepFunction}] = s;
  for (std::size_t i = 0; i < 4; ++i) quatRatios[i] = c.QuatRatio[i];
}

bool PumpDialogValues::SaveInstCond(kv::InstCondRecord& c, bool compareOnly) {
  // Worked out before the assignments below, which make both sides equal.
  const bool changed = c.UpperPressure != highPressLimit || c.LowerPressure != lowPressLimit ||
                       c.PressureUnit != pressUnit;
  c.UpperPressure = highPressLimit;
  c.LowerPressure = lowPressLimit;
  c.PressureUnit = pressUnit;
  // Below, the edited pump takes pumpFlow and the other gets back the flow it was loaded with: for
  // pump B, FlowB becomes pumpFlow and FlowA becomes flowA.
  if (compareOnly) return changed;
  (pumpIndex == 1 ? c.FlowB : c.FlowA) = pumpFlow;
  (pumpIndex == 1 ? c.FlowA : c.FlowB) = pumpIndex == 1 ? flowA : flowB;
  c.TotalFlow = totalFlow;
  for (std::size_t i = 0; i < 4; ++i) c.QuatRatio[i] = quatRatios[i];
  c.PumpMode = std::uint8_t(pumpMode);
  c.PumpSetting = std::uint8_t(pumpAux);
  c.GradSteps.clear();
  for (auto& [key, step] : steps) {
    step.StepFlow = totalFlow;  // the table shows it too
    c.GradSteps.push_back(step);
  }
  return true;
}

std::string pumpDialogCaption(int pumpIndex) {
  return plat::fmt(plat::str(kPumpCaption), char('A' + (pumpIndex == 1 ? 1 : 0)));
}

FlowCheck checkPumpFlow(double mlPerMin) {
  // Written as a negated range so that NaN, which fails both comparisons, is refused too. 5.0 is
  // Ok, 5.1 and 9.999 give Advice, 10.0 is OutOfRange.
  if (!(mlPerMin >= 0.0 && mlPerMin <= kMaxPumpFlow)) return FlowCheck::OutOfRange;
  return mlPerMin > 5.0 ? FlowCheck::Advice : FlowCheck::Ok;
}

DownloadSteps pumpDialogSteps(std::uint8_t address, const kv::InstCondRecord& c, int pumpIndex,
                              int pumpConfig) {
  const PumpSelector selector = pumpIndex == 1 ? PumpSelector::B : PumpSelector::A;
  return pumpSteps(address, c, selector, false, std::nullopt, pumpConfig == 3);
}

// ---- column-oven dialog ----

void OvenDialogValues::LoadInstCond(const kv::InstCondRecord& c) {
  ovenTemp = c.OvenTemp;
  // derivUnit must be set before loading; without the unit the two values below keep what they
  // held.
  if (!derivUnit) return;
  derivTemp = c.derivTemp;
  microPumpFlow = c.microPumpFlow;
}

void OvenDialogValues::SaveInstCond(kv::InstCondRecord& c) const {
  c.OvenTemp = ovenTemp;
  if (!derivUnit) return;
  c.derivTemp = derivTemp;
  c.microPumpFlow = microPumpFlow;
}

std::optional<EntryRefusal> checkOvenEntries(OvenDialogValues& values, std::string_view ovenText,
                                             std::string_view derivText,
                                             std::string_view microPumpText) {
  struct Entry {
    std::string_view text;
    int control;
    std::int64_t maxTenths;
    std::uint32_t tooHigh;
    float* value;
  };
  std::vector<Entry> entries{{ovenText, kOvenEdit, 800, kOvenTooHot, &values.ovenTemp}};
  if (values.derivUnit) {
    entries.push_back({derivText, kDerivEdit, 1800, kDerivTooHot, &values.derivTemp});
    entries.push_back(
        {microPumpText, kMicroPumpEdit, 60, kMicroPumpTooFast, &values.microPumpFlow});
  }
  // The readings wait here until all entries have passed, so a refusal leaves the values
  // untouched, even those whose own text was good.
  std::vector<std::int64_t> read;
  for (const Entry& e : entries) {
    const auto tenths = plat::parseTenths(e.text);
    if (!tenths) return EntryRefusal{e.control, plat::str(kNotANumber)};
    // Below zero is refused like the condition page refuses it; above the limit with the
    // dialog's own message.
    if (*tenths < 0)
      return EntryRefusal{e.control, plat::insertArgs(plat::str(kNumberRange), "0",
                                                      plat::fmt("%.1f", double(e.maxTenths) / 10))};
    // Compared as whole tenths, free of float rounding: an oven text of 80.0 reads as 800 and
    // passes, 80.1 reads as 801 and is refused.
    if (*tenths > e.maxTenths) return EntryRefusal{e.control, plat::str(e.tooHigh)};
    read.push_back(*tenths);
  }
  // Each passing entry added one reading, so read[i] belongs to entries[i]; a reading of 253 is
  // stored as 25.3.
  for (std::size_t i = 0; i < entries.size(); ++i) *entries[i].value = float(read[i]) / 10.0f;
  return std::nullopt;
}

DownloadSteps ovenDialogSteps(std::uint8_t address, const kv::InstCondRecord& c, bool derivUnit) {
  DownloadSteps steps = ovenSteps(address, c);
  if (derivUnit) {
    // Held in a named value because both iterators of the insert must come from the same
    // container.
    const DownloadSteps deriv = derivSteps(address, c);
    steps.insert(steps.end(), deriv.begin(), deriv.end());
  }
  return steps;
}

// ---- solvent dialog ----

namespace {
constexpr std::string_view kTotalValue = "SolventTotal", kActualValue = "SolventActual",
                           kMaskValue = "SolventMask", kLowerLimitValue = "SolventLowerLimit";
std::string listText(const std::array<int, 4>& v) {
  return plat::fmt("%d,%d,%d,%d", v[0], v[1], v[2], v[3]);
}
}  // namespace

void SolventSettings::load() {
  const auto key = plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Existing);
  // Without the key all members keep what they held, so a fresh lowerLimit stays 100; with the key
  // there but no limit value, it becomes 0.
  if (!key) return;
  if (const auto t = key->getSz(kTotalValue)) kv::ParseIntList(*t, total);
  if (const auto a = key->getSz(kActualValue)) kv::ParseIntList(*a, actual);
  if (const auto m = key->getDword(kMaskValue)) mask = *m;
  const auto limit = key->getSz(kLowerLimitValue);
  lowerLimit = limit ? plat::atoiC(*limit) : 0;
}

bool SolventSettings::save() const {
  auto key = plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Create);
  if (!key) return false;
  bool ok = key->setSz(kTotalValue, listText(total));
  // The write stands before "&& ok" so that it still runs after an earlier one failed, while the
  // result keeps the failure.
  ok = key->setSz(kActualValue, listText(actual)) && ok;
  ok = key->setDword(kMaskValue, mask) && ok;
  ok = key->setSz(kLowerLimitValue, plat::fmt("%d", lowerLimit)) && ok;
  return ok;
}

std::string solventResetQuestion(int bottle) {
  // Only the low two bits count, which holds the letter within A to D: bottle 3 gives D, bottle 4
  // gives A again.
  return plat::fmt(plat::str(kResetSolvent), char('A' + (bottle & 3)));
}

}  // namespace inst
