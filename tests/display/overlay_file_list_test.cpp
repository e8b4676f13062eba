// The overlay window's file list without its widgets: colours by position, adding and removing
// files, check marks and offsets, the alignment options; and the texts of its rows.
#include "display/overlay_file_list.h"

#include <gtest/gtest.h>

#include "plat/core/strings.h"
#include "tests/display/overlay_fixture.h"

using kvtest::peak;

namespace {

// Each test starts with an empty list on its own display; changes go in through list_ and are
// mostly checked in d_, where the curves and statistics live.
class FileListTest : public kvtest::OverlayTest {
 protected:
  void SetUp() override { d_.setOverlayHost(&host_); }
  // Writes run1.src to run<n>.src and returns their paths in that order. Each holds one peak "A"
  // at the same time, with area 10 for run1, 11 for run2 and so on, so the runs group into one
  // statistics row.
  std::vector<std::string> files(int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i)
      out.push_back(writeSrc("run" + std::to_string(i + 1) + ".src", ramp(20), 500,
                             {peak("A", 0.05f, 10.0f + static_cast<float>(i))}));
    return out;
  }
  kv::MultiChromDisplay d_;
  kvtest::RecordingOverlayHost host_;
  // Members are built in declaration order, so d_ has to stand above the list that is constructed
  // on it.
  kv::OverlayFileList list_{d_};
};

TEST_F(FileListTest, FilesTakeTheColoursOfTheirPositions) {
  const kv::OverlayFileList::AddOutcome r = list_.addFiles(files(5));
  EXPECT_EQ(r.added, 5);
  const kv::COLORREF first[] = {0x8080FF, 0x404080, 0x00FF00, 0xFF00FF, 0x408000};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(d_.m_vCurves[static_cast<std::size_t>(i)].info.crColor, first[i]);

  // Row 2 goes: rows 3 to 5 become 2 to 4 and take those positions' colours.
  EXPECT_TRUE(list_.removeRow(1));
  // Asserted, because the loop below indexes four curves.
  ASSERT_EQ(list_.rowCount(), 4);
  EXPECT_EQ(d_.m_vCurves[1].info.file(), "run3.src");
  const kv::COLORREF after[] = {0x8080FF, 0x404080, 0x00FF00, 0xFF00FF};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(d_.m_vCurves[static_cast<std::size_t>(i)].info.crColor, after[i]);
  // The first cell is the one-based position, so run3.src now reads "2" at row index 1.
  EXPECT_EQ(list_.cells(1)[0], "2");
  EXPECT_EQ(list_.cells(1)[1], "run3.src");
  EXPECT_FALSE(list_.removeRow(7));

  // A colour chosen for a position goes to its curve.
  EXPECT_TRUE(list_.setColour(2, 0x123456));
  EXPECT_EQ(d_.m_vCurves[2].info.crColor, 0x123456u);
  // The setters return true only when the value changes; repeating the same colour gives false.
  EXPECT_FALSE(list_.setColour(2, 0x123456));
  EXPECT_TRUE(list_.setColour(10, 0x654321));  // a position without a curve keeps it for later
  EXPECT_EQ(list_.colourAt(10), 0x654321u);
}

TEST_F(FileListTest, AChoiceOfFifteenAddsTwelve) {
  EXPECT_FALSE(list_.isFull());
  const kv::OverlayFileList::AddOutcome r = list_.addFiles(files(15));
  EXPECT_EQ(r.added, 12);
  EXPECT_TRUE(r.refused.empty());  // the rest is left out without a message
  EXPECT_TRUE(list_.isFull());
  EXPECT_EQ(kv::messageOf(kv::AddCurveResult::Full), plat::str(62333));
}

TEST_F(FileListTest, RefusedFilesAddNoRow) {
  std::vector<std::string> paths = files(2);
  // The incompatible file goes between the two good ones, so a colour used up by a refusal would
  // show on run2.src. Its period argument is 100 where the others have 500.
  paths.insert(paths.begin() + 1, writeSrc("fast.src", ramp(20), 100));
  paths.push_back(home_ / "missing.src");
  const kv::OverlayFileList::AddOutcome r = list_.addFiles(paths);
  EXPECT_EQ(r.added, 2);
  // Refusals keep the order of the paths given: fast.src, then missing.src.
  ASSERT_EQ(r.refused.size(), 2u);
  EXPECT_EQ(r.refused[0].second, kv::AddCurveResult::Incompatible);
  EXPECT_EQ(r.refused[1].second, kv::AddCurveResult::Unreadable);
  EXPECT_EQ(d_.m_vCurves[1].info.crColor, 0x404080u);  // the next position's colour
}

TEST_F(FileListTest, AnUncheckedRowHidesItsCurveAndLeavesTheStatistics) {
  list_.addFiles(files(3));
  ASSERT_EQ(d_.m_vRepeatRows.size(), 1u);
  EXPECT_EQ(d_.m_vRepeatRows[0].fCount, 3.0f);
  EXPECT_TRUE(list_.setShown(1, false));
  EXPECT_FALSE(list_.isShown(1));
  EXPECT_EQ(d_.m_vRepeatRows[0].fCount, 2.0f);
  // Areas are 10, 11 and 12. Without run 2 the mean is (10 + 12) / 2 = 11, the same as with all
  // three, so it is the count above that shows run 2 has left.
  EXPECT_FLOAT_EQ(d_.m_vRepeatRows[0].fMeanArea, 11.0f);  // runs 1 and 3
  EXPECT_FALSE(list_.setShown(1, false));

  EXPECT_TRUE(list_.setXOffset(2, kv::OverlayFileList::parseOffset("-12.5")));
  EXPECT_EQ(d_.m_vCurves[2].info.fXOffset, -12.5f);
  EXPECT_EQ(list_.cells(2)[3], "-12.5");
  EXPECT_EQ(list_.cells(0)[3], "0");
  EXPECT_TRUE(list_.setYOffset(0, 3.0f));
  EXPECT_EQ(list_.cells(0)[4], "3.0");
  EXPECT_FALSE(kv::OverlayFileList::acceptsOffsetKey('x'));
  EXPECT_TRUE(kv::OverlayFileList::acceptsOffsetKey('-'));
  // Text that holds no number counts as a zero offset.
  EXPECT_EQ(kv::OverlayFileList::parseOffset("abc"), 0.0f);
}

TEST_F(FileListTest, TheTwoAlignmentOptionsAreNeverBothOn) {
  list_.addFiles(files(2));
  list_.toggleRtUseXOffset();
  EXPECT_EQ(d_.m_bRtUseXOffset, 1);
  list_.toggleAutoOffset();  // checking 1059 clears 1058
  EXPECT_EQ(d_.m_bAutoOffset, 1);
  EXPECT_EQ(d_.m_bRtUseXOffset, 0);
  list_.toggleRtUseXOffset();
  EXPECT_EQ(d_.m_bRtUseXOffset, 1);
  EXPECT_EQ(d_.m_bAutoOffset, 0);

  EXPECT_TRUE(list_.setPeakNo(1));
  EXPECT_FALSE(list_.setPeakNo(1));
  EXPECT_EQ(d_.m_nAutoPeakNo, 1);
  EXPECT_TRUE(list_.setRtWindow(8));
  EXPECT_EQ(d_.m_nRtWindow, 8);
}

TEST_F(FileListTest, ALoadedFileGivesThePositionsItsColours) {
  list_.addFiles(files(2));
  // Changes the curve directly in the display, behind the list's back; refresh() then carries its
  // colour to position 1, while position 2, without a curve, keeps its default.
  d_.SetCurveParams(1, "run2.src", 0xABCDEF, 0, 0, 1, 0);
  list_.refresh();
  EXPECT_EQ(list_.colourAt(1), 0xABCDEFu);
  EXPECT_EQ(list_.colourAt(2), 0x00FF00u);
}

}  // namespace
