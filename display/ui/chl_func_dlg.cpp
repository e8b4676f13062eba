#include "display/ui/chl_func_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

#include "plat/ui/message_box.h"
#include "plat/ui/text.h"
#include "plat/ui/translations.h"

namespace kv {

using plat::ui::qtext;

CChlFuncDlg::CChlFuncDlg(QWidget* parent) : Dialog(parent) {
  setWindowTitle(qtext("dlg.341"));
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(qtext("dlg.341.formula") + " " + qtext("dlg.341.line"), this), 0, 0, 1,
                  7);
  for (int k = 0; k < 2; ++k) {
    const int row = k + 1;
    auto* box = new QCheckBox(qtext(k == 0 ? "dlg.341.1215" : "dlg.341.1216"), this);
    auto* a = new QLineEdit(this);
    auto* b = new QLineEdit(this);
    auto* unit = new QComboBox(this);
    unit->setEditable(true);
    grid->addWidget(box, row, 0);
    grid->addWidget(new QLabel(qtext("dlg.341.a"), this), row, 1);
    grid->addWidget(a, row, 2);
    grid->addWidget(new QLabel(qtext("dlg.341.b"), this), row, 3);
    grid->addWidget(b, row, 4);
    grid->addWidget(new QLabel(qtext("dlg.341.unit"), this), row, 5);
    grid->addWidget(unit, row, 6);
    addControl(kEnabled[k], box);
    addControl(kA[k], a);
    addControl(kB[k], b);
    addControl(kUnit[k], unit);
  }
  exchange({plat::ui::Field::check(kEnabled[0], enabled_[0]),
            {kA[0], a_[0]},
            {kB[0], b_[0]},
            plat::ui::Field::check(kEnabled[1], enabled_[1]),
            {kA[1], a_[1]},
            {kB[1], b_[1]}});
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(plat::ui::buttonText(QDialogButtonBox::Ok), QDialogButtonBox::AcceptRole);
  buttons->addButton(plat::ui::buttonText(QDialogButtonBox::Cancel), QDialogButtonBox::RejectRole);
  grid->addWidget(buttons, 3, 0, 1, 7);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { onOK(); });
  connect(buttons, &QDialogButtonBox::rejected, this, [this] { onCancel(); });
}

void CChlFuncDlg::SetFuncs(const ChlFuncRecord* records, int count) {
  for (int k = 0; k < std::min(count, 2); ++k) funcs_[static_cast<std::size_t>(k)] = records[k];
}

void CChlFuncDlg::GetFuncs(ChlFuncRecord* records, int count) const {
  for (int k = 0; k < std::min(count, 2); ++k) records[k] = funcs_[static_cast<std::size_t>(k)];
}

bool CChlFuncDlg::onInitDialog() {
  for (int k = 0; k < 2; ++k) {
    const ChlFuncRecord& r = funcs_[static_cast<std::size_t>(k)];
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
    if (at < 0 && !unit.isEmpty()) {
      combo->addItem(unit);
      at = combo->count() - 1;
    }
    combo->setCurrentIndex(std::max(at, 0));
  }
  return ok;
}

void CChlFuncDlg::onOK() {
  if (!updateData(true)) return;
  for (int k = 0; k < 2; ++k) {
    ChlFuncRecord& r = funcs_[static_cast<std::size_t>(k)];
    r.enabled = enabled_[k] == 1 ? 1 : 0;
    plat::setField(r.unit, plat::ui::toGbk(text(kUnit[k])));  // at most 7 bytes
    r.a = a_[k];
    r.b = b_[k];
  }
  if (!SaveChlFuncs(funcs_)) plat::ui::msgBox(qtext("display.settingsFailed"), plat::ui::MB_OK);
  endDialog(plat::ui::IDOK);
}

}  // namespace kv
