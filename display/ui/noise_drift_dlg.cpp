/*
 * Measures noise and drift over a time range each time OK is pressed and lists every result in a
 * grid. onInitDialog adds what the form description leaves open: the units, the read-only result
 * fields and the title row. onOK reads the edits, has the range checked, measures, shows the
 * figures and appends a row, without ending the dialog. Leaving goes through onCancel, which also
 * saves the method and the interval held in settings_.
 */
#include "display/ui/noise_drift_dlg.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "display/texts.h"
#include "plat/core/format.h"
#include "plat/core/strings.h"
#include "plat/ui/grid.h"
#include "plat/ui/item_view_width.h"
#include "plat/ui/message_box.h"
#include "plat/ui/text.h"

namespace kv {

using namespace plat::ui;
using C = CNoiseDriftDlg::Control;

namespace {
constexpr int kFirstColumnTwips = 500, kColumnTwips = 1200, kColumns = 6;
}  // namespace

CNoiseDriftDlg::CNoiseDriftDlg(ChromDisplay& display, QWidget* parent)
    : Dialog(parent), display_(display), settings_(loadNoiseDriftSettings()) {}

FormDescription CNoiseDriftDlg::describe() {
  const Text min = Text::literal(QStringLiteral("min"));
  return {.dialog = 337,
          .caption = Text::own(),
          .rows = {ctl::combo(C::Method)
                       .text(Text::own())
                       .label("method")
                       .bind(settings_.method)
                       .onPick([this](int m) { OnMethodChange(m); }),
                   ctl::edit(C::Start).label().unit(min).bind(start_),
                   ctl::edit(C::End).label().unit(min).bind(end_),
                   ctl::edit(C::Interval)
                       .label(C::IntervalLabel)
                       .unit(min, C::IntervalUnit)
                       .bind(settings_.interval, 0.1, 1000.0),
                   ctl::edit(C::Noise).label().unit(Text::none(), C::NoiseUnit),
                   ctl::edit(C::Drift).label().unit(Text::none(), C::DriftUnit),
                   ctl::widget(C::Grid,
                               [this](QWidget* parent) {
                                 // The dialog keeps this pointer because InitGrid and AddResultRow
                                 // dereference it unchecked; the form has to be built before
                                 // either runs.
                                 grid_ = new Grid(parent);
                                 grid_->setMinimumHeight(dluY(90));
                                 return grid_;
                               })
                       .span(-1)},
          .buttons = {ctl::ok().text(Text::own()), ctl::cancel().text(Text::own())}};
}

bool CNoiseDriftDlg::onInitDialog() {
  const bool ok = Dialog::onInitDialog();
  // The unit is read once, here, so SetUnit has to be called before the dialog opens. With "uv"
  // the noise shows "uv" and the drift "uv/h".
  const QString unit = fromGbk(unit_);
  setText(C::NoiseUnit, unit);
  setText(C::DriftUnit, unit + QStringLiteral("/h"));
  // Shows the loaded interval with one decimal, so 2 appears as "2.0".
  setText(C::Interval, QString::fromStdString(plat::fmt("%.1f", double(settings_.interval))));
  for (C id : {C::Noise, C::Drift})
    if (auto* e = controlAs<QLineEdit>(id)) e->setReadOnly(true);
  InitGrid();
  ShowIntervalControls(settings_.method);
  return ok;
}

void CNoiseDriftDlg::InitGrid() {
  Grid& g = *grid_;
  g.setCols(kColumns);
  g.setRows(1);
  const QStringList titles = qtext(txt::display::noiseColumns).split(QLatin1Char('|'));
  for (int c = 0; c < kColumns; ++c) {
    // A title string with fewer pieces than columns leaves the remaining titles blank instead of
    // reading past the list.
    if (c < titles.size()) g.setText(0, c, titles[c]);
    g.setColWidth(c, c == 0 ? kFirstColumnTwips : kColumnTwips);
    g.setColAlignment(c, Grid::Align::Center);
  }
  keepColumnsInSight(g);
}

// The edit, its label and its unit appear and vanish together. Hiding them does not clear
// settings_.interval, which is still handed to the check and the measurement whatever the method.
void CNoiseDriftDlg::ShowIntervalControls(int method) {
  const bool on = method == int(NoiseMethod::Astm);
  for (C id : {C::Interval, C::IntervalLabel, C::IntervalUnit}) showControl(id, on);
}

void CNoiseDriftDlg::OnMethodChange(int method) {
  settings_.method = method;
  ShowIntervalControls(method);
}

void CNoiseDriftDlg::onOK() {
  // "计算": the dialog stays open.
  if (!updateData(true)) return;
  // A range the run's samples do not fill is refused: the figures of the last calculation and
  // the table stay as they were.
  switch (checkNoiseRange(display_, start_, end_, settings_.method, settings_.interval)) {
    case NoiseRange::Measurable:
      break;
    case NoiseRange::OutsideRun:
      msgBox(QString::fromStdString(plat::fmt(txt::display::noiseOutsideRun, double(start_),
                                              double(end_), runMinutes(display_))),
             MB_OK | MB_ICONWARNING);
      return;
    case NoiseRange::ShorterThanInterval:
      msgBox(QString::fromStdString(
                 plat::fmt(txt::display::noiseShorterThanInterval, double(settings_.interval))),
             MB_OK | MB_ICONWARNING);
      return;
  }
  // last_ changes only after the range has passed the check, and AddResultRow reads it, so the
  // measurement has to come before the row is added.
  last_ = measureNoiseDrift(display_, start_, end_, settings_.method, settings_.interval);
  setText(C::Noise, QString::fromStdString(plat::fmt("%.4f", last_.noise)));
  setText(C::Drift, QString::fromStdString(plat::fmt("%.4f", last_.driftPerHour)));
  AddResultRow();
}

void CNoiseDriftDlg::AddResultRow() {
  Grid& g = *grid_;
  // The row count before the grid grows is the index of the new row: with only the title row it is
  // 1, so the first result lands in row 1 and the next in row 2.
  const int r = g.rows();
  auto* combo = controlAs<QComboBox>(C::Method);
  const std::string name = combo ? toUtf8(combo->currentText()) : std::string();
  const std::array<std::string, 6> cells =
      noiseDriftRow(r, start_, end_, name, settings_.method, settings_.interval, last_);
  g.setRows(r + 1);
  for (int c = 0; c < kColumns; ++c) g.setText(r, c, fromUtf8(cells[std::size_t(c)]));
}

void CNoiseDriftDlg::onCancel() {
  // What the edits hold is kept when it can be read; the method always.
  auto* combo = controlAs<QComboBox>(C::Method);
  // An index of -1 means that nothing is selected; the method already in settings_ then stays.
  if (combo && combo->currentIndex() >= 0) settings_.method = combo->currentIndex();
  // The interval is read by itself instead of through updateData, so an unreadable start or end
  // cannot hold up leaving. 2.5 is taken over, while 0.05 or 2000 lies outside the limits and the
  // earlier interval stays.
  if (const std::optional<double> v = parseWholeDouble(text(C::Interval));
      v && *v >= 0.1 && *v <= 1000.0)
    settings_.interval = float(*v);
  // A failed save only brings a warning; the dialog closes either way.
  if (!saveNoiseDriftSettings(settings_))
    msgBox(qtext(txt::display::noiseSettingsFailed), MB_OK | MB_ICONWARNING);
  Dialog::onCancel();
}

}  // namespace kv
