#pragma once
// The extraction-pump page (dialog 387) and the CMC page (dialog 400) as models: each edits a
// pump program of at most 255 steps keyed by (time, operation), with its step editor, its
// pressure limits and its own values. Inside a property sheet the pages only store; alone (from
// the status panel) their OK sends. The pages are windows over these models.
#include <cstdint>
#include <optional>
#include <string>

#include "instcond/condition_send.h"
#include "instcond/pump_program_files.h"
#include "instcond/pump_step_table.h"

namespace kv {

// One row of a program list.
struct ProgramRow {
  std::string number;  // position from 1, "%d"
  std::string time;    // "%.2f"
  int operation = 0;   // the index of the operation combo's entry
  std::string value;
};

// A stored step, or why it was not stored.
struct StepStore {
  std::optional<std::size_t> position;
  std::optional<Notice> refusal;
};

class PumpProgramModel {
 public:
  virtual ~PumpProgramModel() = default;

  ProgramTable table{kMaxProgramSteps};
  float stepTime = 0;  // min
  int stepOperation = 0;
  float stepValue = 0;
  float lowLimit = 0;
  float highLimit = 25.0f;
  int pressUnit = 0;  // 0 Mpa, 1 bar, 2 psi

  // "增加" and "修改", as on the pump page: a key already held is replaced; otherwise "修改"
  // first removes the selected row's step. The 256th step is refused.
  StepStore storeStep(bool modify, std::optional<std::size_t> selectedRow);
  // "删除": the step at the row's position in table order.
  bool deleteStep(std::size_t row) { return table.removeAt(row); }
  void clearSteps() { table.clear(); }
  // A row became selected: its time, operation and value go into the editor.
  void selectStep(std::size_t row);
  ProgramRow row(std::size_t position) const;

  // "加载" and "保存" of a ".cgr" file; a failed load keeps the table. A loaded program's first
  // value goes into the editor, at time 0 and operation 0.
  ProgramFileStatus loadProgram(const std::string& path);
  ProgramFileStatus saveProgram(const std::string& path) const;

  // "设置": the pressure limits alone; refused when out of range or inverted, and while a
  // channel acquires.
  SendPlan setLimits(std::uint8_t address, bool acquiring) const;
  // OK in stand-alone use: everything of the page. A flow above 5 mL/min is a warning (62351);
  // limits out of range or inverted, or an acquiring channel, refuse the sending.
  SendPlan standaloneOk(std::uint8_t address, bool acquiring) const;

 protected:
  // The value the editor gives a step of `operation`, and the editor showing a step's value.
  virtual float editedValue([[maybe_unused]] int operation) const { return stepValue; }
  virtual void showValue(const PumpProgStep& s) { stepValue = s.StepValue; }
  virtual std::string valueText(const PumpProgStep& s) const = 0;
  virtual float flow() const = 0;
  // The record the page sends: everything (a full save into a fresh record), or the limits.
  virtual InstCondRecord sendRecord(bool limitsOnly) const = 0;
  virtual inst::DownloadSteps commands(std::uint8_t address, const InstCondRecord& r,
                                       bool limitsOnly) const = 0;
};

class ExtractPumpModel : public PumpProgramModel {
 public:
  int extractMode = 0;  // 0 single pump, 1 extraction pump (its program runs)
  float pumpFlow = 1.0f;

  bool flowEditable() const { return extractMode == 0; }
  bool programButtons() const { return extractMode == 1; }

  // The record's extraction values and the main pumps' limits; the table is emptied first.
  void loadInstCond(const InstCondRecord& r);
  // The limits and unit always (the result tells whether they differed); unless compare-only
  // also the flow, the mode and the program (the result is then true).
  bool saveInstCond(InstCondRecord& r, bool compareOnly) const;

 protected:
  std::string valueText(const PumpProgStep& s) const override;
  float flow() const override { return pumpFlow; }
  InstCondRecord sendRecord(bool limitsOnly) const override;
  inst::DownloadSteps commands(std::uint8_t address, const InstCondRecord& r,
                               bool limitsOnly) const override;
};

class CmcModel : public PumpProgramModel {
 public:
  CmcModel() { stepValue = 1.0f; }

  int workMode = 0;  // 0 work mode 1, 1 work mode 2 (the program runs)
  int sixPort = 0;   // 0 INJECT, 1 LOAD
  int tenPort = 0;
  std::int16_t startHeight = 5;  // mAU
  std::int16_t endHeight = 5;
  float startTime = 1.0f;  // min
  float cmcFlow = 1.0f;
  int valveState = 0;  // combo 1494: the value of a valve step, 0 INJECT, 1 LOAD

  bool endHeightEditable() const { return workMode == 0; }
  bool programButtons() const { return workMode == 1; }
  // Valve steps take their value from combo 1494, CMC-pump steps from edit 1014.
  static bool valueIsValve(int operation) { return operation == 0 || operation == 1; }

  void loadInstCond(const InstCondRecord& r);
  // As the extraction page, on the CMC limits and unit.
  bool saveInstCond(InstCondRecord& r, bool compareOnly) const;

 protected:
  float editedValue(int operation) const override;
  void showValue(const PumpProgStep& s) override;
  std::string valueText(const PumpProgStep& s) const override;
  float flow() const override { return cmcFlow; }
  InstCondRecord sendRecord(bool limitsOnly) const override;
  inst::DownloadSteps commands(std::uint8_t address, const InstCondRecord& r,
                               bool limitsOnly) const override;
};

}  // namespace kv
