/*
 * Builds component rows byte by byte and compares them with what the parser yields and the
 * serialiser writes back, so the expected layout does not come from the code being tested. The
 * file functions are then driven through a temporary folder: one save is read back, and refused or
 * failed saves after it must leave that stored file readable. The last test probes the size limit
 * from both sides.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "methods/component_file.h"
#include "plat/core/gbk.h"
#include "plat/core/files.h"
#include "tests/support/temp_home.h"

using namespace kv;

namespace {
// Shifting takes the low byte first whatever the host's order, so 1.5f (0x3FC00000) becomes 00 00
// C0 3F.
std::string f32(float f) {
  std::uint32_t b;
  std::memcpy(&b, &f, 4);
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((b >> (8 * i)) & 0xFF);
  return s;
}
// One record is 20 name bytes, padded with NULs or cut by `resize`, plus seven 4-byte floats: 20 +
// 28 = 48 bytes.
std::string row(std::string name, std::vector<float> values) {
  name.resize(20, '\0');
  for (float v : values) name += f32(v);
  return name;
}
}  // namespace

TEST(ComponentFile, FixtureRowsBackToBack) {
  const std::string bytes =
      row("\xB1\xBD", {1.5f, 5, 0, 1, 2.5e3f, -0.25f, 10}) + row("b", {2.25f, 0.2f, 1, 0, 1, 0, 0});
  auto rows = parseComponentRows(bytes);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(plat::getField(rows[0].CompName), "\xB1\xBD");
  EXPECT_EQ(rows[0].RetTime, 1.5f);
  EXPECT_EQ(rows[0].IsIstd, 1.0f);
  EXPECT_EQ(rows[0].Factor1, 2.5e3f);
  EXPECT_EQ(rows[0].Factor2, -0.25f);
  EXPECT_EQ(rows[0].IstdAmount, 10.0f);
  EXPECT_EQ(rows[1].WindowKind, 1.0f);
  EXPECT_EQ(componentRowBytes(rows), bytes);

  // A name that fills its field without a terminator is read within the field.
  std::string full = bytes;
  std::memset(full.data(), 'n', 20);
  EXPECT_EQ(plat::getField(parseComponentRows(full)[0].CompName), std::string(20, 'n'));
}

TEST(ComponentFile, PartialRecordIsIgnored) {
  std::string bytes =
      row("a", {1, 5, 0, 0, 1, 0, 0}) + row("b", {2, 5, 0, 0, 1, 0, 0}) + "\1\2\3\4";
  // Two records of 48 bytes and 4 left over; the remainder is too short for a third row.
  ASSERT_EQ(bytes.size(), 100u);
  EXPECT_EQ(parseComponentRows(bytes).size(), 2u);
}

TEST(ComponentFile, WriteReadAndRefuseEmpty) {
  kv::test::TempHome dir;
  const std::string path = dir / "t.zf";
  std::vector<ComponentRow> rows{ComponentRow::newRow("x", 5), ComponentRow::newRow("y", 5)};
  rows[1].RetTime = 4.5f;
  ASSERT_EQ(writeComponentFile(path, rows), ComponentSave::Saved);
  auto back = readComponentFile(path);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->size(), 2u);
  EXPECT_EQ((*back)[1].RetTime, 4.5f);
  EXPECT_EQ((*back)[0].Factor1, 1.0f);

  EXPECT_EQ(writeComponentFile(path, {}), ComponentSave::Empty);
  EXPECT_EQ(readComponentFile(path)->size(), 2u);  // left as it was
  EXPECT_EQ(writeComponentFile(dir / "none.zf", {}), ComponentSave::Empty);
  EXPECT_FALSE(plat::fs::exists(dir / "none.zf"));
  EXPECT_FALSE(readComponentFile(dir / "missing.zf"));

  // The argument names the write that fails, here the first; 0 switches the failures off again.
  plat::fs::failWritesAfter(1);
  EXPECT_EQ(writeComponentFile(path, {rows[0]}), ComponentSave::Failed);
  plat::fs::failWritesAfter(0);
  EXPECT_EQ(readComponentFile(path)->size(), 2u);
}

TEST(ComponentFile, MoreRowsThanAMethodHoldsIsRefused) {
  kv::test::TempHome dir;
  ASSERT_TRUE(
      plat::fs::writeFileAtomic(dir / "big.zf", std::string((kMaxComponentRows + 1) * 48, 'a')));
  EXPECT_FALSE(readComponentFile(dir / "big.zf"));
  // 47 extra bytes are one short of a further record, so the row count stays exactly at the limit.
  ASSERT_TRUE(
      plat::fs::writeFileAtomic(dir / "max.zf", std::string(kMaxComponentRows * 48 + 47, 'a')));
  auto rows = readComponentFile(dir / "max.zf");
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->size(), kMaxComponentRows);
}
