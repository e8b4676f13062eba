/*
 * Shows a table whose row 0 holds the titles and whose cells keep a stored value apart from the
 * text they show. Grid::setText writes both, deriving the shown text from the column's choice
 * list, images or number format. An edit passes through the hooks in order: BeforeEdit may stop
 * it, KeyPressEdit sees typed characters, ValidateEdit may refuse the entry, and AfterEdit follows
 * the write. The delegate edits stored values, and a second view repeats row 0 once the rows
 * scroll. Callers give sizes in twips, while Qt's own methods work in pixels.
 */
#include "plat/ui/grid.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "plat/ui/form.h"

namespace plat::ui {

namespace {
// Role of the stored value; the item's ordinary text is what displayText made of it.
constexpr int kStored = Qt::UserRole + 7;
const QColor kFixedBack(240, 240, 240);
}  // namespace

// Row 0 drawn over the top of the grid's rows; the wheel over it scrolls the grid beneath.
class HeaderRowView : public QTableView {
 public:
  explicit HeaderRowView(Grid* g) : QTableView(g), grid_(g) {}

 protected:
  void wheelEvent(QWheelEvent* e) override { QCoreApplication::sendEvent(grid_->viewport(), e); }

 private:
  Grid* grid_;
};

// Draws and edits the cells for both the grid and its header row view. Editors are filled from the
// stored value, so a formatted or translated text is never read back as data.
class GridDelegate : public QStyledItemDelegate {
 public:
  explicit GridDelegate(Grid* g) : QStyledItemDelegate(g), grid_(g) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& opt,
                        const QModelIndex& idx) const override {
    QWidget* ed;
    auto it = grid_->combos_.find(idx.column());
    if (it != grid_->combos_.end()) {
      auto* cb = new QComboBox(parent);
      // The stored value travels as the entry's data, which setEditorData searches and
      // setModelData reads back.
      for (const auto& e : it->second) cb->addItem(e.shown, e.stored);
      ed = cb;
    } else {
      ed = QStyledItemDelegate::createEditor(parent, opt, idx);
    }
    // createEditor is const but a filter must be a mutable object, hence the cast. The editor's
    // keys then pass through eventFilter below.
    ed->installEventFilter(const_cast<GridDelegate*>(this));
    editor_ = ed;
    return ed;
  }

  void setEditorData(QWidget* ed, const QModelIndex& idx) const override {
    // A stored value missing from the list gives findData -1, so the combo box opens without a
    // choice. Closed that way, setModelData takes the stored value again and the cell stays
    // unchanged.
    const QString stored = idx.data(kStored).toString();
    if (auto* cb = qobject_cast<QComboBox*>(ed))
      cb->setCurrentIndex(cb->findData(stored));  // an empty cell opens without a choice
    else if (auto* le = qobject_cast<QLineEdit*>(ed))
      le->setText(stored);
  }

  // Writes through Grid::setText instead of the model it is handed, so the stored value and the
  // shown text change together.
  void setModelData(QWidget* ed, QAbstractItemModel*, const QModelIndex& idx) const override {
    QString value;
    if (auto* cb = qobject_cast<QComboBox*>(ed))
      value = cb->currentIndex() >= 0 ? cb->currentData().toString() : idx.data(kStored).toString();
    else if (auto* le = qobject_cast<QLineEdit*>(ed))
      value = le->text();
    else
      return;
    // The cell's own value back (an editor left as it opened) is no entry: nothing to check,
    // so a value the rules would not take now, as an empty row's 0, is never refused again.
    if (value == idx.data(kStored).toString()) return;
    // During ValidateEdit the new entry is in editText_ while text() still returns the old value.
    // What is written afterwards is the local value, so changing editText_ in the hook does not
    // alter the entry.
    grid_->editText_ = value;
    bool cancel = false;
    if (grid_->ValidateEdit) grid_->ValidateEdit(idx.row(), idx.column(), cancel);
    if (cancel) {
      // The refused text is dropped and the cell keeps its value. The editor opens again on it
      // with its text selected, so the next try types over it; left alone, it asks nothing.
      QPointer<Grid> g = grid_;
      // Plain numbers are kept because a model index may no longer be valid when the timer fires.
      const int r = idx.row(), c = idx.column();
      // Waits for the event loop because the present editor is still committing and has yet to
      // close. With the grid as context the call is dropped if the grid is gone.
      QTimer::singleShot(0, g, [g, r, c] {
        if (!g) return;
        g->setCurrentCell(r, c);
        g->editCell();
        if (auto* le = qobject_cast<QLineEdit*>(g->delegate_->editor_.data())) le->selectAll();
      });
      return;
    }
    grid_->setText(idx.row(), idx.column(), value);
    // Runs after the write, so text() already returns the new value here.
    if (grid_->AfterEdit) grid_->AfterEdit(idx.row(), idx.column());
  }

  QString displayText(const QVariant& value, const QLocale& locale) const override {
    return QStyledItemDelegate::displayText(value, locale);
  }

  // In an image column the stored value is an index into the icons: "2" draws the third. Row 0
  // keeps its title, and a value that is no number or out of range draws no icon.
  void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& idx) const override {
    auto im = grid_->images_.find(idx.column());
    if (im != grid_->images_.end() && idx.row() > 0) {
      QStyleOptionViewItem o = opt;
      initStyleOption(&o, idx);
      o.text.clear();
      QStyledItemDelegate::paint(p, o, idx);
      bool ok = false;
      const int n = idx.data(kStored).toString().toInt(&ok);
      if (ok && n >= 0 && n < int(im->second.size())) {
        const QRect r = opt.rect;
        // Icons are at most 16 pixels square and shrink with the row: a 12-pixel row gets a
        // 12-pixel icon.
        const int s = std::min(16, r.height());
        im->second[std::size_t(n)].paint(
            p, QRect(r.center().x() - s / 2, r.center().y() - s / 2, s, s));
      }
      return;
    }
    QStyledItemDelegate::paint(p, opt, idx);
  }

  bool eventFilter(QObject* obj, QEvent* e) override {
    if (e->type() == QEvent::KeyPress && grid_->KeyPressEdit) {
      // Only what types a character (and backspace) is offered: the editor's own keys, Ctrl+A
      // to select its text among them, are no characters to refuse.
      auto* ke = static_cast<QKeyEvent*>(e);
      const bool typed = !ke->text().isEmpty() && ke->text().at(0).isPrint() &&
                         !(ke->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
      // Backspace is offered as 8 and a printable character as its code, "A" as 65; -1 marks a key
      // the hook doesn't see.
      int key = ke->key() == Qt::Key_Backspace ? 8 : typed ? ke->text().at(0).unicode() : -1;
      if (key >= 0) {
        // The hook refuses a key by setting it to 0. Any other change has no effect, since the
        // original event goes on to the editor.
        grid_->KeyPressEdit(grid_->currentRow(), grid_->currentColumn(), key);
        if (key == 0) return true;  // swallowed
      }
    }
    return QStyledItemDelegate::eventFilter(obj, e);
  }

  // Set in the const createEditor, hence mutable; it empties itself when Qt deletes the editor.
  mutable QPointer<QWidget> editor_;

 private:
  Grid* grid_;
};

// The order matters: the delegate exists before cells are styled, and headerRow_ is made late, so
// placeHeaderRow must cope with a null one while the first rows and columns are set.
Grid::Grid(QWidget* parent) : QTableWidget(parent) {
  delegate_ = new GridDelegate(this);
  setItemDelegate(delegate_);
  horizontalHeader()->hide();
  verticalHeader()->hide();
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // 285 twips are 19 pixels at 96 dpi.
  verticalHeader()->setDefaultSectionSize(pxFromTwips(285));
  setRows(2);
  setCols(2);

  // A second view of the same cells, sized to row 0 and laid over the viewport's top edge once
  // the rows scroll, so long tables keep their column titles in sight.
  headerRow_ = new HeaderRowView(this);
  // The model comes first: setModel gives the view a new selection model, which the next call
  // replaces with the grid's own so that both show the same selection.
  headerRow_->setModel(model());
  headerRow_->setSelectionModel(selectionModel());
  headerRow_->setItemDelegate(delegate_);
  headerRow_->horizontalHeader()->hide();
  headerRow_->verticalHeader()->hide();
  headerRow_->setFrameShape(QFrame::NoFrame);
  headerRow_->setFocusPolicy(Qt::NoFocus);
  headerRow_->setAutoScroll(false);  // it never follows the current cell off row 0
  headerRow_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  headerRow_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  headerRow_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  headerRow_->hide();
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this,
          [this](int) { placeHeaderRow(); });
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int) { placeHeaderRow(); });
  connect(horizontalHeader(), &QHeaderView::sectionResized, this,
          [this](int c, int, int w) { headerRow_->setColumnWidth(c, w); });
  connect(verticalHeader(), &QHeaderView::sectionResized, this, [this](int r, int, int) {
    if (r == 0) placeHeaderRow();
  });

  // Qt has already moved the current cell when this runs, so currentRow() inside LeaveCell names
  // the new cell. LeaveCell is skipped when there was no cell before; EnterCell also runs when the
  // current cell becomes none.
  connect(this, &QTableWidget::currentCellChanged, this, [this](int, int, int pr, int pc) {
    if (pr >= 0 && pc >= 0 && LeaveCell) LeaveCell();
    if (EnterCell) EnterCell();
  });
}

// The delegate and the header row view are children of the grid, so Qt deletes them.
Grid::~Grid() = default;

// Brings the overlay in line with the grid, or hides it while the rows stand at the top and the
// real row 0 is in sight.
void Grid::placeHeaderRow() {
  if (!headerRow_) return;  // still being built
  const bool scrolled = verticalScrollBar()->value() > 0 && rowCount() > 1;
  if (!scrolled) {
    headerRow_->hide();
    return;
  }
  const QRect vp = viewport()->geometry();
  // Must match before the scroll value is copied: the value counts columns in one mode and pixels
  // in the other.
  headerRow_->setHorizontalScrollMode(horizontalScrollMode());
  headerRow_->setShowGrid(showGrid());
  headerRow_->setGridStyle(gridStyle());
  headerRow_->setFont(font());
  headerRow_->setPalette(palette());
  for (int c = 0; c < columnCount(); ++c) {
    headerRow_->setColumnHidden(c, isColumnHidden(c));
    if (headerRow_->columnWidth(c) != columnWidth(c)) headerRow_->setColumnWidth(c, columnWidth(c));
  }
  // The qualified call gives pixels; Grid::rowHeight would give twips.
  headerRow_->setRowHeight(0, QTableWidget::rowHeight(0));
  headerRow_->setGeometry(vp.x(), vp.y(), vp.width(),
                          std::min(vp.height(), QTableWidget::rowHeight(0)));
  // The range goes first because setValue clamps to it, and a clamped value would shift the titles
  // against their columns.
  headerRow_->horizontalScrollBar()->setRange(horizontalScrollBar()->minimum(),
                                              horizontalScrollBar()->maximum());
  headerRow_->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
  headerRow_->verticalScrollBar()->setValue(0);
  headerRow_->show();
  headerRow_->raise();
}

// The base call settles the viewport and scroll ranges that placeHeaderRow then reads.
void Grid::updateGeometries() {
  QTableWidget::updateGeometries();
  placeHeaderRow();
}

void Grid::scrollTo(const QModelIndex& index, ScrollHint hint) {
  QTableWidget::scrollTo(index, hint);
  // A row that came to rest under the header row is moved down into sight.
  if (!index.isValid() || index.row() == 0) return;
  // Scrolls back until the row clears the title row's height. With 19-pixel rows and the target at
  // top 0, covered is 19: pixel mode goes back 19 at once, item mode one row per pass. The guard
  // bounds the passes, and at scroll value 0 nothing is covered.
  for (int guard = 0; guard < rowCount() && verticalScrollBar()->value() > 0; ++guard) {
    const int top = rowViewportPosition(index.row());
    const int covered = QTableWidget::rowHeight(0) - top;
    if (covered <= 0) break;
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(verticalScrollMode() == ScrollPerItem ? bar->value() - 1
                                                        : bar->value() - covered);
  }
}

// An inch has 1440 twips, so a pixel is 15 at 96 dpi. Rounding makes the round trip inexact: 100
// twips become 7 pixels, which read back as 105.
int Grid::pxFromTwips(int twips) const { return int(std::lround(twips * logicalDpiX() / 1440.0)); }
int Grid::twipsFromPx(int px) const { return int(std::lround(px * 1440.0 / logicalDpiX())); }

// With create, a missing cell inside the table is made and styled; outside it the result is null,
// so callers test it. The table owns the new item. Styling follows setItem because styleFixed
// looks the item up in the table.
QTableWidgetItem* Grid::item(int r, int c, bool create) const {
  QTableWidgetItem* it = QTableWidget::item(r, c);
  if (!it && create && r >= 0 && c >= 0 && r < rowCount() && c < columnCount()) {
    it = new QTableWidgetItem;
    const_cast<Grid*>(this)->setItem(r, c, it);
    const_cast<Grid*>(this)->styleFixed(r, c);
  }
  return it;
}

// Sets a cell's flags, alignment and, if fixed, background from its position and column. Changing
// rows, columns, fixed columns or editability runs it again over the existing cells, which undoes
// setCellAlignment and a fixed cell's own colour; set those afterwards.
void Grid::styleFixed(int r, int c) {
  QTableWidgetItem* it = QTableWidget::item(r, c);
  if (!it) return;
  const bool fixed = r == 0 || c < fixedCols_;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (!fixed && editable_ == 2) f |= Qt::ItemIsEditable;
  it->setFlags(f);
  if (fixed) it->setBackground(kFixedBack);
  // A column's alignment covers its title too; without one, fixed cells are centred and the others
  // stand left.
  auto a = colAlign_.find(c);
  it->setTextAlignment(
      alignmentOf(a == colAlign_.end() ? (fixed ? Align::Center : Align::Left) : a->second));
}

Qt::Alignment Grid::alignmentOf(Align a) const {
  switch (a) {
    case Align::Center:
      return Qt::AlignHCenter | Qt::AlignVCenter;
    case Align::Right:
      return Qt::AlignRight | Qt::AlignVCenter;
    default:
      return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

// Row 0 always stays: setRows(0) leaves one row.
void Grid::setRows(int n) {
  setRowCount(std::max(1, n));
  for (int r = 0; r < rowCount(); ++r)
    for (int c = 0; c < columnCount(); ++c) styleFixed(r, c);
}

void Grid::setCols(int n) {
  setColumnCount(std::max(1, n));
  for (int r = 0; r < rowCount(); ++r)
    for (int c = 0; c < columnCount(); ++c) styleFixed(r, c);
}

void Grid::setFixedCols(int n) {
  // At most one column can be fixed, so 3 becomes 1. Setting the same column count again just
  // restyles the cells.
  fixedCols_ = std::clamp(n, 0, 1);
  setCols(columnCount());
}

QString Grid::text(int r, int c) const {
  QTableWidgetItem* it = item(r, c, false);
  return it ? it->data(kStored).toString() : QString();
}

// The stored value is set first because displayText reads it back from the cell. A title widens
// its column when needed, other cells do so just for columns in widening_, and neither ever
// narrows it.
void Grid::setText(int r, int c, const QString& t) {
  QTableWidgetItem* it = item(r, c, true);
  if (!it) return;
  it->setData(kStored, t);
  it->setText(displayText(r, c));
  if (r == 0)
    fitTexts(c);
  else if (widening_.count(c))
    if (const int need = cellWidthFor(it->text()); columnWidth(c) < need) setColumnWidth(c, need);
}

// The first matching rule wins: fixed cells show the stored value, image columns no text, then
// choices, then the number format. A column with choices ignores its format even for a value not
// in the list.
QString Grid::displayText(int r, int c) const {
  const QString v = text(r, c);
  if (r == 0 || c < fixedCols_) return v;
  if (images_.count(c)) return QString();
  if (auto it = combos_.find(c); it != combos_.end()) {
    for (const auto& e : it->second)
      if (e.stored == v) return e.shown;
    return v;
  }
  if (auto f = formats_.find(c); f != formats_.end()) return formatNumber(v, f->second);
  return v;
}

int Grid::colWidth(int c) const { return twipsFromPx(columnWidth(c)); }
// The result may be wider than asked, since fitTexts makes room for the title and the choices.
void Grid::setColWidth(int c, int twips) {
  setColumnWidth(c, pxFromTwips(twips));
  fitTexts(c);
}

int Grid::cellWidthFor(const QString& text) const {
  if (text.isEmpty()) return 0;
  // The item view's text margins on both sides, and the grid line; a text of several lines
  // (a header broken in two) needs its widest line.
  const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
  const QFontMetrics fm(font());
  int widest = 0;
  for (const QString& line : text.split(QLatin1Char('\n')))
    widest = std::max(widest, fm.horizontalAdvance(line));
  // With a style margin of 2, margin is 3 and a 40-pixel line needs 48.
  return widest + 2 * margin + 2;
}

// Counts the title and the choices but not the data rows.
int Grid::textWidth(int c) const {
  int need = rowCount() > 0 ? cellWidthFor(text(0, c)) : 0;
  if (auto it = combos_.find(c); it != combos_.end())
    for (const auto& e : it->second) need = std::max(need, cellWidthFor(e.shown));
  return need;
}

void Grid::fitTexts(int c) {
  if (c < 0 || c >= columnCount()) return;
  if (const int need = textWidth(c); columnWidth(c) < need) setColumnWidth(c, need);
}
int Grid::rowHeight(int r) const { return twipsFromPx(QTableWidget::rowHeight(r)); }
void Grid::setRowHeight(int r, int twips) { QTableWidget::setRowHeight(r, pxFromTwips(twips)); }

// Relative to the viewport, so the result changes as the grid scrolls.
QRect Grid::cellRectTwips(int r, int c) const {
  const QRect px = visualRect(model()->index(r, c));
  return QRect(twipsFromPx(px.x()), twipsFromPx(px.y()), twipsFromPx(px.width()),
               twipsFromPx(px.height()));
}

void Grid::setColAlignment(int c, Align a) {
  // Remembered by column so that cells created later get it from styleFixed.
  colAlign_[c] = a;
  for (int r = 0; r < rowCount(); ++r) styleFixed(r, c);
}

void Grid::setCellAlignment(int r, int c, Align a) {
  if (QTableWidgetItem* it = item(r, c, true)) it->setTextAlignment(alignmentOf(a));
}

// The lowest byte is red, then green, then blue: 0xFF8000 gives red 0, green 128, blue 255.
void Grid::setCellBackColor(int r, int c, std::uint32_t cr) {
  if (QTableWidgetItem* it = item(r, c, true))
    it->setBackground(QColor(int(cr & 0xFF), int((cr >> 8) & 0xFF), int((cr >> 16) & 0xFF)));
}

// Mode 2 allows editing; any other value, 1 included, turns it off. Both the triggers and the cell
// flags change, as Qt needs both to open an editor.
void Grid::setEditable(int mode) {
  editable_ = mode == 2 ? 2 : 0;
  setEditTriggers(editable_ ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::AnyKeyPressed
                            : QAbstractItemView::NoEditTriggers);
  for (int r = 0; r < rowCount(); ++r)
    for (int c = 0; c < columnCount(); ++c) styleFixed(r, c);
}

void Grid::setCurrent(int r, int c) { setCurrentCell(r, c); }

// BeforeEdit is asked just for an attempt to open an editor on an editable cell, not for a mere
// change of current cell or while one is already open.
bool Grid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  if (trigger != QAbstractItemView::NoEditTriggers &&
      trigger != QAbstractItemView::CurrentChanged && index.isValid() &&
      (index.flags() & Qt::ItemIsEditable)) {
    if (state() != QAbstractItemView::EditingState) {
      bool cancel = false;
      if (BeforeEdit) BeforeEdit(index.row(), index.column(), cancel);
      if (cancel) return false;
    }
  }
  return QTableWidget::edit(index, trigger, event);
}

void Grid::editCell() {
  const QModelIndex idx = currentIndex();
  if (!idx.isValid()) return;
  // The cell must exist first so that its flags, set by styleFixed, decide whether it may be
  // edited.
  item(idx.row(), idx.column(), true);
  edit(idx, QAbstractItemView::EditKeyPressed, nullptr);
}

// Qt deletes a closed editor a little later, so the pointer alone does not prove that editing goes
// on.
QWidget* Grid::currentEditor() const { return isEditing() ? delegate_->editor_.data() : nullptr; }

void Grid::finishEditing() {
  if (QWidget* ed = delegate_->editor_.data()) {
    // Commit comes before close, or the typed text would be lost; it runs setModelData, so
    // ValidateEdit may still refuse the entry.
    emit delegate_->commitData(ed);
    emit delegate_->closeEditor(ed, QAbstractItemDelegate::NoHint);
  }
}

void Grid::addItem(const QString& tabText, int row) {
  // A row below 1 or past the end appends, so nothing is inserted above the titles.
  const int at = row < 1 || row > rowCount() ? rowCount() : row;
  insertRow(at);
  const QStringList cells = tabText.split(QLatin1Char('\t'));
  for (int c = 0; c < columnCount(); ++c) {
    // Cells without a text are created as well, so they get their style; texts beyond the last
    // column are dropped.
    item(at, c, true);
    if (c < cells.size()) setText(at, c, cells[c]);
  }
}

void Grid::removeItem(int row) {
  if (row >= 1 && row < rowCount()) removeRow(row);
}

// Returns each selected data row once, in ascending order and without the title row. A caller that
// removes them should go from last to first, as each removal shifts the rows below.
std::vector<int> Grid::selectedRows() const {
  std::vector<int> out;
  for (const QModelIndex& i : selectionModel()->selectedRows(0))
    if (i.row() > 0) out.push_back(i.row());
  std::sort(out.begin(), out.end());
  // Rows partly selected count too.
  for (const QModelIndex& i : selectionModel()->selectedIndexes())
    if (i.row() > 0 && std::find(out.begin(), out.end(), i.row()) == out.end())
      out.push_back(i.row());
  std::sort(out.begin(), out.end());
  return out;
}

void Grid::select(int r1, int c1, int r2, int c2) {
  clearSelection();
  setRangeSelected(QTableWidgetSelectionRange(std::min(r1, r2), std::min(c1, c2), std::max(r1, r2),
                                              std::max(c1, c2)),
                   true);
  // The current cell is the first corner given, whichever that is, and NoUpdate keeps the
  // selection: (5,2) to (3,1) selects rows 3 to 5 with 5,2 current.
  setCurrentCell(r1, c1, QItemSelectionModel::NoUpdate);
}

// Entries are split at '|'. "#12;Line" stores "12" and shows "Line"; a part without that form,
// "#;x" included, is both stored and shown as it stands.
void Grid::setColComboList(int c, const QString& list) {
  std::vector<ComboEntry> entries;
  for (const QString& part : list.split(QLatin1Char('|'))) {
    if (part.startsWith(QLatin1Char('#'))) {
      const int semi = part.indexOf(QLatin1Char(';'));
      if (semi > 1) {
        entries.push_back({part.mid(1, semi - 1), part.mid(semi + 1)});
        continue;
      }
    }
    entries.push_back({part, part});
  }
  combos_[c] = std::move(entries);
  // Writing the stored values back renews the shown texts, so the new list must already be in
  // combos_.
  for (int r = 1; r < rowCount(); ++r)
    if (QTableWidget::item(r, c)) setText(r, c, text(r, c));
  fitTexts(c);
}

void Grid::setColFormat(int c, const QString& format) {
  formats_[c] = format;
  for (int r = 1; r < rowCount(); ++r)
    if (QTableWidget::item(r, c)) setText(r, c, text(r, c));
}

// Each '0' is a required digit, and any other character after the point an optional decimal.
// "0.0##" turns 1.25 into "1.25" and 2 into "2.0"; "#.##" turns 2 into "2". A value that doesn't
// parse is returned unchanged.
QString Grid::formatNumber(const QString& value, const QString& format) {
  const auto v = parseWholeDouble(value);
  if (!v || format.isEmpty()) return value;
  const int dot = format.indexOf(QLatin1Char('.'));
  const QString intPart = dot < 0 ? format : format.left(dot);
  const QString frac = dot < 0 ? QString() : format.mid(dot + 1);
  const int minInt = int(intPart.count(QLatin1Char('0')));
  const int minDec = int(frac.count(QLatin1Char('0')));
  const int maxDec = int(frac.size());
  QString s = QString::number(*v, 'f', maxDec);
  // The number was rounded to the most decimals allowed; trailing zeros now go until the required
  // count is left, and then a bare point.
  if (maxDec > minDec) {
    while (s.contains(QLatin1Char('.')) && s.endsWith(QLatin1Char('0')) &&
           s.size() - s.indexOf(QLatin1Char('.')) - 1 > minDec)
      s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
  }
  // The sign is set aside so the zeros go behind it: -7 under "000" becomes "-007".
  const bool neg = s.startsWith(QLatin1Char('-'));
  if (neg) s.remove(0, 1);
  const int intLen =
      s.contains(QLatin1Char('.')) ? int(s.indexOf(QLatin1Char('.'))) : int(s.size());
  if (intLen < minInt) s.prepend(QString(minInt - intLen, QLatin1Char('0')));
  return neg ? QLatin1Char('-') + s : s;
}

// State 0 removes the check box, 1 checks it and any other value shows it unchecked; cellChecked
// reports that last one as 2.
void Grid::setCellChecked(int r, int c, int state) {
  QTableWidgetItem* it = item(r, c, true);
  if (!it) return;
  if (state == 0)
    it->setData(Qt::CheckStateRole, QVariant());
  else
    it->setCheckState(state == 1 ? Qt::Checked : Qt::Unchecked);
}

int Grid::cellChecked(int r, int c) const {
  QTableWidgetItem* it = item(r, c, false);
  // An invalid value means no check box, which differs from an unchecked one.
  if (!it || !it->data(Qt::CheckStateRole).isValid()) return 0;
  return it->checkState() == Qt::Checked ? 1 : 2;
}

void Grid::setColImageList(int c, std::vector<QIcon> images) {
  images_[c] = std::move(images);
  // The delegate looks the icons up at each paint, so a repaint brings in the new list.
  viewport()->update();
}

}  // namespace plat::ui
