#pragma once
// The condition page (dialog 227) as a model: the descriptive texts of a condition, the column
// oven and the initial flows of pumps A and B, over the pump part (PumpModel). The page's edits
// exchange with these members; the checks and texts the page needs are here.
#include <string>
#include <string_view>

#include "instcond/condition_limits.h"
#include "instcond/condition_notice.h"
#include "instcond/pump_model.h"
#include "plat/core/gbk.h"

namespace kv {

class ConditionLibrary;

// The longest condition name the record holds, in GBK bytes (edit 1141 takes no more).
inline constexpr std::size_t kConditionNameBytes = 19;

namespace condition_control {
inline constexpr int kName = 1141;
inline constexpr int kFlowA = 1068;
inline constexpr int kFlowB = 1262;
inline constexpr int kChooseCondition = 1043;
}  // namespace condition_control

// A flow as its edit shows it: "%.1f", unless that text lies outside the flow range (9.96 would
// show "10.0" and then be refused); then "%.3f".
std::string flowText(float flow);

// The name check of a new condition: 62061 for an empty name, 62035 for one the library holds
// once cut to what the record stores. Focus on the name edit.
std::optional<Notice> checkNewConditionName(std::string_view name, const ConditionLibrary& library);

struct ConditionPageModel {
  plat::gbk name;
  plat::gbk instName;
  plat::gbk columnModel;
  plat::gbk columnSpec;
  plat::gbk mobilePhase;
  float ovenTemp = 30.0f;
  float flowA = 1.0f;
  float flowB = 1.0f;
  // Two values of the record no page shows, carried from the record loaded.
  float reservedA = 0;
  float reservedB = 0;
  bool condChoice = false;  // "..." chooses a stored condition (the project wizard)
  PumpModel pump;

  // A condition with a name keeps it on this page: the name edit is greyed.
  bool nameEditable() const { return name.empty(); }
  // Pump B's flow is shown only while pump B reports its status.
  static bool showsPumpBFlow(bool pumpBAlive) { return pumpBAlive; }

  // What the page's save does after the exchange: each gradient step takes the total flow,
  // up to the first step that has it already.
  void takeTotalFlow();
};

}  // namespace kv
