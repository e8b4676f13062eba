#include "methods/ui/integration_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "methods/method_library.h"
#include "methods/ui/method_name_dialogs.h"
#include "methods/ui/page_host.h"
#include "methods/ui/quant_page.h"
#include "plat/ui/message_box.h"
#include "plat/ui/text.h"

using namespace plat::ui;
using Control = CAnalysisPage1::Control;

namespace {
// The wizard's method-choice page comes before this one.
constexpr int kWizardChoicePage = 121;
const Control kAdvancedControls[] = {
    Control::ResolutionLabel, Control::VarTimeLabel, Control::ZeroLabel,  Control::ZeroUnit,
    Control::VarTimeUnit,     Control::TailLabel,    Control::Resolution, Control::VarParamTime,
    Control::ZeroValue,       Control::UseZero,      Control::TailMode};
}  // namespace

CAnalysisPage1::CAnalysisPage1(kv::MethodModel& model) : CWizardPage(kDialogId), model_(model) {
  setCaption(qtext("dlg.143"));
  messages().on<Msg::SETSIGNALUNIT>([this](std::string_view unit) { setSignalUnit(unit); });
}

bool CAnalysisPage1::onInitDialog() {
  auto* grid = new QGridLayout(this);
  int row = 0;
  // One line: label, control, unit. Returns the label.
  auto line = [&](QString label, Control id, QWidget* w, const char* unit = nullptr,
                  std::optional<Control> labelId = {}, std::optional<Control> unitId = {}) {
    auto* l = new QLabel(label, this);
    grid->addWidget(l, row, 0);
    grid->addWidget(w, row, 1);
    addControl(id, w);
    if (labelId) addControl(*labelId, l);
    if (unit) {
      auto* u = new QLabel(QString::fromLatin1(unit), this);
      grid->addWidget(u, row, 2);
      if (u->text().contains(QLatin1String("uv"))) unitLabels_.push_back(u);
      if (unitId) addControl(*unitId, u);
    }
    ++row;
  };
  auto edit = [this] { return new QLineEdit(this); };
  line(qtext("dlg.143.name"), Control::Name, edit());
  line(qtext("dlg.143.slope"), Control::Slope, edit(), "[uv/min]");
  line(qtext("dlg.143.drift"), Control::Drift, edit(), "[uv/min]");
  line(qtext("dlg.143.minwidth"), Control::MinWidth, edit(), "[sec]");
  line(qtext("dlg.143.minarea"), Control::MinArea, edit(), "[uv*s]");
  line(qtext("dlg.143.minheight"), Control::MinHeight, edit(), "[uv]");
  line(qtext("dlg.143.lock"), Control::LockTime, edit(), "[min]");
  line(qtext("dlg.143.stop"), Control::StopTime, edit(), "[min]");
  // Kept in the method but never shown.
  line(qtext("dlg.143.ratio"), Control::HeightRatio, edit());
  line(qtext("dlg.143.separation"), Control::Separation, edit());
  line(qtext("dlg.143.minneg"), Control::MinNegHeight, edit(), "[uv]");
  auto* findNeg = new QCheckBox(qtext("dlg.143.1026"), this);
  grid->addWidget(findNeg, row++, 1);
  addControl(Control::FindNegPeaks, findNeg);
  for (Control c :
       {Control::HeightRatio, Control::Separation, Control::MinNegHeight, Control::FindNegPeaks})
    control(c)->hide();
  for (int r = row - 4; r < row - 1; ++r)
    for (int c = 0; c < 3; ++c)
      if (auto* item = grid->itemAtPosition(r, c)) item->widget()->hide();

  auto* useEvents = new QCheckBox(qtext("dlg.143.1015"), this);
  grid->addWidget(useEvents, row++, 1);
  addControl(Control::UseHandEvents, useEvents);

  // The advanced part.
  line(qtext("dlg.143.1063"), Control::Resolution, edit(), nullptr, Control::ResolutionLabel);
  line(qtext("dlg.143.1153"), Control::VarParamTime, edit(), "[min]", Control::VarTimeLabel,
       Control::VarTimeUnit);
  line(qtext("dlg.143.1154"), Control::ZeroValue, edit(), "[uv]", Control::ZeroLabel,
       Control::ZeroUnit);
  control(Control::ZeroValue)->setEnabled(false);
  auto* useZero = new QCheckBox(qtext("dlg.143.1016"), this);
  grid->addWidget(useZero, row++, 1);
  addControl(Control::UseZero, useZero);
  auto* tail = new QComboBox(this);
  tail->addItems(qtext("dlg.143.1057").split(QLatin1Char('|')));
  line(qtext("dlg.143.1158"), Control::TailMode, tail, nullptr, Control::TailLabel);

  auto* buttons = new QHBoxLayout;
  auto* defaults = new QPushButton(qtext("dlg.143.1017"), this);
  auto* advanced = new QPushButton(QStringLiteral(">>"), this);
  auto* choose = new QPushButton(QStringLiteral("..."), this);
  addControl(Control::Defaults, defaults);
  addControl(Control::Advanced, advanced);
  addControl(Control::ChooseMethod, choose);
  buttons->addWidget(defaults);
  buttons->addWidget(advanced);
  buttons->addWidget(choose);
  buttons->addStretch();
  grid->addLayout(buttons, row++, 0, 1, 3);
  grid->setRowStretch(row, 1);
  grid->setColumnStretch(1, 1);
  choose->hide();
  for (Control c : kAdvancedControls) showControl(c, false);

  connect(defaults, &QPushButton::clicked, this, [this] {
    SaveControls();
    SetDefaults(true);
    UpdateControls();
  });
  connect(advanced, &QPushButton::clicked, this, [this] { toggleAdvanced(); });
  connect(choose, &QPushButton::clicked, this, [this] { chooseMethod(); });
  connect(useEvents, &QCheckBox::clicked, this, [this](bool on) {
    model_.integration.useHandEvents = on ? 1 : 0;
    sendMsg<Msg::SHOWSHEETPAGE>(sheet(), on);
  });

  kv::IntegrationSettings& s = model_.integration;
  exchange({
      {Control::Name, s.methodName, 19},
      {Control::Slope, s.slope},
      {Control::Drift, s.drift},
      {Control::MinWidth, s.minWidth},
      {Control::MinArea, s.minArea},
      {Control::MinHeight, s.minHeight},
      {Control::HeightRatio, s.heightRatio},
      {Control::Separation, s.separation},
      {Control::Resolution, s.resolution},
      {Control::LockTime, s.lockTime},
      {Control::StopTime, s.stopTime},
      {Control::VarParamTime, s.varParamTime},
      Field::check(Control::UseHandEvents, s.useHandEvents),
      {Control::ZeroValue, s.zeroValue},
      Field::check(Control::UseZero, s.useZero),
      Field::check(Control::FindNegPeaks, s.findNegPeaks),
      {Control::MinNegHeight, s.minNegHeight},
      Field::comboIndex(Control::TailMode, s.tailMode),
  });
  CWizardPage::onInitDialog();
  setSignalUnit("mAU");
  UpdateControls();
  return true;
}

void CAnalysisPage1::SetDefaults(bool resetQuant) {
  model_.SetDefaults(false);
  if (created()) controlAs<QComboBox>(Control::TailMode)->setCurrentIndex(0);
  if (resetQuant && quantPage_) quantPage_->ResetQuantDefaults();
}

void CAnalysisPage1::UpdateControls() {
  if (!created()) return;
  updateData(false);
  enable(Control::Name, model_.integration.methodName.empty());
  if (methodChoice_) showControl(Control::ChooseMethod, true);
}

void CAnalysisPage1::SaveControls() {
  if (created()) updateData(true);
}

bool CAnalysisPage1::ValidateName() {
  const QString name = created() ? text(Control::Name) : fromGbk(model_.integration.methodName);
  const kv::NameCheck check = library_
                                  ? kv::checkNewMethodName(toGbk(name), *library_)
                                  : (name.isEmpty() ? kv::NameCheck::Empty : kv::NameCheck::Ok);
  if (check == kv::NameCheck::Ok) return true;
  msgBoxId(kv::nameCheckMessage(check));
  if (QWidget* w = control(Control::Name)) w->setFocus();
  return false;
}

void CAnalysisPage1::setSignalUnit(std::string_view unit) {
  const auto used = kv::labelUnitFor(unit);
  if (!used) return;
  for (QLabel* l : unitLabels_) l->setText(fromUtf8(kv::relabel(toUtf8(l->text()), *used)));
}

void CAnalysisPage1::toggleAdvanced() {
  advanced_ = !advanced_;
  setText(Control::Advanced, advanced_ ? QStringLiteral("<<") : QStringLiteral(">>"));
  for (Control c : kAdvancedControls) showControl(c, advanced_);
}

bool CAnalysisPage1::onApply() {
  if (!updateData(true)) return false;
  return !okCheckEnabled() || ValidateName();
}

int CAnalysisPage1::onWizardNext() {
  if (!ValidateName()) return -1;
  return CWizardPage::onWizardNext();
}

int CAnalysisPage1::onWizardBack() { return kWizardChoicePage; }

void CAnalysisPage1::chooseMethod() {
  if (!library_) return;
  CChooseMethodDlg dlg(this);
  std::vector<QString> names;
  for (const plat::gbk& n : library_->names()) names.push_back(fromGbk(n));
  dlg.SetChoices(qstr(62013) + QLatin1Char(':'), names, qstr(62469));
  if (dlg.doModal() != IDOK) return;
  kv::AnalysisParam method;
  library_->FindMethod(toGbk(dlg.GetName()), &method);
  // The wizard is the sheet itself; in the result panel the host is the result view above it.
  MessageTarget* host = sheet();
  if (!host) host = kv::ui::pageHost(this, Msg::LOADMETHOD);
  sendMsg<Msg::LOADMETHOD>(host, &method);
}
