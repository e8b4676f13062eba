/*
 * Holds the detector settings being edited, checks them and builds the command steps that send
 * them. The program exists twice, as the step list and as grid texts: fillGrid copies list to grid
 * and readGrid copies back, so an edit in the grid reaches saving, sending and validation after
 * readGrid. A blank correction first gathers its settings and request, then measured values are
 * matched against the program or counted against the scan range. Validation finally compares the
 * current scan with the range remembered from the last blank.
 */
#include "instcond/detector_model.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

#include "instcond/texts.h"
#include "data/float_math.h"
#include "plat/core/format.h"
#include "plat/core/strings.h"

namespace kv {
namespace {

// cell() returns a reference, so its out-of-range answer must be a string that outlives the call.
const std::string kEmpty;

// A whole number typed into a grid cell; nullopt for anything else.
std::optional<long long> wholeNumber(std::string_view text) {
  // The fixed format takes no exponent, and from_chars takes no leading blank or plus sign.
  // Comparing p with e turns away trailing characters, so "254.0" gives 254 while "254.5" and
  // "254nm" give nullopt. The limit of 1e9 keeps the cast below in range.
  const char* b = text.data();
  const char* e = b + text.size();
  double v = 0;
  auto [p, ec] = std::from_chars(b, e, v, std::chars_format::fixed);
  if (text.empty() || ec != std::errc() || p != e || !std::isfinite(v) || v != std::trunc(v) ||
      std::fabs(v) > 1e9)
    return std::nullopt;
  return static_cast<long long>(v);
}

bool validCell(int row, int column) {
  return row >= 1 && row <= ProgramGrid::kRows && column >= 1 && column <= 3;
}

std::string wholeText(float v) { return plat::fmt("%d", toIntSat(v)); }

}  // namespace

// ---- the program grid ------------------------------------------------------------------------

void ProgramGrid::clear() {
  for (auto& row : cells_) row.fill("0");
}

void ProgramGrid::fill(const std::vector<WaveProgStep>& steps) {
  clear();
  // Steps past the tenth stay in the list but not in the grid, so a later readGrid drops them.
  const std::size_t n = std::min<std::size_t>(steps.size(), kRows);
  for (std::size_t i = 0; i < n; ++i) {
    cells_[i][kBlank - 1] = plat::fmt("%.3f", double(steps[i].StepBlank));
    cells_[i][kDuration - 1] = wholeText(steps[i].StepTime);
    cells_[i][kWavelength - 1] = wholeText(steps[i].StepWavelength);
  }
}

std::vector<WaveProgStep> ProgramGrid::read() const {
  std::vector<WaveProgStep> out;
  for (const auto& row : cells_) {
    const int duration = plat::atoiC(row[kDuration - 1]);
    const int wavelength = plat::atoiC(row[kWavelength - 1]);
    // A row with a zero is skipped, not taken as the end of the program: filled rows 1 and 3
    // become steps 0 and 1.
    if (duration == 0 || wavelength == 0) continue;
    WaveProgStep s;
    s.StepTime = float(duration);
    s.StepWavelength = float(wavelength);
    s.StepBlank = float(plat::atofC(row[kBlank - 1]));
    out.push_back(s);
  }
  return out;
}

const std::string& ProgramGrid::cell(int row, int column) const {
  if (!validCell(row, column)) return kEmpty;
  return cells_[std::size_t(row - 1)][std::size_t(column - 1)];
}

void ProgramGrid::setCell(int row, int column, std::string text) {
  if (validCell(row, column))
    cells_[std::size_t(row - 1)][std::size_t(column - 1)] = std::move(text);
}

bool ProgramGrid::acceptsKey(char32_t key) {
  // The point can be typed although checkEdit wants whole numbers; "254.5" is turned away there,
  // not at the key.
  return (key >= U'0' && key <= U'9') || key == U'.' || key == U'\b';
}

std::optional<Notice> ProgramGrid::checkEdit(int column, std::string_view text) {
  // A text that is no whole number gets the same notice as one out of range.
  const auto v = wholeNumber(text);
  if (column == kWavelength && (!v || !kWavelengthRange.contains(double(*v))))
    return Notice{txt::instcond::wavelengthRange.key(), {}, 0};
  if (column == kDuration && (!v || !kWaveDurationRange.contains(double(*v))))
    return Notice{txt::instcond::durationRange.key(), {}, 0};
  return std::nullopt;
}

void ProgramGrid::commitEdit(int row, int column, std::string text,
                             const std::vector<WaveProgStep>& steps) {
  // The comparison below is on text, in the form fill() writes. Retyping "254" over a 254 nm step
  // keeps its blank, while "254.0" counts as a change and resets it.
  if (!validCell(row, column)) return;
  // A changed wavelength needs a new blank value.
  if (column == kWavelength && (std::size_t(row) > steps.size() ||
                                wholeText(steps[std::size_t(row - 1)].StepWavelength) != text))
    setCell(row, kBlank, "0");
  // This moves the text away, so it has to follow the comparison.
  setCell(row, column, std::move(text));
}

void ProgramGrid::deleteRow(int row) {
  if (row < 1 || row > kRows) return;
  // r is the target row counted from 1 and therefore also the index of the row below it. Deleting
  // row 8 copies 9 into 8, then 10 into 9; going upwards keeps each source intact until it is
  // copied. Row 10 skips the loop and is just reset.
  for (int r = row; r < kRows; ++r) cells_[std::size_t(r - 1)] = cells_[std::size_t(r)];
  cells_[kRows - 1].fill("0");
}

std::optional<Notice> DetectorModel::programBeyondGrid() const {
  if (steps.size() <= std::size_t(ProgramGrid::kRows)) return std::nullopt;
  const std::string rows = plat::fmt("%d", ProgramGrid::kRows);
  return Notice{txt::instcond::programBeyondGrid.key(),
                {plat::fmt("%d", static_cast<long long>(steps.size())), rows, rows}};
}

// ---- scan blank progress ---------------------------------------------------------------------

ScanBlankProgress::ScanBlankProgress(int low, int high, float step)
    : low_(low), high_(high), step_(step) {
  // Half-nanometre steps count in doubled units.
  if (FloatEqual(step, 0.5f)) {
    // For 190 to 700 nm in halves the range becomes 380 to 1400 with step 1, so the bar moves by
    // whole units.
    low_ = toIntSat(2.0 * low);
    high_ = toIntSat(2.0 * high);
    step_ = 1.0f;
  }
  // One is added because both ends are measured, and a half so that cutting to an int rounds to
  // nearest: 190 to 700 in steps of 1 gives 511.5, hence 511. A step of 0 or less expects nothing,
  // and tick() then reports done at 100 percent.
  expected_ = step_ > 0 ? toIntSat((double(high_) - low_) / step_ + 1.5) : 0;
}

int ScanBlankProgress::barStep() const { return toIntSat(step_); }

ScanBlankProgress::Tick ScanBlankProgress::tick(int n) const {
  Tick t;
  t.done = n >= expected_;
  // The product is formed in 64 bits so a large count cannot overflow. Value 255 of 511 gives 49
  // percent.
  t.percent = expected_ > 0 ? int(std::min<long long>(100, (long long)n * 100 / expected_)) : 100;
  // The first value stands at the low end, hence n - 1.
  t.position = toIntSat(low_ + (double(n) - 1.0) * step_);
  return t;
}

std::string ScanBlankProgress::text(int percent) {
  return plat::fmt(txt::instcond::scanBlankProgress, percent);
}

int expectedScanPoints(float start, float end, float step) {
  // The negated test also catches a NaN step. The formula must stay in line with
  // ScanBlankProgress, since validate() compares the received count with this one.
  if (!(step > 0)) return 0;
  return toIntSat((double(start) - double(end)) / double(step) + 1.5);
}

// ---- the detector page -----------------------------------------------------------------------

int matchComboItem(const std::vector<std::string>& items, std::string_view text) {
  const std::size_t n = items.size();
  for (std::size_t k = 1; k <= n; ++k) {
    // The modulo visits items 1 to n - 1 and then item 0. An empty list never enters the loop, so
    // there is no division by zero.
    const std::size_t i = k % n;
    if (std::string_view(items[i]).starts_with(text)) return int(i);
  }
  return -1;
}

void DetectorModel::loadInstCond(const InstCondRecord& r) {
  detMode = r.DetMode;
  wavelength = r.Wavelength;
  scanStart = r.ScanStart;
  scanEnd = r.ScanEnd;
  scanStep = r.ScanStep;
  responseTime = r.ResponseTime;
  scanSignal = r.ScanMode;
  steps = r.WaveSteps;
  // The members are in the order end, start, step. Without this copy, validate() would ask for a
  // new blank on a condition just loaded.
  blankScan = {scanEnd, scanStart, scanStep};
}

// Writes the list, not the grid, so readGrid must come first if cells were edited.
void DetectorModel::saveInstCond(InstCondRecord& r) const {
  r.DetMode = detMode;
  r.Wavelength = wavelength;
  r.ScanStart = scanStart;
  r.ScanEnd = scanEnd;
  r.ScanStep = scanStep;
  r.ResponseTime = responseTime;
  r.ScanMode = scanSignal;
  r.WaveSteps = steps;
}

std::vector<std::string> DetectorModel::scanStepItems() { return {"0.25", "0.5", "1", "2"}; }

std::vector<std::string> DetectorModel::responseItems() {
  std::vector<std::string> out;
  for (double v : {0.1, 0.5, 1.0, 2.0, 4.0, 8.0, 10.0}) out.push_back(plat::fmt("%.1f", v));
  return out;
}

int DetectorModel::scanStepIndex() const {
  // The decimals follow the item texts because the text must be a prefix of the item: 0.5 as
  // "0.50" would not find "0.5". A step of 1.5 is cut to "1" and shows that item.
  std::string text;
  if (scanStep < 0.5f)
    text = plat::fmt("%.2f", double(scanStep));
  else if (scanStep < 1.0f)
    text = plat::fmt("%.1f", double(scanStep));
  else
    text = wholeText(scanStep);
  return matchComboItem(scanStepItems(), text);
}

int DetectorModel::responseIndex() const {
  return matchComboItem(responseItems(), plat::fmt("%.1f", double(responseTime)));
}

void DetectorModel::chooseScanStep(int index) {
  const auto items = scanStepItems();
  // An index of -1, as for no selection, leaves the step unchanged.
  if (index >= 0 && std::size_t(index) < items.size())
    scanStep = float(plat::atofC(items[std::size_t(index)]));
}

void DetectorModel::chooseResponse(int index) {
  const auto items = responseItems();
  if (index >= 0 && std::size_t(index) < items.size())
    responseTime = float(plat::atofC(items[std::size_t(index)]));
}

InstCondRecord DetectorModel::settingsRecord() const {
  // Fields the mode does not use keep the record's defaults, so a stale value from another mode
  // does not reach the command builder.
  InstCondRecord r;
  r.DetMode = detMode;
  switch (detMode) {
    case 0:
      r.Wavelength = wavelength;
      break;
    case 1:
      r.WaveSteps = steps;
      break;
    case 2:
      r.ScanEnd = scanEnd;
      r.ScanStart = scanStart;
      r.ScanStep = scanStep;
      break;
    default:
      break;
  }
  return r;
}

SendPlan DetectorModel::sendSettings(std::uint8_t address, bool acquiring) const {
  SendPlan plan;
  if (acquiring)
    plan.refusal = acquiringNotice();
  else
    plan.steps = inst::detectorSteps(address, settingsRecord());
  return plan;
}

BlankStart DetectorModel::startProgramBlank(std::uint8_t address, bool acquiring) {
  BlankStart start;
  // Refused before anything is touched, so the blanks on show survive.
  if (detMode == 1 && acquiring) {
    start.refusal = acquiringNotice();
    return start;
  }
  // The settings sent below come from the list, so cells edited since the last read must be taken
  // in first.
  readGrid();
  for (std::size_t i = 0; i < steps.size(); ++i) {
    steps[i].StepBlank = 0;
    grid.setCell(int(i) + 1, ProgramGrid::kBlank, "0");
  }
  // In other modes the clearing is the whole effect: no refusal and no steps, so started() is
  // false.
  if (detMode != 1) return start;
  start.steps = inst::detectorSteps(address, settingsRecord());
  start.steps.push_back({inst::blankRequest(address), 0});
  start.reset = BlankStart::Reset::ScanValues;
  start.pollProgram = true;
  return start;
}

bool DetectorModel::takeProgramBlanks(const std::map<int, float>& values) {
  std::set<int> wanted;
  bool all = true;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    // The map is keyed by whole nanometres, so the wavelength is cut the same way before the
    // lookup.
    const int nm = toIntSat(steps[i].StepWavelength);
    wanted.insert(nm);
    const auto it = values.find(nm);
    if (it == values.end()) {
      // The loop goes on after a gap, so values that have arrived show at once. An empty program
      // returns true.
      all = false;
      continue;
    }
    // Only the cell is set; the step's own blank stays 0 until readGrid, and validate() looks at
    // the step.
    grid.setCell(int(i) + 1, ProgramGrid::kBlank, plat::fmt("%.3f", double(it->second)));
  }
  return all;
}

BlankStart DetectorModel::startScanBlank(std::uint8_t address, bool acquiring) {
  BlankStart start;
  if (detMode != 2) return start;
  // A start below the end, or no step, gives no scan points to wait for.
  if (!(scanStart > scanEnd) || !(scanStep > 0)) {
    start.refusal =
        Notice{txt::instcond::scanStartAboveEnd.key(), {}, detector_control::kScanStart};
    return start;
  }
  if (acquiring) {
    start.refusal = acquiringNotice();
    return start;
  }
  start.steps = inst::detectorSteps(address, settingsRecord());
  start.steps.push_back({inst::blankRequest(address), 0});
  // Remembered when the request is built, not when the scan ends. An unfinished scan is still
  // caught in validate() by its value count.
  blankScan = {scanEnd, scanStart, scanStep};
  start.reset = BlankStart::Reset::BlankValues;
  start.progress.emplace(toIntSat(scanEnd), toIntSat(scanStart), scanStep);
  return start;
}

std::vector<Notice> DetectorModel::validate(int blankValueCount) const {
  // Failures are collected, not stopped at the first. The range check runs in each mode; the blank
  // checks belong to modes 1 and 2.
  std::vector<Notice> out;
  if (scanStart < scanEnd)
    out.push_back({txt::instcond::scanStartAboveEnd.key(), {}, detector_control::kScanStart});
  if (detMode == 1 && std::any_of(steps.begin(), steps.end(),
                                  [](const WaveProgStep& s) { return FloatEqual(s.StepBlank, 0); }))
    out.push_back({txt::instcond::blankFirst.key(), {}, detector_control::kProgramBlank});
  // Signal 1 needs no blank. For signal 0 both the range and the count must fit: 700 down to 190
  // in steps of 1 needs 511 values.
  if (detMode == 2 && scanSignal == 0) {
    const bool sameScan = FloatEqual(blankScan.end, scanEnd) &&
                          FloatEqual(blankScan.start, scanStart) &&
                          FloatEqual(blankScan.step, scanStep);
    if (!sameScan || blankValueCount != expectedScanPoints(scanStart, scanEnd, scanStep))
      out.push_back({txt::instcond::blankFirst.key(), {}, detector_control::kScanBlank});
  }
  return out;
}

}  // namespace kv
