/*
 * Edits the quantitation settings of the host's MethodModel and keeps the dependent controls in
 * step. Most choices pass through int mirrors: loadMirrors() and updateData(false) bring the model
 * to the controls, updateData(true) and storeMirrors() bring it back. Picking a method,
 * calibration or unit changes the model at once, and refreshUnits() then enables or shows what the
 * model now allows. The three factors and the calibration name are not bound and are moved by hand
 * in UpdateControls() and SaveControls().
 */
#include "methods/ui/quant_page.h"

#include <QComboBox>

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
// The position in this list is the method number: the same index names the radio, goes to
// chooseMethod() and is what the radio binding puts in method_. Reordering it would change the
// meaning of stored methods.
const Control kMethodRadios[] = {Control::Normalization, Control::CorrectedNormalization,
                                 Control::InternalStandard, Control::ExternalStandard,
                                 Control::IndexMethod};
// SampleUnit and SampleUnitMl share one place, so showing the whole group must be followed by
// refreshUnits(), which hides one of them again.
const Control kUnitGroup[] = {Control::UnitGroup,    Control::ResetUnit,   Control::CurUnit,
                              Control::RealUnit,     Control::Dilution,    Control::ConvFactor,
                              Control::SampleAmount, Control::Volume,      Control::SampleUnit,
                              Control::VolumeUnit,   Control::SampleUnitMl};

// An empty text for 0, as the page always showed these three factors.
QString factorText(float v) { return v == 0 ? QString() : QString::asprintf("%.4f", double(v)); }
// The inverse of factorText(): 0 shows as an empty text, which reads as 0 again, and 1.5 shows as
// 1.5000 and reads as 1.5. A text that does not parse also gives 0.
float factorValue(const QString& s) { return parseWholeDouble(s).value_or(0); }
}  // namespace

CAnalysisPage2::CAnalysisPage2(kv::MethodModel& model) : CWizardPage(kDialogId), model_(model) {}

FormDescription CAnalysisPage2::describe() {
  QStringList concUnits;
  // The names are added in index order, so the combo index is the unit number the model stores.
  for (int i = 0; i < kv::kConcUnitCount; ++i) concUnits << fromUtf8(kv::ConcUnitName(i));
  const Control basis = Control::BasisGroup, methods = Control::MethodGroup,
                units = Control::UnitGroup;
  FormDescription d{
      .dialog = kDialogId,
      .rows = {
          ctl::group(basis).text("basis").columns(2),
          ctl::radio(Control::Area).in(basis).bindRadio({Control::Area, Control::Height}, basis_),
          ctl::radio(Control::Height).in(basis),
          ctl::group(methods).text("method").columns(3),
      }};
  for (int i = 0; i < 5; ++i) {
    ControlRow r = ctl::radio(kMethodRadios[i])
                       .in(methods)
                       .text(Text::literal(fromUtf8(kv::quantMethodName(i))))
                       .onClick([this, i] { chooseMethod(i); });
    // The first row carries the binding for all five radios; the others only join the group.
    if (i == 0)
      r.bindRadio({kMethodRadios[0], kMethodRadios[1], kMethodRadios[2], kMethodRadios[3],
                   kMethodRadios[4]},
                  method_);
    d.rows.push_back(std::move(r));
  }
  d.rows.insert(
      d.rows.end(),
      {
          ctl::combo(Control::Calibration).label("calib").onPick([this](int i) {
            chooseCalibration(i);
          }),
          ctl::button(Control::CalibrationWindow).beside().text(Text::literal("...")).onClick([] {
            if (App* app = App::instance())
              if (MainFrame* main = app->mainFrame()) sendCommand(main, Cmd::Calibration);
          }),
          ctl::edit(Control::IstdAmount).label("istd").bind(model_.quant.istdAmount),
          // Kept in the method, never offered.
          ctl::check(Control::PpmToMgm3).hidden().bind(ppm_).onCheck([this](bool on) {
            ppm_ = on ? 1 : 0;
          }),
          ctl::combo(Control::SampleType).text(Text::own()).hidden().bind(sampleType_),
          ctl::group(units).text(Text::own()),
          ctl::check(Control::ResetUnit)
              .in(units)
              .span(3)
              .bind(resetUnit_)
              .onCheck([this](bool on) { setResetUnit(on); }),
          ctl::combo(Control::CurUnit)
              .in(units)
              .label("cur")
              .items(concUnits)
              .disabled()
              .bind(curUnit_),
          ctl::combo(Control::RealUnit)
              .in(units)
              .label("real")
              .items(concUnits)
              .bind(realUnit_)
              .onPick([this](int i) { chooseRealUnit(i); }),
          ctl::edit(Control::Dilution).in(units).label("dilution"),
          ctl::edit(Control::ConvFactor).in(units).label("conv"),
          ctl::edit(Control::Volume).in(units).label("volume"),
          ctl::combo(Control::VolumeUnit)
              .in(units)
              .beside()
              .items({"mL", "L", "m3"})
              .bind(volumeUnit_),
          ctl::edit(Control::SampleAmount)
              .in(units)
              .label("sample")
              .bind(model_.quant.sampleAmount),
          ctl::combo(Control::SampleUnit)
              .in(units)
              .beside()
              .items({"mg", "g", "ug"})
              .bind(sampleUnit_),
          // In the same place: one of the two is shown.
          ctl::combo(Control::SampleUnitMl).in(units).beside().at(2).items({"mL"}),
          ctl::button(Control::ShowFormula)
              .in(units)
              .at(2)
              .text(Text::literal(">>"))
              .onClick([this] {
                const QString f = formulaText();
                // A formula is shown only while the unit conversion is on and the model has one to
                // give.
                if (model_.quant.resetUnit && !f.isEmpty()) msgBox(f, MB_OK | MB_ICONINFORMATION);
              }),
          ctl::button(Control::UnitGroupToggle).text(Text::literal("<<")).hidden().onClick([this] {
            unitGroupShown_ = !unitGroupShown_;
            setText(Control::UnitGroupToggle,
                    unitGroupShown_ ? QStringLiteral("<<") : QStringLiteral(">>"));
            for (Control c : kUnitGroup) showControl(c, unitGroupShown_);
            // Needed after showing the group, because the loop has just made both sample-unit
            // combos visible. After hiding it there is nothing to correct, and unitGroupShown_
            // keeps later refreshes from showing either of them.
            if (unitGroupShown_) refreshUnits();
          }),
      });
  return d;
}

bool CAnalysisPage2::onInitDialog() {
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

// Expects the mirrors to have been filled by updateData(true) just before.
void CAnalysisPage2::storeMirrors() {
  kv::QuantSettings& q = model_.quant;
  // An index the combo does not list (-1) keeps the stored value.
  auto keep = [](int v, auto old) { return v < 0 ? old : static_cast<decltype(old)>(v); };
  // A stored basis of 2 is loaded as 0, and writing that 0 back would change the method merely by
  // visiting the page. So 2 stays 2 while area is selected, and becomes 1 when height is chosen.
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
  // Without controls there is nothing to redraw, so the reload is only noted; UpdateControls()
  // clears the note.
  if (created())
    UpdateControls();
  else
    refreshPending_ = true;
}

void CAnalysisPage2::UpdateControls() {
  if (!created()) return;
  refreshPending_ = false;
  // The mirrors are filled before updateData(false), which copies them to the controls.
  // refreshUnits() comes last because it sets the two unit combos and the enabled states from the
  // model again.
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
  // On a refused value the mirrors, the factors and the calibration name do not reach the model.
  if (!updateData(true)) return false;
  storeMirrors();
  kv::QuantSettings& q = model_.quant;
  q.dilution = factorValue(text(Control::Dilution));
  q.convFactor = factorValue(text(Control::ConvFactor));
  q.volume = factorValue(text(Control::Volume));
  // The empty entry drops the link; a stored calibration that is not listed stays.
  auto* calib = controlAs<QComboBox>(Control::Calibration);
  // Three cases: index 0 is the empty entry, a listed index takes its name, and -1 changes
  // nothing. The last occurs when fillCalibrations() found a stored name that the list lacks.
  const int i = calib->currentIndex();
  if (i == 0)
    q.adjustName.clear();
  else if (i > 0 && std::size_t(i) < choices_.size())
    q.adjustName = choices_[std::size_t(i)];
  return true;
}

void CAnalysisPage2::setCalibrations(std::vector<kv::CalibrationEntry> catalog) {
  catalog_ = std::move(catalog);
  // The selection survives because fillCalibrations() takes it from the model, not from the combo.
  // Before the controls exist the catalog is only kept, and UpdateControls() lists it later.
  if (created()) fillCalibrations();
}

void CAnalysisPage2::fillCalibrations() {
  auto* calib = controlAs<QComboBox>(Control::Calibration);
  // choices_ and the combo's items are filled together in the same order; SaveControls() and
  // chooseCalibration() use a combo index directly in choices_, so neither may change alone.
  choices_ = model_.calibrationChoices(catalog_);
  calib->clear();
  for (const plat::gbk& n : choices_) calib->addItem(fromGbk(n));
  const auto sel = model_.selectedCalibration(choices_);
  // No match with an empty stored name selects the empty entry. No match with a stored name
  // selects nothing, so that SaveControls() leaves that name alone.
  calib->setCurrentIndex(sel ? int(*sel) : (model_.quant.adjustName.empty() ? 0 : -1));
}

// Reads the model and not the mirrors, so callers change the model first.
void CAnalysisPage2::refreshUnits() {
  const kv::QuantSettings& q = model_.quant;
  controlAs<QComboBox>(Control::CurUnit)
      ->setCurrentIndex(q.curUnit < kv::kConcUnitCount ? q.curUnit : -1);
  controlAs<QComboBox>(Control::RealUnit)
      ->setCurrentIndex(q.realUnit < kv::kConcUnitCount ? q.realUnit : -1);
  enable(Control::RealUnit, q.resetUnit != 0);
  setCheck(Control::ResetUnit, q.resetUnit ? 1 : 0);
  // The model answers with a set of bits: one part opens the sample amount and its units, another
  // the volume, its unit and the dilution. The conversion factor is open when any bit is set.
  const int flags = model_.unitFlags();
  enable(Control::SampleAmount, flags & kv::kUnitSampleAmount);
  enable(Control::SampleUnit, flags & kv::kUnitSampleAmount);
  enable(Control::SampleUnitMl, flags & kv::kUnitSampleAmount);
  enable(Control::Volume, flags & kv::kUnitVolume);
  enable(Control::VolumeUnit, flags & kv::kUnitVolume);
  enable(Control::Dilution, flags & kv::kUnitVolume);
  enable(Control::ConvFactor, flags != 0);
  // While the group is folded away, showControl() would bring one of the combos back on its own.
  if (unitGroupShown_) {
    const bool asVolume = flags & kv::kUnitSampleAsVolume;
    showControl(Control::SampleUnit, !asVolume);
    showControl(Control::SampleUnitMl, asVolume);
  }
  control(Control::ShowFormula)->setToolTip(formulaText());
}

QString CAnalysisPage2::formulaText() const { return fromUtf8(model_.formula()); }

void CAnalysisPage2::chooseMethod(int method) {
  // Compared before the model takes the new method, since afterwards the two would be equal.
  // Choosing the current method again then leaves the calibration list as it is.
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
  // Index 0, a negative index and one past the list all give an empty name.
  const plat::gbk name = index > 0 && std::size_t(index) < choices_.size()
                             ? choices_[std::size_t(index)]
                             : plat::gbk();
  // The component table is brought up to date from its grid before the calibration applies.
  if (componentPage_) componentPage_->SaveControls();
  model_.chooseCalibration(name, catalog_);
  // The grid is reloaded because the model may have changed the components; otherwise a later save
  // of that page could write the old rows back.
  if (componentPage_) componentPage_->UpdateControls();
  refreshUnits();
}

void CAnalysisPage2::setResetUnit(bool on) {
  // The model comes first, as refreshUnits() reads the flag from it.
  model_.setResetUnit(on);
  resetUnit_ = on ? 1 : 0;
  if (created()) refreshUnits();
}

void CAnalysisPage2::chooseRealUnit(int unit) {
  model_.setRealUnit(unit);
  // The mirror follows the model, so both hold the same unit even before the controls exist.
  realUnit_ = unit;
  if (created()) refreshUnits();
}
