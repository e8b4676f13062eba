#include "plat/ui/item_view_width.h"

#include <algorithm>

#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTreeView>

namespace plat::ui {

namespace {

// What a dialog around the view needs beside it on the screen (frames, margins).
constexpr int kScreenMargin = 80;

QHeaderView* columnsOf(QAbstractItemView& view) {
  if (auto* table = qobject_cast<QTableView*>(&view)) return table->horizontalHeader();
  if (auto* tree = qobject_cast<QTreeView*>(&view)) return tree->header();
  return nullptr;
}

int widthFor(QAbstractItemView& view, const QHeaderView& columns) {
  int width =
      2 * view.frameWidth() + columns.length() + view.verticalScrollBar()->sizeHint().width() + 2;
  if (auto* table = qobject_cast<QTableView*>(&view); table && table->verticalHeader()->isVisible())
    width += table->verticalHeader()->width();
  // Never wider than the screen leaves room for: columns wider than that scroll sideways.
  if (const QScreen* screen = view.screen())
    width = std::min(width, screen->availableGeometry().width() - kScreenMargin);
  return width;
}

}  // namespace

void keepColumnsInSight(QAbstractItemView& view) {
  QHeaderView* columns = columnsOf(view);
  if (!columns) return;
  columns->setStretchLastSection(false);
  const auto fit = [&view, columns] { view.setMinimumWidth(widthFor(view, *columns)); };
  fit();
  QObject::connect(columns, &QHeaderView::sectionResized, &view, fit);
  QObject::connect(columns, &QHeaderView::sectionCountChanged, &view, fit);
}

}  // namespace plat::ui
