/*
 * Checks the texts typed for the column oven and, with the derivatisation unit, for its oven and
 * micro pump, then turns them into instrument steps. ok works in passes: the texts are parsed and
 * checked, then the values are stored, then the steps are built from a temporary record that
 * SaveInstCond fills. derivUnit decides throughout whether the second and third values take part,
 * so it has to be set before these calls.
 */
#include "instcond/column_oven_model.h"

#include <vector>

#include "plat/core/texts.h"
#include "instcond/texts.h"
#include "plat/core/format.h"

namespace kv {

void ColumnOvenModel::LoadInstCond(const InstCondRecord& r) {
  ovenTemp = r.OvenTemp;
  if (!derivUnit) return;
  derivTemp = r.derivTemp;
  microPumpFlow = r.microPumpFlow;
}

void ColumnOvenModel::SaveInstCond(InstCondRecord& r) const {
  r.OvenTemp = ovenTemp;
  if (!derivUnit) return;
  r.derivTemp = derivTemp;
  r.microPumpFlow = microPumpFlow;
}

SendPlan ColumnOvenModel::ok(std::uint8_t address, std::string_view ovenText,
                             std::string_view derivText, std::string_view microPumpText,
                             bool acquiring) {
  namespace c = column_oven_control;
  struct Entry {
    std::string_view text;
    int control;
    std::int64_t maxTenths;
    plat::TextId tooHigh;
    float* value;
  };
  // Limits are in tenths, so 800 means 80.0: a typed 80.0 gives 800 and passes the test below,
  // while 80.1 gives 801 and is refused.
  std::vector<Entry> entries{{ovenText, c::kOvenTemp, 800, txt::instcond::ovenTooHot, &ovenTemp}};
  if (derivUnit) {
    entries.push_back({derivText, c::kDerivTemp, 1800, txt::instcond::derivTooHot, &derivTemp});
    entries.push_back(
        {microPumpText, c::kMicroPumpFlow, 60, txt::instcond::microPumpTooFast, &microPumpFlow});
  }
  SendPlan plan;
  std::vector<std::int64_t> tenths;
  for (const Entry& e : entries) {
    const auto t = plat::parseTenths(e.text);
    if (!t) {
      plan.refusal = Notice{txt::core::enterNumber.key(), {}, e.control};  // not a number
    } else if (*t < 0) {
      // Below zero, as the condition page refuses it: the framework's range message.
      plan.refusal = Notice{txt::core::enterNumberBetween.key(),
                            {"0", plat::fmt("%.1f", double(e.maxTenths) / 10)},
                            e.control};
    } else if (*t > e.maxTenths) {
      plan.refusal = Notice{e.tooHigh.key(), {}, e.control};
    }
    // Leaving at the first refused entry keeps the members unchanged, since nothing is stored
    // until the loop has finished.
    if (plan.refusal) return plan;
    tenths.push_back(*t);
  }
  // The values hold what was typed; while a channel acquires they are kept, not sent.
  for (std::size_t i = 0; i < entries.size(); ++i) *entries[i].value = float(tenths[i]) / 10.0f;
  if (acquiring) {
    plan.refusal = acquiringNotice();
    return plan;
  }
  InstCondRecord sent;
  SaveInstCond(sent);
  plan.steps = inst::ovenSteps(address, sent);
  if (derivUnit) {
    const inst::DownloadSteps deriv = inst::derivSteps(address, sent);
    plan.steps.insert(plan.steps.end(), deriv.begin(), deriv.end());
  }
  return plan;
}

}  // namespace kv
