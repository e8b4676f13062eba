#include "report/ui/object_dialogs.h"

#include <QDateTimeEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <algorithm>
#include <cmath>

#include "plat/core/format.h"
#include "plat/core/strings.h"
#include "plat/ui/message_box.h"
#include "plat/ui/text.h"

using namespace plat::ui;

namespace kv {

namespace {

constexpr CPictureAxesDlg::Control kModes[3] = {CPictureAxesDlg::Control::FullView,
                                                CPictureAxesDlg::Control::SecondPeak,
                                                CPictureAxesDlg::Control::UserRanges};
constexpr CPictureAxesDlg::Control kRanges[4] = {
    CPictureAxesDlg::Control::XMin, CPictureAxesDlg::Control::XMax, CPictureAxesDlg::Control::YMin,
    CPictureAxesDlg::Control::YMax};

}  // namespace

CSampleInfoDlg::CSampleInfoDlg(QWidget* parent) : Dialog(parent) {}

FormDescription CSampleInfoDlg::describe() {
  // Each text is cut to its field less the terminator, at a character boundary.
  SampleInfoRecord& r = record_;
  return {.dialog = 268,
          .caption = Text::own(),
          .rows = {ctl::edit(Control::Name).label().bind(r.sampleName),
                   ctl::edit(Control::Batch).label().bind(r.batchNo),
                   ctl::edit(Control::Experimenter).label().bind(r.experimenter),
                   ctl::edit(Control::Laboratory).label().bind(r.laboratory),
                   ctl::edit(Control::Submitter).label().bind(r.submitter),
                   ctl::dateTime(Control::Time).label().bind(r.sampleTime)},
          .buttons = ctl::okCancel()};
}

QLineEdit* CSampleInfoDlg::edit(Control c) const { return controlAs<QLineEdit>(c); }

QDateTimeEdit* CSampleInfoDlg::timeEdit() const { return controlAs<QDateTimeEdit>(Control::Time); }

CPictureAxesDlg::CPictureAxesDlg(QWidget* parent) : Dialog(parent) {}

FormDescription CPictureAxesDlg::describe() {
  auto toggled = [this](bool) { enableRanges(); };
  return {
      .caption = Text::id(62052),
      .rows =
          {ctl::radio(Control::FullView).bar().text(Text::key("cmd.FullView")).onToggle(toggled),
           ctl::radio(Control::SecondPeak)
               .bar()
               .text(Text::key("cmd.FullViewSecondPeak"))
               .onToggle(toggled),
           ctl::radio(Control::UserRanges)
               .bar()
               .text(Text::key("report.axes.user"))
               .onToggle(toggled),
           ctl::edit(Control::XMin).label(Text::key("report.axes.xmin")),
           ctl::edit(Control::XMax).beside().label(Text::key("report.axes.xmax")),
           ctl::edit(Control::YMin).label(Text::key("report.axes.ymin")),
           ctl::edit(Control::YMax).beside().label(Text::key("report.axes.ymax"))},
      .buttons = ctl::okCancel()};
}

QRadioButton* CPictureAxesDlg::mode(int m) const { return controlAs<QRadioButton>(kModes[m]); }

QLineEdit* CPictureAxesDlg::range(int i) const { return controlAs<QLineEdit>(kRanges[i]); }

void CPictureAxesDlg::enableRanges() {
  for (Control c : kRanges) enable(c, check(Control::UserRanges) == 1);
}

bool CPictureAxesDlg::onInitDialog() {
  setCheck(kModes[std::clamp(axes_.mode, 0, 2)], 1);
  const float values[4] = {axes_.xMin, axes_.xMax, axes_.yMin, axes_.yMax};
  for (int i = 0; i < 4; ++i) setText(kRanges[i], fromUtf8(plat::fmt("%g", values[i])));
  enableRanges();
  return Dialog::onInitDialog();
}

void CPictureAxesDlg::onOK() {
  AxisChoice a;
  for (int m = 0; m < 3; ++m)
    if (check(kModes[m]) == 1) a.mode = m;
  float* values[4] = {&a.xMin, &a.xMax, &a.yMin, &a.yMax};
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    const double v = text(kRanges[i]).trimmed().toDouble(&ok);
    if (a.mode == 2 && (!ok || !std::isfinite(v))) {
      msgBox(qtext("report.axes.bad_number"), MB_ICONWARNING);
      range(i)->setFocus();
      range(i)->selectAll();
      return;
    }
    *values[i] = ok ? static_cast<float>(v) : 0.0f;
  }
  // A range must have two different ends.
  if (a.mode == 2 && (a.xMin >= a.xMax || a.yMin >= a.yMax)) {
    msgBox(qtext("report.axes.bad_range"), MB_ICONWARNING);
    range(a.xMin >= a.xMax ? 1 : 3)->setFocus();
    return;
  }
  axes_ = a;
  endDialog(IDOK);
}

}  // namespace kv
