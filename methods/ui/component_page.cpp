/*
 * Shows a method's component table in a grid, lets the analyst edit it, and exchanges it with
 * files. UpdateControls copies the model into the grid; from then on the row buttons change grid
 * cells, and SaveControls rebuilds the model's rows from them when the page is left, confirmed,
 * destroyed or exported. Two things reach the model sooner: clearRows empties it at once, and the
 * default time window is stored before a new row is made. Grid row 0 is the header, so component i
 * of the model sits in grid row i + 1.
 */
#include "methods/ui/component_page.h"

#include "methods/messages.h"
#include "methods/ui/grid_cells.h"
#include "plat/ui/file_dialog.h"
#include "plat/ui/grid.h"
#include "plat/ui/message_box.h"
#include "plat/ui/text.h"

using namespace plat::ui;
using namespace kv;
using kv::ui::cellNumber;
using kv::ui::cellText;
using Control = CAnalysisPage3::Control;

namespace {
constexpr int kHeaderIds[] = {62019, 62020, 62021, 62022, 62023, 62024, 62025, 62026, 62027};
// Widths in twips; 0 keeps the grid's default.
constexpr int kWidths[] = {550, 0, 0, 0, 800, 650, 1300, 1300, 600};

// The amount shows only for an internal standard with a non-zero amount. Otherwise the cell is
// blank, which SaveControls reads back as 0.
QString amountText(const ComponentRow& r) {
  return r.IsIstd != 0 && r.IstdAmount != 0 ? cellText("%.1f", r.IstdAmount) : QString();
}

// A message about a component file, with its path.
QString fileMessage(std::string_view key, const QString& path) {
  // The path goes in by plain text replacement, not through a printf call, so a percent sign in it
  // stays as it is.
  return qtext(key).replace(QLatin1String("%s"), path);
}
}  // namespace

CAnalysisPage3::CAnalysisPage3(kv::MethodModel& model) : CWizardPage(kDialogId), model_(model) {}

FormDescription CAnalysisPage3::describe() {
  return {
      .dialog = kDialogId,
      .rows = {
          ctl::widget(Control::Grid,
                      [this](QWidget* parent) {
                        // grid_ is set while the form is being built; onInitDialog relies on it
                        // for the lists and handlers.
                        return grid_ = kv::ui::makeTableGrid(parent, kHeaderIds, kWidths);
                      })
              .span(6),
          ctl::button(Control::Add).onClick([this] { addRow(); }),
          ctl::button(Control::Insert).beside().onClick([this] { insertRow(); }),
          ctl::button(Control::Delete).beside().onClick([this] { deleteRow(); }),
          ctl::button(Control::Up).beside().onClick([this] { moveUp(); }),
          ctl::button(Control::Down).beside().onClick([this] { moveDown(); }),
          ctl::button(Control::Clear).beside().onClick([this] { clearRows(); }),
          ctl::button(Control::Save).onClick([this] {
            // Closes any open cell edit and updates the model before the file dialog appears, so
            // this happens even if no file is chosen.
            SaveControls();
            const auto paths = fileDialog(FileDialogMode::Save, qstr(62195), QStringLiteral("zf"),
                                          {}, {}, FileDialogFlags::OverwritePrompt);
            if (!paths.empty()) exportFile(paths.front());
          }),
          ctl::button(Control::Load).beside().onClick([this] {
            const auto paths = fileDialog(FileDialogMode::Open, qstr(62195), QStringLiteral("zf"),
                                          {}, {}, FileDialogFlags::MustExist);
            if (!paths.empty()) importFile(paths.front());
          }),
          ctl::button(Control::TakePeaks).beside().disabled(),
          ctl::check(Control::AllowSame).beside().span(3),
          ctl::button(Control::ShowWindow)
              .text(Text::literal(QStringLiteral(">>")))
              .onClick([this] {
                // The window field's visibility is the only state of this toggle; the button's
                // caption follows it.
                const bool on = !control(Control::DefTimeWindow)->isVisible();
                showControl(Control::DefTimeWindow, on);
                showControl(Control::DefTimeWindowLabel, on);
                setText(Control::ShowWindow, on ? QStringLiteral("<<") : QStringLiteral(">>"));
              }),
          ctl::edit(Control::DefTimeWindow)
              .beside()
              .label(Control::DefTimeWindowLabel, Text::of(Control::DefTimeWindow))
              .hidden(),
      }};
}

bool CAnalysisPage3::onInitDialog() {
  grid_->setColComboList(Kind, qstr(62057));
  grid_->setColComboList(Istd, qstr(62056));
  // "%e" factors are wider in the program's fonts than the columns' stored widths.
  grid_->setColWidensToCells(Factor1);
  grid_->setColWidensToCells(Factor2);
  // Entering a cell opens its editor at once, except in the header row and the number column.
  grid_->EnterCell = [this] {
    if (grid_->row() >= 1 && grid_->col() >= 1) grid_->editCell();
  };
  // Setting the key to 0 drops it. Names take any key; columns from RetTime on take numeric keys,
  // and the two factors also take signs and "e", since their cells hold texts such as
  // 1.000000e+00.
  grid_->KeyPressEdit = [](int, int c, int& key) {
    if (c >= RetTime && !kv::ui::numericKey(key, c == Factor1 || c == Factor2)) key = 0;
  };
  CWizardPage::onInitDialog();
  UpdateControls();
  return true;
}

// The cells are read first, before the base class handles the destruction.
void CAnalysisPage3::onDestroyWindow() {
  SaveControls();
  CWizardPage::onDestroyWindow();
}

void CAnalysisPage3::UpdateControls() {
  if (!created()) return;
  setCheck(Control::AllowSame, model_.components.allowSameComponent ? 1 : 0);
  setText(Control::DefTimeWindow, QString::number(model_.components.defTimeWindow));
  fillGrid();
}

void CAnalysisPage3::fillGrid() {
  const auto& rows = model_.components.rows;
  // One row more than there are components, for the header: 2 components give 3 grid rows.
  grid_->setRows(int(rows.size()) + 1);
  for (std::size_t i = 0; i < rows.size(); ++i) writeRow(int(i) + 1, rows[i]);
}

// The formats limit what survives a round trip, because SaveControls reads these texts back: a
// time of 1.23456 is shown as 1.235 and saved as 1.235.
void CAnalysisPage3::writeRow(int r, const ComponentRow& row) {
  grid_->setText(r, Number, QString::number(r));
  grid_->setText(r, Name, fromGbk(plat::getField(row.CompName)));
  grid_->setText(r, RetTime, cellText("%.3f", row.RetTime));
  grid_->setText(r, Window, cellText("%.3f", row.Window));
  grid_->setText(r, Kind, QString::number(int(row.WindowKind)));
  grid_->setText(r, Istd, QString::number(int(row.IsIstd)));
  grid_->setText(r, Factor1, cellText("%e", row.Factor1));
  grid_->setText(r, Factor2, cellText("%e", row.Factor2));
  grid_->setText(r, IstdAmount, amountText(row));
}

void CAnalysisPage3::SaveControls() {
  if (!created()) return;
  // An edit still open in a cell must end first, or its text would be missing from the rows read
  // below.
  grid_->finishEditing();
  auto& rows = model_.components.rows;
  rows.clear();
  for (int r = 1; r < grid_->rows();) {
    const QString name = grid_->text(r, Name);
    // A row without a name is no component. Removing it moves the next row up to r, so r stays as
    // it is; stepping on would skip that row.
    if (name.isEmpty()) {
      grid_->removeItem(r);
      continue;
    }
    ComponentRow row;
    plat::setField(row.CompName, toGbk(name));
    row.RetTime = float(cellNumber(grid_->text(r, RetTime)));
    row.Window = float(cellNumber(grid_->text(r, Window)));
    // The inner cast cuts the list columns to whole numbers before they are stored as float.
    row.WindowKind = float(int(cellNumber(grid_->text(r, Kind))));
    row.IsIstd = float(int(cellNumber(grid_->text(r, Istd))));
    row.Factor1 = float(cellNumber(grid_->text(r, Factor1)));
    row.Factor2 = float(cellNumber(grid_->text(r, Factor2)));
    const QString amount = grid_->text(r, IstdAmount);
    row.IstdAmount = amount.isEmpty() ? 0.0f : float(cellNumber(amount));
    // The numbers are written back so that the grid shows what was stored: "5abc" is read as 5 and
    // becomes "5.000".
    grid_->setText(r, RetTime, cellText("%.3f", row.RetTime));
    grid_->setText(r, Window, cellText("%.3f", row.Window));
    grid_->setText(r, Factor1, cellText("%e", row.Factor1));
    grid_->setText(r, Factor2, cellText("%e", row.Factor2));
    // A blank amount stays blank instead of turning into "0.0".
    if (!amount.isEmpty()) grid_->setText(r, IstdAmount, cellText("%.1f", row.IstdAmount));
    rows.push_back(row);
    ++r;
  }
  takeDefaultWindow();
  model_.components.allowSameComponent = check(Control::AllowSame) == 1 ? 1 : 0;
}

void CAnalysisPage3::takeDefaultWindow() {
  if (!created()) return;
  // A window outside a byte keeps the last good one.
  const auto v = parseWholeInt(text(Control::DefTimeWindow));
  // The range is that of the std::uint8_t it is stored in: 255 is taken, while 256, -1 or a text
  // that is no whole number changes nothing.
  if (v && *v >= 0 && *v <= 255) model_.components.defTimeWindow = std::uint8_t(*v);
}

void CAnalysisPage3::newGridRow(int at) {
  const ComponentRow row = model_.components.newRow();
  const QString tab = QStringLiteral("\t");
  // The cells are tab-separated in the order of Column. Number, Name and RetTime start empty, so
  // three tabs lead to Window; the last tab leaves IstdAmount empty. A change to Column must be
  // made here too.
  grid_->addItem(QString() + tab + tab + tab + cellText("%.3f", row.Window) + tab +
                     QString::number(int(row.WindowKind)) + tab + QString::number(int(row.IsIstd)) +
                     tab + cellText("%e", row.Factor1) + tab + cellText("%e", row.Factor2) + tab,
                 at);
  // The rows below the new one have moved down by one and need new numbers.
  for (int r = at; r < grid_->rows(); ++r) grid_->setText(r, Number, QString::number(r));
  // Editing starts in the name, because SaveControls drops the row if the name stays empty.
  grid_->setCurrent(at, Name);
  grid_->editCell();
}

void CAnalysisPage3::addRow() {
  if (!created()) return;
  takeDefaultWindow();
  newGridRow(grid_->rows());
}

void CAnalysisPage3::insertRow() {
  if (!created()) return;
  takeDefaultWindow();
  const int r = grid_->row();
  // The new row takes the current row's place and pushes it down; with no valid current row it
  // goes to the end.
  newGridRow(r >= 1 && r < grid_->rows() ? r : grid_->rows());
}

void CAnalysisPage3::deleteRow() {
  if (!created()) return;
  const int r = grid_->row();
  if (r < 1 || r >= grid_->rows()) return;
  grid_->removeItem(r);
  for (int i = r; i < grid_->rows(); ++i) grid_->setText(i, Number, QString::number(i));
}

// Only the cells from Name on change places, so the numbers stay in order. The cursor moves to row
// b with the contents of a, and repeated clicks on Up or Down carry the same component along.
void CAnalysisPage3::swapRows(int a, int b) {
  for (int c = Name; c < Columns; ++c) {
    const QString t = grid_->text(a, c);
    grid_->setText(a, c, grid_->text(b, c));
    grid_->setText(b, c, t);
  }
  grid_->setCurrent(b, grid_->col() >= 1 ? grid_->col() : Name);
}

void CAnalysisPage3::moveUp() {
  if (!created()) return;
  const int r = grid_->row();
  // Row 1 cannot go up, as it would change places with the header.
  if (r >= 2 && r < grid_->rows()) swapRows(r, r - 1);
}

void CAnalysisPage3::moveDown() {
  if (!created()) return;
  const int r = grid_->row();
  if (r >= 1 && r + 1 < grid_->rows()) swapRows(r, r + 1);
}

// The model is emptied even when the page has not been created; the grid, if there is one, keeps
// only its header.
void CAnalysisPage3::clearRows() {
  model_.components.clear();
  if (created()) grid_->setRows(1);
}

void CAnalysisPage3::EnableTakePeaks(bool on) {
  if (created()) enable(Control::TakePeaks, on);
}

// Adds a row for a time unless the grid already has one within 0.005 of it: with 2.500 in the
// table, 2.503 is ignored and 2.506 is added. The cells are compared, not the model, so unsaved
// rows count as well.
void CAnalysisPage3::AddComponentAtTime(float time, std::string_view name) {
  if (!created()) return;
  for (int r = 1; r < grid_->rows(); ++r) {
    const QString t = grid_->text(r, RetTime);
    // A blank time is passed over, since cellNumber would read it as 0 and match a time near 0.
    if (!t.isEmpty() && std::abs(cellNumber(t) - double(time)) < 0.005) return;
  }
  // A name the model knows brings its stored values, written as the new last row; no editor is
  // opened for it.
  if (const ComponentRow* known = model_.components.find(name)) {
    const int r = grid_->rows();
    grid_->setRows(r + 1);
    writeRow(r, *known);
    return;
  }
  takeDefaultWindow();
  newGridRow(grid_->rows());
  const int r = grid_->rows() - 1;
  if (!name.empty()) {
    // newGridRow left the name cell in edit; that edit ends before the name is written. Without a
    // name the editor stays open for typing.
    grid_->finishEditing();
    grid_->setText(r, Name, fromGbk(name));
  }
  grid_->setText(r, RetTime, cellText("%.3f", time));
}

// Here row counts components from 0, so row 0 is grid row 1. The name must match as well, so that
// an index that no longer fits the grid does not change another component's time.
void CAnalysisPage3::SetComponentTime(int row, std::string_view name, float time) {
  if (!created() || row < 0 || row + 1 >= grid_->rows()) return;
  if (toGbk(grid_->text(row + 1, Name)) == name)
    grid_->setText(row + 1, RetTime, cellText("%.3f", time));
}

bool CAnalysisPage3::importFile(const QString& path) {
  if (!model_.components.importFile(path.toStdString())) {
    // The grid keeps the rows the analyst has, and the analyst learns why nothing came.
    msgBox(fileMessage(kv::msg::kComponentLoadFailed, path), MB_OK | MB_ICONWARNING);
    return false;
  }
  // The grid is filled again from the model, which replaces whatever its cells held.
  UpdateControls();
  return true;
}

bool CAnalysisPage3::exportFile(const QString& path) {
  // Brings the model up to date first, so that the file gets the rows as the grid shows them.
  SaveControls();
  switch (model_.components.exportFile(path.toStdString())) {
    case kv::ComponentSave::Saved:
      return true;
    case kv::ComponentSave::Empty:
      msgBox(qtext(kv::msg::kComponentTableEmpty), MB_OK | MB_ICONWARNING);
      return false;
    case kv::ComponentSave::Failed:
      msgBox(fileMessage(kv::msg::kComponentSaveFailed, path), MB_OK | MB_ICONERROR);
      return false;
  }
  return false;
}
