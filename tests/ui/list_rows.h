#pragma once
// What a person sees of a list's rows, read from the pixels of its viewport: a selected row on a
// selection colour with its text in that selection's text colour, and the light cell lines
// between the cells of the other rows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QHeaderView>
#include <QImage>
#include <QPalette>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>
#include <map>

namespace kvtest {

namespace list_rows_detail {

inline int channelDelta(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                   std::abs(qBlue(a) - qBlue(b))});
}

inline QImage viewportImage(QTreeWidget* list) {
  QApplication::processEvents();
  return list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Column c of the row's rectangle, in viewport pixels.
inline QRect cellRect(QTreeWidget* list, QTreeWidgetItem* item, int c) {
  const QRect row = list->visualItemRect(item);
  return QRect(list->header()->sectionViewportPosition(c), row.top(),
               list->header()->sectionSize(c), row.height());
}

}  // namespace list_rows_detail

// Clicks the row's first cell with the mouse, as a person picks a row.
inline void clickRow(QTreeWidget* list, int row) {
  QTreeWidgetItem* item = list->topLevelItem(row);
  ASSERT_NE(item, nullptr) << "no row " << row;
  list->scrollToItem(item);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list_rows_detail::cellRect(list, item, 0).center());
  QApplication::processEvents();
}

// The row is selected and drawn on the palette's selection colour (of either colour group), and
// each of its cells that holds text shows ink of the selection's text colour.
inline ::testing::AssertionResult selectedRowIsReadable(QTreeWidget* list, int row) {
  using namespace list_rows_detail;
  QTreeWidgetItem* item = list->topLevelItem(row);
  if (!item || !item->isSelected())
    return ::testing::AssertionFailure() << "row " << row << " is not selected";
  const QImage img = viewportImage(list);
  const QRect rect = list->visualItemRect(item) & img.rect();
  std::map<QRgb, int> counts;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x) ++counts[img.pixel(x, y)];
  const QRgb ground = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                        return a.second < b.second;
                      })->first;
  const QPalette& pal = list->palette();
  QRgb ink = 0;
  bool onSelection = false;
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
    if (!onSelection && channelDelta(pal.color(g, QPalette::Highlight).rgb(), ground) <= 8) {
      onSelection = true;
      ink = pal.color(g, QPalette::HighlightedText).rgb();
    }
  if (!onSelection)
    return ::testing::AssertionFailure()
           << "row " << row << " is drawn on " << QColor(ground).name().toStdString()
           << ", not on the selection colour "
           << pal.color(QPalette::Highlight).name().toStdString();
  if (channelDelta(ink, ground) < 96)
    return ::testing::AssertionFailure() << "the selection's text colour does not stand off it";
  for (int c = 0; c < list->columnCount(); ++c) {
    if (item->text(c).trimmed().isEmpty() || list->isColumnHidden(c)) continue;
    const QRect cell = cellRect(list, item, c) & img.rect();
    int inked = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
      for (int x = cell.left(); x <= cell.right(); ++x)
        if (channelDelta(img.pixel(x, y), ink) <= 64) ++inked;
    if (inked < 6)
      return ::testing::AssertionFailure()
             << "cell " << c << " of row " << row << " (\"" << item->text(c).toStdString()
             << "\") shows no text on the selection";
  }
  return ::testing::AssertionSuccess();
}

// The row's first cell has a light line along its right edge and its bottom.
inline ::testing::AssertionResult cellLinesShown(QTreeWidget* list, int row) {
  using namespace list_rows_detail;
  QTreeWidgetItem* item = list->topLevelItem(row);
  if (!item) return ::testing::AssertionFailure() << "no row " << row;
  const QImage img = viewportImage(list);
  const QRect cell = cellRect(list, item, 0);
  const QRgb line = qRgb(0xd0, 0xd0, 0xd0);
  const QPoint right(cell.right(), cell.center().y()), bottom(cell.center().x(), cell.bottom());
  for (const QPoint& at : {right, bottom})
    if (!img.rect().contains(at) || channelDelta(img.pixel(at), line) > 8)
      return ::testing::AssertionFailure()
             << "no cell line at (" << at.x() << "," << at.y() << ") of row " << row;
  return ::testing::AssertionSuccess();
}

}  // namespace kvtest
