/*
 * Puts windows around the pump cleaning: a single cleaning, a three-step wizard, a plunger-rod
 * window and a log filtered by pump. The edits are bound to fields of the cleaning models, so
 * updateData(true) has to run before press(), which starts or stops the cleaning and returns a
 * refusal to show. One button serves for both start and stop, and the edits are read only when
 * nothing is running. The wizard pages and the plunger window also poll their models from a timer
 * and redraw caption and progress after each poll.
 */
#include "instrument/ui/clean_dialogs.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include "instrument/texts.h"
#include "instrument/alarm_log.h"
#include "instrument/ui/hidden_while.h"
#include "plat/core/format.h"
#include "plat/core/strings.h"
#include "plat/ui/text.h"
#include "plat/ui/translations.h"

using namespace plat::ui;

namespace {
constexpr int kPollTimer = 1, kPollMs = 250;

// None matches neither test, so a caller may pass any result without checking it first.
void sayRefusal(inst::CleanRefusal r) {
  if (r == inst::CleanRefusal::Flow)
    msgBox(txt::instrument::cleanFlowRange, MB_OK | MB_ICONWARNING);
  if (r == inst::CleanRefusal::Time)
    msgBox(qtext(txt::instrument::cleanTimeRange), MB_OK | MB_ICONWARNING);
}
// The cleaning runs either way; the analyst learns that its values will not be offered again.
void sayIfUnsaved(bool saved) {
  if (!saved) msgBox(qtext(txt::instrument::cleanSettingsNotSaved), MB_OK | MB_ICONWARNING);
}
// The caption names what the next press will do: stop while a cleaning runs, clean otherwise.
QString cleanCaption(bool running) {
  return qtext(running ? txt::instrument::stopButton : txt::instrument::cleaning);
}
}  // namespace

// ---- CSysCleanDlg ----

CSysCleanDlg::CSysCleanDlg(inst::StatusModel& status, int pump, bool systemMode, bool quaternary,
                           QWidget* parent)
    : Dialog(parent), status_(status), model_(status, pump, systemMode, quaternary) {}

FormDescription CSysCleanDlg::describe() {
  using C = Control;
  return {.dialog = 235,
          .rows = {ctl::edit(C::Flow)
                       .label(C::FlowLabel)
                       .unit("ml", C::FlowUnit)
                       .chars(8)
                       .bind(model_.flow),
                   ctl::edit(C::Time)
                       .label(C::TimeLabel)
                       .unit("min", C::TimeUnit)
                       .chars(8)
                       .bind(model_.time)},
          .buttons = {
              ctl::button(C::Clean).role(QDialogButtonBox::ActionRole).onClick([this] { clean(); }),
              ctl::button(C::Advanced).role(QDialogButtonBox::ActionRole).onClick([this] {
                advanced();
              }),
              ctl::button(C::Log).role(QDialogButtonBox::ActionRole).onClick([this] { showLog(); }),
              ctl::cancel()}};
}

bool CSysCleanDlg::onInitDialog() {
  Dialog::onInitDialog();
  // Pumps 0 and 1 become the letters A and B in the title; 3 is the CMC pump, which has a title
  // without a letter.
  const int pump = model_.pump();
  if (model_.systemMode()) {
    setWindowTitle(
        pump == 3 ? qtext(txt::instrument::cmcSystemCleaning)
                  : fromUtf8(plat::fmt(txt::instrument::pumpSystemCleaning, char('A' + pump))));
  } else {
    setWindowTitle(qtext(txt::instrument::plungerCleaning));
    // The plunger rods are cleaned at the stored flow; only the time is asked.
    showControl(Control::Flow, false);
    // The label and the unit are widgets of their own and have to go with the edit; adjustSize()
    // then closes the gap.
    if (QLabel* l = labelOf(Control::Flow)) l->hide();
    if (QLabel* u = unitOf(Control::Flow)) u->hide();
    adjustSize();
  }
  setText(Control::Clean, cleanCaption(model_.running()));
  return true;
}

void CSysCleanDlg::clean() {
  // A running cleaning is stopped whatever the edits hold.
  if (!model_.running() && !updateData(true)) return;
  // The same call starts or stops. A refusal returns early and keeps the dialog open for a
  // correction, while a stop closes it just as a start does.
  const inst::CleanRefusal r = model_.press();
  if (r != inst::CleanRefusal::None) {
    sayRefusal(r);
    return;
  }
  sayIfUnsaved(model_.settingsSaved());
  endDialog(IDOK);
}

void CSysCleanDlg::advanced() {
  if (!model_.systemMode()) {
    // Plunger cleaning does not use the wizard: this dialog ends first, then the callback runs if
    // one was set.
    endDialog(IDOK);
    if (showPlungerWindow) showPlungerWindow();
    return;
  }
  runHidden(*this, [this] {
    CAdvPumpCleanSheet sheet(status_, model_.pump(), parentWidget());
    sheet.doModal();
    return true;
  });
  // The wizard's own result is not looked at; this dialog ends with OK however the wizard was
  // left.
  endDialog(IDOK);
}

void CSysCleanDlg::showLog() {
  runHidden(*this, [this] {
    // The log opens on the class cleaned here: system cleaning of pump 0, 1 or 3 gives bit 0, 1 or
    // 3, and pump 0 in plunger mode gives 0 + 2 = 2, the plunger box.
    CCleanLogDlg log(inst::alarmLogPath(), model_.pump() + (model_.systemMode() ? 0 : 2), this);
    log.doModal();
    return true;
  });
}

// ---- the advanced cleaning ----

CAdvPumpCleanPage::CAdvPumpCleanPage(inst::StatusModel& status, int step, int pump)
    : PropertyPage(264), step_(status, plat::clock(), step, pump), pump_(pump) {
  // Each page is titled with the pump it cleans.
  setCaption(qtext(pump == 1   ? txt::instrument::pumpBAdvancedCleaning
                   : pump == 3 ? txt::instrument::cmcAdvancedCleaning
                               : txt::instrument::pumpAAdvancedCleaning));
}

FormDescription CAdvPumpCleanPage::describe() {
  using C = Control;
  return {.dialog = 264,
          .rows = {ctl::label(C::Instruction).span(-1).wrap().text(Text::literal(QString())),
                   ctl::edit(C::Flow).label().unit("ml").chars(8).bind(step_.flow),
                   ctl::edit(C::Time).label().unit("min").chars(8).bind(step_.time),
                   ctl::button(C::Clean).bar().text(txt::instrument::cleaning).onClick([this] {
                     clean();
                   }),
                   ctl::label(C::Progress).span(-1).text(Text::literal(QString()))}};
}

bool CAdvPumpCleanPage::onInitDialog() {
  PropertyPage::onInitDialog();
  setText(Control::Instruction, qtext(step_.instruction()));
  setTimer(kPollTimer, kPollMs);
  return true;
}

// An unfinished step 1 or 2 passes 0 and so offers no Next; an unfinished step 3 shows Finish
// disabled. Back is not among the flags in any case.
bool CAdvPumpCleanPage::onSetActive() {
  // The step must be cleaned before the wizard goes on.
  if (PropertySheet* s = sheet())
    s->setWizardButtons(step_.over() ? (step_.step() == 3 ? PSWIZB_FINISH : PSWIZB_NEXT)
                                     : (step_.step() == 3 ? PSWIZB_DISABLEDFINISH : 0));
  return PropertyPage::onSetActive();
}

void CAdvPumpCleanPage::clean() {
  if (!step_.running() && !updateData(true)) return;
  std::optional<plat::TextId> warning;
  const inst::CleanRefusal r = step_.press(&warning);
  if (r != inst::CleanRefusal::None) {
    sayRefusal(r);
    return;
  }
  // The bypass valve only warns; the step goes on.
  if (warning) msgBox(*warning, MB_OK | MB_ICONWARNING);
  refresh();
}

// The state before the poll is kept so that the change to over is acted on once. When step 2 runs
// out, wasOver is false and over() true: Clean is disabled and Next appears. Step 3 gives Finish
// instead.
void CAdvPumpCleanPage::poll() {
  const bool wasOver = step_.over();
  step_.poll();
  refresh();
  if (!wasOver && step_.over()) {
    enable(Control::Clean, false);
    if (PropertySheet* s = sheet())
      s->setWizardButtons(step_.step() == 3 ? PSWIZB_FINISH : PSWIZB_NEXT);
  }
}

void CAdvPumpCleanPage::refresh() {
  if (!created()) return;
  setText(Control::Clean, cleanCaption(step_.running()));
  setText(Control::Progress, fromUtf8(step_.progress()));
}

void CAdvPumpCleanPage::onTimer(int id) {
  if (id == kPollTimer) poll();
  PropertyPage::onTimer(id);
}

void CAdvPumpCleanPage::onDestroyWindow() {
  // The wizard closes while the step cleans: the pump is stopped, not left cleaning unseen.
  step_.stop();
  killTimer(kPollTimer);
  PropertyPage::onDestroyWindow();
}

CAdvPumpCleanSheet::CAdvPumpCleanSheet(inst::StatusModel& status, int pump, QWidget* parent)
    : PropertySheet(qtext(txt::instrument::advancedCleaning), parent) {
  setWizardMode(true);
  // pages_ owns the pages, and addPage gets a bare pointer. The pages compare their step with 3 to
  // find the last one, so a change of this count must be made there too.
  for (int step = 1; step <= 3; ++step) {
    pages_.push_back(std::make_unique<CAdvPumpCleanPage>(status, step, pump));
    addPage(pages_.back().get());
  }
  // The sheet's Cancel asks first while a step cleans.
  for (auto* b : findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
    if (b->text() == buttonText(QDialogButtonBox::Cancel)) {
      // The sheet's own connection is removed first; otherwise a click would also run the standard
      // cancel without the question. The button is found by its translated caption, so both texts
      // must come from the same source.
      b->disconnect(this);
      connect(b, &QPushButton::clicked, this, [this] { cancel(); });
    }
}

// Returns true at once when no step runs. Anything but Yes keeps both the cleaning and the wizard
// going; Yes stops the step before the sheet closes.
bool CAdvPumpCleanSheet::mayCancel() {
  for (auto& page : pages_)
    if (page->step().running()) {
      if (msgBox(txt::instrument::askStopCleaning, MB_YESNO | MB_ICONQUESTION, {}, IDNO) != IDYES)
        return false;
      page->step().stop();
    }
  return true;
}

void CAdvPumpCleanSheet::cancel() {
  if (mayCancel()) pressCancel();
}

// Enter and Escape are swallowed when they reach the sheet, so a stray key can neither press a
// default button nor close the wizard around the question in mayCancel().
void CAdvPumpCleanSheet::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape) {
    e->accept();
    return;
  }
  PropertySheet::keyPressEvent(e);
}

// The event is always refused; cancel() alone decides whether the sheet closes, so the title bar
// asks the same question as the Cancel button.
void CAdvPumpCleanSheet::closeEvent(QCloseEvent* e) {
  e->ignore();
  cancel();
}

// ---- the plunger-rod window ----

CGanAdvCleanDlg::CGanAdvCleanDlg(inst::StatusModel& status, QWidget* parent)
    : Dialog(parent), cycle_(status, plat::clock()) {
  setModal(false);
  // The check box is bound to this 0 or 1 copy of the cycle's flag; clean() writes it back before
  // a start.
  autoStart_ = cycle_.autoStart ? 1 : 0;
}

CGanAdvCleanDlg::~CGanAdvCleanDlg() { cycle_.destroyed(); }

FormDescription CGanAdvCleanDlg::describe() {
  using C = Control;
  return {.dialog = 267,
          .rows = {ctl::edit(C::Time).label().unit("min").chars(8).bind(cycle_.time),
                   ctl::edit(C::Interval).label().unit("min").chars(8).bind(cycle_.interval),
                   ctl::check(C::Auto).span(-1).bind(autoStart_),
                   ctl::label(C::Progress).span(-1).text(Text::literal(QString()))},
          .buttons = {ctl::button(C::Clean)
                          .role(QDialogButtonBox::ActionRole)
                          .text(txt::instrument::cleaning)
                          .onClick([this] { clean(); }),
                      ctl::button(C::Hide)
                          .role(QDialogButtonBox::ActionRole)
                          .text(txt::instrument::hideButton)
                          .onClick([this] { hide(); }),
                      ctl::cancel()}};
}

bool CGanAdvCleanDlg::onInitDialog() {
  Dialog::onInitDialog();
  setWindowTitle(qtext(txt::instrument::plungerAdvancedCleaning));
  // Hiding the window does not kill this timer, so the cycle is still polled while out of sight.
  setTimer(kPollTimer, kPollMs);
  // Opened before the refresh, so the first caption and progress already show the state open()
  // left.
  cycle_.open();
  refresh();
  return true;
}

void CGanAdvCleanDlg::clean() {
  // The auto box is read together with the edits, so a tick changed during a cleaning counts only
  // from the next start by this button.
  if (!cycle_.running()) {
    if (!updateData(true)) return;
    cycle_.autoStart = autoStart_ != 0;
  }
  const inst::CleanRefusal r = cycle_.press();
  sayRefusal(r);
  if (r == inst::CleanRefusal::None) sayIfUnsaved(cycle_.settingsSaved());
  refresh();
}

void CGanAdvCleanDlg::poll() {
  cycle_.poll();
  refresh();
}

void CGanAdvCleanDlg::refresh() {
  if (!initialised()) return;
  setText(Control::Clean, cleanCaption(cycle_.running()));
  setText(Control::Progress, fromUtf8(cycle_.progress()));
}

void CGanAdvCleanDlg::onTimer(int id) {
  if (id == kPollTimer) poll();
  Dialog::onTimer(id);
}

// Closing does not call endDialog: after a confirmed stop the owner's callback takes over, or
// without one the window is merely hidden. Any answer but Yes leaves everything as it was.
void CGanAdvCleanDlg::onCancel() {
  if (cycle_.running()) {
    if (msgBox(txt::instrument::askStopCleaning, MB_YESNO | MB_ICONQUESTION, {}, IDNO) != IDYES)
      return;
    cycle_.stopForClose();
  }
  if (onDestroyRequest) {
    onDestroyRequest();
  } else {
    hide();
  }
}

// ---- the cleaning log ----

CCleanLogDlg::CCleanLogDlg(std::string path, int classBit, QWidget* parent)
    : CAlarmLogDlg(312, std::move(path), parent), mask_(1u << (classBit & 3)) {
  // Has to be set before onInitDialog, where the base class reads the model's columns for the
  // header.
  model().SetHeaderStringId(txt::instrument::cleanLogColumns);
}

FormDescription CCleanLogDlg::describe() {
  using C = Control;
  auto box = [this](C id, int bit) {
    return ctl::check(id).onCheck([this, bit](bool on) {
      // Each box owns one bit: with mask 1 (pump A), ticking B gives 3, and then clearing A leaves
      // 2. The reload applies the new mask at once.
      mask_ = on ? mask_ | (1u << bit) : mask_ & ~(1u << bit);
      reload();
    });
  };
  return {.dialog = 312,
          .caption = Text::own(),
          .rows = {listRow(), box(C::PumpA, 0).bar(), box(C::PumpB, 1).beside(),
                   box(C::Plunger, 2).beside(), box(C::Cmc, 3).beside()},
          .buttons = {ctl::cancel()}};
}

bool CCleanLogDlg::onInitDialog() {
  // The base call already fills the list through the overridden rows(), so mask_ must hold its
  // value from the constructor on; the boxes are then set to match, mask 4 ticking the plunger
  // alone.
  CAlarmLogDlg::onInitDialog();
  const Control boxes[] = {Control::PumpA, Control::PumpB, Control::Plunger, Control::Cmc};
  for (int i = 0; i < 4; ++i) setCheck(boxes[i], (mask_ >> i) & 1u ? 1 : 0);
  return true;
}

std::vector<inst::AlarmLogRow> CCleanLogDlg::rows() const {
  return inst::CleanLogModel::filter(model().lines(), mask_);
}
