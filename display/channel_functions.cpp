/*
 * Keeps the two channel functions in the settings and checks the moving-average input. Saving and
 * loading use the same value names, numbered 1 and 2 for records 0 and 1. The four factors travel
 * as one comma-separated text, so they return with three decimals at most.
 */
#include "display/channel_functions.h"

#include <vector>

#include "plat/core/format.h"
#include "plat/core/gbk.h"
#include "plat/core/settings.h"

namespace kv {

std::string FuncParaText(const ChlFuncRecord& r) {
  // A factor of 1.23456 is stored as "1.235" and one of 0.0004 as "0.000", which loads as 0.
  return plat::fmt("%.3f,%.3f,%.3f,%.3f,", r.a, r.b, r.c, r.d);
}

bool SaveChlFuncs(const ChlFuncPair& funcs) {
  std::optional<plat::reg::Key> key =
      plat::reg::openKey(plat::SettingsKeys::function(), plat::reg::Open::Create);
  if (!key) return false;
  bool ok = true;
  for (int k = 0; k < 2; ++k) {
    const ChlFuncRecord& r = funcs[static_cast<std::size_t>(k)];
    const std::string n = std::to_string(k + 1);
    // The write stands before "&& ok", so one failed value does not keep the later ones from being
    // written.
    ok = key->setDword("UseFunc" + n, static_cast<std::uint32_t>(r.enabled)) && ok;
    ok = key->setDword("FuncType" + n, static_cast<std::uint32_t>(r.type)) && ok;
    ok = key->setSz("FuncPara" + n, FuncParaText(r)) && ok;
    ok = key->setSz("YUnit" + n, plat::getField(r.unit)) && ok;
  }
  return ok;
}

void LoadChlFuncs(ChlFuncPair& funcs) {
  std::optional<plat::reg::Key> key =
      plat::reg::openKey(plat::SettingsKeys::function(), plat::reg::Open::Existing);
  // Without the key the records keep what the caller put in them.
  if (!key) return;
  for (int k = 0; k < 2; ++k) {
    ChlFuncRecord& r = funcs[static_cast<std::size_t>(k)];
    const std::string n = std::to_string(k + 1);
    if (auto v = key->getDword("UseFunc" + n)) r.enabled = static_cast<std::int32_t>(*v);
    if (auto v = key->getDword("FuncType" + n)) r.type = static_cast<std::int32_t>(*v);
    if (auto v = key->getSz("FuncPara" + n)) {
      const std::vector<double> p = plat::parseFloatList(*v);
      float* dst[4] = {&r.a, &r.b, &r.c, &r.d};
      // A short list leaves the remaining factors unchanged; values after the fourth are ignored.
      for (std::size_t i = 0; i < p.size() && i < 4; ++i) *dst[i] = static_cast<float>(p[i]);
    }
    if (auto v = key->getSz("YUnit" + n)) plat::setField(r.unit, *v);
  }
}

bool AcceptMovingAvg(MovingAvgParams& p) {
  // Equal ends are accepted. A refusal comes before the time is raised, so it changes nothing.
  if (p.start > p.end) return false;
  if (p.timeMs < 100) p.timeMs = 100;
  return true;
}

}  // namespace kv
