#pragma once
// The table of the program's dialogs and views: a header row 0 (and optionally a fixed
// column 0), data from row 1, sizes in twips, combo lists, display formats, check boxes,
// images and synchronous edit events. The header row stays in view while the rows scroll.
#include <QIcon>
#include <QPointer>
#include <QTableView>
#include <QTableWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace plat::ui {

class GridDelegate;

class Grid : public QTableWidget {
 public:
  enum class Align { Left, Center, Right };

  explicit Grid(QWidget* parent = nullptr);
  ~Grid() override;

  // Counts include the header row (and the fixed column).
  int rows() const { return rowCount(); }
  void setRows(int n);
  int cols() const { return columnCount(); }
  void setCols(int n);
  void setFixedCols(int n);  // 0 or 1
  int fixedCols() const { return fixedCols_; }

  // The stored value of a cell (what combo columns and formats show differently).
  QString text(int r, int c) const;
  void setText(int r, int c, const QString& t);
  // The text shown: combo text, formatted number, or the value.
  QString displayText(int r, int c) const;

  // Twips: px = twips × dpi / 1440 (15 per pixel at 96 dpi). A column is never narrower than
  // its header text and the texts of its drop-down list, in whichever language they are.
  int colWidth(int c) const;
  void setColWidth(int c, int twips);
  // The narrowest width (px) that shows the column's header and list texts whole.
  int textWidth(int c) const;
  // The column also widens to every text written into its cells (numbers of a format wider
  // than the column's stored width).
  void setColWidensToCells(int c) { widening_.insert(c); }
  int rowHeight(int r) const;
  void setRowHeight(int r, int twips);
  QRect cellRectTwips(int r, int c) const;
  int pxFromTwips(int twips) const;
  int twipsFromPx(int px) const;

  void setColAlignment(int c, Align a);
  void setCellAlignment(int r, int c, Align a);
  void setCellBackColor(int r, int c, std::uint32_t colorref);

  // 0 read-only, 2 editable (by keyboard and mouse).
  void setEditable(int mode);
  int editable() const { return editable_; }
  int row() const { return currentRow(); }
  int col() const { return currentColumn(); }
  void setCurrent(int r, int c);
  // Opens the editor on the current cell (unless BeforeEdit cancels).
  void editCell();
  // Commits an open editor; callers do so before reading the cells.
  void finishEditing();
  bool isEditing() const { return state() == QAbstractItemView::EditingState; }
  // The open editor, or null.
  QWidget* currentEditor() const;

  // Tab-separated texts of a new row inserted at `row` (-1 appends).
  void addItem(const QString& tabText, int row = -1);
  void removeItem(int row);
  std::vector<int> selectedRows() const;
  void select(int r1, int c1, int r2, int c2);

  // "#1;是|#0;否": the cell stores the number and shows the text; "a|b": it stores the text.
  void setColComboList(int c, const QString& list);
  // "0.####" (up to four decimals, trailing zeros dropped), "000", "0.000".
  void setColFormat(int c, const QString& format);
  static QString formatNumber(const QString& value, const QString& format);

  // 0 none, 1 checked, 2 unchecked.
  void setCellChecked(int r, int c, int state);
  int cellChecked(int r, int c) const;
  // A number n in a cell of this column shows image n.
  void setColImageList(int c, std::vector<QIcon> images);

  // Events, sent synchronously.
  std::function<void()> EnterCell;
  std::function<void()> LeaveCell;
  std::function<void(int r, int c, bool& cancel)> BeforeEdit;
  std::function<void(int r, int c, bool& cancel)> ValidateEdit;
  std::function<void(int r, int c)> AfterEdit;
  // Character code (8 = backspace); setting it to 0 swallows the key.
  std::function<void(int r, int c, int& key)> KeyPressEdit;
  // The editor's current text (inside ValidateEdit).
  QString editText() const { return editText_; }

 protected:
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
  void updateGeometries() override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

 private:
  friend class GridDelegate;
  struct ComboEntry {
    QString stored, shown;
  };
  QTableWidgetItem* item(int r, int c, bool create) const;
  void styleFixed(int r, int c);
  Qt::Alignment alignmentOf(Align a) const;
  // Widens the column to textWidth() when it is narrower.
  void fitTexts(int c);
  // The width (px) that shows `text` whole in a cell.
  int cellWidthFor(const QString& text) const;

  // Shows row 0 over the top of the rows while they are scrolled down.
  void placeHeaderRow();

  GridDelegate* delegate_;
  QTableView* headerRow_ = nullptr;
  int fixedCols_ = 0;
  int editable_ = 0;
  std::map<int, std::vector<ComboEntry>> combos_;
  std::map<int, QString> formats_;
  std::map<int, std::vector<QIcon>> images_;
  std::map<int, Align> colAlign_;
  std::set<int> widening_;
  QString editText_;
};

}  // namespace plat::ui
