/*
 * Builds five dialogs that show a module's usage counters and tell it when a part was replaced.
 * Values handed in before the window is initialised are only stored; onInitDialog writes them to
 * the controls. Later counter reports redraw an open dialog at once, except in the sampler dialog,
 * which paints once. Four dialogs reset through resetGuarded, which hides the dialog, asks for the
 * password, then builds and sends the command; local values change only after that succeeds. The
 * sampler dialog sends directly. Commands, dates and the password check go through the GlpContext
 * that each dialog keeps.
 */
#include "instrument/ui/glp_dialogs.h"

#include "instrument/texts.h"
#include "data/time_text.h"
#include "instrument/ui/admin_pwd_dlg.h"
#include "instrument/ui/hidden_while.h"
#include "plat/core/format.h"
#include "plat/core/strings.h"
#include <QLabel>

#include "plat/ui/text.h"

using namespace plat::ui;

namespace {
// The text a run time gets after a reset, in the same form as the initial value of the run-time
// fields.
constexpr const char* kZeroTime = "00:00:00";
// Value labels start empty; their text is written once the dialog initialises.
Text blank() { return Text::literal(QString()); }
QString number(int v) { return QString::number(v); }
}  // namespace

bool GlpContext::passes(QWidget* parent) const {
  return gate ? gate(parent) : runAdminGate(parent);
}
// The host takes a list of download steps, so a single command goes out as a list of one.
void GlpContext::send(const inst::Command& c) const {
  status.host().send({inst::DownloadStep{c, 0}});
}
std::int32_t GlpContext::today() const { return inst::glpDate(plat::now()); }

bool GlpDialog::resetGuarded(const std::function<inst::Command(std::int32_t today)>& command) {
  // The lambda's result becomes the method's result, and runHidden brings the dialog back on
  // either outcome, so callers need not restore it.
  return runHidden(*this, [&] {
    // The password comes first: a refusal returns before the date is read or `command` is called.
    // Reading the date afterwards also means that time spent at the prompt cannot make it stale.
    if (!context_.passes(this)) return false;
    send(command(context_.today()));
    return true;
  });
}

// ---- CPumpGlpDlg ----

CPumpGlpDlg::CPumpGlpDlg(GlpContext context, int pump, QWidget* parent)
    : GlpDialog(std::move(context), parent), pump_(pump & 3) {}

FormDescription CPumpGlpDlg::describe() {
  using C = Control;
  // Each seal's button passes its own PumpPart to reset(). Clear has ActionRole, so the Qt button
  // box neither accepts nor rejects the dialog on a click and the window stays open.
  return {.dialog = 257,
          .rows = {ctl::label(C::PowerOnTime).label().text(blank()),
                   ctl::label(C::BootCount).label().text(blank()),
                   ctl::label(C::LeftSealTime).label().text(blank()),
                   ctl::button(C::ReplaceLeft).beside().onClick([this] {
                     reset(inst::PumpPart::LeftSeal);
                   }),
                   ctl::label(C::LeftSealVolume).label().unit("ml").text(blank()),
                   ctl::label(C::RightSealTime).label().text(blank()),
                   ctl::button(C::ReplaceRight).beside().onClick([this] {
                     reset(inst::PumpPart::RightSeal);
                   }),
                   ctl::label(C::RightSealVolume).label().unit("ml").text(blank())},
          .buttons = {ctl::button(C::Clear).role(QDialogButtonBox::ActionRole).onClick([this] {
                        reset(inst::PumpPart::Counters);
                      }),
                      ctl::ok(), ctl::cancel()}};
}

bool CPumpGlpDlg::onInitDialog() {
  Dialog::onInitDialog();
  // The constructor masks the pump with 3, so pump_ is 0 to 3. Pump 3 has its own title; the
  // others become a letter, for example 'A' + 1 gives B, and nothing beyond C can come out.
  setWindowTitle(pump_ == 3 ? qtext(txt::instrument::cmcGlpData)
                            : fromUtf8(plat::fmt(txt::instrument::pumpGlpData, char('A' + pump_))));
  redraw();
  return true;
}

void CPumpGlpDlg::SetCounters(int pump, const inst::PumpCounters& c) {
  // Reports for other pumps are dropped, so a dialog opened for pump 1 keeps its values when pump
  // 0 answers.
  if (pump != pump_) return;
  counters_ = c;
  // Before initialisation the values just wait in counters_, and onInitDialog draws them.
  if (initialised()) redraw();
}

void CPumpGlpDlg::redraw() {
  using C = Control;
  // Times arrive as text, counts and volumes as integers. The "ml" belongs to the row description,
  // so just the bare number is written here.
  setText(C::PowerOnTime, fromUtf8(counters_.powerOnTime));
  setText(C::BootCount, number(counters_.bootCount));
  setText(C::LeftSealTime, fromUtf8(counters_.leftSealTime));
  setText(C::LeftSealVolume, number(counters_.leftSealVolume));
  setText(C::RightSealTime, fromUtf8(counters_.rightSealTime));
  setText(C::RightSealVolume, number(counters_.rightSealVolume));
}

void CPumpGlpDlg::reset(inst::PumpPart part) {
  // Capturing by reference is sound here because resetGuarded calls the lambda before it returns
  // or not at all. On refusal counters_ stays as it was.
  if (!resetGuarded([&](std::int32_t today) {
        return inst::pumpCounterReset(address(), pump_, part, today);
      }))
    return;
  // What was reset is shown when the pump reports its counters next.
  if (part == inst::PumpPart::Counters) counters_ = inst::PumpCounters{};
  // A seal reset touches that side's time and volume and leaves the other side alone, whereas
  // Counters replaces the whole struct, both seals included.
  if (part == inst::PumpPart::LeftSeal) {
    counters_.leftSealTime = kZeroTime;
    counters_.leftSealVolume = 0;
  }
  if (part == inst::PumpPart::RightSeal) {
    counters_.rightSealTime = kZeroTime;
    counters_.rightSealVolume = 0;
  }
}

// ---- CLampGlpDlg ----

CLampGlpDlg::CLampGlpDlg(GlpContext context, QWidget* parent)
    : GlpDialog(std::move(context), parent) {}

FormDescription CLampGlpDlg::describe() {
  using C = Control;
  // The lamp has a single reset, so its handler stands in the button itself. A refused password
  // leaves the three fields untouched. After a successful reset there is no redraw: the labels
  // keep their text until the next SetCounters, which overwrites all three fields.
  return {.dialog = 258,
          .caption = Text::own(),
          .rows = {ctl::label(C::ChangeDate).label().text(blank()),
                   ctl::label(C::RunTime).label().text(blank()),
                   ctl::label(C::Ignitions).label().text(blank())},
          .buttons = {ctl::button(C::Clear).role(QDialogButtonBox::ActionRole).onClick([this] {
                        if (!resetGuarded([this](std::int32_t today) {
                              return inst::lampCounterReset(address(), today);
                            }))
                          return;
                        date_ = kZeroTime;
                        runTime_ = kZeroTime;
                        ignitions_ = 0;
                      }),
                      ctl::ok(), ctl::cancel()}};
}

bool CLampGlpDlg::onInitDialog() {
  Dialog::onInitDialog();
  redraw();
  return true;
}

// Storing comes before the check for an initialised window, so a call made ahead of opening is not
// lost; openGlp fills the dialog that way.
void CLampGlpDlg::SetCounters(const std::string& date, const std::string& runTime, int ignitions) {
  date_ = date;
  runTime_ = runTime;
  ignitions_ = ignitions;
  if (initialised()) redraw();
}

void CLampGlpDlg::redraw() {
  setText(Control::ChangeDate, fromUtf8(date_));
  setText(Control::RunTime, fromUtf8(runTime_));
  setText(Control::Ignitions, number(ignitions_));
}

// ---- COvenGlpDlg ----

COvenGlpDlg::COvenGlpDlg(GlpContext context, QWidget* parent)
    : GlpDialog(std::move(context), parent) {}

FormDescription COvenGlpDlg::describe() {
  using C = Control;
  // The numbers given to reset() are the part numbers sent to the module: 0 oven, 1
  // derivatisation, 2 micro pump. Changing one here means changing the branches in reset() too.
  return {.dialog = 259,
          .caption = Text::own(),
          .rows = {ctl::label(C::OvenTime).label().text(blank()),
                   ctl::button(C::ReplaceOven).beside().onClick([this] { reset(0); }),
                   ctl::label(C::PowerOnTime).label().text(blank()),
                   ctl::label(C::ValveTotal).label().text(blank()),
                   ctl::label(C::ValveSincePowerOn).label().text(blank()),
                   ctl::label(C::DerivTime).label(C::DerivLabel).text(blank()),
                   ctl::button(C::ReplaceDeriv).beside().onClick([this] { reset(1); }),
                   ctl::label(C::MicroPumpTime).label(C::MicroPumpLabel).text(blank()),
                   ctl::button(C::ReplaceMicroPump).beside().onClick([this] { reset(2); })},
          .buttons = ctl::okCancel()};
}

bool COvenGlpDlg::onInitDialog() {
  Dialog::onInitDialog();
  // derivShown_ is read only here and starts as false, so SetDerivShown has to be called before
  // the dialog opens; a later call changes nothing on screen.
  if (!derivShown_) {
    // Without the derivatisation unit its rows go and the dialog closes up.
    for (Control c : {Control::DerivTime, Control::MicroPumpTime, Control::ReplaceDeriv,
                      Control::ReplaceMicroPump}) {
      // Hiding a control does not cover its caption, which is a separate QLabel. The null check is
      // for controls that have none, such as the buttons.
      showControl(c, false);
      if (QLabel* l = labelOf(c)) l->hide();
    }
    adjustSize();
  }
  redraw();
  return true;
}

void COvenGlpDlg::SetCounters(const std::string& ovenTime, const std::string& powerOnTime,
                              int valveTotal, int valveSincePowerOn) {
  ovenTime_ = ovenTime;
  powerOnTime_ = powerOnTime;
  valveTotal_ = valveTotal;
  valveSincePowerOn_ = valveSincePowerOn;
  if (initialised()) redraw();
}

void COvenGlpDlg::SetAuxTimes(const std::string& microPumpTime, const std::string& derivTime) {
  // Shown with the next counters.
  microPumpTime_ = microPumpTime;
  derivTime_ = derivTime;
}

void COvenGlpDlg::redraw() {
  setText(Control::OvenTime, fromUtf8(ovenTime_));
  setText(Control::PowerOnTime, fromUtf8(powerOnTime_));
  setText(Control::ValveTotal, number(valveTotal_));
  setText(Control::ValveSincePowerOn, number(valveSincePowerOn_));
  // These two are written even when their rows are hidden; visibility is settled in onInitDialog
  // alone.
  setText(Control::DerivTime, fromUtf8(derivTime_));
  setText(Control::MicroPumpTime, fromUtf8(microPumpTime_));
}

void COvenGlpDlg::reset(int part) {
  if (!resetGuarded(
          [&](std::int32_t today) { return inst::ovenCounterReset(address(), part, today); }))
    return;
  // Reached only after the command was sent. The fields are cleared without a redraw, so the
  // screen follows with the next SetCounters.
  if (part == 0) {
    ovenTime_ = kZeroTime;
    powerOnTime_ = kZeroTime;
    valveTotal_ = 0;
  } else if (part == 1) {
    derivTime_ = kZeroTime;
  } else {
    // The buttons pass 0, 1 or 2, so this branch means part 2.
    microPumpTime_ = kZeroTime;
  }
}

// ---- CSamplerGlpDlg ----

CSamplerGlpDlg::CSamplerGlpDlg(GlpContext context, QWidget* parent)
    : GlpDialog(std::move(context), parent) {}

FormDescription CSamplerGlpDlg::describe() {
  using C = Control;
  // Returns a click handler for one row. The inner lambda copies `row` and `this`, because it runs
  // long after `replace` and its argument are gone. The address is fetched at the click.
  auto replace = [this](int row) {
    return [this, row] { send(inst::samplerPartReplaced(address(), row)); };
  };
  // Rows count from 1 here, unlike the parts of the oven and quaternary dialogs, which count from
  // 0. A click sends the command at once and leaves counts_ unchanged.
  return {.dialog = 260,
          .caption = Text::own(),
          .rows = {ctl::label(C::InstrumentNumber).label().text(blank()),
                   ctl::label(C::SyringeVolume).label().text(blank()),
                   ctl::button(C::ReplaceSyringe).beside().onClick(replace(1)),
                   ctl::label(C::InjectionValve).label().text(blank()),
                   ctl::button(C::ReplaceInjectionValve).beside().onClick(replace(2)),
                   ctl::label(C::SyringeValve).label().text(blank()),
                   ctl::button(C::ReplaceSyringeValve).beside().onClick(replace(3)),
                   ctl::label(C::SecondSyringeValve).label().text(blank()),
                   ctl::button(C::ReplaceSecondSyringeValve).beside().onClick(replace(4))},
          .buttons = ctl::okCancel()};
}

bool CSamplerGlpDlg::onInitDialog() {
  Dialog::onInitDialog();
  // The instrument number is held in GBK, not in UTF-8 like the texts of the other dialogs, and
  // needs its own conversion.
  setText(Control::InstrumentNumber, fromGbk(number_));
  // The order must match the one in which SetCounters fills counts_: index 2, for example, is the
  // syringe valve in both.
  const Control values[] = {Control::SyringeVolume, Control::InjectionValve, Control::SyringeValve,
                            Control::SecondSyringeValve};
  for (std::size_t i = 0; i < 4; ++i) setText(values[i], number(counts_[i]));
  // The second syringe valve is not fitted.
  enable(Control::SecondSyringeValve, false);
  // The caption is a widget of its own and has to be greyed separately from the value.
  if (QLabel* l = labelOf(Control::SecondSyringeValve)) l->setEnabled(false);
  enable(Control::ReplaceSecondSyringeValve, false);
  return true;
}

void CSamplerGlpDlg::SetCounters(int syringeVolume, int injectionValve, int syringeValve,
                                 int secondSyringeValve) {
  counts_ = {syringeVolume, injectionValve, syringeValve, secondSyringeValve};
}

// ---- CQuatGradGlpDlg ----

CQuatGradGlpDlg::CQuatGradGlpDlg(GlpContext context, QWidget* parent)
    : GlpDialog(std::move(context), parent) {}

FormDescription CQuatGradGlpDlg::describe() {
  using C = Control;
  FormDescription d{.dialog = 351, .caption = Text::own()};
  d.rows.push_back(ctl::text("time").at(1));
  d.rows.push_back(ctl::text("date").beside());
  // The four arrays run in parallel: index 0 is the valve, 1 the degasser, 2 the mixer. times_,
  // dates_ and the part number sent by reset() use the same order.
  const C times[] = {C::ValveTime, C::DegasserTime, C::MixerTime};
  const C dates[] = {C::ValveDate, C::DegasserDate, C::MixerDate};
  const C replace[] = {C::ReplaceValve, C::ReplaceDegasser, C::ReplaceMixer};
  const char* const names[] = {"valve", "degasser", "mixer"};
  for (int i = 0; i < 3; ++i) {
    d.rows.push_back(ctl::label(times[i]).label(names[i]).text(blank()));
    d.rows.push_back(ctl::label(dates[i]).beside().text(blank()));
    // `i` is captured by value, since the click comes after the loop has ended.
    d.rows.push_back(ctl::button(replace[i]).beside().onClick([this, i] { reset(i); }));
  }
  d.buttons = ctl::okCancel();
  return d;
}

bool CQuatGradGlpDlg::onInitDialog() {
  Dialog::onInitDialog();
  // The change dates are not filled in by openGlp, so they are requested here. Until
  // SetChangeDates brings the answer, the redraw below shows the initial dates.
  send(inst::quatDateRequest(address()));
  redraw();
  return true;
}

void CQuatGradGlpDlg::SetRunTimes(const std::string& valve, const std::string& degasser,
                                  const std::string& mixer) {
  times_ = {valve, degasser, mixer};
  if (initialised()) redraw();
}

void CQuatGradGlpDlg::SetChangeDates(int valve, int degasser, int mixer) {
  // Dates arrive as integers and are kept as text, so redraw() treats them like the run times.
  dates_ = {kv::FormatYymmddDate(valve), kv::FormatYymmddDate(degasser),
            kv::FormatYymmddDate(mixer)};
  if (initialised()) redraw();
}

void CQuatGradGlpDlg::redraw() {
  const Control times[] = {Control::ValveTime, Control::DegasserTime, Control::MixerTime};
  const Control dates[] = {Control::ValveDate, Control::DegasserDate, Control::MixerDate};
  for (std::size_t i = 0; i < 3; ++i) {
    setText(times[i], fromUtf8(times_[i]));
    setText(dates[i], fromUtf8(dates_[i]));
  }
}

void CQuatGradGlpDlg::reset(int part) {
  if (!resetGuarded(
          [&](std::int32_t today) { return inst::quatPartReset(address(), part, today); }))
    return;
  // Unlike the other resets, this one shows its result immediately: zero run time and the current
  // date, written for 5 March 2024 as "2024-03-05".
  const plat::SysTime t = plat::now();
  times_[std::size_t(part)] = kZeroTime;
  dates_[std::size_t(part)] = plat::fmt("%04d-%02d-%02d", int(t.year), int(t.month), int(t.day));
  redraw();
}
