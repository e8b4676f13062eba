/*
 * Checks how audit log calls turn into entries: the source derived from the event code, the GBK
 * text built from a string resource, and the record that lands in the day file. The first two
 * tests put an AuditCapture behind a ScopedAuditSink and read the entries back from memory. The
 * last one installs no sink and reads the day file below a temporary home.
 */
#include "audit/audit_log.h"

#include <gtest/gtest.h>

#include <string>

#include "audit/audit_file.h"
#include "plat/core/strings.h"
#include "tests/support/temp_home.h"

namespace {

TEST(AuditLog, SourceFollowsTheEventCode) {
  kv::AuditCapture capture;
  kv::ScopedAuditSink scoped(capture);
  kv::auditLog().LogResString(0, 62813);
  kv::auditLog().LogResString(3, 62813);
  kv::auditLog().LogResString(4, 62813);
  // The entry keeps the low byte of the event code: 0x105 is stored as 5.
  kv::auditLog().LogResString(0x105, 62813);
  kv::auditLog().LogText(4, "Begin JY[a.src]");
  const auto e = capture.entries();
  ASSERT_EQ(e.size(), 5u);
  EXPECT_EQ(e[0].source, 0);
  EXPECT_EQ(e[1].source, 1);
  EXPECT_EQ(e[2].source, 2);
  EXPECT_EQ(e[3].code, 5);
  EXPECT_EQ(e[3].source, 1);
  EXPECT_EQ(e[4].code, 4);
  EXPECT_EQ(e[4].source, 0);  // plain texts are always the system's
  EXPECT_EQ(e[0].text, plat::utf8ToGbk(plat::str(62813)));
}

TEST(AuditLog, ResourceTextsAreFormattedInGbk) {
  plat::strings().set(plat::Language::Chinese, "99001", "泵%c状态从%s变为%s");
  plat::strings().set(plat::Language::English, "99001", "Pump %c changed from %s to %s");
  kv::AuditCapture capture;
  kv::ScopedAuditSink scoped(capture);
  // GBK arguments go in unchanged: "运行" (run), "停止" (stop).
  kv::auditLog().LogResString(4, 99001, 'A', "\xD4\xCB\xD0\xD0", "\xCD\xA3\xD6\xB9");
  ASSERT_EQ(capture.entries().size(), 1u);
  // Both languages were given a text above, so the expected bytes follow whichever one is active.
  const std::string want =
      plat::strings().language() == plat::Language::Chinese
          ? "\xB1\xC3"
            "A\xD7\xB4\xCC\xAC\xB4\xD3\xD4\xCB\xD0\xD0\xB1\xE4\xCE\xAA\xCD\xA3\xD6\xB9"
          : "Pump A changed from \xD4\xCB\xD0\xD0 to \xCD\xA3\xD6\xB9";
  EXPECT_EQ(capture.entries()[0].text, want);
}

TEST(AuditLog, WithoutASinkEntriesGoToTheDayFile) {
  kv::test::TempHome home;
  // 300 bytes do not fit the 128-byte text field: 127 are kept and the last byte stays zero.
  kv::auditLog().LogText(0, std::string(300, 'L'));
  auto c = kv::ReadAuditFile(kv::auditDayFilePath(plat::now()));
  ASSERT_EQ(c.records.size(), 1u);
  EXPECT_EQ(c.records[0].entryText(), std::string(127, 'L'));
  EXPECT_EQ(c.records[0].source, 0);
  EXPECT_FALSE(kv::auditLog().isConnected());
}

}  // namespace
