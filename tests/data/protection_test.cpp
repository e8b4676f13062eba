// Project protection: salted slow hashes in the settings store. Not run under the sanitizers:
// the key derivation is deliberately slow and reads no files.
#include "data/project_files.h"
#include "tests/support/temp_home.h"
#include "plat/core/settings.h"

using Protection = kv::test::HomeTest;

TEST_F(Protection, ProtectionStoresSaltedHashesOnly) {
  EXPECT_FALSE(kv::ReadProjectProtect());
  EXPECT_TRUE(kv::VerifyProjectProtect("", ""));  // nothing stored: empty entries match
  EXPECT_FALSE(kv::VerifyProjectProtect("admin", ""));

  ASSERT_TRUE(kv::StoreProjectProtect("admin", "s3cret"));
  EXPECT_TRUE(kv::ReadProjectProtect());
  EXPECT_TRUE(kv::VerifyProjectProtect("admin", "s3cret"));
  EXPECT_FALSE(kv::VerifyProjectProtect("admin", "s3cre"));
  EXPECT_FALSE(kv::VerifyProjectProtect("Admin", "s3cret"));
  const auto key = plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Existing);
  ASSERT_TRUE(key);
  const std::string stored = key->getBinary("ProjectProtect").value_or("");
  EXPECT_EQ(stored.find("s3cret"), std::string::npos);
  EXPECT_EQ(stored.find("admin"), std::string::npos);
  ASSERT_TRUE(kv::StoreProjectProtect("admin", "s3cret"));
  EXPECT_NE(key->getBinary("ProjectProtect").value_or(""), stored);  // a new salt each time

  kv::ClearProjectProtect();
  EXPECT_FALSE(kv::ReadProjectProtect());
}

TEST_F(Protection, ProtectionKeepsTheSixteenByteCutAndTheFirstBlankRule) {
  ASSERT_TRUE(kv::StoreProjectProtect(std::string(17, 'u'), "pw"));
  EXPECT_FALSE(kv::VerifyProjectProtect(std::string(17, 'u'), "pw"));  // stored cut: never matches
  EXPECT_TRUE(kv::VerifyProjectProtect(std::string(16, 'u'), "pw"));
  ASSERT_TRUE(kv::StoreProjectProtect(std::string(16, 'u'), "two words"));
  EXPECT_TRUE(kv::VerifyProjectProtect(std::string(16, 'u'), "two"));
  EXPECT_FALSE(kv::VerifyProjectProtect(std::string(16, 'u'), "two words"));
}
