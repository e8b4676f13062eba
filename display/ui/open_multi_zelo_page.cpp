/*
 * Shows the overlay's curves as grid rows and turns edits, check marks, colours and options into
 * calls on list_, which holds the logic. Grid row 0 is the title, so list position n is grid row n
 * + 1 throughout. Changes go to list_ first, then the grid is rewritten from it where needed, and
 * modified() tells the owner. filling_ marks the page's own writes to the grid, so that they are
 * not taken for the user's. The swatches lie outside the grid and are moved by placeSwatches
 * whenever rows, scroll position or height change.
 */
#include "display/ui/open_multi_zelo_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLineEdit>
#include <QScrollBar>

#include "data/texts.h"
#include "display/texts.h"
#include "display/repeat_table.h"
#include "display/ui/color_button.h"
#include "display/ui/file_dialogs.h"
#include "plat/ui/dialog.h"
#include "plat/ui/grid.h"
#include "plat/ui/message_box.h"
#include "plat/ui/text.h"

namespace kv {

using namespace plat::ui;
using C = COpenMultiZeloPage::Control;

namespace {
constexpr C kGridArea = C(-2);  // the grid with the swatches beside it, unnumbered in the form
constexpr int kSwatchWidth = 20, kSwatchHeight = 13;
constexpr int kColumnTwips[5] = {800, 3000, 2500, 1000, 1000};
constexpr int kNameColumn = 1, kXColumn = 3, kYColumn = 4;
constexpr int kShownRows = 4;
}  // namespace

FormDescription COpenMultiZeloPage::describe() {
  const auto area = [this](QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    grid_ = new Grid(w);
    row->addWidget(grid_);
    auto* column = new QWidget(w);
    column->setFixedWidth(kSwatchWidth);
    row->addWidget(column);
    row->addStretch(1);
    for (int i = 0; i < kMaxOverlayCurves; ++i) {
      // The column has no layout, so the swatches stay where placeSwatches moves them and can
      // follow the scrolled rows.
      auto* b = new CColorButton(column);
      b->resize(kSwatchWidth, kSwatchHeight);
      b->setColor(list_.colourAt(i));
      b->onColorChanged = [this, i](COLORREF c) { OnColorButton(i, c); };
      swatches_[std::size_t(i)] = b;
    }
    // The title row and four rows at least: the rest scroll in the grid, their swatches with
    // them, and the buttons below stay in view in a low pane.
    const int rowsHeight = (kShownRows + 1) * grid_->verticalHeader()->defaultSectionSize() +
                           2 * grid_->frameWidth() +
                           grid_->horizontalScrollBar()->sizeHint().height();
    // With rows of 30 pixels, a frame of 1 and a scroll bar of 15 this comes to 5 * 30 + 2 + 15 =
    // 167 pixels.
    w->setMinimumHeight(rowsHeight);
    // Connected only after the loop has filled swatches_, because placeSwatches dereferences every
    // entry.
    connect(grid_->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { placeSwatches(); });
    // The rows in view change with the grid's height, also when the options below it show.
    grid_->viewport()->installEventFilter(this);
    return w;
  };
  return {
      .dialog = 231,
      .rows = {
          ctl::widget(kGridArea, area).span(-1),
          ctl::button(C::Add).bar().onClick([this] { OnAddFiles(); }),
          ctl::button(C::Clear).beside().onClick([this] { OnClearFiles(); }),
          ctl::button(C::Remove).beside().onClick([this] { OnRemoveFile(); }),
          ctl::check(C::RtUseXOffset).beside().onCheck([this](bool) { OnCheckRtUseXOffset(); }),
          ctl::button(C::More).beside().text(Text::literal(QStringLiteral(">>"))).onClick([this] {
            OnMoreOptions();
          }),
          ctl::check(C::AutoOffset).bar().hidden().onCheck([this](bool) { OnCheckAutoOffset(); }),
          ctl::edit(C::PeakNo).beside().label(C::PeakNoLabel).chars(4).hidden(),
          ctl::edit(C::RtWindow)
              .beside()
              .label(C::RtWindowLabel)
              .unit(Text::literal(QStringLiteral("%")), C::Percent)
              .chars(4)
              .hidden()}};
}

COpenMultiZeloPage::COpenMultiZeloPage(MultiChromDisplay& overlay, QWidget* parent)
    : QWidget(parent), Form(this), list_(overlay) {
  // Building runs the area function, which sets grid_ and the swatches and already asks list_ for
  // colours; list_ is therefore initialised above and the grid is touched only below.
  build(*this, describe(), this);
  // The form description knows just the surrounding area, so the grid and the swatches are
  // registered here under their own numbers: position 0 as 1043, position 1 as 1044.
  addControl(C::Grid, grid_);
  for (int i = 0; i < kMaxOverlayCurves; ++i)
    addControl(colourButton(i), swatches_[std::size_t(i)]);

  Grid& g = *grid_;
  g.setCols(5);
  g.setRows(1);
  const std::vector<std::string> titles = fileListCaptions();
  for (int c = 0; c < 5 && c < int(titles.size()); ++c) {
    g.setText(0, c, fromUtf8(titles[std::size_t(c)]));
    g.setColWidth(c, kColumnTwips[c]);
  }
  // The grid is as wide as its columns, the swatches right beside it.
  int width = 2 * g.frameWidth() + g.verticalScrollBar()->sizeHint().width();
  // Sums the actual column widths, so it has to follow the setColWidth calls above.
  for (int c = 0; c < 5; ++c) width += g.columnWidth(c);
  g.setFixedWidth(width);
  g.setEditable(2);
  // The number and the injection time are the file's; the name cell only takes its check mark
  // (a typed name would no longer match the curve it stands for).
  g.BeforeEdit = [](int, int c, bool& cancel) {
    if (c != kXColumn && c != kYColumn) cancel = true;
  };
  g.KeyPressEdit = [](int, int, int& key) {
    // Key 8 is backspace and passes. The range test comes before the cast to char, so a key code
    // beyond 127 cannot be cut down to a character that would be accepted; setting the key to 0
    // drops it.
    if (key != 8 && (key < 0 || key > 127 || !OverlayFileList::acceptsOffsetKey(char(key))))
      key = 0;
  };
  g.AfterEdit = [this](int r, int c) {
    if (filling_ || r < 1) return;
    const float v = OverlayFileList::parseOffset(grid_->text(r, c).toStdString());
    const bool changed = c == kXColumn   ? list_.setXOffset(r - 1, v)
                         : c == kYColumn ? list_.setYOffset(r - 1, v)
                                         : false;
    // The row is rewritten from the list even when nothing changed, so the cell shows the offset
    // the list holds and not the text as typed.
    writeRow(r - 1);
    if (changed) modified();
  };
  // itemChanged also fires for changes made by the program; without the filling_ test, filling the
  // grid would count as clicking check marks.
  connect(&g, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
    if (!filling_ && it->column() == kNameColumn) onCheckMark(it->row());
  });
  for (C id : {C::PeakNo, C::RtWindow})
    if (auto* e = controlAs<QLineEdit>(id)) {
      e->setValidator(new QIntValidator(0, 999999, e));
      // textEdited fires for typing but not for setText, so SetOptions can fill these fields
      // without reporting a change.
      connect(e, &QLineEdit::textEdited, this,
              [this, id] { id == C::PeakNo ? OnChangePeakNo() : OnChangeRtWindow(); });
    }
  SetOptions(overlay.m_bAutoOffset, overlay.m_nAutoPeakNo, overlay.m_nRtWindow);
  SetRtUseXOffsetCheck(overlay.m_bRtUseXOffset);
  RefreshList();
}

COpenMultiZeloPage::~COpenMultiZeloPage() = default;

void COpenMultiZeloPage::modified() {
  // The callback is optional and still empty while the constructor runs.
  if (onModified) onModified();
}

void COpenMultiZeloPage::writeRow(int row) {
  // The earlier value is restored instead of false, because RefreshList calls this in a loop with
  // filling_ already set; clearing it after the first row would expose the remaining writes to the
  // change handlers.
  const bool was = filling_;
  filling_ = true;
  const std::array<std::string, 5> cells = list_.cells(row);
  for (int c = 0; c < 5; ++c) grid_->setText(row + 1, c, fromUtf8(cells[std::size_t(c)]));
  // The grid takes 1 for checked and 2 for unchecked; onCheckMark compares with 1 accordingly.
  grid_->setCellChecked(row + 1, kNameColumn, list_.isShown(row) ? 1 : 2);
  filling_ = was;
}

void COpenMultiZeloPage::RefreshList() {
  // The list is brought up to date first, since the row count, the cells and the colours below all
  // come from it. The swatches are placed last because their positions depend on the new number of
  // rows.
  list_.refresh();
  filling_ = true;
  grid_->setRows(list_.rowCount() + 1);
  for (int i = 0; i < list_.rowCount(); ++i) writeRow(i);
  filling_ = false;
  for (int i = 0; i < kMaxOverlayCurves; ++i)
    swatches_[std::size_t(i)]->setColor(list_.colourAt(i));
  placeSwatches();
}

void COpenMultiZeloPage::SetOptions(int autoOffset, int peakNo, int rtWindow) {
  setCheck(C::AutoOffset, autoOffset ? 1 : 0);
  if (auto* e = controlAs<QLineEdit>(C::PeakNo)) e->setText(QString::number(peakNo));
  if (auto* e = controlAs<QLineEdit>(C::RtWindow)) e->setText(QString::number(rtWindow));
}

void COpenMultiZeloPage::SetRtUseXOffsetCheck(int on) { setCheck(C::RtUseXOffset, on ? 1 : 0); }

void COpenMultiZeloPage::OnAddFiles() {
  // A full list is reported before the file dialog opens, so nobody chooses files that could not
  // be added.
  if (list_.isFull()) {
    msgBox(qtext(txt::display::overlayFull), MB_OK | MB_ICONINFORMATION);
    return;
  }
  CUDFileDialog dlg({.open = true,
                     .defaultExt = QStringLiteral("src"),
                     .flags = FileDialogFlags::MultiSelect | FileDialogFlags::MustExist,
                     .filter = qtext(txt::data::chromFileFilter),
                     .parent = this});
  if (dlg.DoModal() != IDOK) return;
  std::vector<std::string> paths;
  for (const QString& p : dlg.GetPathNames()) paths.push_back(toUtf8(p));
  const OverlayFileList::AddOutcome out = list_.addFiles(paths);
  // Some files may be added while others are refused. The grid is refreshed before the messages,
  // so the accepted files are already listed while each refusal is shown.
  RefreshList();
  if (out.added > 0) modified();
  for (const auto& [path, why] : out.refused) {
    const std::string text = messageOf(why);
    if (!text.empty()) msgBox(fromUtf8(text), MB_OK | MB_ICONWARNING);
  }
}

void COpenMultiZeloPage::OnRemoveFile() {
  const int r = grid_->row();
  // Row 0 is the title and a negative row means no current cell; neither stands for a curve.
  if (r < 1 || r >= grid_->rows()) return;
  if (!list_.removeRow(r - 1)) return;
  RefreshList();
  modified();
}

void COpenMultiZeloPage::OnClearFiles() {
  list_.clear();
  RefreshList();
  modified();
}

void COpenMultiZeloPage::OnColorButton(int position, COLORREF chosen) {
  if (!list_.setColour(position, chosen)) return;
  swatches_[std::size_t(position)]->setColor(chosen);
  // A colour can be chosen for a position that has no curve yet. With three curves, a change at
  // position 5 is kept in the list and shown on its swatch, but the document does not count as
  // modified.
  if (position < list_.rowCount()) modified();
}

void COpenMultiZeloPage::onCheckMark(int gridRow) {
  if (gridRow < 1) return;
  const bool shown = grid_->cellChecked(gridRow, kNameColumn) == 1;
  if (list_.setShown(gridRow - 1, shown)) modified();
}

// Sets both boxes from the model after either one is toggled, so they show what the list settled
// on and not merely what was clicked.
void COpenMultiZeloPage::showOptions() {
  const MultiChromDisplay& d = list_.model();
  SetRtUseXOffsetCheck(d.m_bRtUseXOffset);
  setCheck(C::AutoOffset, d.m_bAutoOffset ? 1 : 0);
}

void COpenMultiZeloPage::OnCheckRtUseXOffset() {
  // The box's new state is not passed on; the list flips its own flag, so box and flag have to
  // agree before the click.
  list_.toggleRtUseXOffset();
  showOptions();
  modified();
}

void COpenMultiZeloPage::OnCheckAutoOffset() {
  list_.toggleAutoOffset();
  showOptions();
  modified();
}

void COpenMultiZeloPage::OnChangePeakNo() {
  // An emptied field converts to 0, and that is what the list is given.
  if (list_.setPeakNo(text(C::PeakNo).toInt())) modified();
}

void COpenMultiZeloPage::OnChangeRtWindow() {
  if (list_.setRtWindow(text(C::RtWindow).toInt())) modified();
}

void COpenMultiZeloPage::OnMoreOptions() {
  moreShown_ = !moreShown_;
  for (C id : {C::AutoOffset, C::PeakNo, C::RtWindow}) showControl(id, moreShown_);
  setText(C::More, moreShown_ ? QStringLiteral("<<") : QStringLiteral(">>"));
}

void COpenMultiZeloPage::placeSwatches() {
  QWidget* column = swatches_[0]->parentWidget();
  // Row positions count from the top of the viewport while the swatches are moved within their
  // column, so the viewport's own offset is added below.
  const QRect view = grid_->viewport()->geometry();
  const int step = grid_->verticalHeader()->defaultSectionSize();
  // Each swatch beside its list position's row (where the row would stand when it has no
  // curve yet), shown while that row is in view below the title row.
  const int last = grid_->rows() - 1;
  // Without any rows the base is one step above the top, which puts row 1 at -step + 2 * step =
  // step, the same place as below a title row.
  const int lastY = last >= 0 ? grid_->rowViewportPosition(last) : -step;
  for (int i = 0; i < kMaxOverlayCurves; ++i) {
    const int row = i + 1;
    // With a step of 30 and a title plus two curves, last is 2 and lastY is 60 when unscrolled;
    // row 4 has no curve yet and would stand at 60 + 30 * 2 = 120.
    const int y = row <= last ? grid_->rowViewportPosition(row) : lastY + step * (row - last);
    CColorButton* swatch = swatches_[std::size_t(i)];
    swatch->move(0, view.top() + y + (step - kSwatchHeight) / 2);
    // Only a row wholly in view shows its swatch: at a step of 30 and a height of 150, y = 120
    // still fits, while 150 or anything under 30 is hidden.
    swatch->setVisible(y >= step && y + step <= view.height());
  }
  column->update();
}

bool COpenMultiZeloPage::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::Resize && grid_ && watched == grid_->viewport()) placeSwatches();
  // The resize is only observed here; the event is passed on so that the grid still handles it.
  return QWidget::eventFilter(watched, e);
}

}  // namespace kv
