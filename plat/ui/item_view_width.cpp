#include "plat/ui/item_view_width.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTreeView>

namespace plat::ui {

namespace {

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
