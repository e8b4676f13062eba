/*
 * Moves the solvent dialog's values to and from one settings key, the volumes as comma-separated
 * lists, the limit as decimal text and the mask as a DWORD, checks them and words the reset
 * question.
 */
#include "instrument/solvent_settings.h"

#include <string_view>

#include "instrument/texts.h"
#include "data/text_lists.h"
#include "plat/core/format.h"
#include "plat/core/settings.h"
#include "plat/core/strings.h"

namespace inst {

namespace {
constexpr std::string_view kTotalValue = "SolventTotal", kActualValue = "SolventActual",
                           kMaskValue = "SolventMask", kLowerLimitValue = "SolventLowerLimit";
std::string listText(const std::array<int, 4>& v) {
  return plat::fmt("%d,%d,%d,%d", v[0], v[1], v[2], v[3]);
}
}  // namespace

void SolventSettings::load() {
  const auto key = plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Existing);
  if (!key) return;
  if (const auto t = key->getSz(kTotalValue)) kv::ParseIntList(*t, total);
  if (const auto a = key->getSz(kActualValue)) kv::ParseIntList(*a, actual);
  if (const auto m = key->getDword(kMaskValue)) mask = *m;
  const auto limit = key->getSz(kLowerLimitValue);
  // A missing limit does not keep the default of 100; the resulting 0 is what notPositive()
  // reports as kLimitEntry.
  lowerLimit = limit ? plat::atoiC(*limit) : 0;
}

std::optional<int> SolventSettings::notPositive() const {
  // Capacities come before the limit: with a second capacity of 0 and a limit of 0 the answer is
  // 1.
  for (int i = 0; i < 4; ++i)
    if (total[std::size_t(i)] <= 0) return i;
  if (lowerLimit <= 0) return kLimitEntry;
  return std::nullopt;
}

bool SolventSettings::save() const {
  auto key = plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Create);
  if (!key) return false;
  bool ok = key->setSz(kTotalValue, listText(total));
  // The write stands before && so that it runs even when an earlier one failed.
  ok = key->setSz(kActualValue, listText(actual)) && ok;
  ok = key->setDword(kMaskValue, mask) && ok;
  ok = key->setSz(kLowerLimitValue, plat::fmt("%d", lowerLimit)) && ok;
  return ok;
}

std::string solventResetQuestion(int bottle) {
  // The letter follows the bottle number: 2 gives 'C'.
  return plat::fmt(plat::text(txt::instrument::askResetSolvent), char('A' + (bottle & 3)));
}

}  // namespace inst
