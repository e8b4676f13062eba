/*
 * Shows the integration settings of the host's MethodModel and writes edits back to it. describe()
 * binds the controls to the model's own fields, so updateData(false) fills the controls from the
 * model and updateData(true) takes the entries over. Calls made before the controls exist work on
 * the model alone, and onInitDialog() loads the controls later. The name is checked against the
 * library before the page applies or the wizard moves on. A stored method picked here is not
 * copied into the model by this page but sent to the sheet or to a window above it as a LOADMETHOD
 * message.
 */
#include "methods/ui/integration_page.h"

#include <QComboBox>
#include <QLabel>

#include "data/texts.h"
#include "methods/method_library.h"
#include "methods/ui/method_name_dialogs.h"
#include "methods/ui/page_host.h"
#include "methods/ui/quant_page.h"
#include "plat/ui/message_box.h"
#include "plat/ui/text.h"

using namespace plat::ui;
using C = CAnalysisPage1::Control;

namespace {
// The wizard's method-choice page comes before this one.
constexpr int kWizardChoicePage = 121;
// These rows start hidden in describe(), matching advanced_ = false and the ">>" caption;
// toggleAdvanced() flips all three together. A new advanced control needs both the hidden() mark
// and an entry here, labels and unit labels included.
const C kAdvancedControls[] = {C::ResolutionLabel, C::VarTimeLabel, C::ZeroLabel,  C::ZeroUnit,
                               C::VarTimeUnit,     C::TailLabel,    C::Resolution, C::VarParamTime,
                               C::ZeroValue,       C::UseZero,      C::TailMode};
// The controls whose units are in signal units ("uv").
const C kSignalUnits[] = {C::Slope,     C::Drift,        C::MinArea,
                          C::MinHeight, C::MinNegHeight, C::ZeroValue};
}  // namespace

CAnalysisPage1::CAnalysisPage1(kv::MethodModel& model) : CWizardPage(kDialogId), model_(model) {
  messages().on<Msg::SETSIGNALUNIT>([this](std::string_view unit) { setSignalUnit(unit); });
}

// The rows refer to fields inside model_.integration, so the host's model has to outlive the page.
FormDescription CAnalysisPage1::describe() {
  kv::IntegrationSettings& s = model_.integration;
  auto unit = [](const char* u) { return Text::literal(u); };
  return {
      .dialog = kDialogId,
      .rows = {
          ctl::edit(C::Name).label("name").bind(s.methodName, 19),
          ctl::edit(C::Slope).label("slope").unit(unit("[uv/min]")).bind(s.slope),
          ctl::edit(C::Drift).label("drift").unit(unit("[uv/min]")).bind(s.drift),
          ctl::edit(C::MinWidth).label("minwidth").unit(unit("[sec]")).bind(s.minWidth),
          ctl::edit(C::MinArea).label("minarea").unit(unit("[uv*s]")).bind(s.minArea),
          ctl::edit(C::MinHeight).label("minheight").unit(unit("[uv]")).bind(s.minHeight),
          ctl::edit(C::LockTime).label("lock").unit(unit("[min]")).bind(s.lockTime),
          ctl::edit(C::StopTime).label("stop").unit(unit("[min]")).bind(s.stopTime),
          // Kept in the method but never shown.
          ctl::edit(C::HeightRatio).label("ratio").hidden().bind(s.heightRatio),
          ctl::edit(C::Separation).label("separation").hidden().bind(s.separation),
          ctl::edit(C::MinNegHeight)
              .label("minneg")
              .unit(unit("[uv]"))
              .hidden()
              .bind(s.minNegHeight),
          ctl::check(C::FindNegPeaks).at(1).hidden().bind(s.findNegPeaks),
          ctl::check(C::UseHandEvents).at(1).bind(s.useHandEvents).onCheck([this](bool on) {
            // The flag reaches the model at the click, without waiting for the next
            // updateData(true), and the sheet is then told to show or hide the page that goes with
            // it.
            model_.integration.useHandEvents = on ? 1 : 0;
            sendMsg<Msg::SHOWSHEETPAGE>(sheet(), on);
          }),
          // The advanced part.
          ctl::edit(C::Resolution).label(C::ResolutionLabel).hidden().bind(s.resolution),
          ctl::edit(C::VarParamTime)
              .label(C::VarTimeLabel)
              .unit(unit("[min]"), C::VarTimeUnit)
              .hidden()
              .bind(s.varParamTime),
          ctl::edit(C::ZeroValue)
              .label(C::ZeroLabel)
              .unit(unit("[uv]"), C::ZeroUnit)
              .hidden()
              .disabled()
              .bind(s.zeroValue),
          ctl::check(C::UseZero).at(1).hidden().bind(s.useZero),
          ctl::combo(C::TailMode).label(C::TailLabel).text(Text::own()).hidden().bind(s.tailMode),
          ctl::button(C::Defaults).bar().onClick([this] {
            // The entries go to the model first, so that whatever SetDefaults() leaves alone keeps
            // its typed value; UpdateControls() reloads every bound control and would otherwise
            // bring back the older one.
            SaveControls();
            SetDefaults(true);
            UpdateControls();
          }),
          ctl::button(C::Advanced).beside().text(Text::literal(">>")).onClick([this] {
            toggleAdvanced();
          }),
          ctl::button(C::ChooseMethod).beside().text(Text::literal("...")).hidden().onClick([this] {
            chooseMethod();
          }),
      }};
}

bool CAnalysisPage1::onInitDialog() {
  CWizardPage::onInitDialog();
  // Both calls below act on controls, so they follow the base class's set-up.
  setSignalUnit("mAU");
  UpdateControls();
  return true;
}

// Changes the model and, of this page's controls, only the tail-mode combo; the caller runs
// UpdateControls() to show the rest. The quantitation page is reset only when asked for and when
// SetQuantPage() has set one.
void CAnalysisPage1::SetDefaults(bool resetQuant) {
  model_.SetDefaults(false);
  if (created()) controlAs<QComboBox>(C::TailMode)->setCurrentIndex(0);
  if (resetQuant && quantPage_) quantPage_->ResetQuantDefaults();
}

void CAnalysisPage1::UpdateControls() {
  if (!created()) return;
  updateData(false);
  // A method can be named only while it has no name; once the model holds one, the edit is locked.
  enable(C::Name, model_.integration.methodName.empty());
  // The button is described as hidden and is shown only here, so EnableMethodChoice() has to come
  // before the call that loads the controls.
  if (methodChoice_) showControl(C::ChooseMethod, true);
}

void CAnalysisPage1::SaveControls() {
  if (created()) updateData(true);
}

bool CAnalysisPage1::ValidateName() {
  // The edit is read directly because onWizardNext() gets here without an updateData(true), when
  // the model may still hold the older name.
  const QString name = created() ? text(C::Name) : fromGbk(model_.integration.methodName);
  const kv::NameCheck check = library_
                                  ? kv::checkNewMethodName(toGbk(name), *library_)
                                  : (name.isEmpty() ? kv::NameCheck::Empty : kv::NameCheck::Ok);
  if (check == kv::NameCheck::Ok) return true;
  if (const auto message = kv::nameCheckMessage(check)) msgBox(*message);
  if (QWidget* w = control(C::Name)) w->setFocus();
  return false;
}

void CAnalysisPage1::setSignalUnit(std::string_view unit) {
  const auto used = kv::labelUnitFor(unit);
  // A unit without a matching label unit leaves the labels as they are.
  if (!used) return;
  for (C c : kSignalUnits)
    if (QLabel* l = unitOf(c)) l->setText(fromUtf8(kv::relabel(toUtf8(l->text()), *used)));
}

void CAnalysisPage1::toggleAdvanced() {
  advanced_ = !advanced_;
  setText(C::Advanced, advanced_ ? QStringLiteral("<<") : QStringLiteral(">>"));
  for (C c : kAdvancedControls) showControl(c, advanced_);
}

bool CAnalysisPage1::onApply() {
  // The transfer comes first: a refused value stops here, before the name check could add a second
  // message. The name is checked only while okCheckEnabled() holds.
  if (!updateData(true)) return false;
  return !okCheckEnabled() || ValidateName();
}

int CAnalysisPage1::onWizardNext() {
  // A result of -1 keeps the wizard on this page, with the focus already on the name.
  if (!ValidateName()) return -1;
  return CWizardPage::onWizardNext();
}

int CAnalysisPage1::onWizardBack() { return kWizardChoicePage; }

void CAnalysisPage1::chooseMethod() {
  if (!library_) return;
  CChooseMethodDlg dlg(this);
  std::vector<QString> names;
  for (const plat::gbk& n : library_->names()) names.push_back(fromGbk(n));
  // The choices are set before doModal() because describe() builds the combo from them.
  dlg.SetChoices(qtext(txt::data::analysisMethod) + QLatin1Char(':'), names,
                 qtext(txt::data::chooseAnalysisMethod));
  if (dlg.doModal() != IDOK) return;
  kv::AnalysisParam method;
  library_->FindMethod(toGbk(dlg.GetName()), &method);
  // The wizard is the sheet itself; in the result panel the host is the result view above it.
  MessageTarget* host = sheet();
  if (!host) host = kv::ui::pageHost(this, Msg::LOADMETHOD);
  // The message carries the address of a local, so the receiver must copy what it needs before it
  // returns.
  sendMsg<Msg::LOADMETHOD>(host, &method);
}
