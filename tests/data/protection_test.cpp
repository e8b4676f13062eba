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

TEST_F(Protection, AnEmptyProtectionIsPassedByEmptyEntriesAndAnUnreadableOneByNobody) {
  ASSERT_TRUE(kv::StoreProjectProtect("", ""));
  EXPECT_TRUE(kv::ReadProjectProtect());
  EXPECT_TRUE(kv::VerifyProjectProtect("", ""));
  EXPECT_FALSE(kv::VerifyProjectProtect("", " "));

  // A value of an older program (32 scrambled bytes) or a damaged one: the flag is set, so
  // nothing matches, empty entries included.
  auto key = plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Existing);
  ASSERT_TRUE(key);
  for (const std::string& value : {std::string(32, '\x5A'), std::string("KVP1\0\0\0\0", 8),
                                   std::string("KVP1") + std::string(100, '\0')}) {
    ASSERT_TRUE(key->setBinary("ProjectProtect", value));
    EXPECT_TRUE(kv::ReadProjectProtect());
    EXPECT_FALSE(kv::VerifyProjectProtect("", ""));
  }
  // Clearing the setting is the reset.
  ASSERT_TRUE(kv::ClearProjectProtect());
  EXPECT_TRUE(kv::VerifyProjectProtect("", ""));
}
