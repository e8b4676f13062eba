#include "data/admin_gate.h"

#include <exception>
#include <optional>
#include <string>

#include "plat/core/identity.h"
#include "plat/core/settings.h"

namespace kv {

namespace {

// The documented default, until the password is changed.
constexpr std::string_view kDefaultPassword = "tavo314";

std::optional<std::string> storedHash() {
  auto key = plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Existing);
  if (!key) return std::nullopt;
  return key->getBinary(kAdminPasswordValue, 4096);
}

}  // namespace

bool adminGatePasses(std::string_view typedGbk) {
  if (typedGbk.empty()) return false;
  if (const auto stored = storedHash())
    if (const auto match = plat::passwordMatches(typedGbk, *stored)) return *match;
  // No password stored (or a damaged value, which only the settings file's owner can write):
  // the default holds.
  return plat::constantTimeEqual(typedGbk, kDefaultPassword);
}

bool changeAdminPassword(std::string_view currentGbk, std::string_view newGbk) {
  if (newGbk.empty() || !adminGatePasses(currentGbk)) return false;
  std::string hash;
  try {
    hash = plat::hashPassword(newGbk);
  } catch (const std::exception&) {
    return false;  // no random salt to be had
  }
  auto key = plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Create);
  return key && key->setBinary(kAdminPasswordValue, hash);
}

}  // namespace kv
