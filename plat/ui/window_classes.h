#pragma once
// Small window classes: a splitter that reports row moves, a report list whose label editor
// moves with Up and Down, and a tab control that reports edits of its lists.
#include <QLineEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QPointer>
#include <QTreeWidget>
#include <functional>

namespace plat::ui {

// A two-row splitter: after a row boundary was dragged, its parent gets SPLITTERMOVED.
// Column moves report nothing.
class CMySplitterWnd : public QSplitter {
 public:
  explicit CMySplitterWnd(Qt::Orientation o = Qt::Vertical, QWidget* parent = nullptr);
  // Row heights that add up to the splitter's height: the bar comes out of the upper row, so
  // the lower one gets exactly what it is given.
  void setRowHeights(int row0, int row1);
};

// A list with aligned columns, grid lines and full-row single selection; the first column's
// labels are edited in place (double click); Up and Down while editing end the edit, keep the
// text and edit the neighbour row.
class CMyXTListCtrl : public QTreeWidget {
 public:
  explicit CMyXTListCtrl(QWidget* parent = nullptr);

  int rowCount() const { return topLevelItemCount(); }
  void setRowCount(int n);
  QString text(int row, int col) const;
  void setText(int row, int col, const QString& t);
  void autosizeColumns();
  // Starts editing the first column of a row.
  void editLabel(int row);
  bool isEditingLabel() const { return editingRow_ >= 0; }
  int editingRow() const { return editingRow_; }
  // Moves the open label editor one row up (-1) or down (+1); false when there is no such row.
  bool moveEdit(int delta);

  // A label edit ended: the row and the new text (empty = cancelled). True accepts it.
  std::function<bool(int row, const QString& text)> onLabelEdited;
  // An item changed state (selection).
  std::function<void(int row)> onItemChanged;

  // Ends the open label edit: keep = Enter or focus lost, otherwise cancelled.
  void endEdit(bool keep);
  QLineEdit* labelEditor() const { return editor_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  int editingRow_ = -1;
  QPointer<QLineEdit> editor_;
};

// A tab control of lists: an accepted label edit with a new text and an item change reach the
// parent as TABCHANGED (edited or changed, and the row).
class CMyXTFlatTabCtrl : public QTabWidget {
 public:
  explicit CMyXTFlatTabCtrl(QWidget* parent = nullptr);
  int addList(CMyXTListCtrl* list, const QString& title);
  // Where the notifications go (the parent window by default).
  QObject* notifyTarget = nullptr;
};

}  // namespace plat::ui
