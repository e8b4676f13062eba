/*
 * Shows the progress of a blank correction with two timers that run one after the other.
 * onInitDialog starts the poll timer, and each poll turns the host's value count into a percentage
 * and a bar position through progress_.tick. The poll that reports done swaps the poll timer for
 * the close timer, whose tick ends the dialog with IDOK.
 */
#include "instcond/ui/blank_correct_dlg.h"

#include <QProgressBar>

#include "instcond/ui/condition_host.h"
#include "plat/ui/text.h"

using namespace plat::ui;

namespace {
constexpr int kPollTimer = 1;
constexpr int kCloseTimer = 2;  // the last values settle for a second before the dialog ends
}  // namespace

CBlankCorrectDlg::CBlankCorrectDlg(kv::ScanBlankProgress progress, QWidget* parent)
    : Dialog(parent), progress_(progress) {
  setSwallowEnterEscape(true);
}

FormDescription CBlankCorrectDlg::describe() {
  return {.dialog = kDialogId,
          .caption = Text::own(),
          .rows = {ctl::label(Control::Text).text(Text::none()).chars(44),
                   ctl::widget(Control::Progress, [this](QWidget* parent) {
                     bar_ = new QProgressBar(parent);
                     bar_->setTextVisible(false);
                     return bar_;
                   })}};
}

bool CBlankCorrectDlg::onInitDialog() {
  Dialog::onInitDialog();
  setText(Control::Text, fromUtf8(kv::ScanBlankProgress::text(0)));
  bar_->setRange(progress_.low(), progress_.high());
  bar_->setValue(progress_.low());
  setTimer(kPollTimer, kv::kScanBlankPollMs);
  return true;
}

void CBlankCorrectDlg::poll() {
  const auto& host = kv::conditionHost();
  // An unset callback counts as 0 values; calling an empty std::function would throw.
  const int n = host.blankValueCount ? host.blankValueCount() : 0;
  const kv::ScanBlankProgress::Tick t = progress_.tick(n);
  setText(Control::Text, fromUtf8(kv::ScanBlankProgress::text(t.percent)));
  // QProgressBar ignores a value outside its range, so a position past the end must be clamped for
  // the bar to reach it.
  bar_->setValue(std::clamp(t.position, progress_.low(), progress_.high()));
  if (t.done) {
    killTimer(kPollTimer);
    setTimer(kCloseTimer, 1000);
  }
}

void CBlankCorrectDlg::onTimer(int id) {
  if (id == kPollTimer) poll();
  if (id == kCloseTimer) {
    killTimer(kCloseTimer);
    endDialog(IDOK);
  }
}
