// The administrator password dialog and the serial monitor dialog through their controls.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <fstream>
#include <sstream>

#include "audit/audit_log.h"
#include "data/admin_gate.h"
#include "instrument/ui/admin_pwd_dlg.h"
#include "instrument/ui/alarm_log_dlg.h"
#include "instrument/ui/change_admin_pwd_dlg.h"
#include "instrument/ui/serial_monitor_dlg.h"
#include "plat/ui/file_dialog.h"
#include "tests/ui/qt_test_env.h"

namespace {

using A = CAdminPwdDlg::Control;
using N = CChangeAdminPwdDlg::Control;
using M = CSerialMonitorDlg::Control;
using L = CAlarmLogDlg::Control;

class OperateDialogsTest : public ::testing::Test {
 protected:
  kvtest::Sandbox sandbox;
};

// The click runs the dialog's OK handler before it returns, so callers can check the outcome on
// the next line. The dialog must have a button box with an Ok button, as neither pointer is
// checked.
void clickOk(QDialog& d) {
  d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
}

TEST_F(OperateDialogsTest, TheGateEndsWithOkOnlyOnTheExactPassword) {
  CAdminPwdDlg dlg;
  int result = -1;
  // doModal blocks in its own event loop, so the steps are queued first and run once that loop
  // turns. They must end by closing the dialog, or doModal would not return.
  QTimer::singleShot(0, [&] {
    auto* edit = dlg.controlAs<QLineEdit>(A::Password);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    // A different case, a trailing space, a shortened entry and an empty one are each refused with
    // one message box, which gives the four counted below.
    for (const char* wrong : {"TAVO314", "tavo314 ", "tavo31", ""}) {
      SCOPED_TRACE(wrong);
      dlg.setText(A::Password, QString::fromLatin1(wrong));
      clickOk(dlg);
      EXPECT_TRUE(dlg.isVisible());  // the dialog stays open for another try
    }
    EXPECT_EQ(edit->selectedText(), edit->text());
    dlg.setText(A::Password, QStringLiteral("tavo314"));
    clickOk(dlg);
  });
  result = dlg.doModal();
  EXPECT_EQ(result, plat::ui::IDOK);
  ASSERT_EQ(sandbox.prompter().boxes().size(), 4u);
  EXPECT_EQ(sandbox.prompter().boxes()[0].text, QStringLiteral("管理员密码错误!"));

  // With the right password typed in, Cancel still ends as IDCANCEL: the button decides, not the
  // content of the field.
  CAdminPwdDlg cancelled;
  QTimer::singleShot(0, [&] {
    cancelled.setText(A::Password, QStringLiteral("tavo314"));
    cancelled.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
  });
  EXPECT_EQ(cancelled.doModal(), plat::ui::IDCANCEL);
}

// The administrator's own command: the current password first, the new one twice; a wrong or
// mismatched entry is said and keeps the dialog open; nothing is logged.
TEST_F(OperateDialogsTest, TheAdministratorChangesThePasswordOnlyWithTheCurrentOne) {
  // Declared before the sink so that it outlives it; it collects what is logged until the end of
  // the test, the successful change included.
  kv::AuditCapture audit;
  kv::ScopedAuditSink sink(audit);
  CChangeAdminPwdDlg dlg;
  QTimer::singleShot(0, [&] {
    auto fill = [&](const char* current, const char* next, const char* again) {
      dlg.setText(N::Current, QString::fromLatin1(current));
      dlg.setText(N::New, QString::fromLatin1(next));
      dlg.setText(N::Confirm, QString::fromLatin1(again));
      clickOk(dlg);
    };
    EXPECT_EQ(dlg.controlAs<QLineEdit>(N::New)->echoMode(), QLineEdit::Password);
    fill("TAVO314", "lab-2026", "lab-2026");  // the current one, wrong
    EXPECT_TRUE(dlg.isVisible());
    // The focus moves to the entry that has to be typed again: Current after a wrong password,
    // Confirm after a mismatch.
    EXPECT_EQ(dlg.focusWidget(), dlg.control(N::Current));
    fill("tavo314", "lab-2026", "lab-2025");  // the two entries differ
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.focusWidget(), dlg.control(N::Confirm));
    // Two empty entries match each other, so the mismatch check can't catch them and they get a
    // refusal of their own. The gate still takes the current password afterwards, which shows that
    // none of the three refusals stored anything.
    fill("tavo314", "", "");  // no password at all
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(kv::adminGatePasses("tavo314"));
    fill("tavo314", "lab-2026", "lab-2026");
  });
  EXPECT_EQ(dlg.doModal(), plat::ui::IDOK);
  QStringList said;
  for (const auto& b : sandbox.prompter().boxes()) said << b.text;
  EXPECT_EQ(said, (QStringList{QStringLiteral("管理员密码错误!"),
                               QStringLiteral("两次输入的新密码不一致!"),
                               QStringLiteral("新密码不能为空!")}));
  EXPECT_TRUE(kv::adminGatePasses("lab-2026"));
  EXPECT_FALSE(kv::adminGatePasses("tavo314"));
  EXPECT_TRUE(audit.entries().empty());
}

TEST_F(OperateDialogsTest, TheMonitorShowsTheBytesStopsClearsAndExportsWhatItShows) {
  inst::SerialMonitor monitor;
  CSerialMonitorDlg dlg(monitor);
  const std::string exported = sandbox.path().toStdString() + "/line.txt";
  // The hook answers in place of a file dialog and captures exported by reference, so it is taken
  // out again at the end, before that string is destroyed.
  plat::ui::setFileDialogHook([&](const plat::ui::FileDialogRequest& r) {
    EXPECT_EQ(r.defaultExt, QStringLiteral("txt"));
    return std::vector<QString>{QString::fromStdString(exported)};
  });
  QTimer::singleShot(0, [&] {
    auto* edit = dlg.controlAs<QPlainTextEdit>(M::Text);
    ASSERT_NE(edit, nullptr);
    auto button = [&](M id) { return dlg.controlAs<QPushButton>(id); };
    EXPECT_EQ(button(M::Receive)->text(), QStringLiteral("停止"));
    // Chunks of 7, 7 and 7 bytes: a line of twenty and a line of one.
    std::vector<std::uint8_t> chunk(7);
    // The chunks hold A0 to A6, A7 to AD and AE to B4. Lines break after twenty bytes whatever the
    // chunks' bounds: the third chunk puts six bytes on the first line and B4 on the second.
    for (std::uint8_t i = 0; i < 21; i += 7) {
      for (std::uint8_t k = 0; k < 7; ++k) chunk[k] = std::uint8_t(0xA0 + i + k);
      monitor.AddData(chunk);
    }
    dlg.refresh();
    const QString line1 =
        QStringLiteral("a0 a1 a2 a3 a4 a5 a6 a7 a8 a9 aa ab ac ad ae af b0 b1 b2 b3 ");
    EXPECT_EQ(edit->toPlainText(), line1 + QStringLiteral("\nb4 "));

    button(M::Export)->click();
    std::ifstream in(exported, std::ios::binary);
    std::stringstream written;
    written << in.rdbuf();
    // The file gets CR LF where the text box has a bare LF, and keeps the space after each byte;
    // reading in binary mode keeps that difference visible.
    EXPECT_EQ(written.str(), line1.toStdString() + "\r\nb4 ");

    button(M::Receive)->click();  // stopped: chunks are dropped
    // The label names what the next click will do, so it reads 停止 while receiving and 接收 once
    // stopped.
    EXPECT_EQ(button(M::Receive)->text(), QStringLiteral("接收"));
    monitor.AddData(chunk);
    dlg.refresh();
    EXPECT_EQ(edit->toPlainText(), line1 + QStringLiteral("\nb4 "));

    button(M::Clear)->click();
    EXPECT_EQ(edit->toPlainText(), QString());
    dlg.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
  });
  dlg.doModal();
  plat::ui::setFileDialogHook({});
}

TEST_F(OperateDialogsTest, TheAlarmLogShowsItsLinesAndIsClearedOnlyBehindTheGateAndQuestion) {
  const std::string log = sandbox.path().toStdString() + "/alarm.log";
  {
    // The inner block closes the stream, so the lines are written out before the dialog reads
    // them. Each is a time, a tab and the text.
    std::ofstream out(log, std::ios::binary);
    out << "2026-12-15 06:00:01\tPump A over pressure\r\n"
        << "2026-12-15 06:00:01\tPump A stopped\r\n";
  }
  CAlarmLogDlg dlg(0, log);
  auto rowsShown = [&] {
    std::vector<std::string> out;
    auto* list = dlg.controlAs<QTreeWidget>(L::List);
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* it = list->topLevelItem(i);
      out.push_back((it->text(0) + "|" + it->text(1) + "|" + it->text(2)).toStdString());
    }
    return out;
  };
  QTimer::singleShot(0, [&] {
    auto* list = dlg.controlAs<QTreeWidget>(L::List);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->headerItem()->text(2), QStringLiteral("报警信息"));
    EXPECT_EQ(rowsShown(), (std::vector<std::string>{"1|2026-12-15 06:00:01|Pump A over pressure",
                                                     "2|2026-12-15 06:00:01|Pump A stopped"}));
    // A wrong password: the gate's dialog is cancelled and the log stays.
    QTimer::singleShot(0, [] {
      // The click on Clear below blocks in the gate's modal loop, so this step has to be queued
      // before it; by the time it runs, the gate is the active modal widget.
      auto* gate = dynamic_cast<CAdminPwdDlg*>(QApplication::activeModalWidget());
      ASSERT_NE(gate, nullptr);
      gate->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    });
    dlg.controlAs<QPushButton>(L::Clear)->click();
    EXPECT_EQ(rowsShown().size(), 2u);
    // The password, then No to the question: still there. Then Yes: emptied.
    for (int answer : {plat::ui::IDNO, plat::ui::IDYES}) {
      // Each round needs both replies in place before the click: this one for the gate, and the
      // pushed answer for the question that comes after it.
      QTimer::singleShot(0, [] {
        auto* gate = dynamic_cast<CAdminPwdDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(gate, nullptr);
        gate->setText(A::Password, QStringLiteral("tavo314"));
        clickOk(*gate);
      });
      sandbox.prompter().push(answer);
      dlg.controlAs<QPushButton>(L::Clear)->click();
    }
    EXPECT_TRUE(rowsShown().empty());
    dlg.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
  });
  dlg.doModal();
  // The cancelled gate never got as far as the question, so only the two rounds with the password
  // count.
  EXPECT_EQ(sandbox.prompter().boxes().size(), 2u);  // the question, twice
  std::ifstream in(log, std::ios::binary);
  EXPECT_EQ(in.peek(), std::ifstream::traits_type::eof());
}

}  // namespace
