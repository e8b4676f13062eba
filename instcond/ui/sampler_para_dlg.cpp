/*
 * Edits the autosampler's parameters and works its valves and axes from the same dialog. Parameter
 * fields are bound to form_ and reach the editor only in onOK, whereas the switch, check and move
 * buttons call it at once. Answers come back through the model, whose listener runs showAnswers to
 * redraw the valve and axis texts. Two timers, started in onInitDialog, let the editor ask for
 * those answers.
 */
#include "instcond/ui/sampler_para_dlg.h"

#include <QLabel>

#include "instcond/ui/sampler_move_dlg.h"
#include "instcond/ui/refusal_box.h"
#include "plat/ui/text.h"

using namespace plat::ui;
using C = kv::ParaControl;
using G = CSamplerParaDlg::Group;

namespace {

// Indexed by valve number, in step with kValveLabels; an entry added to one needs its partner in
// the other.
constexpr int kValveTexts[] = {int(C::InjectValve), int(C::SyringeValve), int(C::SyringeValve2)};
const char* const kValveLabels[] = {"injectValve", "syringeValve", "syringeValve2"};
const char* const kAxisLabels[] = {"axisX", "axisY", "axisZ", "axisI"};

}  // namespace

ControlId CSamplerParaDlg::valveText(int valve) { return C(kValveTexts[valve]); }
// Adds the valve number to the first button's id, so the ids of the switch buttons must be
// consecutive. The check and move buttons follow the same rule by axis, while valve texts and axis
// results are looked up in tables.
ControlId CSamplerParaDlg::switchButton(int valve) { return C(int(C::SwitchValve1) + valve); }
ControlId CSamplerParaDlg::checkButton(int axis) { return C(int(C::CheckX) + axis); }
ControlId CSamplerParaDlg::moveButton(int axis) { return C(int(C::MoveX) + axis); }
ControlId CSamplerParaDlg::axisResult(int axis) {
  return C(kv::kAxisResultControls[std::size_t(axis)]);
}

// form_ is filled from editor_, so the class has to declare editor_ before form_: members are
// initialised in the order of declaration, not of this list.
CSamplerParaDlg::CSamplerParaDlg(kv::SamplerModel& sampler, kv::SamplerLink& link,
                                 std::string folder, std::function<bool()> adminGate,
                                 QWidget* parent)
    : Dialog(parent),
      sampler_(sampler),
      editor_(sampler.params(), link),
      folder_(std::move(folder)),
      adminGate_(std::move(adminGate)),
      form_(editor_.form()) {
  // Answers reach the dialog while it lives.
  sampler_.setOpenParams(&editor_);
  // The callback holds `this`; the destructor removes it by this handle.
  listener_ = sampler_.addListener([this] { showAnswers(); });
}

// Runs while editor_ is still alive, so the model never keeps a pointer to a destroyed editor.
CSamplerParaDlg::~CSamplerParaDlg() {
  sampler_.removeListener(listener_);
  sampler_.setOpenParams(nullptr);
}

FormDescription CSamplerParaDlg::describe() {
  // The fixed part of the form; the valve and axis lines are appended below, so the Valves group
  // has to come last here.
  FormDescription d{
      .dialog = kDialogId,
      .caption = Text::own(),
      .rows =
          {ctl::group(G::Syringe).text("syringe"),
           ctl::combo(C::Syringe)
               .text(Text::own())
               .in(G::Syringe)
               .label("size")
               .unit(Text::literal("uL"))
               .bind(form_.syringe),
           ctl::group(G::Loop).text("loop"),
           ctl::edit(C::LoopVolume)
               .in(G::Loop)
               .label("size")
               .unit(Text::literal("uL"))
               .bind(form_.loopVolume),
           ctl::group(G::WashDepth).text("washDepth"),
           ctl::edit(C::WashDepth).in(G::WashDepth).unit(Text::literal("mm")).bind(form_.washDepth),
           ctl::group(G::Wash).text("wash"),
           ctl::edit(C::WashVolume)
               .in(G::Wash)
               .label("washVolume")
               .unit(Text::literal("uL"))
               .bind(form_.washVolume),
           ctl::group(G::Trays).text("trays"),
           ctl::combo(C::TrayA)
               .text(Text::own())
               .in(G::Trays)
               .label("trayA")
               .unit(Text::literal("mL"))
               .bind(form_.trayA),
           ctl::combo(C::TrayB)
               .text(Text::own())
               .in(G::Trays)
               .beside()
               .label("trayB")
               .unit(Text::literal("mL"))
               .bind(form_.trayB),
           ctl::group(G::Valves).text("valves")},
      .buttons = ctl::okCancel()};
  // Two rows per valve: its state and, beside it, the switch button. The lambda copies v, since
  // the loop variable is gone when the button is pressed.
  for (int v = 0; v < kv::SamplerParaEditor::kValves; ++v) {
    d.rows.push_back(ctl::label(valveText(v))
                         .in(G::Valves)
                         .label(kValveLabels[v])
                         .text(Text::literal(QString::fromStdString(editor_.valveText(v))))
                         .chars(8));
    d.rows.push_back(
        ctl::button(switchButton(v)).in(G::Valves).beside().text("switch").onClick([this, v] {
          // The gate goes along with the request, so the editor can ask it before switching; axis
          // checks and moves are not given one.
          editor_.switchValve(v, adminGate_);
        }));
  }
  d.rows.push_back(ctl::group(G::Axes).text("axes"));
  d.rows.push_back(ctl::text("result").in(G::Axes).at(1));
  // Three rows per axis: an empty result that showAnswers fills, then the check and move buttons
  // beside it.
  for (int a = 0; a < kv::SamplerParaEditor::kAxes; ++a) {
    d.rows.push_back(
        ctl::label(axisResult(a)).in(G::Axes).label(kAxisLabels[a]).text(Text::none()));
    d.rows.push_back(
        ctl::button(checkButton(a)).in(G::Axes).beside().text("check").onClick([this, a] {
          editor_.checkAxis(a);
        }));
    d.rows.push_back(
        ctl::button(moveButton(a)).in(G::Axes).beside().text("move").onClick([this, a] {
          moveAxis(a);
        }));
  }
  return d;
}

bool CSamplerParaDlg::onInitDialog() {
  // Comes first because the result labels adjusted below must exist.
  Dialog::onInitDialog();
  for (int a = 0; a < kv::SamplerParaEditor::kAxes; ++a)
    if (auto* l = controlAs<QLabel>(axisResult(a))) {
      l->setAlignment(Qt::AlignCenter);
      l->setMinimumWidth(60);
    }
  showAnswers();
  // The first request has a short delay of its own, so that it does not wait for the longer
  // interval of the repeating one.
  setTimer(kFirstAsk, 10);
  setTimer(kAskAgain, 2000);
  return true;
}

void CSamplerParaDlg::onTimer(int id) {
  if (id == kFirstAsk) {
    // The first timer works once, so it is stopped before the editor is called.
    killTimer(kFirstAsk);
    editor_.onFirstTimer();
  } else if (id == kAskAgain) {
    // The repeating timer runs until the editor answers false.
    if (!editor_.onRepeatTimer()) killTimer(kAskAgain);
  }
  Dialog::onTimer(id);
}

void CSamplerParaDlg::showAnswers() {
  // The listener is registered in the constructor, so an answer may arrive before there are labels
  // to write to.
  if (!initialised()) return;
  for (int v = 0; v < kv::SamplerParaEditor::kValves; ++v)
    if (auto* l = controlAs<QLabel>(valveText(v)))
      l->setText(QString::fromStdString(editor_.valveText(v)));
  for (int a = 0; a < kv::SamplerParaEditor::kAxes; ++a)
    if (auto* l = controlAs<QLabel>(axisResult(a)))
      l->setText(QString::fromStdString(editor_.axisResultText(a)));
}

// The move dialog is modal and only collects the distance; the move is handed to the editor after
// IDOK, and a cancel moves nothing.
void CSamplerParaDlg::moveAxis(int axis) {
  CSamplerMoveDlg move(axis, this);
  if (move.doModal() == IDOK) editor_.moveAxis(move.move());
}

void CSamplerParaDlg::onOK() {
  // Copies the fields to form_ first; without it the editor would get the values the dialog opened
  // with.
  updateData(true);
  kv::InputRefusal why;
  if (!editor_.confirm(form_, folder_, &why)) {
    // After a refusal the dialog stays open with the typed texts.
    showRefusal(*this, why);
    return;
  }
  endDialog(IDOK);
}
