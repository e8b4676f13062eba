/*
 * Checks a registry-like store of keys and typed values kept in one text file, and the key names
 * built for a program instance. Tests open a store on the file, open a key in it, then read or
 * write values; a change goes through to the file, where other stores on it must see it at once.
 * Further tests run two writing processes, feed in damaged and hand-written files, and compare the
 * exact text produced. The key names depend on an instance suffix shared by the whole process, so
 * it must be set before they are read.
 */
#include "plat/core/settings.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/core/files.h"
#include "tests/support/temp_home.h"

namespace fs = plat::fs;
namespace reg = plat::reg;
using kv::test::TempHome;

namespace {

// Gives each test its own temporary home, so the registry file does not exist until a test creates
// it.
class Settings : public ::testing::Test {
 protected:
  std::string file() const { return tmp_ / "settings/registry.txt"; }
  // Callers often drop this pointer at once, as in store()->openKey(...), and go on using the key,
  // so a key must keep working without the caller holding its store.
  std::shared_ptr<reg::Store> store() { return reg::Store::open(file()); }
  TempHome tmp_;
};

TEST_F(Settings, MissingEmptyAndTooLong) {
  auto key = store()->openKey("Software\\Kv7400\\settings", reg::Open::Create);
  ASSERT_TRUE(key);
  // With a buffer size, getSz reports a status beside the text; without one it returns an
  // optional. Both must tell a missing value from the empty one stored next.
  EXPECT_EQ(key->getSz("Folder", 260).status, reg::SzStatus::Missing);
  EXPECT_FALSE(key->getSz("Folder").has_value());
  EXPECT_FALSE(key->getDword("Folder").has_value());

  ASSERT_TRUE(key->setSz("Folder", ""));
  auto empty = key->getSz("Folder", 260);
  EXPECT_EQ(empty.status, reg::SzStatus::Ok);
  EXPECT_EQ(empty.text, "");

  // "ab" + two GBK characters = 6 bytes; a buffer must hold them and the terminator.
  const std::string text = "ab\xD1\xF9\xC6\xB7";
  ASSERT_TRUE(key->setSz("Name", text));
  // The room for text is buf - 1. With buf 6 that is 5 bytes, "ab", one whole character and half
  // of the next, so the half is dropped and 4 bytes remain. With buf 4 the room is 3 and just "ab"
  // is left. Zero needs its own care, since 0 - 1 would wrap around in size_t.
  struct Case {
    std::size_t buf;
    reg::SzStatus status;
    std::string text;
  } cases[] = {
      {7, reg::SzStatus::Ok, text},
      {6, reg::SzStatus::TooLong, "ab\xD1\xF9"},  // 5 bytes of room: never half a character
      {5, reg::SzStatus::TooLong, "ab\xD1\xF9"},
      {4, reg::SzStatus::TooLong, "ab"},
      {1, reg::SzStatus::TooLong, ""},
      {0, reg::SzStatus::TooLong, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.buf);
    // The value was stored as "Name": value names match without case.
    auto r = key->getSz("name", c.buf);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.text, c.text);
  }
  // A lone lead byte left by a careless cut is not stored.
  ASSERT_TRUE(key->setSz("Cut", "ab\xD1"));
  EXPECT_EQ(key->getSz("Cut"), "ab");
  // 0x20 cannot be a GBK trail byte, and this broken pair lies inside the text. Trimming is for a
  // lead byte left at the very end.
  EXPECT_FALSE(key->setSz("Bad", "a\xD1\x20z"));  // not GBK: refused, not mangled
  EXPECT_FALSE(key->getSz("Bad").has_value());
}

TEST_F(Settings, KeyExistenceIsObservable) {
  // Looking up a key, or opening it as Existing, must not create the file as a side effect.
  EXPECT_FALSE(store()->keyExists("Software\\Kv7400\\settings"));
  EXPECT_FALSE(store()->openKey("Software\\Kv7400\\settings", reg::Open::Existing));
  EXPECT_FALSE(fs::exists(file()));

  ASSERT_TRUE(store()->openKey("Software\\Kv7400\\settings", reg::Open::Create));
  auto fresh = store();  // another process's view: the empty key was persisted
  // Creating the key also created its parents. Case and outer backslashes do not matter, but a
  // component must match in full: "Kv740" is no key.
  EXPECT_TRUE(fresh->keyExists("SOFTWARE\\kv7400\\Settings"));
  EXPECT_TRUE(fresh->keyExists("Software\\Kv7400"));
  EXPECT_TRUE(fresh->keyExists("\\Software\\Kv7400\\"));
  EXPECT_FALSE(fresh->keyExists("Software\\Kv740"));
  EXPECT_TRUE(fresh->openKey("software\\KV7400\\SETTINGS", reg::Open::Existing));

  // '-' (2D) sorts before '\' (5C), so in byte order "device-x" falls between "device" and
  // "device\0". Listing must still give "device" once, and deleting "device" must spare
  // "device-x".
  ASSERT_TRUE(fresh->openKey("software\\Kv7400\\device\\0", reg::Open::Create));
  ASSERT_TRUE(fresh->openKey("software\\Kv7400\\device\\1", reg::Open::Create));
  ASSERT_TRUE(fresh->openKey("software\\Kv7400\\device-x", reg::Open::Create));
  auto product = fresh->openKey("Software\\Kv7400", reg::Open::Existing);
  ASSERT_TRUE(product);
  // Direct children alone are listed, without "0" and "1", and not in order of creation:
  // "settings" was made first and comes last.
  EXPECT_EQ(product->enumSubkeys(), (std::vector<std::string>{"device", "device-x", "settings"}));

  // Deleting a key takes its subkeys along, and a new store must see that. Deleting it again
  // reports false.
  EXPECT_TRUE(fresh->deleteKey("Software\\Kv7400\\DEVICE"));
  EXPECT_FALSE(store()->keyExists("software\\Kv7400\\device\\1"));
  EXPECT_TRUE(store()->keyExists("software\\Kv7400\\device-x"));
  EXPECT_FALSE(fresh->deleteKey("Software\\Kv7400\\device"));

  // A GBK character whose trail byte is '\' is one key name, not two.
  ASSERT_TRUE(fresh->openKey("Software\\\xCA\x5C", reg::Open::Create));
  // The listing shows "Kv7400" as first written, although later calls spelt it differently.
  EXPECT_EQ(fresh->openKey("Software", reg::Open::Existing)->enumSubkeys(),
            (std::vector<std::string>{"Kv7400", "\xCA\x5C"}));

  // Outer backslashes are tolerated, but nothing may be left empty between them: no name at all,
  // an empty component in the middle and a control character are each refused.
  for (const char* bad : {"", "\\", "a\\\\b", "a\nb"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(bad)));
    EXPECT_FALSE(fresh->openKey(bad, reg::Open::Create)) << bad;
  }
}

TEST_F(Settings, APathEndingInALoneLeadByteNamesNoKey) {
  // "ab" + the character CA 5C + "cd" is one key name; its first bytes with the lead byte CA
  // are no key, and must not reach it through the trail byte '\'.
  auto s = store();
  ASSERT_TRUE(
      s->openKey("Software\\ab\xCA\x5C"
                 "cd",
                 reg::Open::Create));
  EXPECT_FALSE(s->keyExists("Software\\ab\xCA"));
  EXPECT_FALSE(s->openKey("Software\\ab\xCA", reg::Open::Existing));
  EXPECT_FALSE(s->deleteKey("Software\\ab\xCA"));
  // Asks a new store, so the refused deletion is known to have left the file's copy of the key
  // alone.
  EXPECT_TRUE(
      store()->keyExists("Software\\ab\xCA\x5C"
                         "cd"));
}

TEST_F(Settings, ValuesRoundTripInTheDocumentedFormat) {
  auto key = store()->openKey("Software\\Kv7400\\settings", reg::Open::Create);
  ASSERT_TRUE(key);
  ASSERT_TRUE(key->setDword("Color", 0x00ff8000u));
  ASSERT_TRUE(key->setSz("Path", "D:\\data_vu \"\xD1\xF9\"\n\t\x01"));
  // The length is given because the zero byte would otherwise end the string after 1a.
  ASSERT_TRUE(key->setBinary("Protect", std::string("\x1a\x00\xff", 3)));
  ASSERT_TRUE(key->setBinary("Empty", ""));
  ASSERT_TRUE(key->setDword("COLOR", 7));  // the same value, named without case

  EXPECT_EQ(fs::readFile(file()),
            "[Software]\n"
            "\n"
            "[Software\\Kv7400]\n"
            "\n"
            "[Software\\Kv7400\\settings]\n"
            "\"Color\"=dword:00000007\n"
            "\"Path\"=sz:\"D:\\\\data_vu \\\"\xE6\xA0\xB7\\\"\\n\\t\\u0001\"\n"
            "\"Protect\"=hex:1a,00,ff\n"
            "\"Empty\"=hex:\n");

  auto other = store()->openKey("software\\kv7400\\SETTINGS", reg::Open::Existing);
  ASSERT_TRUE(other);
  EXPECT_EQ(other->getDword("color"), 7u);
  EXPECT_EQ(other->getSz("path"), "D:\\data_vu \"\xD1\xF9\"\n\t\x01");
  EXPECT_EQ(other->getBinary("protect"), std::string("\x1a\x00\xff", 3));
  EXPECT_EQ(other->getBinary("Empty"), "");
  // Three bytes do not fit a limit of 2. Binary data is then withheld altogether, where getSz
  // would return a shortened text.
  EXPECT_FALSE(other->getBinary("protect", 2).has_value());
  EXPECT_FALSE(other->getDword("Path").has_value());  // another type counts as missing
  EXPECT_EQ(other->getSz("Color", 10).status, reg::SzStatus::Missing);
  EXPECT_EQ(other->enumValues(), (std::vector<std::string>{"Color", "Path", "Protect", "Empty"}));

  ASSERT_TRUE(other->setSz("Euro", "\x80 \xCA\x5C"));  // '\' as a trail byte stays in its character
  // Read through the key of the first store, which must pick up what the other one wrote.
  EXPECT_EQ(key->getSz("euro"), "\x80 \xCA\x5C");

  EXPECT_TRUE(other->deleteValue("PATH"));
  EXPECT_FALSE(other->deleteValue("PATH"));
  EXPECT_FALSE(key->getSz("Path").has_value());  // the first store sees the change
}

TEST_F(Settings, ReadsSeeTheOtherStationsWrites) {
  auto a = store();
  auto b = store();
  auto ka = a->openKey("Software\\Kv7400\\settings", reg::Open::Create);
  // Existing succeeds here just because the line above has already created the key.
  auto kb = b->openKey("Software\\Kv7400\\settings", reg::Open::Existing);
  ASSERT_TRUE(ka && kb);
  // A number is written as eight hex digits, here 00000000 to 00000013, so the file length never
  // changes between rounds. A reader that compared sizes alone would return a stale number.
  for (std::uint32_t i = 0; i < 20; ++i) {  // same size each time: the file identity still changes
    ASSERT_TRUE(kb->setDword("Channel", i));
    EXPECT_EQ(ka->getDword("Channel"), i);
  }
  ASSERT_TRUE(b->deleteKey("Software"));
  EXPECT_FALSE(ka->getDword("Channel").has_value());
  // Writing through a key whose path was deleted must fail, not bring the key back.
  EXPECT_FALSE(ka->setDword("Channel", 1));  // the key is gone
}

TEST_F(Settings, TwoProcessesWritingAtOnceLoseNothing) {
  constexpr int writes = 200;
  // The key must exist before the fork, because both writers open it as Existing.
  ASSERT_TRUE(store()->openKey("Software\\Kv7400\\settings", reg::Open::Create));
  auto writeMany = [&](const std::string& prefix) {
    // Runs after the fork, so each process opens a store of its own instead of sharing one set up
    // by the parent.
    auto s = store();
    auto key = s->openKey("Software\\Kv7400\\settings", reg::Open::Existing);
    if (!key) return false;
    for (int i = 0; i < writes; ++i)
      if (!key->setDword(prefix + std::to_string(i), static_cast<std::uint32_t>(i))) return false;
    return true;
  };
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // _exit ends the child without running the destructors of its copied fixture or going on with
  // the rest of the test.
  if (child == 0) ::_exit(writeMany("child") ? 0 : 1);
  // The result is kept and checked after waitpid: a fatal assertion here would return from the
  // test and leave the child unwaited for.
  const bool parentOk = writeMany("parent");
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // WEXITSTATUS has a meaning just for a normal exit, so a child killed by a signal must be caught
  // first.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(parentOk);

  auto key = store()->openKey("Software\\Kv7400\\settings", reg::Open::Existing);
  ASSERT_TRUE(key);
  // 200 names from each process make 400. Had both started a change from the same old content, the
  // later write would have erased the earlier one.
  EXPECT_EQ(key->enumValues().size(), 2u * writes);
  for (int i = 0; i < writes; ++i) {
    EXPECT_EQ(key->getDword("child" + std::to_string(i)), static_cast<std::uint32_t>(i));
    EXPECT_EQ(key->getDword("parent" + std::to_string(i)), static_cast<std::uint32_t>(i));
  }
}

TEST_F(Settings, UnparsableFileIsKeptAsBad) {
  // One fault is enough to reject the whole file, even after a good "[k]" header. Numbers take one
  // to eight hex digits, binary data two digits per byte with no comma at the end, and value names
  // need quotes.
  const char* bad[] = {
      "\"x\"=dword:1\n",               // a value outside any key
      "[k]\n\"x\"=dword:123456789\n",  // nine digits
      "[k]\n\"x\"=dword:\n",
      "[k]\n\"x\"=hex:1,2\n",
      "[k]\n\"x\"=hex:12,\n",
      "[k]\n\"x\"=sz:\"open\n",
      "[k]\n\"x\"=sz:\"a\\q\"\n",     // unknown escape
      "[k]\n\"x\"=sz:\"\\ud800\"\n",  // lone surrogate
      "[k]\n\"x\"=sz:\"\xFF\"\n",     // not UTF-8
      "[k]\n\"x\"=sz:\"a\" trailing\n",
      "[k]\n\"x\"=word:1\n",
      "[k]\nx=dword:1\n",
      "[k\n",
      "[a\\\\b]\n",
  };
  // The tests write this file themselves, without going through a store, so its folder is made
  // here.
  ASSERT_TRUE(fs::ensureFolders(tmp_ / "settings"));
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(fs::writeFileAtomic(file(), text));
    // Clears the copy of the previous round, so that the .bad file found below must come from this
    // one.
    fs::removeFile(file() + ".bad");
    auto s = store();
    EXPECT_FALSE(s->keyExists("k"));
    EXPECT_FALSE(fs::exists(file()));
    // The rejected text is moved aside byte for byte, which leaves its path free for a new file.
    EXPECT_EQ(fs::readFile(file() + ".bad"), text);
    auto key = s->openKey("k", reg::Open::Create);  // the store starts afresh
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->setDword("x", 1));
    EXPECT_EQ(store()->openKey("K", reg::Open::Existing)->getDword("X"), 1u);
    fs::removeFile(file());
  }
}

TEST_F(Settings, HandWrittenFileIsRead) {
  ASSERT_TRUE(fs::ensureFolders(tmp_ / "settings"));
  // A byte order mark, CRLF line ends, short and upper-case hex and the "\/" escape are accepted,
  // though the store's own output above uses none of them.
  ASSERT_TRUE(fs::writeFileAtomic(file(),
                                  "\xEF\xBB\xBF[Software\\Kv7400\\settings]\r\n"
                                  "\"A\"=dword:1F\r\n"
                                  "\"a\"=dword:20\r\n"  // a repeated name: the last one counts
                                  "\"T\"=sz:\"\\u6837\\/\xE2\x82\xAC\xF0\x9F\x98\x80\"\r\n"
                                  "\r\n"
                                  "[Software\\Other]\r\n"));
  auto key = store()->openKey("Software\\Kv7400\\settings", reg::Open::Existing);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->getDword("A"), 0x20u);
  EXPECT_EQ(key->getSz("T"), "\xD1\xF9/\x80?");  // a character GBK lacks reads as '?'
  // A header with no values, at the very end of the file, still makes a key.
  EXPECT_TRUE(store()->keyExists("Software\\Other"));
}

TEST(SettingsKeys, InstanceSuffix) {
  // The suffix is the first line without its outer blanks. Letters, digits, '-' and '_' pass, up
  // to 32 characters: the 32-character case is kept and the 33-character one gives no suffix at
  // all, not a shortened one.
  struct Case {
    const char* firstLine;
    const char* suffix;
  } cases[] = {
      {"2\n", "2"},
      {"  B-station_2 \r\nrest", "B-station_2"},
      {"abcdefghijklmnopqrstuvwxyz012345", "abcdefghijklmnopqrstuvwxyz012345"},
      {"abcdefghijklmnopqrstuvwxyz0123456", ""},
      {"a b", ""},
      {"..\\x", ""},
      {"\xD1\xF9", ""},
      {"", ""},
  };
  TempHome tmp;
  EXPECT_EQ(plat::SettingsKeys::readInstanceSuffix(tmp.path()), "");  // no file
  for (const auto& c : cases) {
    SCOPED_TRACE(c.firstLine);
    ASSERT_TRUE(fs::writeFileAtomic(tmp / "KV7400.ini", c.firstLine));
    EXPECT_EQ(plat::SettingsKeys::readInstanceSuffix(tmp.path()), c.suffix);
  }

  using K = plat::SettingsKeys;
  K::setInstanceSuffix("");
  EXPECT_EQ(K::settings(), "Software\\Kv7400\\settings");
  EXPECT_EQ(K::device(), "software\\Kv7400\\device");
  K::setInstanceSuffix("2");
  // The suffix is joined with '_', and the product part changes from "Kv7400" to "KV7400_2".
  EXPECT_EQ(K::settings(), "Software\\KV7400_2\\settings");
  EXPECT_EQ(K::temperature(), "Software\\KV7400_2\\Temperature");
  EXPECT_EQ(K::pressure(), "Software\\KV7400_2\\Pressure");
  EXPECT_EQ(K::function(), "Software\\KV7400_2\\Function");
  EXPECT_EQ(K::device(), "software\\KV7400_2\\device");
  // These three names stay free of the suffix, although it is still set to "2"; recentFiles takes
  // the product name from its caller.
  EXPECT_EQ(K::kv(), "software\\KV");
  EXPECT_EQ(K::autosampler(), "Software\\varnek\\AS5520");
  EXPECT_EQ(K::recentFiles("KV7400"), "Software\\KV7400\\Recent File List");
  // A suffix with a blank counts as none, replacing the "2" set before. This also leaves the
  // default names in force for tests that run later in the process.
  K::setInstanceSuffix("bad word");
  EXPECT_EQ(K::settings(), "Software\\Kv7400\\settings");
}

}  // namespace
