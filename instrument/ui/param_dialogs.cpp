/*
 * Puts the editable parameters of the pumps, the detector and the column oven on screen and hands
 * the confirmed values to a model object that talks to the module. In all four dialogs the fields
 * are bound to the model's own members: the model's onChanged callback copies them to the edits
 * with updateData(false), and OK copies them back with updateData(true), which stops everything if
 * an edit is refused. The callback can come before the controls exist, so each one checks
 * initialised() first. Two of the dialogs also run a timer that polls their model. The correction
 * dialog can open the pump's factory dialog on top of itself, and tells its model about it for
 * that time.
 */
#include "instrument/ui/param_dialogs.h"

#include "instrument/texts.h"
#include "instrument/pump_param_target.h"
#include "instrument/ui/admin_pwd_dlg.h"
#include "instrument/ui/hidden_while.h"
#include "plat/core/format.h"
#include "plat/core/strings.h"
#include "plat/ui/text.h"
#include "plat/ui/window_registry.h"

using namespace plat::ui;

namespace {
constexpr int kPollTimer = 1, kPollMs = 200;

// Pumps 0 to 2 get their letter by counting on from 'A', so index 1 gives 'B'; index 3 uses the
// second string as it stands and gets no letter.
QString pumpTitle(int pump, plat::TextId lettered, plat::TextId cmc) {
  // The CMC pump's title keeps its string's own text, trailing blank and all.
  return pump == 3 ? qtext(cmc) : fromUtf8(plat::fmt(lettered, char('A' + pump)));
}
}  // namespace

// ---- CPumpParamDlg ----

CPumpParamDlg::CPumpParamDlg(inst::StatusHost& host, int pump, QWidget* parent)
    : Dialog(parent), model_(host, plat::clock(), pump) {
  model_.onChanged = [this] { refresh(); };
}

// Takes back the registration made in onInitDialog, so a lookup by kind and pump can't return a
// destroyed dialog.
CPumpParamDlg::~CPumpParamDlg() {
  WindowRegistry::instance().remove(inst::kPumpParamKind, model_.pump());
}

FormDescription CPumpParamDlg::describe() {
  using C = Control;
  auto& m = model_;
  // The numbers after a bound member are the range accepted by updateData(true). Offset has none
  // because its edit is disabled: it shows the module's value and can't be typed.
  return {
      .dialog = 300,
      .rows =
          {ctl::combo(C::Program)
               .label("program")
               .text(Text::own())
               .bind(programIndex_)
               .onPick([this](int i) { model_.program = i + 1; }),
           ctl::edit(C::A).label().chars(8).bind(m.a, 100, 700),
           ctl::edit(C::B).label().chars(8).bind(m.b, 1000, 1600),
           ctl::edit(C::Offset).label().chars(8).disabled().bind(m.offset),
           ctl::edit(C::Peak).label().chars(8).bind(m.peak, 0, 10000),
           ctl::edit(C::PeakDecel).label().chars(8).unit("percent").bind(m.peakDecel, 0, 100),
           ctl::edit(C::Valley).label().chars(8).bind(m.valley, 0, 10000),
           ctl::edit(C::ValleyAccel).label().chars(8).unit("percent").bind(m.valleyAccel, 0, 100),
           ctl::combo(C::AutoAdjust).label("adjust").text(Text::own()).bind(m.autoAdjust)},
      .buttons = ctl::okCancel()};
}

bool CPumpParamDlg::onInitDialog() {
  Dialog::onInitDialog();
  setWindowTitle(pumpTitle(model_.pump(), txt::instrument::pumpAdvancedParams,
                           txt::instrument::cmcAdvancedParams));
  // Registered before open() asks for the stored values, so the dispatcher can already find this
  // window when the answer comes in.
  WindowRegistry::instance().add(inst::kPumpParamKind, model_.pump(), this);
  model_.open();
  setTimer(kPollTimer, kPollMs);
  refresh();
  return true;
}

void CPumpParamDlg::refresh() {
  if (!initialised()) return;
  // Programs count from 1 and the combo from 0: program 3 is shown as index 2, and onPick and onOK
  // add the 1 again. The index must be set before updateData(false), which reads it.
  programIndex_ = model_.program - 1;
  updateData(false);
  // These five stay disabled until the model has received the adjustment values, so nobody edits
  // starting values that didn't come from the pump.
  for (Control c : {Control::Peak, Control::Valley, Control::PeakDecel, Control::ValleyAccel,
                    Control::AutoAdjust})
    enable(c, model_.adjustReceived());
}

void CPumpParamDlg::onTimer(int id) {
  if (id == kPollTimer) model_.poll();
  Dialog::onTimer(id);
}

void CPumpParamDlg::onOK() {
  // The dialog stays open: the engineer may tune and send again.
  if (!updateData(true)) return;
  model_.program = programIndex_ + 1;
  model_.confirm();
}

// ---- CPumpCorrectDlg ----

CPumpCorrectDlg::CPumpCorrectDlg(inst::StatusHost& host, int pump, ParamGate gate, QWidget* parent)
    : Dialog(parent), host_(host), model_(host, pump), gate_(std::move(gate)) {
  model_.onChanged = [this] {
    if (initialised()) updateData(false);
  };
}

FormDescription CPumpCorrectDlg::describe() {
  using C = Control;
  return {
      .dialog = 266,
      .rows = {ctl::edit(C::PressureConstant).label().chars(10).bind(model_.pressureConstant),
               ctl::edit(C::PressureZero).label().unit("mpa").chars(10).bind(model_.pressureZero),
               ctl::edit(C::FlowCorrection)
                   .label()
                   .unit("percent")
                   .chars(10)
                   .bind(model_.flowCorrection),
               ctl::button(C::RequestDefault).bar().onClick([this] {
                 model_.SendParams(inst::PumpCorrectModel::Kind::RequestDefault);
               }),
               ctl::button(C::StoreDefault).beside().onClick([this] { storeDefault(); }),
               ctl::button(C::Advanced).beside().onClick([this] { advanced(); })},
      .buttons = ctl::okCancel()};
}

bool CPumpCorrectDlg::onInitDialog() {
  Dialog::onInitDialog();
  setWindowTitle(pumpTitle(model_.pump(), txt::instrument::pumpParams, txt::instrument::cmcParams));
  model_.SendParams(inst::PumpCorrectModel::Kind::Request);
  return true;
}

// Checks in two steps: updateData(true) reads the edits into the model, then outOfRange() looks
// for a value that doesn't fit. Callers must send nothing when this returns false.
bool CPumpCorrectDlg::takeValues() {
  if (!updateData(true)) return false;
  if (const auto bad = model_.outOfRange()) {
    // The order must match the index given by outOfRange(): an index of 1 puts the focus on
    // PressureZero.
    const Control edits[] = {Control::PressureConstant, Control::PressureZero,
                             Control::FlowCorrection};
    msgBox(qtext(txt::instrument::valueOutOfShort), MB_OK | MB_ICONWARNING);
    if (QWidget* w = control(edits[*bad])) w->setFocus();
    return false;
  }
  return true;
}

void CPumpCorrectDlg::onOK() {
  // Nothing is sent unless every value was taken.
  if (!takeValues()) return;
  model_.SendParams(inst::PumpCorrectModel::Kind::Set);
  endDialog(IDOK);
}

// The values are taken before the password is asked, so a wrong number is reported first. With an
// empty gate_ the normal administrator dialog runs; a refusal ends the step with nothing sent.
void CPumpCorrectDlg::storeDefault() {
  if (!takeValues()) return;
  runHidden(*this, [this] {
    if (!(gate_ ? gate_(this) : runAdminGate(this))) return false;
    return model_.SendParams(inst::PumpCorrectModel::Kind::StoreDefault);
  });
}

void CPumpCorrectDlg::advanced() {
  runHidden(*this, [this] {
    if (!(gate_ ? gate_(this) : runAdminGate(this))) return false;
    CPumpParamDlg dlg(host_, model_.pump(), this);
    // Both pointers refer to a dialog on this stack frame. They're set just before doModal() and
    // cleared right after it, because they would dangle once the lambda returns.
    model_.paramDialog = &dlg;
    paramDialog_ = &dlg;
    dlg.doModal();
    model_.paramDialog = nullptr;
    paramDialog_ = nullptr;
    return true;
  });
}

// ---- CDetParamDlg ----

CDetParamDlg::CDetParamDlg(inst::StatusHost& host, QWidget* parent)
    : Dialog(parent), model_(host, plat::clock()) {
  model_.onChanged = [this] {
    if (initialised()) updateData(false);
  };
}

FormDescription CDetParamDlg::describe() {
  using C = Control;
  return {.dialog = 399,
          .caption = Text::own(),
          .rows = {ctl::edit(C::ZeroDrift).label().chars(8).bind(model_.zeroDrift, 1000, 15000),
                   ctl::edit(C::Correction).label().chars(8).bind(model_.correction, 1000, 25000)},
          .buttons = ctl::okCancel()};
}

bool CDetParamDlg::onInitDialog() {
  Dialog::onInitDialog();
  // Called after the base class has built the controls, so that values set by the model have edits
  // to go to.
  model_.open();
  setTimer(kPollTimer, kPollMs);
  return true;
}

void CDetParamDlg::onTimer(int id) {
  if (id == kPollTimer) model_.poll();
  Dialog::onTimer(id);
}

void CDetParamDlg::onOK() {
  if (!updateData(true)) return;
  model_.confirm();
  endDialog(IDOK);
}

// ---- COvenParamDlg ----

COvenParamDlg::COvenParamDlg(inst::StatusHost& host, QWidget* parent)
    : Dialog(parent), model_(host) {
  model_.onChanged = [this] {
    if (initialised()) updateData(false);
  };
}

FormDescription COvenParamDlg::describe() {
  using C = Control;
  FormDescription d{.dialog = 634, .caption = Text::own()};
  // The position in this list is the index into model_.values, so changing the order here would
  // show and send a value under another label.
  const C ids[] = {C::P, C::I, C::D, C::Ad100, C::Ad120};
  // Each is a 16-bit value in the oven: a larger one would arrive as another number.
  for (std::size_t i = 0; i < 5; ++i)
    d.rows.push_back(ctl::edit(ids[i]).label().chars(8).bind(model_.values[i], 0u, 65535u));
  d.buttons = ctl::okCancel();
  return d;
}

bool COvenParamDlg::onInitDialog() {
  Dialog::onInitDialog();
  model_.open();
  return true;
}

void COvenParamDlg::onOK() {
  if (!updateData(true)) return;
  model_.confirm();
  endDialog(IDOK);
}
