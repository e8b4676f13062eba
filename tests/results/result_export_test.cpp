// The result text file and workbook, checked against lines laid out by hand and read back with
// python3-xlrd.
#include "results/result_export.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

#include "results/result_titles.h"
#include "tests/support/case_name.h"
#include "tests/support/xls_reader.h"
#include "plat/core/files.h"
#include "tests/results/results_home.h"

namespace {

using kv::PeakResult;

// In GBK a Chinese character takes two bytes, and the column positions below count bytes.
plat::gbk g(std::string_view utf8) { return plat::utf8ToGbk(utf8); }
std::string sp(std::size_t n) { return std::string(n, ' '); }

// The exports print height times 1000 and area times 60000, from mV to uV and from mV*min to uV*s:
// a height of 0.5 reads 500 and an area of 0.25 reads 15000.
PeakResult peak(std::string_view name, float rt, float hw, float h, float a, float pct,
                float content, std::string_view type) {
  PeakResult p;
  p.setName(name);
  p.fRetTime = rt;
  p.fHalfWidth = hw;
  p.fHeight = h;
  p.fArea = a;
  p.fAreaPct = pct;
  p.fContent = content;
  p.setType(type);
  return p;
}

// The default titles with the content title of a normalisation method.
plat::gbk defaultHeader() {
  // The titles start with a content title that has no unit; setting the header for method 0 turns
  // it into percent.
  kv::ResultTitles t;
  t.setContentHeader(0, 0);
  return t.headerLine();
}

// Column starts 0, 6, 22, 36, 50, 64, 80, 94, 110; each print ends with a blank.
const std::string kTitleLine = g("峰序") + sp(2) + g("组分名") + sp(10) + g("保留时间[min]") +
                               sp(1) + g("半峰宽[min]") + sp(3) + g("峰高[uV]") + sp(6) +
                               g("峰面积[uV*s]") + sp(4) + g("峰面积[%]") + sp(5) + g("含量[%]") +
                               sp(9) + g("峰类型") + sp(11);

const std::vector<PeakResult> kPeaks = {
    peak("Benzene", 2.5f, 0.125f, 0.5f, 0.25f, 62.5f, -1.0f, "BV"),
    // A 20-character name runs under the retention time, which overwrites all but its first 16
    // characters; a huge content runs over the type column and keeps what the type's print leaves.
    peak("ABCDEFGHIJKLMNOPQRST", 12.75f, 0.5f, 0.0625f, 0.001953125f, 37.5f, 1.0e20f, "TBB"),
};

using ResultFiles = kvtest::ResultsHome;

TEST_F(ResultFiles, TextWorkedExampleMatchesByteForByte) {
  // Each text and its blanks fill the column: "Benzene" and 9 blanks make the 16 bytes from 6 to
  // 22. The content of -1 is printed as it stands, although the panel's list leaves it blank.
  const std::string line1 = "1" + sp(5) + "Benzene" + sp(9) + "2.500" + sp(9) + "0.125" + sp(9) +
                            "500.0000" + sp(6) + "15000.0000" + sp(6) + "62.5000" + sp(7) +
                            "-1.0000" + sp(9) + "BV" + sp(15);
  // As a float 1.0e20 prints as 100000002004087734272.0000 from position 94. Its first 16 digits
  // reach 110, where "TBB" and a blank cover the next four; from 114 on the remaining "2.0000"
  // still shows.
  const std::string line2 = "2" + sp(5) + "ABCDEFGHIJKLMNOP" + "12.750" + sp(8) + "0.500" + sp(9) +
                            "62.5000" + sp(7) + "117.1875" + sp(8) + "37.5000" + sp(7) +
                            "1000000020040877" + "TBB" + sp(1) + "2.0000" + sp(7);
  // Checks the lines laid out by hand before they are compared, so that a miscounted blank is not
  // taken for a fault of the writer.
  ASSERT_EQ(kTitleLine.size(), 127u);
  ASSERT_EQ(line1.size(), 127u);
  ASSERT_EQ(line2.size(), 127u);

  const std::string file = kv::resultTextPath(home_, "run1");
  EXPECT_EQ(file, home_ + "/run1.txt");
  ASSERT_TRUE(kv::writeResultText(file, defaultHeader(), kPeaks));
  EXPECT_EQ(read(file), kTitleLine + "\r\n" + line1 + "\r\n" + line2 + "\r\n");
}

// No peaks is not a failure: the call succeeds and the title line still ends with CR LF.
TEST_F(ResultFiles, EmptyListWritesTheTitleLineAlone) {
  const std::string file = path("empty.txt");
  ASSERT_TRUE(kv::writeResultText(file, defaultHeader(), {}));
  EXPECT_EQ(read(file), kTitleLine + "\r\n");
}

// The first file holds the title line and the second would add two peaks, so a partly replaced
// file would differ from the saved text.
TEST_F(ResultFiles, FailedTextWriteLeavesTheEarlierFileWhole) {
  const std::string file = path("kept.txt");
  ASSERT_TRUE(kv::writeResultText(file, defaultHeader(), {}));
  const std::string before = read(file);
  plat::fs::failWritesAfter(1);
  // Not an assertion, so the test always goes on to the line that turns the simulated failure off.
  // That setting is global and would reach later tests.
  EXPECT_FALSE(kv::writeResultText(file, defaultHeader(), kPeaks));
  plat::fs::failWritesAfter(0);
  EXPECT_EQ(read(file), before);
}

// Characters split by a later column's print become blanks: no half character is left.
TEST(ResultText, OverwrittenDoubleByteCharactersBecomeBlanks) {
  // "A" and fifteen Chinese characters (31 bytes) from position 6: the retention time at 22
  // starts inside the character at 21, its trailing blank ends inside the one at 27, and the half
  // width at 36 starts inside the one at 35.
  const PeakResult p = peak(g("A一二三四五六七八九十甲乙丙丁戊"), 2.5f, 0.5f, 0, 0, 0, 0, "BB");
  // The second argument is the peak number printed in the first column.
  const plat::gbk line = kv::resultTextLine(kv::resultTextFields(p, 3));
  // The seventh Chinese character ends at 20, so 21 is the blank left from the split one. After
  // "2.500" at 22 to 26, blank 27 is the print's own and 28 is the other half of a split
  // character; 35 is blank for the same reason.
  const std::string expected = "3" + sp(5) + "A" + g("一二三四五六七") + sp(1) + "2.500" + sp(2) +
                               g("乙丙丁") + sp(1) + "0.500" + sp(9) + "0.0000" + sp(8) + "0.0000" +
                               sp(10) + "0.0000" + sp(8) + "0.0000" + sp(10) + "BB" + sp(15);
  ASSERT_EQ(expected.size(), 127u);
  EXPECT_EQ(line, expected);
}

TEST(ResultText, LinesStayAt127CharactersWhateverTheTexts) {
  // Longer than the whole line, so each text runs through all columns behind it until the next
  // print covers it.
  std::vector<plat::gbk> fields(9, plat::gbk(200, 'x'));
  // Ten characters are 20 bytes from 110, but the line has room for 17. Eight of them fill 110 to
  // 125.
  fields[8] = g("拖尾拖尾拖尾拖尾拖尾");  // runs past the end, cut between characters
  const plat::gbk line = kv::resultTextLine(fields);
  EXPECT_EQ(line.size(), 127u);
  EXPECT_EQ(line.substr(110, 16), g("拖尾拖尾拖尾拖尾"));
  EXPECT_EQ(line[126], ' ');  // half of the ninth character would stand here
}

// A slash or a backslash at the end counts as a separator, and an empty folder gets none, which
// would otherwise point to the root. A dot in the name stays, since .txt is appended and replaces
// nothing.
TEST(ResultText, AutomaticPathAddsASeparatorOnlyWhenNeeded) {
  EXPECT_EQ(kv::resultTextPath("D:", "run"), "D:/run.txt");
  EXPECT_EQ(kv::resultTextPath("/data/", "run"), "/data/run.txt");
  EXPECT_EQ(kv::resultTextPath("D:\\", "run"), "D:\\run.txt");
  EXPECT_EQ(kv::resultTextPath("", "run.a"), "run.a.txt");
}

// The document path and the configured result folder, then the name and folder expected for the
// export.
struct TargetCase {
  const char* path;
  const char* resultFolder;
  const char* name;
  const char* folder;
};
// gtest finds this by argument lookup and uses it in failure messages; without it the struct is
// printed as raw bytes.
void PrintTo(const TargetCase& c, std::ostream* os) {
  *os << c.path << " with result folder \"" << c.resultFolder << "\"";
}
// A result folder, when given, takes the place of the document's own. Only the last extension is
// dropped, and a path without any folder keeps its full name.
const TargetCase kTargetCases[] = {{"/data/P1/a.b.src", "", "a.b", "/data/P1"},
                                   {"/data/P1/a.b.src", "/results", "a.b", "/results"},
                                   {"/data/P1/noext", "", "noext", "/data/P1"},
                                   {"a.src", "", "a.src", ""}};

class ResultTextTarget : public ::testing::TestWithParam<TargetCase> {};

TEST_P(ResultTextTarget, ExportNameAndFolderComeFromTheDocumentPath) {
  const TargetCase& c = GetParam();
  const kv::ExportTarget t = kv::exportTargetOf(c.path, c.resultFolder);
  EXPECT_EQ(t.name, c.name) << c.path;
  EXPECT_EQ(t.folder, c.folder) << c.path;
}
INSTANTIATE_TEST_SUITE_P(Paths, ResultTextTarget, ::testing::ValuesIn(kTargetCases),
                         [](const ::testing::TestParamInfo<TargetCase>& i) {
                           // gtest accepts only letters, digits and underscores in these names,
                           // and they must be unique, so the path cannot be used as it is.
                           return kv::test::caseName(
                               i.index, std::string(i.param.path) + " " + i.param.resultFolder);
                         });

// Missing pieces are filled up with empty texts to nine, so the columns can be indexed without a
// check, and a tenth piece is dropped.
TEST(ResultText, TitlesAreTheFirstNineTabTerminatedPieces) {
  const auto t = kv::exportTitles("a\tb\tc\t");
  ASSERT_EQ(t.size(), 9u);
  EXPECT_EQ(t[2], "c");
  EXPECT_EQ(t[3], "");
  EXPECT_EQ(kv::exportTitles("1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t")[8], "9");
}

// ---- Workbook ------------------------------------------------------------------------------

TEST_F(ResultFiles, WorkbookReadsBackWithSheetTextsNumbersWidthsAndFormats) {
  const std::string file = path("result.xls");
  std::vector<PeakResult> peaks = {
      peak(g("苯"), 1.25f, 0.0625f, 0.5f, 0.25f, 62.5f, 1.5f, "BB"),
      peak("Toluene", 2.5f, 0.125f, 1.0f, 0.001953125f, 37.5f, -1.0f, "BV")};
  ASSERT_TRUE(kv::ExportResultXls(file, g("分析结果"), defaultHeader(), peaks));

  KV_READ_XLS_OR_SKIP(reading, file);
  // The reader gives UTF-8, so the texts expected below are not converted to GBK.
  const std::string& r = reading.text;
  std::string expected = "sheet 分析结果 rows 3 cols 9\n";
  // Column 0 is left out because no width is expected for it.
  for (int c = 1; c <= 8; ++c)
    expected += "width " + std::to_string(c) + (c <= 6 ? " 4000\n" : " 3000\n");
  const char* titles[] = {"峰序",         "组分名",    "保留时间[min]", "半峰宽[min]", "峰高[uV]",
                          "峰面积[uV*s]", "峰面积[%]", "含量[%]",       "峰类型"};
  for (int c = 0; c < 9; ++c)
    expected +=
        "cell 0 " + std::to_string(c) + " text " + titles[c] + " | Arial 250 900 | General | 2 1\n";
  // Numbers keep their full value and only the format rounds them: 0.0625 is stored under 0.000
  // and 117.1875 under 0.0. Name and type are text cells.
  expected +=
      "cell 1 0 number 1.0 | Times New Roman 250 400 | 0 | 2 1\n"
      "cell 1 1 text 苯 | Times New Roman 250 400 | @ | 2 1\n"
      "cell 1 2 number 1.25 | Times New Roman 250 400 | 0.000 | 3 1\n"
      "cell 1 3 number 0.0625 | Times New Roman 250 400 | 0.000 | 3 1\n"
      "cell 1 4 number 500.0 | Times New Roman 250 400 | 0.0 | 3 1\n"
      "cell 1 5 number 15000.0 | Times New Roman 250 400 | 0.0 | 3 1\n"
      "cell 1 6 number 62.5 | Times New Roman 250 400 | 0.0000 | 3 1\n"
      "cell 1 7 number 1.5 | Times New Roman 250 400 | 0.0000 | 3 1\n"
      "cell 1 8 text BB | Times New Roman 250 400 | @ | 2 1\n"
      "cell 2 0 number 2.0 | Times New Roman 250 400 | 0 | 2 1\n"
      "cell 2 1 text Toluene | Times New Roman 250 400 | @ | 2 1\n"
      "cell 2 2 number 2.5 | Times New Roman 250 400 | 0.000 | 3 1\n"
      "cell 2 3 number 0.125 | Times New Roman 250 400 | 0.000 | 3 1\n"
      "cell 2 4 number 1000.0 | Times New Roman 250 400 | 0.0 | 3 1\n"
      "cell 2 5 number 117.1875 | Times New Roman 250 400 | 0.0 | 3 1\n"
      "cell 2 6 number 37.5 | Times New Roman 250 400 | 0.0000 | 3 1\n"
      "cell 2 7 number -1.0 | Times New Roman 250 400 | 0.0000 | 3 1\n"
      "cell 2 8 text BV | Times New Roman 250 400 | @ | 2 1\n";
  EXPECT_EQ(r, expected);

  // An empty list: the title row alone.
  ASSERT_TRUE(kv::ExportResultXls(file, g("分析结果"), defaultHeader(), {}));
  // Looks for the sheet line alone: one row, the titles, written over the earlier workbook of
  // three rows.
  EXPECT_NE(kv::test::readXls(file).text.find("sheet 分析结果 rows 1 cols 9\n"), std::string::npos);
}

// The second export has no peaks, so had it gone through, the file would have lost its rows.
TEST_F(ResultFiles, FailedWorkbookWriteLeavesTheEarlierFileWhole) {
  const std::string file = path("kept.xls");
  ASSERT_TRUE(kv::ExportResultXls(file, "x", defaultHeader(), kPeaks));
  const std::string before = read(file);
  plat::fs::failWritesAfter(1);
  EXPECT_FALSE(kv::ExportResultXls(file, "x", defaultHeader(), {}));
  plat::fs::failWritesAfter(0);
  EXPECT_EQ(read(file), before);
}

}  // namespace
