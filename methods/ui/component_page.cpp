#include "methods/ui/component_page.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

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

QString amountText(const ComponentRow& r) {
  return r.IsIstd != 0 && r.IstdAmount != 0 ? cellText("%.1f", r.IstdAmount) : QString();
}

// A message about a component file, with its path.
QString fileMessage(std::string_view key, const QString& path) {
  return qtext(key).replace(QLatin1String("%s"), path);
}
}  // namespace

CAnalysisPage3::CAnalysisPage3(kv::MethodModel& model) : CWizardPage(kDialogId), model_(model) {
  setCaption(qtext("dlg.145"));
}

bool CAnalysisPage3::onInitDialog() {
  auto* lay = new QGridLayout(this);
  grid_ = kv::ui::makeTableGrid(this, kHeaderIds, kWidths);
  grid_->setColComboList(Kind, qstr(62057));
  grid_->setColComboList(Istd, qstr(62056));
  // "%e" factors are wider in the program's fonts than the columns' stored widths.
  grid_->setColWidensToCells(Factor1);
  grid_->setColWidensToCells(Factor2);
  addControl(Control::Grid, grid_);
  lay->addWidget(grid_, 0, 0, 1, 6);

  auto button = [&](Control id, const char* key, int row, int col) {
    auto* b = new QPushButton(key[0] == '>' ? QString::fromLatin1(key) : qtext(key), this);
    addControl(id, b);
    lay->addWidget(b, row, col);
    return b;
  };
  connect(button(Control::Add, "dlg.145.1038", 1, 0), &QPushButton::clicked, this,
          [this] { addRow(); });
  connect(button(Control::Insert, "dlg.145.1040", 1, 1), &QPushButton::clicked, this,
          [this] { insertRow(); });
  connect(button(Control::Delete, "dlg.145.1039", 1, 2), &QPushButton::clicked, this,
          [this] { deleteRow(); });
  connect(button(Control::Up, "dlg.145.1044", 1, 3), &QPushButton::clicked, this,
          [this] { moveUp(); });
  connect(button(Control::Down, "dlg.145.1046", 1, 4), &QPushButton::clicked, this,
          [this] { moveDown(); });
  connect(button(Control::Clear, "dlg.145.1043", 1, 5), &QPushButton::clicked, this,
          [this] { clearRows(); });
  connect(button(Control::Save, "dlg.145.1041", 2, 0), &QPushButton::clicked, this, [this] {
    SaveControls();
    const auto paths = fileDialog(FileDialogMode::Save, qstr(62195), QStringLiteral("zf"), {}, {},
                                  FileDialogFlags::OverwritePrompt);
    if (!paths.empty()) exportFile(paths.front());
  });
  connect(button(Control::Load, "dlg.145.1042", 2, 1), &QPushButton::clicked, this, [this] {
    const auto paths = fileDialog(FileDialogMode::Open, qstr(62195), QStringLiteral("zf"), {}, {},
                                  FileDialogFlags::MustExist);
    if (!paths.empty()) importFile(paths.front());
  });
  button(Control::TakePeaks, "dlg.145.2", 2, 2)->setEnabled(false);
  auto* allow = new QCheckBox(qtext("dlg.145.1058"), this);
  addControl(Control::AllowSame, allow);
  lay->addWidget(allow, 2, 3, 1, 3);
  auto* show = button(Control::ShowWindow, ">>", 3, 0);
  auto* label = new QLabel(qtext("dlg.145.2159"), this);
  auto* window = new QLineEdit(this);
  addControl(Control::DefTimeWindowLabel, label);
  addControl(Control::DefTimeWindow, window);
  lay->addWidget(label, 3, 1);
  lay->addWidget(window, 3, 2);
  label->hide();
  window->hide();
  connect(show, &QPushButton::clicked, this, [this] {
    const bool on = !control(Control::DefTimeWindow)->isVisible();
    showControl(Control::DefTimeWindow, on);
    showControl(Control::DefTimeWindowLabel, on);
    setText(Control::ShowWindow, on ? QStringLiteral("<<") : QStringLiteral(">>"));
  });

  grid_->EnterCell = [this] {
    if (grid_->row() >= 1 && grid_->col() >= 1) grid_->editCell();
  };
  grid_->KeyPressEdit = [](int, int c, int& key) {
    if (c >= RetTime && !kv::ui::numericKey(key, c == Factor1 || c == Factor2)) key = 0;
  };
  CWizardPage::onInitDialog();
  UpdateControls();
  return true;
}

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
  grid_->setRows(int(rows.size()) + 1);
  for (std::size_t i = 0; i < rows.size(); ++i) writeRow(int(i) + 1, rows[i]);
}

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
  grid_->finishEditing();
  auto& rows = model_.components.rows;
  rows.clear();
  for (int r = 1; r < grid_->rows();) {
    const QString name = grid_->text(r, Name);
    if (name.isEmpty()) {
      grid_->removeItem(r);
      continue;
    }
    ComponentRow row;
    plat::setField(row.CompName, toGbk(name));
    row.RetTime = float(cellNumber(grid_->text(r, RetTime)));
    row.Window = float(cellNumber(grid_->text(r, Window)));
    row.WindowKind = float(int(cellNumber(grid_->text(r, Kind))));
    row.IsIstd = float(int(cellNumber(grid_->text(r, Istd))));
    row.Factor1 = float(cellNumber(grid_->text(r, Factor1)));
    row.Factor2 = float(cellNumber(grid_->text(r, Factor2)));
    const QString amount = grid_->text(r, IstdAmount);
    row.IstdAmount = amount.isEmpty() ? 0.0f : float(cellNumber(amount));
    grid_->setText(r, RetTime, cellText("%.3f", row.RetTime));
    grid_->setText(r, Window, cellText("%.3f", row.Window));
    grid_->setText(r, Factor1, cellText("%e", row.Factor1));
    grid_->setText(r, Factor2, cellText("%e", row.Factor2));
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
  if (v && *v >= 0 && *v <= 255) model_.components.defTimeWindow = std::uint8_t(*v);
}

void CAnalysisPage3::newGridRow(int at) {
  const ComponentRow row = model_.components.newRow();
  const QString tab = QStringLiteral("\t");
  grid_->addItem(QString() + tab + tab + tab + cellText("%.3f", row.Window) + tab +
                     QString::number(int(row.WindowKind)) + tab + QString::number(int(row.IsIstd)) +
                     tab + cellText("%e", row.Factor1) + tab + cellText("%e", row.Factor2) + tab,
                 at);
  for (int r = at; r < grid_->rows(); ++r) grid_->setText(r, Number, QString::number(r));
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
  newGridRow(r >= 1 && r < grid_->rows() ? r : grid_->rows());
}

void CAnalysisPage3::deleteRow() {
  if (!created()) return;
  const int r = grid_->row();
  if (r < 1 || r >= grid_->rows()) return;
  grid_->removeItem(r);
  for (int i = r; i < grid_->rows(); ++i) grid_->setText(i, Number, QString::number(i));
}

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
  if (r >= 2 && r < grid_->rows()) swapRows(r, r - 1);
}

void CAnalysisPage3::moveDown() {
  if (!created()) return;
  const int r = grid_->row();
  if (r >= 1 && r + 1 < grid_->rows()) swapRows(r, r + 1);
}

void CAnalysisPage3::clearRows() {
  model_.components.clear();
  if (created()) grid_->setRows(1);
}

void CAnalysisPage3::EnableTakePeaks(bool on) {
  if (created()) enable(Control::TakePeaks, on);
}

void CAnalysisPage3::AddComponentAtTime(float time, std::string_view name) {
  if (!created()) return;
  for (int r = 1; r < grid_->rows(); ++r) {
    const QString t = grid_->text(r, RetTime);
    if (!t.isEmpty() && std::abs(cellNumber(t) - double(time)) < 0.005) return;
  }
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
    grid_->finishEditing();
    grid_->setText(r, Name, fromGbk(name));
  }
  grid_->setText(r, RetTime, cellText("%.3f", time));
}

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
  UpdateControls();
  return true;
}

bool CAnalysisPage3::exportFile(const QString& path) {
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
