#include "methods/ui/quant_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "data/units.h"
#include "methods/quant_units.h"
#include "methods/ui/component_page.h"
#include "plat/ui/app.h"
#include "plat/ui/command_ids.h"
#include "plat/ui/main_frame.h"
#include "plat/ui/message_box.h"
#include "plat/ui/text.h"

using namespace plat::ui;
using Control = CAnalysisPage2::Control;

namespace {
const Control kMethodRadios[] = {Control::Normalization, Control::CorrectedNormalization,
                                 Control::InternalStandard, Control::ExternalStandard,
                                 Control::IndexMethod};
const Control kUnitGroup[] = {Control::UnitGroup,    Control::ResetUnit,   Control::CurUnit,
                              Control::RealUnit,     Control::Dilution,    Control::ConvFactor,
                              Control::SampleAmount, Control::Volume,      Control::SampleUnit,
                              Control::VolumeUnit,   Control::SampleUnitMl};

// An empty text for 0, as the page always showed these three factors.
QString factorText(float v) { return v == 0 ? QString() : QString::asprintf("%.4f", double(v)); }
float factorValue(const QString& s) { return parseWholeDouble(s).value_or(0); }
}  // namespace

CAnalysisPage2::CAnalysisPage2(kv::MethodModel& model) : CWizardPage(kDialogId), model_(model) {
  setCaption(qtext("dlg.144"));
}

bool CAnalysisPage2::onInitDialog() {
  auto* lay = new QVBoxLayout(this);

  auto* basisBox = new QGroupBox(qtext("dlg.144.basis"), this);
  auto* basisLay = new QHBoxLayout(basisBox);
  for (auto [id, key] :
       {std::pair{Control::Area, "dlg.144.1021"}, std::pair{Control::Height, "dlg.144.1022"}}) {
    auto* r = new QRadioButton(qtext(key), basisBox);
    basisLay->addWidget(r);
    addControl(id, r);
  }
  lay->addWidget(basisBox);

  auto* methodBox = new QGroupBox(qtext("dlg.144.method"), this);
  auto* methodLay = new QGridLayout(methodBox);
  for (int i = 0; i < 5; ++i) {
    auto* r = new QRadioButton(fromUtf8(kv::quantMethodName(i)), methodBox);
    methodLay->addWidget(r, i / 3, i % 3);
    addControl(kMethodRadios[i], r);
    connect(r, &QRadioButton::clicked, this, [this, i] { chooseMethod(i); });
  }
  lay->addWidget(methodBox);

  auto* form = new QGridLayout;
  auto* calib = new QComboBox(this);
  auto* calibButton = new QPushButton(QStringLiteral("..."), this);
  form->addWidget(new QLabel(qtext("dlg.144.calib"), this), 0, 0);
  form->addWidget(calib, 0, 1);
  form->addWidget(calibButton, 0, 2);
  addControl(Control::Calibration, calib);
  addControl(Control::CalibrationWindow, calibButton);
  auto* istd = new QLineEdit(this);
  form->addWidget(new QLabel(qtext("dlg.144.istd"), this), 1, 0);
  form->addWidget(istd, 1, 1);
  addControl(Control::IstdAmount, istd);
  // Kept in the method, never offered.
  auto* ppm = new QCheckBox(qtext("dlg.144.1246"), this);
  auto* sampleType = new QComboBox(this);
  sampleType->addItems(qtext("dlg.144.1361").split(QLatin1Char('|')));
  addControl(Control::PpmToMgm3, ppm);
  addControl(Control::SampleType, sampleType);
  ppm->hide();
  sampleType->hide();
  form->setColumnStretch(1, 1);
  lay->addLayout(form);

  auto* unitBox = new QGroupBox(qtext("dlg.144.1063"), this);
  addControl(Control::UnitGroup, unitBox);
  auto* u = new QGridLayout(unitBox);
  auto* reset = new QCheckBox(qtext("dlg.144.1358"), unitBox);
  u->addWidget(reset, 0, 0, 1, 3);
  addControl(Control::ResetUnit, reset);
  auto unitCombo = [&](Control id) {
    auto* c = new QComboBox(unitBox);
    for (int i = 0; i < kv::kConcUnitCount; ++i) c->addItem(fromUtf8(kv::ConcUnitName(i)));
    addControl(id, c);
    return c;
  };
  u->addWidget(new QLabel(qtext("dlg.144.cur"), unitBox), 1, 0);
  u->addWidget(unitCombo(Control::CurUnit), 1, 1);
  control(Control::CurUnit)->setEnabled(false);
  u->addWidget(new QLabel(qtext("dlg.144.real"), unitBox), 2, 0);
  u->addWidget(unitCombo(Control::RealUnit), 2, 1);
  auto editLine = [&](int row, const char* key, Control id) {
    auto* e = new QLineEdit(unitBox);
    u->addWidget(new QLabel(qtext(key), unitBox), row, 0);
    u->addWidget(e, row, 1);
    addControl(id, e);
  };
  editLine(3, "dlg.144.dilution", Control::Dilution);
  editLine(4, "dlg.144.conv", Control::ConvFactor);
  editLine(5, "dlg.144.volume", Control::Volume);
  auto* volumeUnit = new QComboBox(unitBox);
  volumeUnit->addItems({QStringLiteral("mL"), QStringLiteral("L"), QStringLiteral("m3")});
  u->addWidget(volumeUnit, 5, 2);
  addControl(Control::VolumeUnit, volumeUnit);
  editLine(6, "dlg.144.sample", Control::SampleAmount);
  auto* sampleUnit = new QComboBox(unitBox);
  sampleUnit->addItems({QStringLiteral("mg"), QStringLiteral("g"), QStringLiteral("ug")});
  auto* sampleMl = new QComboBox(unitBox);
  sampleMl->addItem(QStringLiteral("mL"));
  u->addWidget(sampleUnit, 6, 2);
  u->addWidget(sampleMl, 6, 2);
  addControl(Control::SampleUnit, sampleUnit);
  addControl(Control::SampleUnitMl, sampleMl);
  auto* formula = new QPushButton(QStringLiteral(">>"), unitBox);
  u->addWidget(formula, 7, 2);
  addControl(Control::ShowFormula, formula);
  u->setColumnStretch(1, 1);
  lay->addWidget(unitBox);
  auto* toggle = new QPushButton(QStringLiteral("<<"), this);
  addControl(Control::UnitGroupToggle, toggle);
  toggle->hide();
  lay->addStretch();

  connect(calib, &QComboBox::activated, this, [this](int i) { chooseCalibration(i); });
  connect(calibButton, &QPushButton::clicked, this, [] {
    if (App* app = App::instance())
      if (MainFrame* main = app->mainFrame()) sendCommand(main, Cmd::Calibration);
  });
  connect(reset, &QCheckBox::clicked, this, [this](bool on) { setResetUnit(on); });
  connect(static_cast<QComboBox*>(control(Control::RealUnit)), &QComboBox::activated, this,
          [this](int i) { chooseRealUnit(i); });
  connect(ppm, &QCheckBox::clicked, this, [this](bool on) { ppm_ = on ? 1 : 0; });
  connect(toggle, &QPushButton::clicked, this, [this] {
    unitGroupShown_ = !unitGroupShown_;
    setText(Control::UnitGroupToggle,
            unitGroupShown_ ? QStringLiteral("<<") : QStringLiteral(">>"));
    for (Control c : kUnitGroup) showControl(c, unitGroupShown_);
    if (unitGroupShown_) refreshUnits();
  });
  connect(formula, &QPushButton::clicked, this, [this] {
    const QString f = formulaText();
    if (model_.quant.resetUnit && !f.isEmpty()) msgBox(f, MB_OK | MB_ICONINFORMATION);
  });

  exchange({
      Field::radio({Control::Area, Control::Height}, basis_),
      Field::check(Control::PpmToMgm3, ppm_),
      Field::comboIndex(Control::SampleType, sampleType_),
      Field::check(Control::ResetUnit, resetUnit_),
      Field::radio({kMethodRadios[0], kMethodRadios[1], kMethodRadios[2], kMethodRadios[3],
                    kMethodRadios[4]},
                   method_),
      {Control::IstdAmount, model_.quant.istdAmount},
      {Control::SampleAmount, model_.quant.sampleAmount},
      Field::comboIndex(Control::CurUnit, curUnit_),
      Field::comboIndex(Control::RealUnit, realUnit_),
      Field::comboIndex(Control::SampleUnit, sampleUnit_),
      Field::comboIndex(Control::VolumeUnit, volumeUnit_),
  });
  CWizardPage::onInitDialog();
  UpdateControls();
  return true;
}

bool CAnalysisPage2::onSetActive() {
  // The other pages may have changed the method meanwhile (defaults, a chosen method).
  if (refreshPending_) UpdateControls();
  return PropertyPage::onSetActive();
}

void CAnalysisPage2::loadMirrors() {
  const kv::QuantSettings& q = model_.quant;
  // A stored basis of 2 or more counts as area.
  basis_ = q.quantBasis == 1 ? 1 : 0;
  ppm_ = q.ppmToMgm3;
  sampleType_ = q.sampleType;
  resetUnit_ = q.resetUnit;
  method_ = q.quantMethod;
  curUnit_ = q.curUnit;
  realUnit_ = q.realUnit;
  sampleUnit_ = q.sampleUnit;
  volumeUnit_ = q.volumeUnit;
}

void CAnalysisPage2::storeMirrors() {
  kv::QuantSettings& q = model_.quant;
  // An index the combo does not list (-1) keeps the stored value.
  auto keep = [](int v, auto old) { return v < 0 ? old : static_cast<decltype(old)>(v); };
  if (!(q.quantBasis > 1 && basis_ == 0)) q.quantBasis = static_cast<std::int16_t>(basis_);
  q.ppmToMgm3 = static_cast<std::uint8_t>(ppm_);
  q.sampleType = keep(sampleType_, q.sampleType);
  q.resetUnit = static_cast<std::uint8_t>(resetUnit_);
  q.quantMethod = keep(method_, q.quantMethod);
  q.curUnit = keep(curUnit_, q.curUnit);
  q.realUnit = keep(realUnit_, q.realUnit);
  q.sampleUnit = keep(sampleUnit_, q.sampleUnit);
  q.volumeUnit = keep(volumeUnit_, q.volumeUnit);
}

void CAnalysisPage2::ResetQuantDefaults() {
  model_.ResetQuantDefaults();
  if (created())
    UpdateControls();
  else
    refreshPending_ = true;
}

void CAnalysisPage2::UpdateControls() {
  if (!created()) return;
  refreshPending_ = false;
  loadMirrors();
  updateData(false);
  const kv::QuantSettings& q = model_.quant;
  enable(Control::IstdAmount, model_.istdAmountEnabled());
  enable(Control::Calibration, model_.calibrationEnabled());
  fillCalibrations();
  setText(Control::Dilution, factorText(q.dilution));
  setText(Control::ConvFactor, factorText(q.convFactor));
  setText(Control::Volume, factorText(q.volume));
  refreshUnits();
}

bool CAnalysisPage2::SaveControls() {
  if (!created()) return true;
  if (!updateData(true)) return false;
  storeMirrors();
  kv::QuantSettings& q = model_.quant;
  q.dilution = factorValue(text(Control::Dilution));
  q.convFactor = factorValue(text(Control::ConvFactor));
  q.volume = factorValue(text(Control::Volume));
  // The empty entry drops the link; a stored calibration that is not listed stays.
  auto* calib = controlAs<QComboBox>(Control::Calibration);
  const int i = calib->currentIndex();
  if (i == 0)
    q.adjustName.clear();
  else if (i > 0 && std::size_t(i) < choices_.size())
    q.adjustName = choices_[std::size_t(i)];
  return true;
}

void CAnalysisPage2::fillCalibrations() {
  auto* calib = controlAs<QComboBox>(Control::Calibration);
  choices_ = model_.calibrationChoices(catalog_);
  calib->clear();
  for (const plat::gbk& n : choices_) calib->addItem(fromGbk(n));
  const auto sel = model_.selectedCalibration(choices_);
  calib->setCurrentIndex(sel ? int(*sel) : (model_.quant.adjustName.empty() ? 0 : -1));
}

void CAnalysisPage2::refreshUnits() {
  const kv::QuantSettings& q = model_.quant;
  controlAs<QComboBox>(Control::CurUnit)
      ->setCurrentIndex(q.curUnit < kv::kConcUnitCount ? q.curUnit : -1);
  controlAs<QComboBox>(Control::RealUnit)
      ->setCurrentIndex(q.realUnit < kv::kConcUnitCount ? q.realUnit : -1);
  enable(Control::RealUnit, q.resetUnit != 0);
  setCheck(Control::ResetUnit, q.resetUnit ? 1 : 0);
  const int flags = model_.unitFlags();
  enable(Control::SampleAmount, flags & kv::kUnitSampleAmount);
  enable(Control::SampleUnit, flags & kv::kUnitSampleAmount);
  enable(Control::SampleUnitMl, flags & kv::kUnitSampleAmount);
  enable(Control::Volume, flags & kv::kUnitVolume);
  enable(Control::VolumeUnit, flags & kv::kUnitVolume);
  enable(Control::Dilution, flags & kv::kUnitVolume);
  enable(Control::ConvFactor, flags != 0);
  if (unitGroupShown_) {
    const bool asVolume = flags & kv::kUnitSampleAsVolume;
    showControl(Control::SampleUnit, !asVolume);
    showControl(Control::SampleUnitMl, asVolume);
  }
  control(Control::ShowFormula)->setToolTip(formulaText());
}

QString CAnalysisPage2::formulaText() const { return fromUtf8(model_.formula()); }

void CAnalysisPage2::chooseMethod(int method) {
  const bool changed = method != model_.quant.quantMethod;
  model_.chooseQuantMethod(method);
  method_ = method;
  if (!created()) return;
  enable(Control::IstdAmount, model_.istdAmountEnabled());
  enable(Control::Calibration, model_.calibrationEnabled());
  if (changed) fillCalibrations();
  refreshUnits();
}

void CAnalysisPage2::chooseCalibration(int index) {
  const plat::gbk name = index > 0 && std::size_t(index) < choices_.size()
                             ? choices_[std::size_t(index)]
                             : plat::gbk();
  // The component table is brought up to date from its grid before the calibration applies.
  if (componentPage_) componentPage_->SaveControls();
  model_.chooseCalibration(name, catalog_);
  if (componentPage_) componentPage_->UpdateControls();
  refreshUnits();
}

void CAnalysisPage2::setResetUnit(bool on) {
  model_.setResetUnit(on);
  resetUnit_ = on ? 1 : 0;
  if (created()) refreshUnits();
}

void CAnalysisPage2::chooseRealUnit(int unit) {
  model_.setRealUnit(unit);
  realUnit_ = unit;
  if (created()) refreshUnits();
}
