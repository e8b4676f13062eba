/*
 * Wraps a tree widget with callbacks for double-clicks, context menus and label editing. An edit
 * starts in editLabel, which asks onBeginLabelEdit, remembers the old text and makes the item
 * editable. The delegate then limits the editor's length, and the itemChanged handler passes the
 * result to onEndLabelEdit and puts the old text back on refusal. editing_ ties these steps
 * together: changes to other items are not taken for the end of an edit.
 */
#include "plat/ui/tree.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>

#include "plat/ui/name_entry.h"
#include "plat/ui/text.h"

namespace plat::ui {

namespace {
// The label editor takes no more bytes than the tree's limit.
class LabelDelegate : public QStyledItemDelegate {
 public:
  explicit LabelDelegate(Tree* tree) : QStyledItemDelegate(tree), tree_(tree) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
    // The limit is read for each new editor, so a changed labelLimit() applies from the next edit
    // on.
    limitGbkBytes(qobject_cast<QLineEdit*>(w), tree_->labelLimit());
    return w;
  }

 private:
  Tree* tree_;
};
}  // namespace

Tree::Tree(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setContextMenuPolicy(Qt::CustomContextMenu);
  // The built-in toggle is off because the handler below does it, after onDoubleClick has seen the
  // item in its old state.
  setExpandsOnDoubleClick(false);
  // No click or key opens an editor; editing starts through editLabel.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setItemDelegate(new LabelDelegate(this));
  connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* it, int) {
    if (onDoubleClick) onDoubleClick(it);
    if (it) it->setExpanded(!it->isExpanded());  // expand after the handler
  });
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    // itemAt gives null over the empty area, so onContextMenu must expect a null item.
    if (onContextMenu) onContextMenu(itemAt(p), viewport()->mapToGlobal(p));
  });
  connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* it, int) {
    if (it != editing_) return;
    editing_ = nullptr;
    const QString now = it->text(0);
    // Restoring the text and the flags changes the item again; unblocked, that would emit
    // itemChanged to every listener.
    QSignalBlocker block(this);
    // The editor kept the text within the limit; the tree's owner says why it refuses a name.
    bool accept = !now.isEmpty() && now != editBefore_;
    // The owner's answer decides only for a new, non-empty name. Otherwise it gets a null QString
    // as notice that the edit ended without one, and its answer is ignored.
    if (accept && onEndLabelEdit)
      accept = onEndLabelEdit(it, now);
    else if (onEndLabelEdit && !accept)
      onEndLabelEdit(it, QString());
    if (!accept) it->setText(0, editBefore_);
    it->setFlags(it->flags() & ~Qt::ItemIsEditable);
  });
}

QTreeWidgetItem* Tree::insertItem(const QString& text, QTreeWidgetItem* parent, int image) {
  auto* it = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
  it->setText(0, text);
  if (image >= 0) it->setData(0, Qt::UserRole + 1, image);
  return it;
}

// Deleting an item also takes it out of the tree and deletes its children; null is harmless.
void Tree::deleteItem(QTreeWidgetItem* item) { delete item; }

void Tree::setItemColor(QTreeWidgetItem* item, std::uint32_t c) {
  if (!item) return;
  // Red is in the low byte: 0x2040FF gives red 255, green 64, blue 32. Zero stands for the default
  // text colour, not black.
  if (c == 0)
    item->setData(0, Qt::ForegroundRole, QVariant());
  else
    item->setForeground(0, QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
}

void Tree::setItemBold(QTreeWidgetItem* item, bool bold) {
  if (!item) return;
  QFont f = item->font(0);
  f.setBold(bold);
  item->setFont(0, f);
}

std::vector<QTreeWidgetItem*> Tree::selectedInOrder() const {
  std::vector<QTreeWidgetItem*> out;
  // The iterator walks the tree from top to bottom, each parent before its children, which
  // selectedItems() doesn't promise. It needs a non-const tree but nothing is modified.
  for (QTreeWidgetItemIterator it(const_cast<Tree*>(this), QTreeWidgetItemIterator::Selected); *it;
       ++it)
    out.push_back(*it);
  return out;
}

void Tree::editLabel(QTreeWidgetItem* item) {
  if (!item) return;
  if (onBeginLabelEdit && !onBeginLabelEdit(item)) return;
  editBefore_ = item->text(0);
  {
    // Changing the flags emits itemChanged, which listeners would mistake for an edited item.
    QSignalBlocker block(this);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
  }
  editing_ = item;
  editItem(item, 0);
}

}  // namespace plat::ui
