// The texts of the overlay's tables: file list rows, statistics cells, the detail of a group,
// the text export, and the pages of the printed report.
#include "display/repeat_table.h"

#include <gtest/gtest.h>

#include <limits>

#include "plat/core/files.h"
#include "plat/core/gbk.h"
#include "tests/support/temp_home.h"

namespace {

// Pins the texts made from repeatability results by comparing whole cells and strings, so a
// changed decimal, caption or blank shows at once. The helper fixes the means and leaves open the
// name and content values, which decide the blank cells. Its area RSD is NaN, which has to come
// out empty in both the list and the export. Paging is checked from row counts alone.
kv::RepeatRow row(const std::string& nameGbk, float content, float contentRsd) {
  kv::RepeatRow r;
  plat::setField(r.szName, nameGbk);
  r.fMeanTime = 2.0f;
  r.fTimeRsd = 1.0f;
  r.fMeanArea = 0.5f;  // 30000 in the list
  r.fAreaRsd = std::numeric_limits<float>::quiet_NaN();
  r.fMeanHeight = 0.25f;  // 250
  r.fHeightRsd = 0.125f;
  r.fMeanContent = content;
  r.fContentRsd = contentRsd;
  r.fCount = 3;
  return r;
}

TEST(RepeatTable, StatisticsCellsFollowTheListRule) {
  // The index counts from 0 but the first cell from 1, so index 4 below gives "5". Areas print
  // times 60000 and heights times 1000.
  const std::vector<std::string> a = kv::statisticsCells(row("A", 1.5f, 0.0f), 0);
  EXPECT_EQ(a, (std::vector<std::string>{"1", "A", "2.000", "1.000", "30000.0", "", "250.0",
                                         "0.1250", "1.5000", "0.0000", "3"}));
  // A generated name and a content of -1 are empty; a content of 0 is shown.
  const std::string gen = plat::utf8ToGbk("Varnek别名") + "003";
  const std::vector<std::string> g = kv::statisticsCells(row(gen, -1.0f, -1.0f), 4);
  EXPECT_EQ(g[0], "5");
  EXPECT_EQ(g[1], "");
  EXPECT_EQ(g[8], "");
  EXPECT_EQ(g[9], "");
  EXPECT_EQ(kv::statisticsCells(row("B", 0.0f, 0.0f), 0)[8], "0.0000");
  EXPECT_EQ(kv::statisticsCaptions().size(), 11u);
  EXPECT_EQ(kv::statisticsCaptions()[3], "时间RSD%");
}

TEST(RepeatTable, ExportWritesEveryValue) {
  const std::string gen = plat::utf8ToGbk("Varnek别名") + "000";
  // The export has its own rule for content: the -1 that the list leaves blank is written as
  // -1.0000, while a generated name stays blank in both.
  const std::string text = kv::repeatExportText({row("A", -1.0f, 0.0f), row(gen, 0.0f, 0.0f)});
  const std::string captions = plat::utf8ToGbk(
      "序号\t组分名\t平均时间\t时间RSD%\t平均面积\t面积RSD%\t平均峰高\t峰高RSD%\t平均含量\t含量RSD%"
      "\t谱图数\t\r\n");
  EXPECT_EQ(text, captions +
                      "1\tA\t2.000\t1.000\t30000.0\t\t250.0\t0.1250\t-1.0000\t0.0000\t3\t\r\n"
                      "2\t\t2.000\t1.000\t30000.0\t\t250.0\t0.1250\t0.0000\t0.0000\t3\t\r\n");
  EXPECT_EQ(kv::repeatExportText({}), captions);

  kv::test::TempHome home;
  const std::string path = home / "rsd.txt";
  ASSERT_TRUE(kv::writeRepeatExport(path, {row("A", -1.0f, 0.0f)}));
  EXPECT_EQ(plat::fs::readFile(path).value_or(""), kv::repeatExportText({row("A", -1.0f, 0.0f)}));
  plat::fs::failWritesAfter(1);
  // A failed write returns false and must leave the earlier export whole on disk.
  EXPECT_FALSE(kv::writeRepeatExport(path, {}));
  plat::fs::failWritesAfter(0);
  EXPECT_EQ(plat::fs::readFile(path).value_or(""), kv::repeatExportText({row("A", -1.0f, 0.0f)}));
}

TEST(RepeatTable, DetailFillsTheRowsOfTheGroupsCurves) {
  std::vector<kv::CurveInfo> curves(3);
  curves[0].setFile("a.src");
  curves[1].setFile("b.src");
  curves[2].setFile("c.src");
  kv::GroupMap groups;
  // A sample holds curve index, time, height, area and content, so 0.25 is the height (250.0) and
  // 0.5 the area (30000.0), though the cells show area first.
  groups["A"] = {{0, 2.0f, 0.25f, 0.5f, 0}, {2, 2.1f, 0.5f, 1.0f, 0}};
  const std::vector<kv::RepeatRow> rows{row("A", 0, 0), row("lost", 0, 0)};
  // The chosen row counts from 1, so 1 means rows[0], the group "A".
  const auto cells = kv::detailCells(curves, rows, groups, 1);
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(cells[0], (std::array<std::string, 4>{"a.src", "2.000", "30000.0", "250.0"}));
  EXPECT_EQ(cells[1], (std::array<std::string, 4>{"b.src", "", "", ""}));
  EXPECT_EQ(cells[2][1], "2.100");
  // A row without a group, and no row chosen, fill nothing.
  EXPECT_EQ(kv::detailCells(curves, rows, groups, 2)[0][1], "");
  EXPECT_EQ(kv::detailCells(curves, rows, groups, 0)[2][1], "");
}

TEST(RepeatTable, ReportPages) {
  // The first page takes 22 rows and later ones 47, so 69 rows fill two pages and the 70th opens a
  // third. An empty table still has one page.
  for (auto [rows, pages] : {std::pair{0, 1}, {22, 1}, {23, 2}, {69, 2}, {70, 3}}) {
    SCOPED_TRACE(rows);
    EXPECT_EQ(kv::repeatPageCount(rows), pages);
  }
  EXPECT_EQ(kv::repeatRowsOnPage(0, 1).lines, 10);
  const kv::PageRows second = kv::repeatRowsOnPage(70, 2);
  EXPECT_EQ(second.first, 22);
  EXPECT_EQ(second.count, 47);
  const kv::PageRows third = kv::repeatRowsOnPage(70, 3);
  EXPECT_EQ(third.first, 69);
  EXPECT_EQ(third.count, 1);
}

TEST(RepeatTable, FileListRows) {
  kv::CurveInfo c;
  c.setFile("run.src");
  // The fields run year, month, day of week, day, so the 2 is not printed and the 5 is the day.
  c.stInjectTime = {2024, 3, 2, 5, 8, 7, 6, 0};
  c.fXOffset = 30.0f;
  EXPECT_EQ(kv::fileListCells(c, 3),
            (std::array<std::string, 5>{"3", "run.src", "2024-03-05 08:07:06", "30.0", "0"}));
  EXPECT_EQ(kv::fileListCaptions().size(), 5u);
}

}  // namespace
