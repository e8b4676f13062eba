/*
 * Turns row drags, label edits and selection changes into messages or callbacks for the owner. An
 * in-place editor lives on the list's viewport; its keys and loss of focus pass through the list's
 * event filter into endEdit, which hands the text to onLabelEdited. The tab control fills that
 * callback and onItemChanged for each list it adds, and forwards both as TABCHANGED.
 */
#include "plat/ui/window_classes.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

#include "plat/ui/messages.h"

namespace plat::ui {

CMySplitterWnd::CMySplitterWnd(Qt::Orientation o, QWidget* parent) : QSplitter(o, parent) {
  // Without opaque resize one splitterMoved arrives at the end of a drag.
  setOpaqueResize(false);
  setChildrenCollapsible(false);
  connect(this, &QSplitter::splitterMoved, this, [this](int, int) {
    if (orientation() == Qt::Vertical) sendMsg<Msg::SPLITTERMOVED>(parentWidget());
  });
}

// With a 5 px handle, heights 100 and 50 become sizes 95 and 50, and the bar fills the missing 5.
// When the lower widget is absent or hidden there is no bar, so nothing is taken off.
void CMySplitterWnd::setRowHeights(int row0, int row1) {
  const bool bar = count() > 1 && widget(1) && !widget(1)->isHidden();
  setSizes({std::max(0, row0 - (bar ? handleWidth() : 0)), row1});
}

namespace {

// The cell lines, drawn over each item once the style has drawn it. A style sheet for the items
// would draw them too, but it also takes over the items' colours: a selected row then showed
// white text on white.
class CellLinesDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& idx) const override {
    QStyledItemDelegate::paint(p, opt, idx);
    const QRect r = opt.rect;
    // The painter is shared with the cells drawn after this one, so the grey pen must not leak
    // out.
    p->save();
    p->setPen(QColor(0xd0, 0xd0, 0xd0));
    p->drawLine(r.topRight(), r.bottomRight());
    p->drawLine(r.bottomLeft(), r.bottomRight());
    p->restore();
  }
};

}  // namespace

CMyXTListCtrl::CMyXTListCtrl(QWidget* parent) : QTreeWidget(parent) {
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // never scrolls sideways
  setItemDelegate(new CellLinesDelegate(this));
  connect(this, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* cur, QTreeWidgetItem*) {
            // The current item becomes null when the list is emptied; no row is reported then.
            if (cur && onItemChanged) onItemChanged(indexOfTopLevelItem(cur));
          });
}

// Rows are dropped from the end, so the remaining ones keep their index and text. takeTopLevelItem
// gives up ownership, hence the delete.
void CMyXTListCtrl::setRowCount(int n) {
  while (topLevelItemCount() > n) delete takeTopLevelItem(topLevelItemCount() - 1);
  while (topLevelItemCount() < n) addTopLevelItem(new QTreeWidgetItem);
}

QString CMyXTListCtrl::text(int row, int col) const {
  QTreeWidgetItem* it = topLevelItem(row);
  return it ? it->text(col) : QString();
}

void CMyXTListCtrl::setText(int row, int col, const QString& t) {
  if (QTreeWidgetItem* it = topLevelItem(row)) it->setText(col, t);
}

void CMyXTListCtrl::autosizeColumns() {
  for (int c = 0; c < columnCount(); ++c) resizeColumnToContents(c);  // max(header, content)
}

void CMyXTListCtrl::editLabel(int row) {
  QTreeWidgetItem* it = topLevelItem(row);
  if (!it) return;
  // An edit still open is kept and reported before its row number is overwritten.
  if (editor_) endEdit(true);
  setCurrentItem(it);
  scrollToItem(it);
  editingRow_ = row;
  editor_ = new QLineEdit(viewport());
  editor_->setText(it->text(0));
  // visualItemRect spans all columns, so the editor is cut down to the width of the first.
  editor_->setGeometry(visualItemRect(it).intersected(
      QRect(0, visualItemRect(it).top(), columnWidth(0), visualItemRect(it).height())));
  editor_->installEventFilter(this);
  editor_->selectAll();
  editor_->show();
  editor_->setFocus();
}

// The members are cleared and the filter removed before hide(), because hiding takes the focus
// away and the FocusOut would end the same edit twice. deleteLater is needed since this can run
// inside the editor's own event. With onLabelEdited set, the callback stores the text itself;
// without it, any non-empty text is stored here.
void CMyXTListCtrl::endEdit(bool keep) {
  if (!editor_) return;
  QLineEdit* e = editor_;
  editor_ = nullptr;
  const int row = editingRow_;
  editingRow_ = -1;
  e->removeEventFilter(this);
  const QString t = keep ? e->text() : QString();
  e->hide();
  e->deleteLater();
  const bool accepted = onLabelEdited ? onLabelEdited(row, t) : !t.isEmpty();
  if (accepted && !t.isEmpty() && !onLabelEdited) setText(row, 0, t);
}

bool CMyXTListCtrl::moveEdit(int delta) {
  if (!editor_) return false;
  // Computed first, since endEdit resets editingRow_ to -1. From row 0, Up gives -1: the edit
  // stays open and the key goes on to the editor.
  const int target = editingRow_ + delta;
  if (target < 0 || target >= rowCount()) return false;
  endEdit(true);
  editLabel(target);
  return true;
}

bool CMyXTListCtrl::eventFilter(QObject* watched, QEvent* e) {
  if (watched == editor_) {
    if (e->type() == QEvent::KeyPress) {
      switch (static_cast<QKeyEvent*>(e)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
          endEdit(true);
          return true;
        case Qt::Key_Escape:
          endEdit(false);
          return true;
        case Qt::Key_Up:
          return moveEdit(-1);
        case Qt::Key_Down:
          return moveEdit(1);
        default:
          break;
      }
    } else if (e->type() == QEvent::FocusOut) {
      endEdit(true);
      // The editor still has to handle its own focus loss, so the event is not swallowed.
      return false;
    }
  }
  return QTreeWidget::eventFilter(watched, e);
}

void CMyXTListCtrl::mouseDoubleClickEvent(QMouseEvent* e) {
  QTreeWidget::mouseDoubleClickEvent(e);
  if (QTreeWidgetItem* it = itemAt(e->position().toPoint())) editLabel(indexOfTopLevelItem(it));
}

CMyXTFlatTabCtrl::CMyXTFlatTabCtrl(QWidget* parent) : QTabWidget(parent) {}

int CMyXTFlatTabCtrl::addList(CMyXTListCtrl* list, const QString& title) {
  // Looked up at every send, so a notifyTarget set after addList still takes effect.
  auto target = [this]() -> QObject* { return notifyTarget ? notifyTarget : parent(); };
  list->onLabelEdited = [this, list, target](int row, const QString& t) {
    // A cancelled or unchanged edit is refused and sends no message.
    if (t.isEmpty() || t == list->text(row, 0)) return false;
    list->setText(row, 0, t);  // the text is set before the parent hears of it
    sendMsg<Msg::TABCHANGED>(target(), {TabChange::Edited, row});
    return true;
  };
  list->onItemChanged = [target](int row) {
    sendMsg<Msg::TABCHANGED>(target(), {TabChange::StateChanged, row});
  };
  return addTab(list, title);
}

}  // namespace plat::ui
