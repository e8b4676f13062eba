#include "report/ui/object_dialogs.h"

#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

#include "plat/core/format.h"
#include "plat/core/strings.h"
#include "plat/ui/message_box.h"
#include "plat/ui/text.h"
#include "plat/ui/translations.h"

using namespace plat::ui;

namespace kv {

namespace {

void addButtons(Dialog* d, QBoxLayout* lay) { lay->addWidget(dialogButtons(d)); }

// The order of the edits: name, batch, experimenter, laboratory, submitter.
constexpr CSampleInfoDlg::Control kEdits[5] = {
    CSampleInfoDlg::Control::Name, CSampleInfoDlg::Control::Batch,
    CSampleInfoDlg::Control::Experimenter, CSampleInfoDlg::Control::Laboratory,
    CSampleInfoDlg::Control::Submitter};

}  // namespace

CSampleInfoDlg::CSampleInfoDlg(QWidget* parent) : Dialog(parent) {
  setWindowTitle(qtext("dlg.268"));
  auto* lay = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  for (int i = 0; i < 5; ++i) {
    edits_[i] = new QLineEdit(this);
    form->addRow(qtext("dlg.268." + std::to_string(int(kEdits[i]))), edits_[i]);
    addControl(kEdits[i], edits_[i]);
  }
  time_ = new QDateTimeEdit(this);
  time_->setDisplayFormat(QStringLiteral("yyyy'-'MM'-'dd HH':'mm':'ss"));
  form->addRow(qtext("dlg.268.116"), time_);
  addControl(Control::Time, time_);
  lay->addLayout(form);
  addButtons(this, lay);
}

QLineEdit* CSampleInfoDlg::edit(Control c) const {
  for (int i = 0; i < 5; ++i)
    if (kEdits[i] == c) return edits_[i];
  return nullptr;
}

bool CSampleInfoDlg::onInitDialog() {
  const SampleInfoRecord& r = record_;
  const plat::gbk texts[5] = {plat::getField(r.sampleName), plat::getField(r.batchNo),
                              plat::getField(r.experimenter), plat::getField(r.laboratory),
                              plat::getField(r.submitter)};
  for (int i = 0; i < 5; ++i) edits_[i]->setText(fromGbk(texts[i]));
  const plat::SysTime& t = r.sampleTime;
  time_->setDateTime(QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second)));
  return Dialog::onInitDialog();
}

void CSampleInfoDlg::onOK() {
  SampleInfoRecord& r = record_;
  // Each text is cut to its field less the terminator, at a character boundary.
  plat::setField(r.sampleName, toGbk(edits_[0]->text()));
  plat::setField(r.batchNo, toGbk(edits_[1]->text()));
  plat::setField(r.experimenter, toGbk(edits_[2]->text()));
  plat::setField(r.laboratory, toGbk(edits_[3]->text()));
  plat::setField(r.submitter, toGbk(edits_[4]->text()));
  const QDateTime dt = time_->dateTime();
  r.sampleTime.year = std::uint16_t(dt.date().year());
  r.sampleTime.month = std::uint16_t(dt.date().month());
  r.sampleTime.day = std::uint16_t(dt.date().day());
  r.sampleTime.dayOfWeek = std::uint16_t(dt.date().dayOfWeek() % 7);
  r.sampleTime.hour = std::uint16_t(dt.time().hour());
  r.sampleTime.minute = std::uint16_t(dt.time().minute());
  r.sampleTime.second = std::uint16_t(dt.time().second());
  r.sampleTime.milliseconds = 0;
  endDialog(IDOK);
}

CPictureAxesDlg::CPictureAxesDlg(QWidget* parent) : Dialog(parent) {
  setWindowTitle(fromUtf8(plat::str(62052)));
  auto* lay = new QVBoxLayout(this);
  const char* modeKeys[3] = {"cmd.FullView", "cmd.FullViewSecondPeak", "report.axes.user"};
  for (int m = 0; m < 3; ++m) {
    modes_[m] = new QRadioButton(qtext(modeKeys[m]), this);
    lay->addWidget(modes_[m]);
  }
  auto* grid = new QGridLayout;
  const char* rangeKeys[4] = {"report.axes.xmin", "report.axes.xmax", "report.axes.ymin",
                              "report.axes.ymax"};
  for (int i = 0; i < 4; ++i) {
    ranges_[i] = new QLineEdit(this);
    grid->addWidget(new QLabel(qtext(rangeKeys[i]), this), i / 2, (i % 2) * 2);
    grid->addWidget(ranges_[i], i / 2, (i % 2) * 2 + 1);
  }
  lay->addLayout(grid);
  addButtons(this, lay);
  for (int m = 0; m < 3; ++m)
    connect(modes_[m], &QRadioButton::toggled, this, [this] {
      for (QLineEdit* e : ranges_) e->setEnabled(modes_[2]->isChecked());
    });
}

bool CPictureAxesDlg::onInitDialog() {
  modes_[std::clamp(axes_.mode, 0, 2)]->setChecked(true);
  const float values[4] = {axes_.xMin, axes_.xMax, axes_.yMin, axes_.yMax};
  for (int i = 0; i < 4; ++i) {
    ranges_[i]->setText(fromUtf8(plat::fmt("%g", values[i])));
    ranges_[i]->setEnabled(axes_.mode == 2);
  }
  return Dialog::onInitDialog();
}

void CPictureAxesDlg::onOK() {
  AxisChoice a;
  for (int m = 0; m < 3; ++m)
    if (modes_[m]->isChecked()) a.mode = m;
  float* values[4] = {&a.xMin, &a.xMax, &a.yMin, &a.yMax};
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    const double v = ranges_[i]->text().trimmed().toDouble(&ok);
    if (a.mode == 2 && (!ok || !std::isfinite(v))) {
      msgBox(qtext("report.axes.bad_number"), MB_ICONWARNING);
      ranges_[i]->setFocus();
      ranges_[i]->selectAll();
      return;
    }
    *values[i] = ok ? static_cast<float>(v) : 0.0f;
  }
  // A range must have two different ends.
  if (a.mode == 2 && (a.xMin >= a.xMax || a.yMin >= a.yMax)) {
    msgBox(qtext("report.axes.bad_range"), MB_ICONWARNING);
    ranges_[a.xMin >= a.xMax ? 1 : 3]->setFocus();
    return;
  }
  axes_ = a;
  endDialog(IDOK);
}

}  // namespace kv
