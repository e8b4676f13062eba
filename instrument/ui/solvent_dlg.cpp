/*
 * Builds the solvent form and, once it is accepted, checks and stores what was entered. The
 * constructor loads the settings into values_, and describe() binds the form's inputs to that
 * object, so the form and the header's getters share one state. onOK() fetches the input, rejects
 * non-positive values, applies the confirmed refills, saves and closes, in that order.
 */
#include "instrument/ui/solvent_dlg.h"

#include <QLineEdit>

#include "instrument/texts.h"
#include "plat/ui/message_box.h"
#include "plat/ui/text.h"

using namespace plat::ui;
using C = CSolventDlg::Control;

namespace {
// Relies on the four ids of a group being consecutive in Control: nth(C::ActualA, 2) is 1219 + 2 =
// 1221, which is ActualC.
C nth(C first, int i) { return C(int(first) + i); }
}  // namespace

CSolventDlg::CSolventDlg(QWidget* parent) : Dialog(parent) { values_.load(); }

FormDescription CSolventDlg::describe() {
  static const char* const kBottles[] = {"a", "b", "c", "d"};
  FormDescription d{.dialog = 347, .caption = Text::own()};
  d.rows.push_back(ctl::text("total").at(1));
  d.rows.push_back(ctl::text("actual").beside());
  for (int i = 0; i < 4; ++i) {
    d.rows.push_back(ctl::edit(nth(C::TotalA, i))
                         .label(kBottles[i])
                         .chars(6)
                         .bind(values_.total[std::size_t(i)]));
    d.rows.push_back(ctl::edit(nth(C::ActualA, i))
                         .beside()
                         .chars(6)
                         .disabled()
                         .bind(values_.actual[std::size_t(i)]));
  }
  d.rows.push_back(
      ctl::edit(C::LowerLimit).label("limit").unit("ml").chars(6).bind(values_.lowerLimit));
  d.rows.push_back(ctl::check(C::BlockAnalysis)
                       .span(-1)
                       .bindBit(values_.mask, inst::SolventSettings::kBlockAnalysis));
  d.rows.push_back(
      ctl::check(C::StopPump).span(-1).bindBit(values_.mask, inst::SolventSettings::kStopPump));
  d.rows.push_back(ctl::group(C::ResetGroup).text("reset").span(-1).columns(4));
  // These boxes are not bound to values_, so onOK() has to query them itself.
  for (int i = 0; i < 4; ++i) d.rows.push_back(ctl::check(nth(C::ResetA, i)).in(C::ResetGroup));
  d.buttons = ctl::okCancel();
  return d;
}

void CSolventDlg::onOK() {
  if (!updateData(true)) return;
  // The result is a bottle index or kLimitEntry; index 2 selects id 1225, TotalC. Returning
  // without endDialog() lets the user correct the entry.
  if (const auto bad = values_.notPositive()) {
    msgBox(txt::instrument::solventNotPositive, MB_OK | MB_ICONWARNING);
    const C edit =
        *bad == inst::SolventSettings::kLimitEntry ? C::LowerLimit : nth(C::TotalA, *bad);
    if (auto* e = controlAs<QLineEdit>(edit)) {
      e->setFocus();
      e->selectAll();
    }
    return;
  }
  // Refills come after the check and before save(), so the stored settings include them.
  for (int i = 0; i < 4; ++i)
    if (check(nth(C::ResetA, i)) == 1 && msgBox(fromUtf8(inst::solventResetQuestion(i)),
                                                MB_YESNO | MB_ICONQUESTION, {}, IDNO) == IDYES)
      values_.refill(i);
  // A value that cannot be written keeps the dialog's values for this run of the program.
  values_.save();
  endDialog(IDOK);
}
