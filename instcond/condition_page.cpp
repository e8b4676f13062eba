#include "instcond/condition_page.h"

#include "instcond/texts.h"
#include "data/float_math.h"
#include "instcond/condition_library.h"
#include "plat/core/format.h"

namespace kv {

std::string flowText(float flow) {
  // The member holds a value the edit accepted; its shortest text that the edit accepts again.
  for (const char* format : {"%.1f", "%.3f"}) {
    std::string text = plat::fmt(format, double(flow));
    if (kPumpFlowRange.contains(plat::atofC(text))) return text;
  }
  return plat::fmt("%g", double(flow));
}

std::optional<Notice> checkNewConditionName(std::string_view name,
                                            const ConditionLibrary& library) {
  if (name.empty())
    return Notice{txt::instcond::enterConditionName.key(), {}, condition_control::kName};
  // The record keeps the first 19 bytes: a name that equals a stored one only once cut is taken.
  if (library.FindInstCond(plat::cutGbk(name, kConditionNameBytes), nullptr))
    return Notice{txt::instcond::duplicateConditionName.key(), {}, condition_control::kName};
  return std::nullopt;
}

void ConditionPageModel::takeTotalFlow() {
  for (std::size_t i = 0; i < pump.table.size(); ++i) {
    PumpGradStep* s = pump.table.at(i);
    if (FloatEqual(s->StepFlow, pump.totalFlow)) break;
    s->StepFlow = pump.totalFlow;
  }
}

}  // namespace kv
