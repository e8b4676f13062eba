#pragma once
// The trees of the workspace pane: multiple selection in tree order, a caret item, coloured and
// bold items, label editing with a GBK byte limit.
#include <QTreeWidget>
#include <cstdint>
#include <functional>
#include <vector>

namespace plat::ui {

class Tree : public QTreeWidget {
 public:
  explicit Tree(QWidget* parent = nullptr);

  // Appends under `parent` (null: at the top).
  QTreeWidgetItem* insertItem(const QString& text, QTreeWidgetItem* parent = nullptr,
                              int image = -1);
  void deleteItem(QTreeWidgetItem* item);
  // COLORREF 0x00BBGGRR; 0 restores the default colour.
  void setItemColor(QTreeWidgetItem* item, std::uint32_t colorref);
  void setItemBold(QTreeWidgetItem* item, bool bold);
  // Selected items in tree order.
  std::vector<QTreeWidgetItem*> selectedInOrder() const;
  QTreeWidgetItem* caretItem() const { return currentItem(); }

  // Label editing: begin may refuse; end gets the new text (empty = cancelled) and accepts or not.
  // The label editor takes at most this many GBK bytes (0: no limit).
  void setLabelLimit(std::size_t gbkBytes) { labelLimit_ = gbkBytes; }
  std::size_t labelLimit() const { return labelLimit_; }
  void editLabel(QTreeWidgetItem* item);
  std::function<bool(QTreeWidgetItem*)> onBeginLabelEdit;
  std::function<bool(QTreeWidgetItem*, const QString&)> onEndLabelEdit;
  std::function<void(QTreeWidgetItem*)> onDoubleClick;
  std::function<void(QTreeWidgetItem*, QPoint globalPos)> onContextMenu;

 private:
  std::size_t labelLimit_ = 0;
  QString editBefore_;
  QTreeWidgetItem* editing_ = nullptr;
};

}  // namespace plat::ui
