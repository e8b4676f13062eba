/*
 * Runs two modal property dialogs for report objects: one edits a sample record through bound form
 * fields, the other passes a picture's axis mode and ranges through a property page and back.
 */
#include "report/ui/object_dialogs.h"

#include <QDateTimeEdit>
#include <QLineEdit>

#include "data/texts.h"
#include "display/ui/user_axis_page.h"
#include "plat/ui/property_sheet.h"
#include "plat/ui/text.h"
#include "report/texts.h"
#include "methods/texts.h"

using namespace plat::ui;

namespace kv {

CSampleInfoDlg::CSampleInfoDlg(QWidget* parent) : Dialog(parent) {}

// The rows bind to the dialog's own copy of the record, so SetRecord has to come before the dialog
// runs and GetRecord after it.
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

// Meant for the five text fields; Time is a date-time control with its own accessor.
QLineEdit* CSampleInfoDlg::edit(Control c) const { return controlAs<QLineEdit>(c); }

QDateTimeEdit* CSampleInfoDlg::timeEdit() const { return controlAs<QDateTimeEdit>(Control::Time); }

bool editPictureAxes(QWidget* parent, AxisChoice& axes) {
  PropertySheet sheet(qtext(txt::data::properties), parent);
  CUserAxisPage page(false);
  page.SetEmbedded();
  page.SetRanges(axes.xMin, axes.xMax, axes.yMin, axes.yMax);
  sheet.addPage(&page);
  // Any result but OK leaves the caller's axes untouched.
  if (sheet.doModal() != IDOK) return false;
  // In modes 0 and 1 the picture works its ranges out itself.
  axes = {page.GetAxisMode(), page.m_fXMin, page.m_fXMax, page.m_fYMin, page.m_fYMax};
  return true;
}

}  // namespace kv
