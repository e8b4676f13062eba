#include "display/ui/moving_avg_dlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "plat/ui/text.h"
#include "plat/ui/translations.h"

namespace kv {

using plat::ui::qtext;

CMovingAvgDlg::CMovingAvgDlg(QWidget* parent) : Dialog(parent) {
  setWindowTitle(qtext("dlg.365"));
  auto* grid = new QGridLayout(this);
  auto* use = new QCheckBox(qtext("dlg.365.1179"), this);
  auto* time = new QLineEdit(this);
  auto* whole = new QRadioButton(qtext("dlg.365.1052"), this);
  auto* range = new QRadioButton(qtext("dlg.365.1053"), this);
  auto* start = new QLineEdit(this);
  auto* end = new QLineEdit(this);
  grid->addWidget(use, 0, 0, 1, 4);
  grid->addWidget(new QLabel(qtext("dlg.365.time"), this), 1, 0);
  grid->addWidget(time, 1, 1, 1, 2);
  grid->addWidget(new QLabel(qtext("dlg.365.ms"), this), 1, 3);
  grid->addWidget(whole, 2, 0, 1, 2);
  grid->addWidget(range, 2, 2, 1, 2);
  grid->addWidget(new QLabel(qtext("dlg.365.range"), this), 3, 0);
  grid->addWidget(start, 3, 1);
  grid->addWidget(new QLabel(qtext("dlg.365.to"), this), 3, 2);
  grid->addWidget(end, 3, 3);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(plat::ui::buttonText(QDialogButtonBox::Ok), QDialogButtonBox::AcceptRole);
  buttons->addButton(plat::ui::buttonText(QDialogButtonBox::Cancel), QDialogButtonBox::RejectRole);
  grid->addWidget(buttons, 4, 0, 1, 4);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { onOK(); });
  connect(buttons, &QDialogButtonBox::rejected, this, [this] { onCancel(); });
  addControl(Control::Use, use);
  addControl(Control::Time, time);
  addControl(Control::Whole, whole);
  addControl(Control::Range, range);
  addControl(Control::Start, start);
  addControl(Control::End, end);
  connect(whole, &QRadioButton::toggled, this, [this](bool on) {
    if (on) chooseRange(true);
  });
  connect(range, &QRadioButton::toggled, this, [this](bool on) {
    if (on) chooseRange(false);
  });
  exchange({plat::ui::Field::check(Control::Use, p_.use),
            {Control::Time, p_.timeMs},
            plat::ui::Field::radio({Control::Range, Control::Whole}, p_.whole),  // 1 = whole run
            {Control::Start, p_.start},
            {Control::End, p_.end}});
}

bool CMovingAvgDlg::onInitDialog() {
  const bool ok = Dialog::onInitDialog();
  chooseRange(p_.whole != 0);
  return ok;
}

void CMovingAvgDlg::chooseRange(bool whole) {
  p_.whole = whole ? 1 : 0;
  enable(Control::Start, !whole);
  enable(Control::End, !whole);
}

void CMovingAvgDlg::onOK() {
  if (!updateData(true)) return;
  if (!AcceptMovingAvg(p_)) {
    if (QWidget* w = control(Control::Start)) w->setFocus();
    return;
  }
  endDialog(plat::ui::IDOK);
}

void CMovingAvgDlg::GetParams(int& use, int& whole, int& timeMs, float& start, float& end) const {
  use = p_.use;
  whole = p_.whole;
  timeMs = p_.timeMs;
  if (!p_.whole) {
    start = p_.start;
    end = p_.end;
  }
}

}  // namespace kv
