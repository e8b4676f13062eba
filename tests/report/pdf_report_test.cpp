// The PDF report: page tests, table pagination, the proposed names, where each block goes, and
// the written file as Debian's poppler-utils read it (those checks are skipped, and say so,
// when pdfinfo, pdfimages or pdftotext is not installed).
#include "report/pdf_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <sstream>

#include "plat/core/files.h"
#include "tests/support/temp_home.h"

namespace kv {
namespace {

TEST(PdfReport, ProposedNames) {
  // An empty folder setting means the folder of the chromatogram itself; a folder that is given
  // replaces it, with or without a slash at its end.
  EXPECT_EQ(pdfTargetOf("/data/S1.src", "").proposed, "/data/S1.pdf");
  EXPECT_EQ(pdfTargetOf("/data/S1.src", "").folder, "/data");
  EXPECT_EQ(pdfTargetOf("/data/S1.src", "/pdf").proposed, "/pdf/S1.pdf");
  EXPECT_EQ(pdfTargetOf("/data/S1.src", "/pdf/").proposed, "/pdf/S1.pdf");
  EXPECT_EQ(pdfTargetOf("/data/S1.src", "/pdf").folder, "/pdf");
}

TEST(PdfReport, NewPageTest) {
  struct Case {
    int y, h;
    bool shrink;
    bool newPage;
    int hAfter;
  } cases[] = {
      {330, 300, true, false, 280},  // shrunk to end on the margin
      {280, 300, true, true, 300},   // would end below the page: a new page
      {400, 300, true, false, 300},  // fits
      {330, 300, false, true, 300},  // no shrinking
      {50, 0, false, true, 0},       // a table's page test 0 at the margin
      {51, 0, false, false, 0},
  };
  // Here y is counted upwards from the bottom of the page, so a block ends at y - h and the margin
  // is at 50. From 330 a height of 300 would end at 30, so it shrinks to 330 - 50 = 280. From 280
  // it would end at -20, and a new page is asked for.
  for (const Case& c : cases) {
    // The page test may change the height it is given, so it works on a copy. The height must come
    // back unchanged whenever a new page is asked for.
    int h = c.h;
    EXPECT_EQ(PdfNeedNewPage(c.y, h, c.shrink), c.newPage) << c.y << " " << c.h;
    EXPECT_EQ(h, c.hAfter) << c.y << " " << c.h;
  }
}

TEST(PdfReport, TablePagination) {
  {
    SCOPED_TRACE("fits: all rows on the first page");
    // Here top is counted downwards from the top of the page, unlike the y of placed blocks. The
    // -1 in first shows that the call sets it.
    int top = 80, first = -1, per = -1, page = 1;
    EXPECT_EQ(PdfPaginateTable(top, first, per, page, 5, 2, true, 595, 841), 1);
    EXPECT_EQ(first, 5);
    EXPECT_EQ(top, 80);
    EXPECT_EQ(page, 1);
  }
  {
    SCOPED_TRACE("60 rows from 80: 34 rows, then 35 a page");
    // left = 841 - 50 - 80 = 711; 711 / 20 - 2 = 33, kept since 660 <= 671.
    int top = 80, first = 0, per = 0, page = 1;
    // The result is the number of pages the table covers, while page is moved on to the page where
    // it ends.
    EXPECT_EQ(PdfPaginateTable(top, first, per, page, 60, 2, true, 595, 841), 2);
    EXPECT_EQ(first, 33);
    EXPECT_EQ(per, 35);
    EXPECT_EQ(page, 2);
  }
  {
    SCOPED_TRACE("no row fits: the table starts on the next page");
    int top = 810, first = 0, per = 0, page = 1;
    EXPECT_EQ(PdfPaginateTable(top, first, per, page, 5, 2, true, 595, 841), 1);
    // top goes on counting across pages: the second page begins at 841, and the table 80 below
    // that. Below 810 only 841 - 50 - 810 = -19 was left, so the table lies wholly on page 2 and
    // the result is still 1.
    EXPECT_EQ(top, 841 + 80);
    EXPECT_EQ(first, 5);
    EXPECT_EQ(page, 2);
  }
}

// A renderer that paints white and remembers what it was given, and the size of the picture
// its painters were asked for.
struct Seen {
  std::string cls;
  // Width and height stay 0 until a painter runs, so they also show whether the object was painted
  // at all.
  int fontSize = 0, fontScale = 0, width = 0, height = 0;
};
PdfRenderer recording(std::vector<Seen>& seen, std::mutex& m) {
  return [&seen, &m](std::shared_ptr<const CDrawObj> obj, bool, int, int) -> PdfStripPainter {
    // The painter keeps an index and not a reference, because the vector may move its elements
    // when a later object is added. The vector and the mutex are held by reference and must
    // outlive the painters.
    const std::size_t at = seen.size();
    seen.push_back({obj->className(), obj->fontSize(), obj->fontScale(), 0, 0});
    return [&seen, &m, at](std::uint8_t*, int w, int h, int, int) {
      // Strips of pictures can be painted on several threads at once, so the record is changed
      // under the lock.
      const std::lock_guard<std::mutex> lock(m);
      seen[at].width = w;
      seen[at].height = h;
      return true;
    };
  };
}

class PdfFile : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  static ReportData peaks(int n) {
    ReportData d;
    d.peaks.resize(std::size_t(n));
    return d;
  }
  // Each call adds its objects to seen_, so a test that counts them has to write only one report.
  PdfReportResult write(const ReportData& d, const ReportSettings& s,
                        const std::string& file = "r.pdf") {
    return writePdfReport(path(file), d, ReportOptions{}, s, recording(seen_, seenMutex_));
  }
  static ReportSettings showing(std::uint32_t show) {
    ReportSettings s;
    s.show = show;
    return s;
  }

  // dir_ is made from this member, so it has to be declared first.
  kv::test::TempHome home_;
  const std::string dir_ = home_.folder("pdf");
  std::vector<Seen> seen_;
  std::mutex seenMutex_;
};

TEST_F(PdfFile, AResultTableOfFivePeaksIs192PointsHigh) {
  const PdfReportResult r = write(peaks(5), showing(show_bit::Results));
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.placed.size(), 1u);
  // 7 rows of 20 points are 140, and 30 + 20 + 2 more make 192.
  EXPECT_EQ(r.placed[0].height, (5 + 2) * 20 + 30 + 20 + 2);
  // The y of a placed block is its lower edge, counted from the bottom of the page; the first
  // block on a page starts at 791, which is 50 below the top of a page 841 high.
  EXPECT_EQ(r.placed[0].y, 791 - 192);
  ASSERT_EQ(seen_.size(), 1u);
  // Pictures have ten pixels to a point: 5400 is 540 points of width and 1920 is the 192 points of
  // height.
  EXPECT_EQ(seen_[0].width, 5400);
  EXPECT_EQ(seen_[0].height, 1920);
}

TEST_F(PdfFile, ATableWhoseFirstRowDoesNotFitStartsOnANewPage) {
  ReportSettings s = showing(show_bit::UserText | show_bit::Results);
  // 36 lines of user text: 720 points from 791, then 10 below: y = 61.
  for (int i = 0; i < 35; ++i) s.userDefine += "line\r\n";
  s.userDefine += "last";
  const PdfReportResult r = write(peaks(5), s);
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.placed.size(), 2u);
  EXPECT_EQ(r.placed[0].block, ReportBlock::UserText);
  // The text's lower edge is 791 - 720 = 71. The table would start at 61, which leaves 11 points
  // above the margin at 50, less than one row of 20.
  EXPECT_EQ(r.placed[0].y, 71);
  EXPECT_EQ(r.placed[1].block, ReportBlock::Results);
  EXPECT_EQ(r.placed[1].page, 2);
  EXPECT_EQ(r.placed[1].y, 791 - 192);
  EXPECT_EQ(r.pages, 2);
}

TEST_F(PdfFile, LongTablesContinueWithTheirHeaderOnEveryPage) {
  const PdfReportResult r = write(peaks(60), showing(show_bit::Results));
  ASSERT_TRUE(r.ok) << r.error;
  // top = 841 - 761 = 80: rows 0..33 on page 1, the other 27 and the totals on page 2.
  ASSERT_EQ(r.placed.size(), 2u);
  EXPECT_EQ(r.placed[0].page, 1);
  // 33 peak rows and 2 rows of heading: 700 + 32 = 732, so the part ends at 59, just above the
  // margin at 50.
  EXPECT_EQ(r.placed[0].height, (33 + 2) * 20 + 30 + 2);
  EXPECT_EQ(r.placed[0].lastRow, 33);
  EXPECT_EQ(r.placed[1].page, 2);
  // The second part starts at the number the first ended with, and the heights count 33 and 27
  // peak rows. The ranges thus leave out their end, and 33 + 27 covers the 60 peaks once each.
  EXPECT_EQ(r.placed[1].firstRow, 33);
  EXPECT_EQ(r.placed[1].lastRow, 60);
  // 27 peak rows, the heading's 2 again and one for the totals: 600 + 3 = 603.
  EXPECT_EQ(r.placed[1].height, (27 + 2 + 1) * 20 + 3);
  EXPECT_EQ(r.placed[1].y, 791 - 603);
}

TEST_F(PdfFile, TheChromatogramIsShrunkToTheMarginOrMovedToANewPage) {
  // User text of n lines ends at 791 - 20 n; the picture starts 10 below, at 781 - 20 n.
  struct Case {
    const char* what;
    int lines;
    int page, y, h;
  } cases[] = {
      {"from y 341: shrunk to end on the margin", 22, 1, 50, 291},
      {"from y 281: a new page at full height", 25, 2, 791 - 300, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReportSettings s = showing(show_bit::UserText | show_bit::Chromatogram);
    // Counting from 1 adds one line fewer than wanted; the x after the loop is the last line,
    // without a break.
    for (int i = 1; i < c.lines; ++i) s.userDefine += "x\r\n";
    s.userDefine += "x";
    const PdfReportResult r = write(peaks(0), s);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.placed.size(), 2u);
    EXPECT_EQ(r.placed[1].block, ReportBlock::Chromatogram);
    // With 22 lines the picture starts at 781 - 440 = 341 and would end at 41, inside the margin,
    // so its height becomes 341 - 50 = 291. With 25 lines it starts at 281 and would end at -19,
    // off the page, so it moves to page 2 and keeps its 300.
    EXPECT_EQ(r.placed[1].page, c.page);
    EXPECT_EQ(r.placed[1].y, c.y);
    EXPECT_EQ(r.placed[1].height, c.h);
  }
}

TEST_F(PdfFile, TheSummaryTakesARowMoreForEveryLineBreak) {
  ReportData d;
  // Two line breaks give three lines, and at 20 points a row that is the height of 60 expected
  // below.
  plat::setField(d.experiment.text, "short\r\nlines\r\nthree");
  const PdfReportResult r = write(d, showing(show_bit::Experiment));
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.placed.size(), 1u);
  EXPECT_EQ(r.placed[0].height, 60) << "one row for the text's width, two for its breaks";
}

TEST_F(PdfFile, ObjectsArePaintedWithTheBodySizeAtTenTimes) {
  ReportSettings s = showing(show_bit::SampleInfo);
  // The setting packs two numbers: 24 * 256 + 15 = 6159, and its low byte, 15, is the size the
  // objects must be given.
  s.fontSize = 24 * 256 + 15;
  ASSERT_TRUE(write(peaks(1), s).ok);
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].cls, "CDrawInfo");
  EXPECT_EQ(seen_[0].fontSize, 15);
  EXPECT_EQ(seen_[0].fontScale, 10);
  // The sample block is 170 points high, painted at ten pixels a point.
  EXPECT_EQ(seen_[0].height, 1700);
}

TEST_F(PdfFile, APathThatCannotBeWrittenGivesAnErrorAndNoFile) {
  // The folder does not exist and must not be made: the result names the writing as what failed,
  // and nothing is left behind.
  const PdfReportResult r = write(peaks(5), showing(show_bit::Results), "missing/r.pdf");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.failure, PdfFailure::Write);
  EXPECT_FALSE(r.error.empty());
  EXPECT_FALSE(plat::fs::exists(path("missing/r.pdf")));
  EXPECT_TRUE(plat::fs::listFiles(dir_).empty());
}

// Progress runs up to the whole; an export stopped through it leaves the file that was there
// as it was and no temporary file beside it.
TEST_F(PdfFile, ProgressRunsToTheEndAndStoppingWritesNothing) {
  const ReportSettings s =
      showing(show_bit::SampleInfo | show_bit::Chromatogram | show_bit::Results);
  // The number of calls collected here is used below to stop a second export at its very last
  // report of progress.
  std::vector<double> seen;
  const PdfReportResult done = writePdfReport(path("r.pdf"), peaks(60), ReportOptions{}, s,
                                              recording(seen_, seenMutex_), [&seen](double f) {
                                                seen.push_back(f);
                                                return true;
                                              });
  ASSERT_TRUE(done.ok) << done.error;
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_DOUBLE_EQ(seen.back(), 1.0);

  ASSERT_TRUE(plat::fs::writeFileAtomic(path("r.pdf"), "the earlier report"));
  // With 1 the first call already answers false. With the full count every call but the last
  // answers true, so even a refusal at the last report must keep the earlier file.
  for (int stopAt : {1, int(seen.size())}) {
    SCOPED_TRACE(stopAt);
    int calls = 0;
    const PdfReportResult r =
        writePdfReport(path("r.pdf"), peaks(60), ReportOptions{}, s, recording(seen_, seenMutex_),
                       [&](double) { return ++calls < stopAt; });
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(plat::fs::readFile(path("r.pdf")), "the earlier report");
    EXPECT_EQ(plat::fs::listFiles(dir_), std::vector<std::string>{"r.pdf"});
  }
}

// The output of a poppler tool, or none when the tool is not installed.
std::optional<std::string> run(const std::string& command) {
  // Only the first word of the command, the tool's name, is looked up; a status other than 0 means
  // it was not found.
  if (std::system(
          ("command -v " + command.substr(0, command.find(' ')) + " >/dev/null 2>&1").c_str()) != 0)
    return std::nullopt;
  // The pointer closes the pipe with pclose on return. A tool that is installed but fails gives
  // whatever it printed, perhaps nothing, so the caller's checks fail and are not skipped.
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen((command + " 2>/dev/null").c_str(), "r"), pclose);
  std::string out;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p.get())) out.append(buf, n);
  return out;
}

TEST_F(PdfFile, TheFileOpensWithItsPagesPicturesHeaderAndFooter) {
  ReportSettings s = showing(show_bit::Header | show_bit::Footer | show_bit::SampleInfo |
                             show_bit::Results | show_bit::Chromatogram);
  // The report's texts are in GBK, so the Chinese has to be converted; the plain ASCII footer has
  // the same bytes in both encodings.
  s.head = plat::utf8ToGbk("Lab report 分析报告");
  s.tail = "Footer text";
  ReportData d = peaks(60);
  const PdfReportResult r =
      writePdfReport(path("r.pdf"), d, ReportOptions{}, s, recording(seen_, seenMutex_));
  ASSERT_TRUE(r.ok) << r.error;
  // 170 + 300 from 791 leave 301: 9 rows there, the other 51 and the totals on pages 2 and 3.
  EXPECT_EQ(r.pages, 3);
  EXPECT_EQ(r.placed.back().page, 3);
  const std::string file = path("r.pdf");
  const auto info = run("pdfinfo " + file);
  const auto images = run("pdfimages -list " + file);
  const auto text = run("pdftotext -layout " + file + " -");
  // The skip comes after the checks of pages and placement, so those run even without the tools.
  if (!info || !images || !text) GTEST_SKIP() << "poppler-utils not installed: file not checked";
  EXPECT_NE(info->find("Pages:           3"), std::string::npos) << *info;
  // Every block a picture 5400 pixels wide, 10 pixels a point high.
  std::istringstream lines(*images);
  std::vector<int> heights;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream f(line);
    std::string page, num, type;
    int width = 0, height = 0;
    // The heading lines of the listing fail to read as numbers at width and are passed over, and
    // so is an entry of another type than image.
    if (f >> page >> num >> type >> width >> height && type == "image") {
      EXPECT_EQ(width, 5400) << line;
      heights.push_back(height);
    }
  }
  // The heights are compared by index below, so the file must hold exactly one picture for each
  // placed block, in the same order.
  ASSERT_EQ(heights.size(), r.placed.size()) << *images;
  for (std::size_t i = 0; i < heights.size(); ++i) EXPECT_EQ(heights[i], 10 * r.placed[i].height);
  // Latin letters read back as they were written, not as full-width letters.
  EXPECT_NE(text->find("Lab report 分析报告"), std::string::npos) << *text;
  EXPECT_NE(text->find("Footer text"), std::string::npos) << *text;
}

// Empty header and footer settings give the texts the printed report shows.
TEST_F(PdfFile, EmptyHeaderAndFooterSettingsGiveThePrintedReportsTexts) {
  // The fixture sets only the show bits, so head and tail are left at their empty defaults.
  const PdfReportResult r =
      write(peaks(1), showing(show_bit::Header | show_bit::Footer | show_bit::SampleInfo));
  ASSERT_TRUE(r.ok) << r.error;
  const auto text = run("pdftotext -layout " + path("r.pdf") + " -");
  if (!text) GTEST_SKIP() << "poppler-utils not installed: file not checked";
  EXPECT_NE(text->find("色谱KV6610数据工作站"), std::string::npos) << *text;
  EXPECT_NE(text->find("Orsa分析仪器有限公司"), std::string::npos) << *text;
}

}  // namespace
}  // namespace kv
