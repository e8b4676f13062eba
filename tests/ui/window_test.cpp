// Splitter, report list and tab control notifications; how the report list draws its rows.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "plat/ui/messages.h"
#include "plat/ui/window_classes.h"
#include "tests/ui/list_rows.h"
#include "tests/ui/qt_test_env.h"

using namespace plat::ui;

namespace {

// Checks the notices the splitter and the tab control with its list send to their parent, and then
// how a list paints its rows. Recorder is that parent: its handlers append each notice to got as
// message, kind and row, with zeros for a splitter move. The tests read got after each action and
// clear it between steps, so that an older notice cannot satisfy a later check.
struct Recorder : QWidget, MessageTarget {
  std::vector<std::tuple<Msg, std::intptr_t, std::intptr_t>> got;
  Recorder() {
    messages()
        .on<Msg::SPLITTERMOVED>([this] { got.emplace_back(Msg::SPLITTERMOVED, 0, 0); })
        .on<Msg::TABCHANGED>(
            [this](const TabChange& c) { got.emplace_back(Msg::TABCHANGED, c.kind, c.row); });
  }
};

// QSplitter keeps moveSplitter protected; the using declaration opens it, so a test can move a
// handle without simulating a mouse drag.
struct Splitter : CMySplitterWnd {
  using CMySplitterWnd::CMySplitterWnd;
  using QSplitter::moveSplitter;
};

TEST(WindowClasses, SplitterReportsRowMovesOnly) {
  kvtest::Sandbox box;
  Recorder parent;
  auto* rows = new Splitter(Qt::Vertical, &parent);
  rows->addWidget(new QLabel("a"));
  rows->addWidget(new QLabel("b"));
  rows->resize(200, 200);
  parent.show();
  // Handle 1 is the one between the two widgets; QSplitter keeps handle 0 hidden at the edge.
  rows->moveSplitter(60, 1);
  ASSERT_EQ(parent.got.size(), 1u);
  EXPECT_EQ(parent.got[0], std::make_tuple(Msg::SPLITTERMOVED, std::intptr_t(0), std::intptr_t(0)));
  auto* cols = new Splitter(Qt::Horizontal, &parent);
  cols->addWidget(new QLabel("c"));
  cols->addWidget(new QLabel("d"));
  cols->resize(200, 50);
  cols->moveSplitter(50, 1);
  // Still the one notice from the rows: moving a column handle adds none.
  EXPECT_EQ(parent.got.size(), 1u);
}

TEST(WindowClasses, LabelEditsMoveWithTheArrowsAndReportChanges) {
  kvtest::Sandbox box;
  Recorder parent;
  parent.resize(300, 300);
  auto* tabs = new CMyXTFlatTabCtrl(&parent);
  auto* list = new CMyXTListCtrl;
  list->setColumnCount(2);
  list->setRowCount(3);
  for (int r = 0; r < 3; ++r) list->setText(r, 0, QStringLiteral("p%1").arg(r));
  tabs->addList(list, "peaks");
  parent.show();
  list->setCurrentItem(list->topLevelItem(1));
  ASSERT_FALSE(parent.got.empty());
  // Kind 1 with row 1 reports the newly selected row; an edited label comes as kind 0.
  EXPECT_EQ(parent.got.back(),
            std::make_tuple(Msg::TABCHANGED, std::intptr_t(1), std::intptr_t(1)));
  parent.got.clear();

  list->editLabel(0);
  ASSERT_TRUE(list->labelEditor());
  QTest::keyClick(list->labelEditor(), Qt::Key_Up);  // no row above: the editor keeps it
  EXPECT_EQ(list->editingRow(), 0);
  QTest::keyClick(list->labelEditor(), Qt::Key_Down);  // unchanged text: no notice
  EXPECT_EQ(list->editingRow(), 1);
  // Moving the editor may also bring selection notices, so only kind 0 is ruled out here, not
  // every notice.
  for (auto& g : parent.got)
    EXPECT_NE(std::get<1>(g), 0) << "no edit notice for an unchanged label";
  parent.got.clear();
  list->labelEditor()->setText("Benzene");
  // Down commits row 1 and opens the editor on row 2 in one key press, so the notice must name row
  // 1, the row left behind.
  QTest::keyClick(list->labelEditor(), Qt::Key_Down);
  EXPECT_EQ(list->text(1, 0), QStringLiteral("Benzene"));
  EXPECT_EQ(list->editingRow(), 2);
  bool edited = false;
  for (auto& g : parent.got)
    if (g == std::make_tuple(Msg::TABCHANGED, std::intptr_t(0), std::intptr_t(1))) edited = true;
  EXPECT_TRUE(edited);
  QTest::keyClick(list->labelEditor(), Qt::Key_Down);  // no row below
  EXPECT_EQ(list->editingRow(), 2);
  QTest::keyClick(list->labelEditor(), Qt::Key_Escape);
  EXPECT_FALSE(list->isEditingLabel());
  EXPECT_EQ(list->text(2, 0), QStringLiteral("p2"));
}

// A row picked with the mouse keeps its text readable on the selection colour, in every cell;
// the cell lines stay around the rows that are not selected.
TEST(WindowClasses, ThePickedRowShowsItsTextAndTheCellLinesStay) {
  kvtest::Sandbox box;
  QWidget parent;
  parent.resize(320, 200);
  auto* list = new CMyXTListCtrl(&parent);
  list->resize(320, 200);
  list->setColumnCount(3);
  list->setHeaderLabels({QStringLiteral("时间"), QStringLiteral("流量"), QStringLiteral("B%")});
  list->setRowCount(3);
  for (int r = 0; r < 3; ++r) {
    list->setText(r, 0, QStringLiteral("%1.00").arg(5 * r));
    list->setText(r, 1, QStringLiteral("1.000"));
    list->setText(r, 2, QStringLiteral("%1").arg(20 * r));
  }
  // Three columns of 90 px take 270 of the list's 320, so no cell is scrolled out of view when the
  // rows are examined.
  for (int c = 0; c < 3; ++c) list->setColumnWidth(c, 90);
  parent.show();
  // Lets the pending show, layout and paint events run before the click needs the rows in their
  // places.
  QApplication::processEvents();
  kvtest::clickRow(list, 1);
  EXPECT_TRUE(kvtest::selectedRowIsReadable(list, 1));
  // Rows 0 and 2 border the picked row 1 on either side.
  EXPECT_TRUE(kvtest::cellLinesShown(list, 0));
  EXPECT_TRUE(kvtest::cellLinesShown(list, 2));
}

}  // namespace
