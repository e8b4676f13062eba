// The administrator gate: the documented default until it is changed, compared byte for byte,
// a change that needs the current password, and no password text in the settings file. Not run
// under the sanitizers: the key derivation is deliberately slow and reads no files.
#include "data/admin_gate.h"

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

TEST_F(AdminGate, ADamagedValueFallsBackToTheDefault) {
  auto key = plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Create);
  ASSERT_TRUE(key->setBinary(kv::kAdminPasswordValue, "tavo314"));  // no hash record
  EXPECT_TRUE(kv::adminGatePasses("tavo314"));
  EXPECT_FALSE(kv::adminGatePasses("x"));
}

}  // namespace
