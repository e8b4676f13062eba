#pragma once
// The UV detector side of an instrument condition as the detector page (228) edits it: the mode
// (single wavelength, time program, scan), wavelength, response time, scan range, step and
// signal, the ten-row time-program grid with its edit rules, and the two blank corrections with
// the progress of the scan one (dialog 261). The page is a window over this model.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/records.h"
#include "instcond/condition_limits.h"
#include "instcond/condition_send.h"

namespace kv {

// Controls of the detector page that the model's notices name.
namespace detector_control {
inline constexpr int kScanStart = 1005;
inline constexpr int kProgramBlank = 1046;  // "空白校正" under the grid
inline constexpr int kScanBlank = 1047;     // "空白校正" in the scan group
}  // namespace detector_control

// The time-program grid: rows 1..10 below a header row, columns 1 blank value (mAU, measured,
// never typed), 2 duration (s), 3 wavelength (nm), each cell a text as the grid holds it.
class ProgramGrid {
 public:
  static constexpr int kRows = 10;
  static constexpr int kBlank = 1, kDuration = 2, kWavelength = 3;

  ProgramGrid() { clear(); }

  // Every cell "0", then the steps (at most ten): "%.3f" blank, "%d" whole duration, "%d"
  // whole wavelength.
  void fill(const std::vector<WaveProgStep>& steps);
  // The steps of the rows whose duration and wavelength are both non-zero, in row order.
  std::vector<WaveProgStep> read() const;

  // Row 1..10, column 1..3; empty outside.
  const std::string& cell(int row, int column) const;
  void setCell(int row, int column, std::string text);

  // Whether a cell may be edited at all (the blank column never).
  static bool mayEdit(int column) { return column == kDuration || column == kWavelength; }
  // Whether a key reaches the cell editor: digits, the point and backspace.
  static bool acceptsKey(char32_t key);
  // The check of an edited text: a whole wavelength within kWavelengthRange (62341), a whole
  // duration within kWaveDurationRange (62342). Other columns pass.
  static std::optional<Notice> checkEdit(int column, std::string_view text);
  // An edit that passed its check: the text goes into the cell; a wavelength other than that
  // of the row's step in `steps` (or a row without a step) resets the row's blank to "0".
  void commitEdit(int row, int column, std::string text, const std::vector<WaveProgStep>& steps);

  // "清空": columns 1 to 3 of every row "0".
  void clear();
  // "删除": rows below `row` move up one; the last row becomes "0". Nothing for row 0.
  void deleteRow(int row);

 private:
  std::array<std::array<std::string, 3>, kRows> cells_;
};

// Progress of the scan blank correction: how many blank values a scan gives and where the bar
// stands after n of them. A step of 0.5 nm counts in doubled units with a step of 1.
class ScanBlankProgress {
 public:
  ScanBlankProgress(int low, int high, float step);

  int low() const { return low_; }
  int high() const { return high_; }
  int barStep() const;  // the bar's step: the whole part of the step
  int expected() const { return expected_; }

  struct Tick {
    int percent = 0;   // at most 100
    int position = 0;  // of the bar
    bool done = false;
  };
  // After n values have come in (the frame's count since its reset).
  Tick tick(int n) const;
  // Text 1125: 62340 with the percentage.
  static std::string text(int percent);

 private:
  int low_;
  int high_;
  float step_;
  int expected_;
};

// How many blank values a scan from `start` down to `end` in `step` gives.
int expectedScanPoints(float start, float end, float step);

// What a blank correction sends, and what the page does meanwhile.
struct BlankStart {
  std::optional<Notice> refusal;  // nothing is sent
  enum class Reset { None, BlankValues, ScanValues };
  Reset reset = Reset::None;                  // the frame's collection emptied before the request
  inst::DownloadSteps steps;                  // the detector settings, then the blank request
  std::optional<ScanBlankProgress> progress;  // scan: the progress dialog's range
  bool pollProgram = false;                   // time program: poll the frame's values every 5 s

  bool started() const { return !steps.empty(); }
};

inline constexpr int kProgramBlankPollMs = 5000;
inline constexpr int kScanBlankPollMs = 1000;

class DetectorModel {
 public:
  float wavelength = 254.0f;
  float scanEnd = 190.0f;    // the shorter wavelength
  float scanStart = 700.0f;  // the longer wavelength; scans run from it down to the end
  float scanStep = 1.0f;
  float responseTime = 1.0f;
  int detMode = 0;                  // 0 single wavelength, 1 time program, 2 scan
  int scanSignal = 0;               // 0 absorbance, 1 energy
  std::vector<WaveProgStep> steps;  // the program, as last read from the grid
  ProgramGrid grid;

  // The scan range of the last scan blank correction (or of the condition loaded).
  struct BlankScan {
    float end = 0, start = 0, step = 0;
  };
  BlankScan blankScan;

  // Stand-alone use: the record's detector fields; the program replaces the list (it is emptied
  // first), and the loaded scan range counts as blank-corrected.
  void loadInstCond(const InstCondRecord& r);
  void saveInstCond(InstCondRecord& r) const;

  // The grid from the list (the page's refresh), and the list from the grid (its save).
  void fillGrid() { grid.fill(steps); }
  // A program longer than the grid (an imported library can hold one): what the page says as it
  // shows it, before its save keeps only the rows the grid holds.
  std::optional<Notice> programBeyondGrid() const;
  void readGrid() { steps = grid.read(); }

  // Combo 1006 (from the dialog template) and combo 1126 (seven response times), and the item
  // each shows for a value: -1 when none matches (a response time of 3 s).
  static std::vector<std::string> scanStepItems();
  static std::vector<std::string> responseItems();
  int scanStepIndex() const;
  int responseIndex() const;
  // A choice in either combo takes effect at once.
  void chooseScanStep(int index);
  void chooseResponse(int index);

  // The commands of the detector settings: only the mode and its own values (the response time
  // and the signal are not sent). Refused while a channel acquires.
  SendPlan sendSettings(std::uint8_t address, bool acquiring) const;

  // Button 1046: the grid is read and every blank value cleared; in the time-program mode the
  // settings and the blank request follow, and the page polls the frame's per-wavelength values.
  BlankStart startProgramBlank(std::uint8_t address, bool acquiring);
  // A poll of the frame's per-wavelength values (whole nm -> value): the blank cells of the
  // steps found are set. True when every program wavelength has its value (repeated
  // wavelengths count once): the poll ends.
  bool takeProgramBlanks(const std::map<int, float>& values);

  // Button 1047, in the scan mode only: the range is checked first (start above end, a step
  // above 0: 62339), then the settings and the blank request; the scan range becomes the
  // blank reference.
  BlankStart startScanBlank(std::uint8_t address, bool acquiring);

  // The stand-alone OK's checks, in order; each failure has its own message and focus.
  // `blankValueCount` is the number of blank values the frame holds.
  std::vector<Notice> validate(int blankValueCount) const;

 private:
  InstCondRecord settingsRecord() const;
};

// The item of a combo that shows a value's text: searched from the second item on, wrapping
// round, the first that begins with the text; -1 when none does.
int matchComboItem(const std::vector<std::string>& items, std::string_view text);

}  // namespace kv
