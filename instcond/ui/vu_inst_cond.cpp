/*
 * Shows one stored instrument condition as read-only text and hands it on to the host program. The
 * widget keeps its own copy of the record; setting it rebuilds the texts through
 * kv::summarizeCondition, and the three buttons pass that same copy to callbacks in
 * kv::conditionHost(). Saving first asks for a name and, when the library already holds that name,
 * passes the protection check and a confirmation before the copy is renamed and handed over.
 */
#include "instcond/ui/vu_inst_cond.h"

#include <QBoxLayout>
#include <QLabel>

#include "instcond/texts.h"
#include "data/texts.h"
#include "instcond/condition_library.h"
#include "instcond/condition_summary.h"
#include "instcond/ui/condition_host.h"
#include "methods/ui/method_name_dialogs.h"
#include "methods/ui/protection_check.h"
#include "plat/ui/message_box.h"
#include "plat/ui/text.h"

using namespace plat::ui;
using C = CVuInstCond::Control;

CVuInstCond::CVuInstCond(QWidget* parent) : QWidget(parent), Form(this) {
  // The summary keeps its own width at the top left of the tab, however large the panel.
  auto* summary = new QWidget(this);
  // The rows are laid out in the inner widget while this form keeps the controls, so setText and
  // showControl still find them by id.
  build(*this, describe(), summary);
  auto* across = new QHBoxLayout;
  across->addWidget(summary);
  across->addStretch(1);
  auto* down = new QVBoxLayout(this);
  down->addLayout(across);
  down->addStretch(1);
  UpdateSummary();
}

FormDescription CVuInstCond::describe() {
  const auto value = [](C id) { return ctl::label(id).text(Text::none()).chars(24); };
  return {.dialog = kDialogId,
          .rows = {
              value(C::SeparationMode).label(),
              value(C::Flow).label(C::FlowLabel).unit(Text::literal("mL/min"), C::FlowUnit),
              value(C::OvenTemp).label().unit(Text::literal(QString(QChar(0x2103))), C::OvenUnit),
              value(C::DetectorMode).label(),
              value(C::Wavelength).label(),
              value(C::ResponseTime).label().unit(Text::literal("S")),
              ctl::group(C::ColumnGroup).text("column"),
              value(C::ColumnModel).in(C::ColumnGroup).label(),
              value(C::ColumnSpec).in(C::ColumnGroup).label(),
              ctl::button(C::SetCurrent).bar().onClick([this] { OnSetCurrent(); }),
              ctl::button(C::SetChosen).beside().onClick([this] { OnSetChosen(); }),
              ctl::button(C::Save).beside().onClick([this] { OnSave(); }),
          }};
}

void CVuInstCond::SetInstCond(const kv::InstCondRecord& c) {
  record_ = c;
  UpdateSummary();
}

void CVuInstCond::UpdateSummary() {
  const kv::ConditionSummary s = kv::summarizeCondition(record_, kv::hostModuleAlive(1));
  setText(C::SeparationMode, fromUtf8(s.separationMode));
  setText(C::DetectorMode, fromUtf8(s.detectorMode));
  setText(C::OvenTemp, fromUtf8(s.ovenTemp));
  const bool flow = s.flow.has_value();
  // Value, label and unit go together: a summary without a flow hides the whole row, and the old
  // text stays in the hidden control until the next flow arrives.
  for (C c : {C::Flow, C::FlowLabel, C::FlowUnit}) showControl(c, flow);
  if (flow) setText(C::Flow, fromUtf8(*s.flow));
  setText(C::ResponseTime, fromUtf8(s.responseTime));
  setText(C::Wavelength, fromUtf8(s.wavelength));
  setText(C::ColumnModel, fromGbk(s.columnModel));
  setText(C::ColumnSpec, fromGbk(s.columnSpec));
}

void CVuInstCond::OnSetCurrent() {
  // The host may have left the callback empty; the button then does nothing.
  if (const auto& f = kv::conditionHost().replaceCurrentInstCond) f(record_);
}

void CVuInstCond::OnSetChosen() {
  if (const auto& f = kv::conditionHost().replaceChosenInstCond) f(record_);
}

void CVuInstCond::OnSave() {
  CMethodNameDlg dlg(this);
  dlg.SetTexts(qtext(txt::data::conditions) + QLatin1Char(':'),
               fromGbk(plat::getField(record_.CondName)), qtext(txt::data::saveAs));
  if (dlg.doModal() != IDOK) return;
  // The new name goes into a copy, so cancelling, a refused password or a "no" leaves record_
  // under its former name.
  kv::InstCondRecord named = record_;
  named.setCondName(toGbk(dlg.GetName()));
  // The name is read back from the record field, so the library is searched for what the record
  // really carries, not for what was typed.
  const plat::gbk name = plat::getField(named.CondName);
  // Replacing a stored condition changes the library: protection guards it, and it is asked.
  const kv::ConditionLibrary* lib = kv::hostLibrary();
  if (lib && lib->FindInstCond(name, nullptr)) {
    if (!protectionAllows(this)) {
      msgBox(txt::data::passwordRefused);
      return;
    }
    const QString ask =
        qtext(txt::instcond::replaceConditionAsk).replace(QLatin1String("%s"), fromGbk(name));
    if (msgBox(ask, MB_YESNO | MB_ICONQUESTION, {}, IDNO) != IDYES) return;
  }
  record_ = named;
  if (const auto& add = kv::conditionHost().addInstCond) add(record_);
}
