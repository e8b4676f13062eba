/*
 * Edits the functions of two channels on the working copy funcs_. SetFuncs loads the copy,
 * onInitDialog spreads it over the bound fields and the unit lists, and onOK gathers the input
 * back into it and saves it. GetFuncs reads the copy, so after a cancel it still returns what
 * SetFuncs put in.
 */
#include "display/ui/chl_func_dlg.h"

#include <QComboBox>
#include <algorithm>

#include "plat/ui/message_box.h"
#include "plat/ui/text.h"

namespace kv {

using plat::ui::qtext;

CChlFuncDlg::CChlFuncDlg(QWidget* parent) : Dialog(parent) {}

plat::ui::FormDescription CChlFuncDlg::describe() {
  using namespace plat::ui;
  FormDescription d{.dialog = 341,
                    .caption = Text::own(),
                    .rows = {ctl::text("formula").bar(), ctl::text("line").beside()},
                    .buttons = ctl::okCancel()};
  for (int k = 0; k < 2; ++k) {
    d.rows.push_back(ctl::check(kEnabled[k]).bind(enabled_[k]));
    d.rows.push_back(ctl::edit(kA[k]).beside().label("a").bind(a_[k]));
    d.rows.push_back(ctl::edit(kB[k]).beside().label("b").bind(b_[k]));
    // Filled by hand: a stored unit the list lacks is added. It holds 7 bytes.
    d.rows.push_back(ctl::editCombo(kUnit[k]).beside().label("unit").chars(7));
  }
  return d;
}

// Records past the second are ignored; with fewer than two, the remaining channel keeps what it
// had.
void CChlFuncDlg::SetFuncs(const ChlFuncRecord* records, int count) {
  for (int k = 0; k < std::min(count, 2); ++k) funcs_[static_cast<std::size_t>(k)] = records[k];
}

void CChlFuncDlg::GetFuncs(ChlFuncRecord* records, int count) const {
  for (int k = 0; k < std::min(count, 2); ++k) records[k] = funcs_[static_cast<std::size_t>(k)];
}

bool CChlFuncDlg::onInitDialog() {
  for (int k = 0; k < 2; ++k) {
    const ChlFuncRecord& r = funcs_[static_cast<std::size_t>(k)];
    // Set ahead of the base call, so that its data exchange finds the record's values and not the
    // defaults of the members.
    enabled_[k] = r.enabled ? 1 : 0;
    a_[k] = r.a;
    b_[k] = r.b;
  }
  const bool ok = Dialog::onInitDialog();
  for (int k = 0; k < 2; ++k) {
    const ChlFuncRecord& r = funcs_[static_cast<std::size_t>(k)];
    auto* combo = controlAs<QComboBox>(kUnit[k]);
    combo->clear();
    combo->addItems({"mV", "C", "Mpa", "mL"});
    const QString unit = plat::ui::fromGbk(plat::getField(r.unit));
    int at = combo->findText(unit);
    // The search is exact and respects case: a stored "MPa" does not match "Mpa" and is added as
    // the fifth entry, index 4. An empty unit is not added and ends at index 0, mV.
    if (at < 0 && !unit.isEmpty()) {
      combo->addItem(unit);
      at = combo->count() - 1;
    }
    combo->setCurrentIndex(std::max(at, 0));
  }
  return ok;
}

void CChlFuncDlg::onOK() {
  // When the exchange fails the dialog stays open and funcs_ is untouched.
  if (!updateData(true)) return;
  for (int k = 0; k < 2; ++k) {
    ChlFuncRecord& r = funcs_[static_cast<std::size_t>(k)];
    r.enabled = enabled_[k] == 1 ? 1 : 0;
    plat::setField(r.unit, plat::ui::toGbk(text(kUnit[k])));  // at most 7 bytes
    r.a = a_[k];
    r.b = b_[k];
  }
  // A failed save is only reported: the dialog still closes with OK, and GetFuncs returns the new
  // values.
  if (!SaveChlFuncs(funcs_)) plat::ui::msgBox(qtext("display.settingsFailed"), plat::ui::MB_OK);
  endDialog(plat::ui::IDOK);
}

}  // namespace kv
