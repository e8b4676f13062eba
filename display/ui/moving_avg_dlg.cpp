/*
 * Edits its own set of filter parameters and closes on OK only when they are accepted. The two
 * radio buttons keep p_.whole and the enabled state of the range edits in step, while the other
 * fields reach p_ through their bindings. The result is then read with GetParams.
 */
#include "display/ui/moving_avg_dlg.h"

namespace kv {

using namespace plat::ui;
using C = CMovingAvgDlg::Control;

CMovingAvgDlg::CMovingAvgDlg(QWidget* parent) : Dialog(parent) {}

FormDescription CMovingAvgDlg::describe() {
  auto choose = [this](bool whole) {
    // One choice toggles both radio buttons, one off and one on; acting only on the "on" keeps the
    // button being left from undoing the choice.
    return [this, whole](bool on) {
      if (on) chooseRange(whole);
    };
  };
  return {.dialog = 365,
          .caption = Text::own(),
          .rows = {ctl::check(C::Use).span(-1).bind(p_.use),
                   ctl::edit(C::Time).label("time").span(2).unit("ms").bind(p_.timeMs),
                   // 1 = the whole run
                   ctl::radio(C::Whole)
                       .span(2)
                       .bindRadio({C::Range, C::Whole}, p_.whole)
                       .onToggle(choose(true)),
                   ctl::radio(C::Range).beside().span(2).onToggle(choose(false)),
                   ctl::edit(C::Start).label("range").unit("to").bind(p_.start),
                   ctl::edit(C::End).beside().bind(p_.end)},
          .buttons = ctl::okCancel()};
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
  // Refused parameters keep the dialog open with the focus in the start edit.
  if (!AcceptMovingAvg(p_)) {
    if (QWidget* w = control(Control::Start)) w->setFocus();
    return;
  }
  endDialog(IDOK);
}

void CMovingAvgDlg::GetParams(int& use, int& whole, int& timeMs, float& start, float& end) const {
  use = p_.use;
  whole = p_.whole;
  timeMs = p_.timeMs;
  // For a whole run the caller's start and end are left untouched, so they need values beforehand.
  if (!p_.whole) {
    start = p_.start;
    end = p_.end;
  }
}

}  // namespace kv
