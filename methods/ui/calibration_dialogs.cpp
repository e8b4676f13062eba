/*
 * Provides the dialogs for naming a new calibration, for entering the concentrations of one
 * standard, and for calculating a concentration from amount, purity and volume. The table dialog
 * opens the calculator modeless and feeds it the current row; the calculator answers with
 * CONCCALCRESULT, which fills that row's cell, and with CONCCALCCLOSED when it is cancelled. While
 * the table is open its cell texts are the working copy of the concentrations, and they go back
 * into the points only on OK.
 */
#include "methods/ui/calibration_dialogs.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>

#include "data/units.h"
#include "methods/texts.h"
#include "methods/ui/method_name_dialogs.h"
#include "plat/core/format.h"
#include "plat/core/strings.h"
#include "plat/ui/grid.h"
#include "plat/ui/menu.h"
#include "plat/ui/text.h"

using namespace plat::ui;

namespace kv {

void filterConcentrationKey(int& key) {
  // Enter, Tab and Escape end the edit as in every cell; only typed characters are filtered.
  if (key < 0x20 && key != 0x7F) return;
  // A key set to 0 is dropped. '5' and '.' pass, while '-', ',' and 'e' do not, so neither a sign
  // nor an exponent can be typed.
  if (!((key >= '0' && key <= '9') || key == '.')) key = 0;
}

// ---- new calibration ----

CNewAdjustDlg::CNewAdjustDlg(QWidget* parent) : Dialog(parent) {}

FormDescription CNewAdjustDlg::describe() {
  using C = Control;
  // The name is limited to one byte less than the record's field, which leaves room for the
  // terminating zero. The radio group is bound once, on its first button; the other three only
  // join the group.
  return {.dialog = kDialogId,
          .caption = Text::own(),
          .rows = {ctl::edit(C::Name).label().chars(24).bind(name_, sizeof(AdjustInfo::name) - 1),
                   ctl::group(C::Method).text("method").columns(2),
                   ctl::radio(C::Normalisation)
                       .in(C::Method)
                       .bindRadio({C::Normalisation, C::Internal, C::External, C::Index}, method_),
                   ctl::radio(C::Internal).in(C::Method), ctl::radio(C::External).in(C::Method),
                   ctl::radio(C::Index).in(C::Method)},
          .buttons = ctl::okCancel()};
}

// ---- concentration calculator ----

CConcCalcDlg::CConcCalcDlg(MessageTarget* owner, QWidget* parent) : Dialog(parent), owner_(owner) {
  // Modeless, so that the user can move through the owner's table while the calculator stays open.
  setModal(false);
}

FormDescription CConcCalcDlg::describe() {
  using C = Control;
  return {
      .dialog = kDialogId,
      .caption = Text::own(),
      .rows =
          {ctl::label(C::Name).text(Text::none()).label("name").span(-1),
           ctl::edit(C::Amount).label().bind(calc_.amount),
           ctl::combo(C::AmountUnit).beside().onPick([this](int i) { pickAmountUnit(i); }),
           ctl::edit(C::Purity).label().unit(Text::literal(QStringLiteral("%"))).bind(calc_.purity),
           ctl::edit(C::Volume).label().bind(calc_.volume),
           ctl::combo(C::VolumeUnit).beside().onPick([this](int i) { pickVolumeUnit(i); }),
           ctl::label(C::Rule).span(-1), ctl::edit(C::Result).label(),
           ctl::label(C::ResultUnit).text(Text::none()).beside()},
      .buttons = ctl::okCancel()};
}

// Touches only the calculation and no control, so it may be called before the window is built;
// onInitDialog shows the values later.
void CConcCalcDlg::SetParams(const plat::gbk& name, const plat::gbk& unitText, double conc,
                             int unit) {
  calc_.setParams(name, unitText, conc, unit);
}

void CConcCalcDlg::Reload(const plat::gbk& name, const plat::gbk& unitText, double conc, int unit) {
  // Takes over what is typed in the fields first; showValues writes the calculation back into them
  // and would otherwise replace fresh input with older values.
  if (initialised()) updateData(true);
  SetParams(name, unitText, conc, unit);
  if (!initialised()) return;
  fillUnitLists();
  showValues();
}

bool CConcCalcDlg::onInitDialog() {
  controlAs<QLabel>(Control::Rule)->setStyleSheet(QStringLiteral("color: rgb(0,0,255)"));
  controlAs<QLabel>(Control::Name)->setStyleSheet(QStringLiteral("color: rgb(255,0,0)"));
  controlAs<QLineEdit>(Control::Result)->setReadOnly(true);
  // textEdited reports typing only, not text set by code, so filling the fields from showValues
  // does not switch OK on.
  for (Control c : {Control::Amount, Control::Purity, Control::Volume})
    connect(controlAs<QLineEdit>(c), &QLineEdit::textEdited, this,
            [this] { enable(StandardControl::Ok); });
  fillUnitLists();
  showValues();
  return true;
}

void CConcCalcDlg::fillUnitLists() {
  // Must precede the fills, which read the unit lists and the choices from the calculation.
  calc_.start();
  auto fill = [this](Control id, const std::vector<std::string>& items, int choice) {
    auto* box = controlAs<QComboBox>(id);
    if (!box) return;
    box->clear();
    for (const std::string& u : items) box->addItem(QString::fromStdString(u));
    box->setCurrentIndex(choice);
  };
  fill(Control::AmountUnit, calc_.amountUnits(), calc_.amountChoice());
  fill(Control::VolumeUnit, calc_.volumeUnits(), calc_.volumeChoice());
}

void CConcCalcDlg::showValues() {
  const bool volume = calc_.volumeEnabled();
  enable(Control::Volume, volume);
  enable(Control::VolumeUnit, volume);
  setText(Control::Rule,
          fromUtf8(ruleTextFor(calc_.unit, toUtf8(dialogText(kDialogId, Control::Rule)))));
  // Writes only the bound fields (amount, purity, volume); the name, the unit and the result have
  // no binding and are set by hand after it.
  updateData(false);
  setText(Control::Name, fromGbk(calc_.componentName));
  setText(Control::ResultUnit, fromGbk(calc_.unitText));
  showResult();
  // Off until a field is edited or a unit picked, so a row's existing concentration is not sent
  // back untouched.
  enable(StandardControl::Ok, false);
}

void CConcCalcDlg::showResult() {
  setText(Control::Result, QString::fromStdString(calc_.concentrationText()));
}

// Computes from the values already in the calculation, so callers run updateData(true) first. When
// it refuses, showResult is not reached and the result field keeps its previous text.
bool CConcCalcDlg::computeOrSay() {
  if (!calc_.hasFactor()) {
    msgBox(qtext(txt::methods::calculatorNoFactor)
               .replace(QStringLiteral("%s"), fromGbk(calc_.unitText)));
    return false;
  }
  if (!calc_.compute()) {
    msgBox(qtext(txt::methods::calculatorZero));
    return false;
  }
  showResult();
  return true;
}

void CConcCalcDlg::pickAmountUnit(int index) {
  updateData(true);
  const std::vector<std::string> before = calc_.volumeUnits();
  calc_.chooseAmountUnit(index);
  // The amount unit can change which volume units are offered. The box is refilled only if the
  // list differs, but its selection is set either way because the choice may have moved.
  if (calc_.volumeUnits() != before) {
    auto* box = controlAs<QComboBox>(Control::VolumeUnit);
    box->clear();
    for (const std::string& u : calc_.volumeUnits()) box->addItem(QString::fromStdString(u));
  }
  controlAs<QComboBox>(Control::VolumeUnit)->setCurrentIndex(calc_.volumeChoice());
  // The outcome can be ignored: onOK computes again and sends nothing if that fails.
  computeOrSay();
  enable(StandardControl::Ok);
}

void CConcCalcDlg::pickVolumeUnit(int index) {
  updateData(true);
  calc_.chooseVolumeUnit(index);
  computeOrSay();
  enable(StandardControl::Ok);
}

// Does not end the dialog: the value goes to the owner and the calculator stays open for the next
// component.
void CConcCalcDlg::onOK() {
  if (!updateData(true) || !computeOrSay()) return;
  sendMsg<Msg::CONCCALCRESULT>(owner_, calc_.concentration);
}

// The message goes last because the owner answers it by giving up its pointer and scheduling this
// dialog for deletion.
void CConcCalcDlg::onCancel() {
  hide();
  setResult(IDCANCEL);
  sendMsg<Msg::CONCCALCCLOSED>(owner_);
}

// ---- concentrations of one standard ----

CAdjustConcDlg::CAdjustConcDlg(std::vector<AdjustPoint> points, int unit, QWidget* parent)
    : Dialog(parent), points_(std::move(points)), unit_(unit) {
  // A result lands in the row that is current when it arrives, not the one the calculator was
  // opened for; enterCell keeps the two together. Row 0 is the header and is left alone. Releasing
  // calc_ on close also makes the next openCalculator build a new calculator.
  messages()
      .on<Msg::CONCCALCRESULT>([this](double value) {
        const int r = grid_ ? grid_->row() : 0;
        if (r >= 1) grid_->setText(r, 1, QString::fromStdString(plat::fmt("%.4f", value)));
      })
      .on<Msg::CONCCALCCLOSED>([this] {
        // Called from the calculator's own Cancel: it goes once that call has returned.
        if (calc_) calc_.release()->deleteLater();
      });
}

CAdjustConcDlg::~CAdjustConcDlg() = default;

FormDescription CAdjustConcDlg::describe() {
  using C = Control;
  // Units are listed in code order from 0, so the picked index is itself the unit code. Picking
  // one changes the caption only; the numbers are not converted, and 12.5 stays 12.5.
  QStringList units;
  for (int u = 0; u < kConcUnitCount; ++u) units << fromUtf8(ConcUnitName(u));
  return {.dialog = kDialogId,
          .caption = Text::own(),
          .rows = {ctl::widget(C::Table, [](QWidget* p) { return new Grid(p); }).span(-1),
                   ctl::combo(C::Unit).label().items(units).onPick([this](int i) {
                     unit_ = i;
                     setCaptions();
                   })},
          .buttons = {ctl::ok(), ctl::cancel(),
                      ctl::button(C::Calculator).role(QDialogButtonBox::ActionRole).onClick([this] {
                        openCalculator();
                      })}};
}

plat::gbk CAdjustConcDlg::unitText() const { return ConcUnitName(unit_); }

void CAdjustConcDlg::setCaptions() {
  grid_->setText(0, 0, qtext(txt::methods::componentNameColumn));
  grid_->setText(0, 1,
                 qtext(txt::methods::concentration) + QStringLiteral("[") + fromGbk(unitText()) +
                     QStringLiteral("]"));
}

bool CAdjustConcDlg::onInitDialog() {
  grid_ = controlAs<Grid>(Control::Table);
  grid_->setMinimumSize(dluX(180), dluY(120));
  controlAs<QComboBox>(Control::Unit)->setCurrentIndex(unit_);
  grid_->setCols(2);
  // Point i sits in row i + 1 below the header. onOK relies on this when it reads the rows back,
  // so rows must not be reordered or removed.
  grid_->setRows(1 + int(points_.size()));
  // Both columns get narrower from 20 points on: 19 give 1600, 20 give 1380.
  const int width = points_.size() >= 20 ? 1380 : 1600;
  grid_->setColWidth(0, width);
  grid_->setColWidth(1, width);
  setCaptions();
  for (std::size_t i = 0; i < points_.size(); ++i) {
    grid_->setText(int(i) + 1, 0, fromGbk(points_[i].nameText()));
    grid_->setText(int(i) + 1, 1,
                   QString::fromStdString(plat::fmt("%.4f", double(points_[i].conc))));
  }
  grid_->setEditable(2);
  grid_->BeforeEdit = [](int r, int c, bool& cancel) { cancel = r < 1 || c != 1; };
  grid_->KeyPressEdit = [](int, int, int& key) { filterConcentrationKey(key); };
  // Brings the typed text to four decimals, so 1.23456 becomes 1.2346. As onOK reads the cell
  // text, further digits are not kept.
  grid_->AfterEdit = [this](int r, int c) {
    grid_->setText(r, c, QString::fromStdString(plat::fmt("%.4f", rowConcentration(r))));
  };
  grid_->EnterCell = [this] { enterCell(); };
  // With no points there is only the header row, and no cell to start editing in.
  if (!points_.empty()) {
    grid_->setCurrent(1, 1);
    grid_->editCell();
  }
  return true;
}

double CAdjustConcDlg::rowConcentration(int row) const {
  return plat::atofC(toGbk(grid_->text(row, 1)));
}

// Makes an open calculator follow the table to the row just entered; without one there is nothing
// to do.
void CAdjustConcDlg::enterCell() {
  const int r = grid_->row();
  if (r < 1) return;
  if (calc_) calc_->Reload(toGbk(grid_->text(r, 0)), unitText(), rowConcentration(r), unit_);
}

void CAdjustConcDlg::openCalculator() {
  const int r = grid_->row();
  if (r < 1) return;
  // Puts text still in the cell editor into the grid before rowConcentration reads it.
  grid_->finishEditing();
  if (!calc_) {
    // Passed as message target and as Qt parent. calc_ owns it as well, but members are destroyed
    // before the base deletes its children, and a deleted child leaves its parent, so it is
    // deleted once.
    calc_ = std::make_unique<CConcCalcDlg>(this, this);
    calc_->SetParams(toGbk(grid_->text(r, 0)), unitText(), rowConcentration(r), unit_);
  }
  // Placed only when it was hidden, so a visible calculator stays where the user has moved it.
  const bool first = !calc_->isVisible();
  calc_->show();
  // Beside this dialog, where the table stays in view, when the screen has room.
  if (first) {
    // The whole frame must fit: on a screen 1920 wide with this dialog ending at x = 1500, a
    // calculator 400 wide spans 1508 to 1907 and is moved, one 420 wide would reach 1927 and is
    // not. An empty screen rectangle contains nothing, so no move happens then.
    const QPoint right = frameGeometry().topRight() + QPoint(8, 0);
    const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect();
    if (screen.contains(QRect(right, calc_->frameGeometry().size()))) calc_->move(right);
  }
  calc_->raise();
}

void CAdjustConcDlg::setUniformConcentration() {
  CMethodNameDlg ask(this);
  ask.SetTexts(qtext(txt::methods::concentration) + QStringLiteral(":"), {},
               qtext(txt::methods::setUniformConcentration));
  if (ask.doModal() != IDOK) return;
  const double v = plat::atofC(toGbk(ask.GetName()));
  // Written as a negation so that NaN is turned away along with zero and negative values.
  if (!(v > 0)) return;
  // Ends an open cell edit before the fill, so that its text cannot be written over the uniform
  // value afterwards.
  grid_->finishEditing();
  for (int r = 1; r < grid_->rows(); ++r)
    grid_->setText(r, 1, QString::fromStdString(plat::fmt("%.4f", v)));
}

void CAdjustConcDlg::contextMenuEvent(QContextMenuEvent* e) {
  QMenu menu(this);
  QAction* a = menu.addAction(qtext(commandTextKey(Cmd::SetUniformConcentration)));
  if (menu.exec(e->globalPos()) == a) setUniformConcentration();
}

void CAdjustConcDlg::onOK() {
  // Commits a cell still being edited, which the loop would otherwise read with its old text.
  // Cancel never comes through here, so it leaves the concentrations in points_ as they were.
  grid_->finishEditing();
  for (std::size_t i = 0; i < points_.size(); ++i)
    points_[i].conc = static_cast<float>(rowConcentration(int(i) + 1));
  calc_.reset();
  endDialog(IDOK);
}

}  // namespace kv
