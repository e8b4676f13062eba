#include "instrument/solvent_model.h"

#include <cstdlib>
#include <limits>

#include "data/text_lists.h"
#include "plat/core/format.h"
#include "plat/core/settings.h"

namespace inst {

namespace {

constexpr std::string_view kLowerLimitValue = "SolventLowerLimit";
constexpr std::string_view kActualValue = "SolventActual";
constexpr std::string_view kMaskValue = "SolventMask";

std::optional<plat::reg::Key> settingsKey(plat::reg::Open mode) {
  return plat::reg::openKey(plat::SettingsKeys::settings(), mode);
}

// A volume less what was pumped, kept within int (counters are 16-bit, volumes typed).
int lessBy(int volume, long long pumped) {
  const long long v = static_cast<long long>(volume) - pumped;
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(v);
}

}  // namespace

void SolventModel::LoadSolventSettings() {
  lowerLimit_ = 0;
  if (const auto key = settingsKey(plat::reg::Open::Existing)) {
    if (const auto limit = key->getSz(kLowerLimitValue)) lowerLimit_ = plat::atoiC(*limit);
    if (const auto list = key->getSz(kActualValue)) kv::ParseIntList(*list, actual_);
  }
  for (int i = 0; i < 4; ++i) CheckSolventLevel(i);
  readMask();
}

void SolventModel::readMask() {
  if (const auto key = settingsKey(plat::reg::Open::Existing))
    if (const auto mask = key->getDword(kMaskValue)) mask_ = *mask;
}

void SolventModel::CheckSolventLevel(int bottle) {
  const std::uint32_t bit = 1u << index(bottle);
  lowBits_ &= ~bit;
  if (actual(bottle) >= lowerLimit_) return;
  lowBits_ |= bit;
  if (IsStopOnLow() && actions_.pumpState(bottle) != 0) actions_.stopPump(bottle);
}

std::optional<int> SolventModel::blockingBottle() const {
  if ((mask_ & SolventSettings::kBlockAnalysis) == 0) return std::nullopt;
  // Only a pump that reports running draws from its bottle; one never seen does not.
  for (int i = 0; i < 4; ++i)
    if (isLow(i) && actions_.pumpState(i) >= 1) return i;
  return std::nullopt;
}

std::string SolventModel::volumeText(int bottle) const {
  return plat::fmt("%d mL", actual(bottle));
}

bool SolventModel::SaveSolventActual() const {
  auto key = settingsKey(plat::reg::Open::Create);
  return key && key->setSz(kActualValue, plat::fmt("%d,%d,%d,%d", actual_[0], actual_[1],
                                                   actual_[2], actual_[3]));
}

void SolventModel::CheckSolventWarnings() {
  for (int i = 0; i < 4; ++i)
    if (static_cast<long long>(actual(i)) < 2LL * lowerLimit_) actions_.sendSolventWarning(i);
}

bool SolventModel::onMinute() {
  const bool saved = SaveSolventActual();
  CheckSolventWarnings();
  return saved;
}

void SolventModel::onSealVolume(int bottle, int previous, int now) {
  if (previous == 0 || now == previous) return;
  // A counter that falls was reset at the pump: nothing was pumped back into the bottle.
  if (now > previous) actual_[index(bottle)] = lessBy(actual(bottle), now - previous);
  CheckSolventLevel(bottle);
}

void SolventModel::applyDialog(const std::array<int, 4>& actual, int lowerLimit) {
  actual_ = actual;
  lowerLimit_ = lowerLimit;
  // The dialog has just written the mask: what the analyst ticked holds from now on.
  readMask();
  for (int i = 0; i < 4; ++i) CheckSolventLevel(i);
}

}  // namespace inst
