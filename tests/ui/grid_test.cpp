// The grid: header row, stored versus shown values, twips, edit events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include "plat/ui/grid.h"
#include "tests/ui/qt_test_env.h"

using namespace plat::ui;

namespace {

// Checks that the grid keeps stored values apart from what it shows, lets handlers steer an edit,
// and keeps its titles in view while scrolling. Row 0 is the header and counts as a row, so data
// starts at row 1 and rows() includes it. Each test calls kvtest::qtApp() before building its
// Grid, because widgets need a running application object.
TEST(Grid, StoredValuesShowThroughListsAndFormats) {
  kvtest::qtApp();
  Grid g;
  g.setRows(4);
  g.setCols(4);
  g.setText(0, 1, "名称\n(单位)");
  // Each entry pairs a stored key with a shown label: the cell keeps "0" and shows 否. In the plain
  // list below, a value is its own label.
  g.setColComboList(1, "#1;是|#0;否");
  g.setColComboList(2, "a|b");
  g.setColFormat(3, "0.####");
  g.setText(1, 1, "0");
  g.setText(1, 2, "b");
  g.setText(1, 3, "1.50000");
  g.setText(2, 3, "2");
  EXPECT_EQ(g.text(1, 1), "0");
  EXPECT_EQ(g.displayText(1, 1), "否");
  EXPECT_EQ(g.displayText(1, 2), "b");
  EXPECT_EQ(g.displayText(1, 3), "1.5");
  EXPECT_EQ(g.displayText(2, 3), "2");
  EXPECT_EQ(g.displayText(0, 1), "名称\n(单位)") << "header texts are shown as they are";

  struct Case {
    const char* value;
    const char* format;
    const char* shown;
  };
  // In a format, 0 forces a digit and # shows one only if needed: 12.34567 rounds to 12.3457, and
  // 3 pads to 003. Digits before the point are not cut off, and text that is no number passes
  // unchanged.
  const Case cases[] = {{"3", "000", "003"},       {"12.34567", "0.####", "12.3457"},
                        {"0.1", "0.000", "0.100"}, {"-2.5", "0.####", "-2.5"},
                        {"abc", "0.##", "abc"},    {"1234", "000", "1234"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " as " + c.format);
    EXPECT_EQ(Grid::formatNumber(c.value, c.format), c.shown) << c.value << " " << c.format;
  }

  g.setColWidth(2, 1500);
  EXPECT_EQ(g.columnWidth(2), g.pxFromTwips(1500));
  // Widths are held in whole pixels, so the way back to twips may be off by up to a pixel, which
  // is 15 twips at 96 dpi.
  EXPECT_NEAR(g.colWidth(2), 1500, 15);
  g.setCellChecked(1, 0, 1);
  EXPECT_EQ(g.cellChecked(1, 0), 1);
  g.setCellChecked(1, 0, 2);
  EXPECT_EQ(g.cellChecked(1, 0), 2);
  g.setCellChecked(1, 0, 0);
  EXPECT_EQ(g.cellChecked(1, 0), 0);

  // The tab splits the text into cells. The new row takes index 2, so the old row 2 with its "2"
  // in column 3 is now row 3.
  g.addItem("x\ty", 2);
  EXPECT_EQ(g.rows(), 5);
  EXPECT_EQ(g.text(2, 0), "x");
  EXPECT_EQ(g.text(3, 3), "2");
  g.removeItem(0);  // the header stays
  EXPECT_EQ(g.rows(), 5);
  g.select(2, 0, 3, 1);
  EXPECT_EQ(g.selectedRows(), (std::vector<int>{2, 3}));
}

TEST(Grid, EditEventsCancelValidateAndCommit) {
  kvtest::qtApp();
  Grid g;
  g.setRows(3);
  g.setCols(2);
  g.setEditable(2);
  g.show();
  std::vector<std::string> events;
  // The handlers capture these by reference, so flipping one changes the outcome of the next edit
  // without setting new handlers.
  bool refuseBefore = true, refuseValue = true;
  g.BeforeEdit = [&](int r, int c, bool& cancel) {
    events.push_back("before " + std::to_string(r) + "," + std::to_string(c));
    cancel = refuseBefore;
  };
  g.ValidateEdit = [&](int, int, bool& cancel) {
    events.push_back("validate " + g.editText().toStdString());
    cancel = refuseValue && g.editText() == "bad";
  };
  g.AfterEdit = [&](int r, int c) {
    events.push_back("after " + std::to_string(r) + "," + std::to_string(c));
  };
  // The key is passed by reference, and setting it to 0 drops the character before it reaches the
  // editor.
  g.KeyPressEdit = [&](int, int, int& key) {
    if (key == 'x') key = 0;
  };
  g.setText(1, 1, "7");
  g.setCurrent(1, 1);
  g.editCell();
  EXPECT_FALSE(g.isEditing()) << "BeforeEdit cancelled";
  refuseBefore = false;
  g.editCell();
  ASSERT_TRUE(g.isEditing());
  auto* editor = qobject_cast<QLineEdit*>(g.currentEditor());
  ASSERT_NE(editor, nullptr);
  editor->clear();
  QTest::keyClicks(editor, "1x2");
  EXPECT_EQ(editor->text(), "12") << "KeyPressEdit swallowed the x";
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(editor->selectedText(), "12") << "Ctrl+A is the editor's, no character to swallow";
  editor->setText("bad");
  // ValidateEdit refuses "bad", so the cell keeps "7". The editor opens again only once events
  // run, hence the pump before it is fetched anew; the earlier pointer must not be reused.
  g.finishEditing();
  EXPECT_EQ(g.text(1, 1), "7") << "a refused value is not stored";
  kvtest::pump();
  editor = qobject_cast<QLineEdit*>(g.currentEditor());
  ASSERT_NE(editor, nullptr) << "the editor opens again";
  EXPECT_EQ(editor->text(), "7") << "on the cell's own value";
  EXPECT_EQ(editor->selectedText(), "7") << "the next try types over it";
  // Closing an editor whose text was not touched fires no event, so this count has to stay the
  // same.
  const std::size_t seen = events.size();
  g.finishEditing();  // left alone: no entry, nothing to check or take
  kvtest::pump();
  EXPECT_EQ(g.currentEditor(), nullptr);
  EXPECT_EQ(g.text(1, 1), "7");
  EXPECT_EQ(events.size(), seen);
  g.editCell();
  editor = qobject_cast<QLineEdit*>(g.currentEditor());
  ASSERT_NE(editor, nullptr);
  refuseValue = false;
  editor->setText("3.5");
  g.finishEditing();
  EXPECT_EQ(g.text(1, 1), "3.5");
  EXPECT_EQ(events.back(), "after 1,1");
  EXPECT_EQ(events.front(), "before 1,1");
}

// A long table scrolled to its end still shows its column titles along the top, drawn as they
// are when the table sits at its start; a row reached by keyboard is never left under them.
TEST(Grid, HeaderRowStaysInSightWhileRowsScroll) {
  kvtest::qtApp();
  Grid g;
  g.resize(300, 200);
  g.setRows(60);
  g.setCols(3);
  for (int c = 0; c < 3; ++c) g.setText(0, c, QStringLiteral("标题%1").arg(c));
  for (int r = 1; r < 60; ++r) g.setText(r, 0, QString::number(r));
  g.show();
  g.setCurrent(1, 0);  // the current cell's highlight is not part of the titles
  kvtest::pump();

  // The qualified call takes the base class's height, which is in pixels as the image strip needs.
  const int h0 = g.QTableWidget::rowHeight(0);
  // The viewport's geometry is given in the grid's own coordinates, the ones grab expects, so the
  // strip covers just the title row.
  const QRect strip(g.viewport()->geometry().topLeft(), QSize(g.viewport()->width(), h0));
  const QImage atStart = g.grab(strip).toImage();
  g.scrollToBottom();
  kvtest::pump();
  // Without real scrolling the two images would match trivially and the comparison would prove
  // nothing.
  ASSERT_GT(g.verticalScrollBar()->value(), 0);
  EXPECT_EQ(g.grab(strip).toImage(), atStart) << "the titles are drawn over the scrolled rows";

  // Up from the last row by keyboard: each current row stays out from under the titles.
  g.setCurrent(59, 0);
  g.setFocus();
  for (int r = 59; r > 1; --r) {
    QTest::keyClick(g.viewport(), Qt::Key_Up);
    ASSERT_EQ(g.row(), r - 1);
    // At scroll position 0 the real row 0 is in its place and covers nothing, so the check applies
    // only while the table is scrolled.
    if (g.verticalScrollBar()->value() > 0) {
      EXPECT_GE(g.rowViewportPosition(r - 1), h0) << "row " << r - 1 << " is hidden";
    }
  }
  g.scrollToTop();
  kvtest::pump();
  EXPECT_EQ(g.grab(strip).toImage(), atStart) << "at the start the table shows its own row 0";
}

}  // namespace
