/*
 * Shows the text collected by a serial monitor in a read-only edit and lets the user pause, clear
 * or export it. A timer calls refresh(), which compares the monitor's text with the edit and adds
 * just the new end where it can. The monitor belongs to the caller and must outlive the dialog,
 * which holds a reference to it. A second small dialog holds a single check box whose value the
 * caller reads through GetEnable().
 */
#include "instrument/ui/serial_monitor_dlg.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimer>

#include "instrument/texts.h"
#include "data/texts.h"
#include "plat/ui/file_dialog.h"
#include "plat/ui/text.h"

using namespace plat::ui;

namespace {
constexpr int kRefreshMs = 100;
}

CSerialTestSetDlg::CSerialTestSetDlg(QWidget* parent) : Dialog(parent) {}

FormDescription CSerialTestSetDlg::describe() {
  return {.dialog = 368,
          .caption = Text::own(),
          .rows = {ctl::check(Control::Enable).bind(enable_)},
          .buttons = ctl::okCancel()};
}

using M = CSerialMonitorDlg::Control;

CSerialMonitorDlg::CSerialMonitorDlg(inst::SerialMonitor& monitor, QWidget* parent)
    : Dialog(parent), monitor_(monitor) {}

FormDescription CSerialMonitorDlg::describe() {
  return {.dialog = 369,
          .caption = Text::own(),
          .rows = {ctl::textBox(M::Text).span(-1),
                   ctl::button(M::Receive).bar().onClick([this] { toggleReceiving(); }),
                   ctl::button(M::Clear).beside().onClick([this] { clearText(); }),
                   ctl::button(M::Export).beside().onClick([this] { exportText(); })},
          .buttons = {ctl::cancel()},
          .size = QSize(640, 420)};
}

bool CSerialMonitorDlg::onInitDialog() {
  Dialog::onInitDialog();
  if (auto* e = controlAs<QPlainTextEdit>(M::Text)) {
    e->setReadOnly(true);
    QFont mono(QStringLiteral("monospace"));
    // The style hint makes Qt choose a fixed-width font where no family of that name exists, which
    // keeps the hex columns aligned.
    mono.setStyleHint(QFont::TypeWriter);
    e->setFont(mono);
  }
  setText(M::Receive, qtext(monitor_.receiveButtonText()));
  // The dialog is the timer's parent, so the ticks end when the dialog is destroyed.
  auto* timer = new QTimer(this);
  QObject::connect(timer, &QTimer::timeout, this, [this] { refresh(); });
  timer->start(kRefreshMs);
  refresh();
  return true;
}

void CSerialMonitorDlg::refresh() {
  auto* e = controlAs<QPlainTextEdit>(M::Text);
  if (!e) return;
  const QString shown = e->toPlainText();
  // The monitor's lines end in "\r\n"; the edit shows them as its own line breaks.
  QString text = QString::fromLatin1(monitor_.text());
  text.remove(QLatin1Char('\r'));
  // Returning here leaves the cursor alone, so a tick without new data doesn't pull the user's
  // scroll position or selection to the end.
  if (text == shown) return;
  // With "01 02" shown and "01 02 03" held, just " 03" is inserted. If the old text is no longer
  // the beginning, as after a clear, the whole content is replaced.
  if (text.startsWith(shown)) {
    QTextCursor end(e->document());
    end.movePosition(QTextCursor::End);
    end.insertText(text.mid(shown.size()));
  } else {
    e->setPlainText(text);
  }
  e->moveCursor(QTextCursor::End);
}

void CSerialMonitorDlg::toggleReceiving() {
  monitor_.toggleReceiving();
  setText(M::Receive, qtext(monitor_.receiveButtonText()));
}

void CSerialMonitorDlg::clearText() {
  monitor_.clear();
  refresh();
}

void CSerialMonitorDlg::exportText() {
  const auto paths = fileDialog(FileDialogMode::Save, qtext(txt::data::textFileFilter),
                                QStringLiteral("txt"), {}, {}, FileDialogFlags::OverwritePrompt);
  // An empty list means that no file was chosen; nothing is written and no message appears.
  if (paths.empty()) return;
  if (!monitor_.exportTo(paths.front().toStdString()))
    msgBox(qtext(txt::instrument::exportFailed).arg(paths.front()), MB_OK | MB_ICONWARNING);
}
