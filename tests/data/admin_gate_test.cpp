// The administrator gate: the documented default until it is changed, compared byte for byte,
// a change that needs the current password, and no password text in the settings file. Not run
// under the sanitizers: the key derivation is deliberately slow and reads no files.
#include "data/admin_gate.h"

#include <filesystem>
#include <functional>

#include "audit/audit_log.h"
#include "plat/core/settings.h"
#include "tests/support/temp_home.h"

namespace {

using AdminGate = kv::test::HomeTest;

TEST_F(AdminGate, TheDefaultPasswordAndItsEdgeCases) {
  const std::pair<std::string, bool> entries[] = {
      {"tavo314", true},
      {"TAVO314", false},  // another letter case
      {"Tavo314", false},
      {"tavo314 ", false},  // a trailing blank is not trimmed
      {" tavo314", false},
      {"tavo31", false},
      {"", false},  // the expected text is never empty
      {std::string("tavo314\0", 8), false},
  };
  for (const auto& [typed, passes] : entries) {
    SCOPED_TRACE(typed);
    EXPECT_EQ(kv::adminGatePasses(typed), passes);
  }
}

TEST_F(AdminGate, AChangedPasswordReplacesTheOldOneAndIsStoredOnlyAsAHash) {
  kv::AuditCapture audit;
  kv::ScopedAuditSink sink(audit);
  const std::string next = "\xB9\xDC\xC0\xED-2026";  // "管理-2026" in GBK

  EXPECT_FALSE(kv::changeAdminPassword("wrong", next));  // the current one is asked for
  EXPECT_FALSE(kv::changeAdminPassword("tavo314", ""));  // an empty password is no password
  EXPECT_TRUE(kv::adminGatePasses("tavo314"));

  ASSERT_TRUE(kv::changeAdminPassword("tavo314", next));
  EXPECT_TRUE(kv::adminGatePasses(next));
  EXPECT_FALSE(kv::adminGatePasses("tavo314"));
  restartSettings();  // as after a restart of the program
  EXPECT_TRUE(kv::adminGatePasses(next));
  EXPECT_FALSE(kv::adminGatePasses("tavo314"));

  const std::string settings = read(home_ + "/settings/registry.txt");
  ASSERT_NE(settings, "<missing>");
  EXPECT_NE(settings.find("AdminPassword"), std::string::npos);
  for (const std::string& secret : {std::string("tavo314"), next, std::string("2026")})
    EXPECT_EQ(settings.find(secret), std::string::npos) << secret;
  EXPECT_TRUE(audit.entries().empty());  // nothing logged
}

// The settings file with the value's line removed, as the message tells the administrator.
std::string withoutPasswordLine(const std::string& text) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t nl = text.find('\n', at);
    const std::size_t end = nl == std::string::npos ? text.size() : nl + 1;
    if (text.compare(at, 16, "\"AdminPassword\"=") != 0) out += text.substr(at, end - at);
    at = end;
  }
  return out;
}

// A stored password that cannot be used shuts the gate to every entry, the default and the
// password that was set alike, and names the file whose line to remove; removing that line
// brings the default back.
TEST_F(AdminGate, ADamagedStoredPasswordRefusesEveryEntryUntilItsLineIsRemoved) {
  const std::string settings = home_ + "/settings/registry.txt";
  struct Damage {
    const char* name;
    std::function<void(std::string& hash)> damage;  // the stored bytes, or the file's text
    bool setAside;  // the damage leaves the settings file unparsable: the store sets it aside
  };
  const Damage rows[] = {
      {"cut short", [](std::string& h) { h.resize(20); }, false},
      {"no hash record", [](std::string& h) { h = "tavo314"; }, false},
      {"another marker", [](std::string& h) { h[0] = 'X'; }, false},
      {"an absurd iteration count", [](std::string& h) { h[7] = char(0x7F); }, false},
      {"a text value", nullptr, false},
      {"a broken line", nullptr, true},
  };
  const std::string set = "lab-2026";
  for (const Damage& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove_all(home_ + "/settings");
    restartSettings();
    ASSERT_TRUE(kv::changeAdminPassword("tavo314", set));
    auto key = plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Existing);
    ASSERT_TRUE(key);
    std::string hash = *key->getBinary(kv::kAdminPasswordValue);
    std::string damagedFile = settings;
    if (row.damage) {
      row.damage(hash);
      ASSERT_TRUE(key->setBinary(kv::kAdminPasswordValue, hash));
    } else if (!row.setAside) {
      ASSERT_TRUE(key->setSz(kv::kAdminPasswordValue, "tavo314"));
    } else {
      std::string text = read(settings);
      const std::size_t at = text.find("\"AdminPassword\"=hex:");
      ASSERT_NE(at, std::string::npos) << text;
      text.replace(at + 20, 2, "zz");  // no hex digits
      write(settings, text);
      damagedFile = settings + ".bad";
    }
    restartSettings();
    for (const std::string& typed : {std::string("tavo314"), set, hash})
      EXPECT_FALSE(kv::adminGatePasses(typed)) << typed;
    EXPECT_FALSE(kv::changeAdminPassword("tavo314", "other"));
    EXPECT_EQ(kv::damagedAdminPassword(), damagedFile);

    // The reset: the value's line goes from the file the message names.
    write(damagedFile, withoutPasswordLine(read(damagedFile)));
    restartSettings();
    EXPECT_EQ(kv::damagedAdminPassword(), std::nullopt);
    EXPECT_TRUE(kv::adminGatePasses("tavo314"));
    EXPECT_FALSE(kv::adminGatePasses(set));
  }
}

}  // namespace
