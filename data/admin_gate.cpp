#include "data/admin_gate.h"

#include <algorithm>
#include <exception>
#include <string>

#include "plat/core/files.h"
#include "plat/core/gbk.h"
#include "plat/core/identity.h"
#include "plat/core/settings.h"

namespace kv {

namespace {

// The documented default, until the password is changed.
constexpr std::string_view kDefaultPassword = "tavo314";
// A settings file set aside as unparsable is read only this far.
constexpr std::uint64_t kSetAsideBytes = 16 * 1024 * 1024;

// What the settings hold of the password.
struct Stored {
  std::optional<std::string> hash;       // a stored password
  std::optional<std::string> damagedIn;  // the file of a value that cannot be used
};
Stored damaged(std::string file) {
  Stored s;
  s.damagedIn = std::move(file);
  return s;
}

bool namesValue(std::string_view name) { return plat::equalsNoCase(name, kAdminPasswordValue); }

// Whether a settings file set aside as unparsable held the password: it was then lost with it.
bool setAsideFileHeldIt(const std::string& path) {
  const auto text = plat::fs::readFile(path, kSetAsideBytes);
  if (!text) return false;
  const std::string head = "\"" + std::string(kAdminPasswordValue) + "\"=";
  std::string_view rest = *text;
  while (!rest.empty()) {
    const std::size_t nl = rest.find('\n');
    const std::string_view line = rest.substr(0, nl);
    if (line.size() >= head.size() && plat::equalsNoCase(line.substr(0, head.size()), head))
      return true;
    rest.remove_prefix(nl == std::string_view::npos ? rest.size() : nl + 1);
  }
  return false;
}

Stored stored() {
  const auto store = plat::reg::Store::user();
  if (!store->readable()) return damaged(store->filePath());
  if (auto key = plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Existing)) {
    const std::vector<std::string> names = key->enumValues();
    if (std::ranges::any_of(names, namesValue)) {
      auto hash = key->getBinary(kAdminPasswordValue, 4096);
      if (!hash || !plat::isPasswordRecord(*hash)) return damaged(store->filePath());
      Stored s;
      s.hash = std::move(hash);
      return s;
    }
  }
  const std::string setAside = store->filePath() + ".bad";
  if (setAsideFileHeldIt(setAside)) return damaged(setAside);
  return {};
}

}  // namespace

std::optional<std::string> damagedAdminPassword() { return stored().damagedIn; }

bool adminGatePasses(std::string_view typedGbk) {
  if (typedGbk.empty()) return false;
  const Stored s = stored();
  if (s.damagedIn) return false;  // closed until the value is removed
  if (s.hash) return plat::passwordMatches(typedGbk, *s.hash).value_or(false);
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
