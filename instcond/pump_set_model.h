#pragma once
// The status panel's pump dialog (242) as a model: the pump page of pump A or pump B (PumpModel)
// and this pump's initial flow. The dialog's exchange keeps the flow within kPumpFlowRange.
#include <cstdint>
#include <string>

#include "data/records.h"
#include "instcond/condition_send.h"
#include "instcond/pump_model.h"

namespace kv {

inline constexpr int kPumpSetFlowEdit = 1068;

struct PumpSetModel {
  explicit PumpSetModel(int index = 0) : pumpIndex(index == 1 ? 1 : 0) {}

  int pumpIndex = 0;           // 0 pump A, 1 pump B
  float elapsedMinutes = 0;    // of the acquisition running when the dialog opened
  float pumpFlow = 3.0f;       // this pump's initial flow, mL/min
  float flowA = 0, flowB = 0;  // both flows as loaded
  PumpModel pump;

  // 62431: "设置泵A" or "设置泵B" (UTF-8).
  std::string caption() const;
  // `pumpConfig` as the status panel knows it (0 only pump A, 1 only pump B, 2 pumps A and B,
  // 3 quaternary unit). Every gradient step goes into the table under its key.
  void LoadInstCond(const InstCondRecord& r, int pumpConfig, float elapsed);
  // Writes the pressure limits and unit and says whether they differed from the record's
  // (limits that fail the check are not written, and count as unchanged); unless compare-only,
  // also this pump's flow (the other's as loaded), the total flow, the proportions, mode and
  // the gradient program (each step taking the total flow, in the table too), and the result
  // is true.
  bool SaveInstCond(InstCondRecord& r, bool compareOnly);
  // OK: limits that fail the check of "设置" are refused (the dialog stays open); a flow above
  // 5.0 mL/min is warned (62351) and sent all the same; while a channel acquires nothing is
  // sent (62433). The plan sends this pump's settings: its limits, then the flows of pumps A
  // and B, then with the quaternary unit (pump A) its proportions.
  SendPlan ok(std::uint8_t address, bool acquiring);
};

}  // namespace kv
