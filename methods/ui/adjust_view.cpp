/*
 * Connects the calibration table model to the window's controls. The calibrations are read from
 * the data folder when the view is first shown; each command then changes the model first and
 * redraws the controls from it, ending in showRows, which also hands the current curve to the
 * lower pane. Changes stay in memory until the view loses activation or is destroyed, when the
 * file is written. The grid's row 0 is its header, so grid row r stands for standard r - 1
 * throughout. Redraws block the signals of the calibration box and the component list so that
 * filling them isn't taken for a user's choice.
 */
#include "methods/ui/adjust_view.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStyle>

#include "data/texts.h"
#include "methods/adjust_file.h"
#include "methods/texts.h"
#include "methods/ui/adjust_curve_view.h"
#include "methods/ui/calibration_dialogs.h"
#include "plat/core/files.h"
#include "plat/core/folders.h"
#include "plat/ui/child_frame.h"
#include "plat/ui/file_dialog.h"
#include "plat/ui/grid.h"
#include "plat/ui/menu.h"
#include "plat/ui/message_box.h"
#include "plat/ui/text.h"

using namespace plat::ui;

namespace kv {

namespace {
// Widths of the first five columns, in twips.
constexpr int kColumnWidths[] = {600, 1800, 1400, 1400, 1400};
}  // namespace

CAdjustView::CAdjustView(CalibrationServices services, QWidget* parent)
    : FormView(parent), services_(std::move(services)) {
  build(*this, describe(), this);
  // The grid exists once build has run the description, which also sets list_ through makeSide;
  // neither may be used before.
  grid_ = controlAs<Grid>(Control::Table);
  if (services_.readStandard) model_.setStandardReader(services_.readStandard);
  commands()
      .add(Cmd::SetInternalStandard, this, &CAdjustView::OnToggleInternalStandard)
      .add(Cmd::CloseCalibrationWindow, [this] {
        if (ChildFrame* f = frame()) closeFrame(f);
      });
}

// Writes what was changed since the last deactivation. The host's `changed` callback isn't called
// on this path.
CAdjustView::~CAdjustView() { SaveAdjustFile(); }

FormDescription CAdjustView::describe() {
  using C = Control;
  return {
      .dialog = kFormId,
      .rows = {ctl::editCombo(C::Names).label("name").bar().chars(16).onPick(
                   [this](int i) { OnSelectCalibration(i); }),
               ctl::button(C::New).beside().onClick([this] { OnNewCalibration(); }),
               ctl::button(C::Delete).beside().onClick([this] { OnDeleteCalibration(); }),
               ctl::check(C::Average).beside().onCheck([this](bool on) {
                 // The model takes the option first; the full redraw then brings header, rows and
                 // curve in line with it.
                 model_.setAverage(on);
                 showCalibration();
               }),
               ctl::check(C::Origin).beside().onCheck([this](bool on) {
                 model_.setThroughOrigin(on);
                 showCalibration();
               }),
               // The standards' buttons on a line of their own: with the calibration's
               // line beside them the view would be wider than a laptop's window.
               ctl::button(C::AddStandard).bar().onClick([this] { OnAddStandard(); }),
               ctl::button(C::DeleteStandard).beside().onClick([this] { OnDeleteStandard(); }),
               ctl::button(C::Concentrations).beside().onClick([this] { OnSetConcentrations(); }),
               ctl::button(C::Recalculate).beside().onClick([this] { OnRecalculate(); }),
               ctl::button(C::SaveComponents).beside().onClick([this] { OnSaveComponents(); }),
               ctl::widget(C::Table,
                           [](QWidget* p) {
                             auto* g = new Grid(p);
                             g->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
                             return g;
                           }),
               ctl::widget(C::Side, [this](QWidget* p) { return makeSide(p); }).beside()}};
}

// Builds the component list with its up and down arrows. These widgets are made by hand, so each
// is registered with addControl to be reachable by its id like the described ones.
QWidget* CAdjustView::makeSide(QWidget* parent) {
  auto* side = new QWidget(parent);
  side->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  auto* lay = new QHBoxLayout(side);
  lay->setContentsMargins(0, 0, 0, 0);
  auto* names = new QVBoxLayout;
  auto* label = new QLabel(dialogText(kFormId, Control::ComponentsLabel), side);
  list_ = new QListWidget(side);
  list_->setFixedWidth(dluX(90));
  names->addWidget(label);
  names->addWidget(list_, 1);
  auto* arrows = new QVBoxLayout;
  auto* up = new QPushButton(side);
  auto* down = new QPushButton(side);
  up->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
  down->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
  arrows->addStretch(1);
  arrows->addWidget(up);
  arrows->addWidget(down);
  arrows->addStretch(1);
  lay->addLayout(names);
  lay->addLayout(arrows);
  addControl(Control::ComponentsLabel, label);
  addControl(Control::Components, list_);
  addControl(Control::Up, up);
  addControl(Control::Down, down);
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
    // An emptied list reports row -1, and a row the model already holds needs no redraw; both are
    // passed over.
    if (row >= 0 && row != model_.componentRow()) {
      model_.selectComponent(row);
      showRows();
    }
  });
  connect(up, &QPushButton::clicked, this, [this] { OnMoveComponent(-1); });
  connect(down, &QPushButton::clicked, this, [this] { OnMoveComponent(1); });
  return side;
}

QComboBox* CAdjustView::calibrationBox() const { return controlAs<QComboBox>(Control::Names); }

// Reads the check box, not the model; showCalibration keeps the two equal.
bool CAdjustView::IsThroughOrigin() const { return check(Control::Origin) == 1; }

CAdjustCurveView* CAdjustView::curveView() const {
  // Null while the view has no frame or the frame has no curve pane, which showRows allows for.
  if (ChildFrame* f = frame())
    for (View* v : f->frameViews())
      if (auto* curve = dynamic_cast<CAdjustCurveView*>(v)) return curve;
  return nullptr;
}

void CAdjustView::onInitialUpdate() {
  FormView::onInitialUpdate();
  plat::fs::ensureFolders(services_.dataFolder);
  std::vector<AdjustInfo> list;
  // The damaged original has to be copied aside before anything can save: the next deactivation
  // writes over it with just the calibrations that could be read.
  if (LoadAdjustFile(services_.dataFolder, list) == AdjustReadStatus::Cut) keepDamagedFile();
  model_.setCalibrations(std::move(list));
  grid_->setEditable(2);
  // Column 3 is the concentration in each of the title sets, whatever the method and response
  // basis; the header and all other columns refuse editing.
  grid_->BeforeEdit = [](int r, int c, bool& cancel) { cancel = r < 1 || c != 3; };
  grid_->KeyPressEdit = [](int, int, int& key) { filterConcentrationKey(key); };
  grid_->AfterEdit = [this](int r, int c) {
    if (r < 1 || c != 3) return;
    // Grid row 2 is standard 1. The whole display is redrawn afterwards, because a new
    // concentration can change the other cells and the curve.
    model_.setConcentration(r - 1, toGbk(grid_->text(r, c)));
    showCalibration();
  };
  fillCalibrationBox();
  showCalibration();
}

void CAdjustView::onActivateView(bool active) {
  if (!active) {
    // The save comes before the callback, so a host that reads the file on `changed` finds the new
    // state if it could be written. The callback runs even when the save failed.
    SaveAdjustFile();
    if (services_.changed) services_.changed();
  }
  FormView::onActivateView(active);
}

bool CAdjustView::SaveAdjustFile() {
  // Without a data folder there is nowhere to write; the result is false, with no message.
  if (services_.dataFolder.empty()) return false;
  if (saveAdjustFile(services_.dataFolder, model_.calibrations())) {
    // Forgetting the failed bytes after a success means that a later failure is reported again,
    // even with the same content.
    unsaved_.reset();
    return true;
  }
  // Said once for what could not be written, not at every change of window.
  std::string bytes = adjustFileBytes(model_.calibrations());
  // unsaved_ holds the content last reported as not written. Switching windows again with the same
  // content stays silent, while a further change brings a new message.
  if (unsaved_ != bytes) {
    unsaved_ = std::move(bytes);
    msgBox(qtext(txt::methods::calibrationSaveFailed)
               .replace(QStringLiteral("%s"),
                        fromUtf8(plat::joinPath(services_.dataFolder, kAdjustFileName))));
  }
  return false;
}

// What was read of a damaged file is all the window can save back: the original is kept beside
// it first, for whatever the lost part held.
void CAdjustView::keepDamagedFile() {
  const std::string path = plat::joinPath(services_.dataFolder, kAdjustFileName);
  std::string copy;
  for (int n = 1; n < 100; ++n) {
    // The names run from ".damaged" and ".damaged2" to ".damaged99". A copy that fails, as when
    // the name is taken, moves on to the next, so earlier copies are kept.
    const std::string candidate = path + ".damaged" + (n > 1 ? std::to_string(n) : std::string());
    if (plat::fs::copyNoReplace(path, candidate)) {
      copy = candidate;
      break;
    }
  }
  QString text = qtext(txt::methods::calibrationDamaged);
  // The two places are filled one at a time: a replace of every "%s" would put the damaged file's
  // path where the copy's belongs.
  text.replace(text.indexOf(QStringLiteral("%s")), 2, fromUtf8(path));
  if (copy.empty()) {
    msgBox(qtext(txt::methods::calibrationDamagedNoCopy)
               .replace(QStringLiteral("%s"), fromUtf8(path)));
    return;
  }
  text.replace(text.indexOf(QStringLiteral("%s")), 2, fromUtf8(copy));
  msgBox(text);
}

void CAdjustView::fillCalibrationBox() {
  QComboBox* box = calibrationBox();
  // Clearing and refilling would otherwise signal index changes while the box is half filled, and
  // could select another calibration in the model.
  const QSignalBlocker quiet(box);
  box->clear();
  for (const plat::gbk& n : model_.calibrationNames()) box->addItem(fromGbk(n));
  box->setCurrentIndex(model_.current());
}

// The current calibration's options, components and rows.
void CAdjustView::showCalibration() {
  const AdjustInfo* info = model_.calibration();
  {
    const QSignalBlocker quiet(calibrationBox());
    calibrationBox()->setCurrentIndex(model_.current());
  }
  // Without a calibration `info` is null and both options show unchecked.
  setCheck(Control::Average, info && info->averageEqual ? 1 : 0);
  setCheck(Control::Origin, info && info->throughOrigin ? 1 : 0);
  // The header goes first because it sets the column count, and showRows leaves out cells beyond
  // it.
  setTableHeader();
  showComponents();
  showRows();
}

void CAdjustView::setTableHeader() {
  const std::vector<plat::gbk> titles = model_.columnTitles();
  grid_->setCols(int(titles.size()));
  for (std::size_t c = 0; c < titles.size(); ++c) {
    grid_->setText(0, int(c), fromGbk(titles[c]));
    // Just the first five columns have widths of their own; those after them are left as the grid
    // has them.
    if (c < std::size(kColumnWidths)) grid_->setColWidth(int(c), kColumnWidths[c]);
  }
}

void CAdjustView::showComponents() {
  // With signals blocked the selection handler doesn't run, so callers have to redraw the rows and
  // the curve themselves.
  const QSignalBlocker quiet(list_);
  list_->clear();
  for (const plat::gbk& row : model_.componentRows()) list_->addItem(fromGbk(row));
  list_->setCurrentRow(model_.componentRow());
}

void CAdjustView::showRows() {
  const std::vector<StandardRow> rows = model_.rows();
  // Noted before the row count changes, then selected again if that row still exists. After a
  // deletion that shortens the table below it, the selection is left to the grid.
  const int current = grid_->row();
  grid_->setRows(1 + int(rows.size()));
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].cells.size() && int(c) < grid_->cols(); ++c)
      grid_->setText(int(r) + 1, int(c), fromGbk(rows[r].cells[c]));
  if (current >= 1 && current < grid_->rows())
    grid_->setCurrent(current, std::max(grid_->col(), 0));
  if (CAdjustCurveView* curve = curveView()) curve->showCurve(model_.curve());
}

void CAdjustView::RefreshComponent() {
  // The list decides here: its row is written to the model before the rows and the curve are
  // drawn. An empty selection keeps the model's component.
  if (list_->currentRow() >= 0) model_.selectComponent(list_->currentRow());
  showRows();
}

// ---- commands ----

void CAdjustView::OnSelectCalibration(int index) {
  model_.select(index);
  showCalibration();
}

void CAdjustView::OnNewCalibration() {
  CNewAdjustDlg dlg(this);
  if (dlg.doModal() != IDOK) return;
  // A name of blanks alone counts as empty and creates nothing.
  const QString name = dlg.name().trimmed();
  if (name.isEmpty()) return;
  model_.create(toGbk(name), static_cast<QuantMethod>(dlg.method()));
  fillCalibrationBox();
  showCalibration();
}

void CAdjustView::OnDeleteCalibration() {
  // kNone marks that no calibration is current, so there is nothing to delete.
  if (model_.current() == CalibrationTable::kNone) return;
  model_.remove(model_.current());
  fillCalibrationBox();
  showCalibration();
}

void CAdjustView::OnAddStandard() {
  if (!model_.calibration()) return;
  const auto chosen = fileDialog(FileDialogMode::Open, qtext(txt::data::chromFileFilter),
                                 QStringLiteral("src"), {}, {}, FileDialogFlags::MustExist);
  if (chosen.empty()) return;
  const AddStandardResult added = model_.addStandard(toUtf8(chosen.front()));
  // A refused path is reported, while a file already listed is passed over silently. The other
  // results mean the standard is in the table, with or without points.
  if (added == AddStandardResult::PathUnusable) {
    msgBox(qtext(txt::methods::standardPathUnusable).replace(QStringLiteral("%s"), chosen.front()));
    return;
  }
  if (added == AddStandardResult::AlreadyListed || added == AddStandardResult::NoCalibration)
    return;
  showCalibration();
  // The last standard's row equals the count, the header being row 0: three standards select row
  // 3. This has to follow the redraw, which makes the row, and precede OnSetConcentrations, which
  // works on the selected row.
  grid_->setCurrent(model_.standardCount(), 1);
  if (added != AddStandardResult::Added) {
    // Listed without points: there is no concentration to ask for, but what to do about it.
    msgBox(qtext(added == AddStandardResult::AddedNoPoints ? txt::methods::standardWithoutPoints
                                                           : txt::methods::standardUnreadable)
               .replace(QStringLiteral("%s"), chosen.front()),
           MB_OK | MB_ICONWARNING);
    return;
  }
  // The new standard's concentrations at once.
  OnSetConcentrations();
}

void CAdjustView::OnDeleteStandard() {
  const int r = grid_->row();
  if (r < 1 || !model_.removeStandard(r - 1)) return;
  showCalibration();
}

void CAdjustView::OnSetConcentrations() {
  const AdjustInfo* info = model_.calibration();
  const int r = grid_->row();
  // The upper bound matters too: the grid's selected row is not proof that a standard stands
  // behind it.
  if (!info || r < 1 || r > int(info->samples.size())) return;
  CAdjustConcDlg dlg(info->samples[std::size_t(r - 1)].points, info->concUnit, this);
  if (dlg.doModal() != IDOK) return;
  // Points belong to this one standard, but the unit is a field of the calibration and so applies
  // to all its standards.
  model_.setConcentrations(r - 1, dlg.points(), dlg.unit());
  showCalibration();
}

void CAdjustView::OnRecalculate() {
  if (!model_.calibration()) return;
  // The standards' files first: their results may have been made or changed since.
  const std::vector<std::string> unread = model_.rereadStandards();
  model_.recalculate();
  // The result is shown before the message, so the user sees the recalculated table behind it.
  // Standards that couldn't be read again are listed one path to a line.
  showCalibration();
  if (unread.empty()) return;
  QStringList paths;
  for (const std::string& p : unread) paths << fromUtf8(p);
  msgBox(qtext(txt::methods::standardsNotReread)
             .replace(QStringLiteral("%s"), paths.join(QLatin1Char('\n'))),
         MB_OK | MB_ICONWARNING);
}

void CAdjustView::OnSaveComponents() {
  if (!model_.calibration() || !services_.saveToSource) return;
  // The model decides the steps and their order from the projects the files belong to; this view
  // just passes each one to the host.
  for (const StandardSave& step : model_.savePlan(services_.projectOf))
    services_.saveToSource(step.path, *step.standard, step.updateProject, step.offerExport);
}

void CAdjustView::OnToggleInternalStandard() {
  const int row = list_->currentRow();
  if (row < 0 || !model_.toggleInternalStandard(row)) return;
  // The rebuilt list selects the model's component, so the toggled row is selected again by hand.
  // RefreshComponent is still needed, since selecting the row already current sends no signal.
  showComponents();
  list_->setCurrentRow(row);
  RefreshComponent();
}

void CAdjustView::OnMoveComponent(int step) {
  const int row = list_->currentRow();
  if (row < 0 || !model_.moveComponent(row, step)) return;
  showComponents();
  // The selection follows the moved component: row 2 moved up by -1 is then row 1. A move the
  // model refuses has returned before this, leaving the list as it was.
  list_->setCurrentRow(row + step);
  RefreshComponent();
}

void CAdjustView::contextMenuEvent(QContextMenuEvent* e) {
  QMenu menu(this);
  // The event gives a screen position, which is mapped into the list's own coordinates before the
  // test. Over the list the menu offers the internal standard, elsewhere closing the window.
  const bool onList = list_->rect().contains(list_->mapFromGlobal(e->globalPos()));
  const Cmd id = onList ? Cmd::SetInternalStandard : Cmd::CloseCalibrationWindow;
  QAction* a = menu.addAction(qtext(commandTextKey(id)));
  setCommandId(a, id);
  // The internal standard needs a selected component; the close command is enabled in either case.
  a->setEnabled(!onList || list_->currentRow() >= 0);
  trackPopup(&menu, e->globalPos(), this);
}

}  // namespace kv
