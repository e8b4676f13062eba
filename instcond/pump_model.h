#pragma once
// The pump side of an instrument condition as the pump page edits it (the condition page 227 and
// the status panel's pump dialog 242 are windows over it): pump control mode, the gradient
// program with its step editor, the quaternary unit's initial proportions and the pressure
// limits with their unit. The windows show what the model holds and hand every click and entry
// to it; the model keeps the values exactly as the page's edits would hold them.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "instcond/texts.h"
#include "instcond/condition_send.h"
#include "instcond/pump_program_files.h"
#include "instcond/pump_step_table.h"

namespace kv {

using Percents = std::array<float, 4>;  // A, B, C, D in percent

// A proportion as its edit shows it: "%d" for a whole number, "%.1f" otherwise.
std::string percentText(float v);
// The value an edit holds once it has shown v.
float shownPercent(float v);

// The balancing rule after proportion `column` (1..3 for B..D) was changed: A takes up the
// difference to 100; a change that would push B + C + D above 100 is cut back so that
// B + C + D = 100 and A = 0. Values written back are those the edits then hold.
void balancePercents(Percents& p, int column);

enum class PercentSet { Step, InitRatio };

// Which controls of the pump part are enabled, by mode and hardware.
struct PumpControls {
  bool stepButtons = false;    // 1038, 2170, 1039, 1050, 3, 32792: only in the gradient modes
  bool totalFlowEdit = false;  // 1014: not with the quaternary unit
  // Text of 1154: "流量" in mode 2, "总流量" otherwise.
  plat::TextId totalFlowTitle = txt::instcond::totalFlowTitle;
  std::array<bool, 3> modes{};         // radios 1052..1054
  std::array<bool, 4> stepPercents{};  // edits 1010..1013 (A never)
  std::array<bool, 4> initRatios{};    // edits 1343..1346 (A never)
};

class PumpModel {
 public:
  int pumpMode = 0;        // 0 isocratic, 1 high-pressure binary, 2 low-pressure quaternary
  int pumpAux = 2;         // travels to the record's pump byte 196
  int pumpConfig = 0;      // installed: 0 pump A, 1 pump B, 2 pumps A and B, 3 quaternary unit
  float totalFlow = 3.0f;  // mL/min, given to each new step
  float lowLimit = 0;
  float highLimit = 25.0f;
  int pressUnit = 0;  // 0 Mpa, 1 bar, 2 psi

  // The step editor.
  float stepTime = 0;    // min
  int stepFunction = 0;  // 0 flow, 1 function, 2 stop pump
  Percents stepPct{};
  Percents initRatio{50, 50, 0, 0};  // quaternary unit's initial proportions

  GradientTable table;

  PumpControls controls() const;
  bool isQuaternary() const { return pumpConfig == 3; }
  // A mode radio was clicked.
  void chooseMode(int mode) { pumpMode = mode; }

  // The step editor's fresh state: 50/50/0/0 with the quaternary unit, else 0/100/0/0.
  void resetEditor();
  // An entry in proportion edit `column` of a set, held within 0 to 100, then the balancing
  // rule (A is computed).
  void typePercent(PercentSet set, int column, float value);

  // The initial proportions in tenths of a percent, and back.
  std::array<std::int16_t, 4> quatRatios() const;
  void setQuatRatios(const std::array<std::int16_t, 4>& tenths);

  // "增加" (modify false) and "修改" (modify true): the edited step under its key (time,
  // function); a function step carries 0, 0, 0, 0. A key already held is replaced in place;
  // otherwise "修改" first removes the selected row's step. Returns the stored step's position;
  // nothing is stored for a step outside the pages' ranges (the edits refuse those first).
  std::optional<std::size_t> storeStep(bool modify, std::optional<std::size_t> selectedRow);
  // "删除": the step at the row's position in table order.
  bool deleteStep(std::size_t row);
  void clearSteps() { table.clear(); }
  // A row became selected: its step goes into the editor; writing B, C and D runs the
  // balancing rule, so a function step shows A = 100. The total flow is not changed.
  void selectStep(std::size_t row);
  // Time "%.2f", function text, A..D "%.2f" (UTF-8).
  std::array<std::string, 6> rowTexts(std::size_t row) const;

  // "设置": the pressure limits for pump `pumpIndex` (-1 pumps A and B, 0, 1 one of them),
  // refused when they are out of range or inverted, or while a channel acquires.
  SendPlan setLimits(std::uint8_t address, int pumpIndex, bool acquiring) const;

  // "加载": the table is replaced only when the file is usable; a loaded program's first flow
  // becomes the total flow and the editor returns to time 0 and a flow step.
  ProgramFileStatus loadProgram(const std::string& path);
  // "保存": every step takes the total flow (the table keeps it), then the file is written.
  ProgramFileStatus saveProgram(const std::string& path);
};

// Text of a gradient step function (62243 "流量", 62244 "函数", 62273 "停泵"), UTF-8.
std::string gradientFunctionText(int function);

}  // namespace kv
