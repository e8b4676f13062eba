// The maintenance, parameter and cleaning dialogs through their buttons, against the simulated
// instrument on a clock set to 2024-03-05: what they send is compared byte for byte with the
// layout written out by hand, and the simulator's answers reach the dialogs while they are open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QKeyEvent>
#include <QTimer>
#include <QTreeWidget>
#include <QCheckBox>
#include <algorithm>
#include <fstream>

#include "instrument/ui/admin_pwd_dlg.h"
#include "instrument/ui/clean_dialogs.h"
#include "instrument/ui/glp_dialogs.h"
#include "instrument/ui/panel_maintenance.h"
#include "instrument/ui/param_dialogs.h"
#include "instrument/ui/set_vu_main_view.h"
#include "plat/core/gbk.h"
#include "sim_rig.h"
#include "tests/ui/qt_test_env.h"

namespace {

using testing_inst::bytesOf;
using testing_inst::SimRig;

// GoogleTest builds this fixture anew for each test, so each starts with a sandbox and a simulated
// instrument of its own. A modal dialog blocks the test body, so the tests queue a zero-delay
// timer first: its callback runs inside the dialog's event loop, works the controls and has to
// close the dialog, or the test does not go on.
class MaintenanceDialogsTest : public ::testing::Test {
 protected:
  // Declared before the rig, so it is constructed first and destroyed last.
  kvtest::Sandbox sandbox;
  SimRig rig;
};

QPushButton* buttonOf(plat::ui::Form& f, plat::ui::ControlId id) {
  return f.controlAs<QPushButton>(id);
}
// The dialog must hold a button box with an OK button; the lookup takes the first box it finds.
void clickOk(QWidget& d) {
  d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
}
void clickCancel(QWidget& d) {
  d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
}
// The password dialog that opens next: answered with the password, or cancelled.
void answerGate(bool right) {
  // To be queued before the click that opens the password dialog: that click returns only when the
  // dialog has closed, and the timer fires in between. The flag is copied into the lambda because
  // answerGate has returned by then.
  QTimer::singleShot(0, [right] {
    auto* gate = dynamic_cast<CAdminPwdDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(gate, nullptr);
    if (!right) {
      clickCancel(*gate);
      return;
    }
    gate->setText(CAdminPwdDlg::Control::Password, QStringLiteral("tavo314"));
    clickOk(*gate);
  });
}
// Null when no modal dialog is open or the active one is of another class, so callers assert on it
// before use.
template <typename D>
D* modal() {
  return dynamic_cast<D*>(QApplication::activeModalWidget());
}

TEST_F(MaintenanceDialogsTest, PumpBsClearIsGatedSendsTheDayAndShowsTheZerosThePumpReports) {
  rig.advanceTo(2 * 60000);  // the pumps reported their counters: the simulator's count 17 boots
  // The count must differ from zero here, or the zero after the clear would prove nothing.
  ASSERT_EQ(rig.model.copies().pumps[1].bootCount, 17);
  QTimer::singleShot(0, [&] {
    auto* dlg = modal<CPumpGlpDlg>();
    ASSERT_NE(dlg, nullptr);
    using C = CPumpGlpDlg::Control;
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("泵B GLP数据"));
    EXPECT_EQ(dlg->text(C::BootCount), QStringLiteral("17"));
    // Cancelled: nothing sent, the dialog shows again.
    const std::size_t before = rig.sent.size();
    answerGate(false);
    buttonOf(*dlg, C::Clear)->click();
    EXPECT_EQ(rig.sent.size(), before);
    EXPECT_TRUE(dlg->isVisible());
    answerGate(true);
    buttonOf(*dlg, C::Clear)->click();
    ASSERT_EQ(rig.sent.size(), before + 1);
    // Unit address, command and check byte follow the leading 20, then the data with the low byte
    // first. B1 AA 03 00 is 0x0003AAB1 = 240305, the day as yymmdd. The check byte brings the low
    // byte of the whole sum to FF: the other bytes add up to 0x261, and 0x261 + 0x9E = 0x2FF.
    EXPECT_EQ(rig.sent.back(), bytesOf("20 C1 22 9E B1 AA 03 00 00 00 00 00 00 00 00 00"));
    EXPECT_TRUE(dlg->isVisible());
    // The pump's next counters answer reached the open dialog.
    EXPECT_EQ(dlg->text(C::BootCount), QStringLiteral("0"));
    EXPECT_EQ(dlg->text(C::PowerOnTime), QStringLiteral("00:00:00"));
    clickOk(*dlg);
  });
  // 1290 leads to pump B, as the title checked in the callback shows. The call returns once OK has
  // closed the dialog.
  maintenance::openGlp(rig.model, 1290, nullptr);
  // Closing also has to take the dialog off the open ones, or a later answer would be passed to a
  // dialog that is gone.
  EXPECT_EQ(rig.model.dialogs().open<inst::PumpGlpTarget>(), nullptr);
}

TEST_F(MaintenanceDialogsTest, TheFourthPumpsSealGoesToTheCmcUnitAndItsClearTo0xC3) {
  int gates = 0;
  // The gate lets everything through and counts how often it is asked. Pumps are numbered from 0
  // for pump A, so 3 is the fourth.
  CPumpGlpDlg dlg(GlpContext{rig.model, [&](QWidget*) { return ++gates > 0; }}, 3);
  using C = CPumpGlpDlg::Control;
  QTimer::singleShot(0, [&] {
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("CMC泵GLP数据"));
    buttonOf(dlg, C::ReplaceRight)->click();
    // Byte 8 names the part: 02 for the right seal, against 00 for the counters below. The day
    // stays in bytes 4 to 7.
    EXPECT_EQ(rig.sent.back(), bytesOf("20 E0 22 7D B1 AA 03 00 02 00 00 00 00 00 00 00"));
    buttonOf(dlg, C::Clear)->click();
    EXPECT_EQ(rig.sent.back(), bytesOf("20 C3 22 9C B1 AA 03 00 00 00 00 00 00 00 00 00"));
    // An answer for pump A changes nothing here.
    const QString boot = dlg.text(C::BootCount);
    // The first argument is the pump the counters belong to. 0 does not match this dialog's 3, so
    // the 99 must not show up.
    dlg.SetCounters(0, inst::PumpCounters{"01:00:00", 99});
    EXPECT_EQ(dlg.text(C::BootCount), boot);
    clickCancel(dlg);
  });
  dlg.doModal();
  // One question for the seal and one for the clear.
  EXPECT_EQ(gates, 2);
}

TEST_F(MaintenanceDialogsTest,
       TheQuaternaryDialogShowsItsDefaultsUntilAnsweredAndTodayAfterAChange) {
  CQuatGradGlpDlg dlg(GlpContext{rig.model, [](QWidget*) { return true; }});
  using C = CQuatGradGlpDlg::Control;
  QTimer::singleShot(0, [&] {
    // Opening asked for the dates; this dialog is not attached, so no answer reaches it.
    EXPECT_EQ(rig.sent.back(), bytesOf("20 D0 84 8B 00 00 00 00 00 00 00 00 00 00 00 00"));
    EXPECT_EQ(dlg.text(C::MixerDate), QStringLiteral("2000-01-01"));
    EXPECT_EQ(dlg.text(C::MixerTime), QStringLiteral("00:00:00"));
    // With one, two and three hours set, a mixer time of 00:00:00 can only come from the
    // replacement, and the valve's unchanged 01:00:00 shows that it touches one part alone.
    dlg.SetRunTimes("01:00:00", "02:00:00", "03:00:00");
    buttonOf(dlg, C::ReplaceMixer)->click();
    // No answer reaches this dialog, so it fills in the day itself, from the clock the rig sets.
    EXPECT_EQ(dlg.text(C::MixerDate), QStringLiteral("2024-03-05"));
    EXPECT_EQ(dlg.text(C::MixerTime), QStringLiteral("00:00:00"));
    EXPECT_EQ(dlg.text(C::ValveTime), QStringLiteral("01:00:00"));
    clickOk(dlg);
  });
  dlg.doModal();
  // Attached, the unit's answer shows at once.
  CQuatGradGlpDlg attached(GlpContext{rig.model, {}});
  // Attached before doModal, because the dates are asked for on opening and the answer goes to the
  // dialog attached at that moment.
  auto open = rig.model.dialogs().attach<inst::QuatGradGlpTarget>(attached);
  QTimer::singleShot(0, [&] {
    // The valve's date is the simulator's own. The mixer's comes from the replacement sent by the
    // first dialog: the simulated unit kept it after that dialog had closed.
    EXPECT_EQ(attached.text(C::ValveDate), QStringLiteral("2026-12-01"));
    EXPECT_EQ(attached.text(C::MixerDate), QStringLiteral("2024-03-05"));
    clickOk(attached);
  });
  attached.doModal();
}

TEST_F(MaintenanceDialogsTest, TheAutosamplersReplacementsGoAtOnceAndTheFourthIsNeverEnabled) {
  // This gate fails the test when it is called at all, which is how the absence of a password
  // question is proved.
  CSamplerGlpDlg dlg(GlpContext{rig.model, [](QWidget*) {
                                  ADD_FAILURE() << "no password for the autosampler";
                                  return false;
                                }});
  dlg.SetInstrumentNumber("AS001");
  // The second number is the injection valve's: 1200 is expected in its edit, and the 1201 passed
  // later tells a new value from the one on display.
  dlg.SetCounters(250, 1200, 300, 0);
  using C = CSamplerGlpDlg::Control;
  QTimer::singleShot(0, [&] {
    EXPECT_EQ(dlg.text(C::InjectionValve), QStringLiteral("1200"));
    EXPECT_FALSE(buttonOf(dlg, C::ReplaceSecondSyringeValve)->isEnabled());
    buttonOf(dlg, C::ReplaceInjectionValve)->click();
    // Byte 4 names the replaced part, here 02. Unlike the pump resets, no day goes along.
    EXPECT_EQ(rig.sent.back(), bytesOf("20 A0 25 18 02 00 00 00 00 00 00 00 00 00 00 00"));
    // Counters arriving meanwhile are kept, not shown.
    dlg.SetCounters(250, 1201, 300, 0);
    EXPECT_EQ(dlg.text(C::InjectionValve), QStringLiteral("1200"));
    clickOk(dlg);
  });
  dlg.doModal();
}

TEST_F(MaintenanceDialogsTest, TheOvenDialogWithoutDerivatisationHasNoRowsForIt) {
  COvenGlpDlg dlg(GlpContext{rig.model, [](QWidget*) { return true; }});
  using C = COvenGlpDlg::Control;
  // Qt calls a control visible only while its window is shown, so these checks belong inside the
  // open dialog. The visible oven button shows that the hidden ones are not hidden merely because
  // the dialog is.
  QTimer::singleShot(0, [&] {
    EXPECT_FALSE(dlg.control(C::DerivTime)->isVisible());
    EXPECT_FALSE(dlg.labelOf(C::MicroPumpTime)->isVisible());
    EXPECT_FALSE(buttonOf(dlg, C::ReplaceMicroPump)->isVisible());
    EXPECT_TRUE(buttonOf(dlg, C::ReplaceOven)->isVisible());
    buttonOf(dlg, C::ReplaceOven)->click();
    EXPECT_EQ(rig.sent.back(), bytesOf("20 01 22 5E B1 AA 03 00 00 00 00 00 00 00 00 00"));
    clickOk(dlg);
  });
  dlg.doModal();
}

TEST_F(MaintenanceDialogsTest, PumpControlParametersSendOnlyWhatTheEditsHoldWhole) {
  QTimer::singleShot(0, [&] {
    auto* dlg = modal<CPumpCorrectDlg>();
    ASSERT_NE(dlg, nullptr);
    using C = CPumpCorrectDlg::Control;
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("泵A控制参数"));
    // Opening asks at once, with 03 in byte 4 for a request. D0 07 is 0x07D0 = 2000, the pressure
    // constant 2.0 in thousandths.
    EXPECT_EQ(rig.sent.back(), bytesOf("20 C0 23 22 03 00 00 00 D0 07 00 00 00 00 00 00"));
    // The pump's answer fills the edits.
    EXPECT_EQ(dlg->text(C::PressureConstant).toDouble(), 2.0);
    const std::size_t before = rig.sent.size();
    // No number, or one that 16 bits cannot carry: refused, nothing sent, still open.
    for (const char* bad : {"abc", "40"}) {
      dlg->setText(C::PressureZero, QString::fromLatin1(bad));
      clickOk(*dlg);
      EXPECT_TRUE(dlg->isVisible()) << bad;
    }
    EXPECT_EQ(rig.sent.size(), before);
    // A wrong password under "设置缺省" sends nothing.
    dlg->setText(C::PressureZero, QStringLiteral("-0.013"));
    answerGate(false);
    buttonOf(*dlg, C::StoreDefault)->click();
    EXPECT_EQ(rig.sent.size(), before);
    EXPECT_TRUE(dlg->isVisible());
    // Asking for the defaults is not gated: no password answer is queued here, and the request
    // goes straight out.
    buttonOf(*dlg, C::RequestDefault)->click();
    EXPECT_EQ(rig.sent.back(), bytesOf("20 C0 23 FA 02 00 00 00 00 00 00 00 00 00 00 00"));
    dlg->setText(C::PressureZero, QStringLiteral("-0.013"));
    // The value was typed again before this OK because the pump's answers are written into the
    // same edits.
    clickOk(*dlg);
  });
  maintenance::openPumpControlParams(rig.model, 0, nullptr);
  // 01 in byte 4 sets the values. D0 07 is 2000 for 2.0, and F3 FF is 0xFFF3, as a signed 16-bit
  // value -13 for -0.013.
  EXPECT_EQ(rig.sent.back(), bytesOf("20 C0 23 32 01 00 00 00 D0 07 F3 FF 00 00 00 00"));
  EXPECT_EQ(sandbox.prompter().boxes().size(), 2u);  // the two refusals
}

TEST_F(MaintenanceDialogsTest, TheFourthPumpsControlParametersGoToTheCmcUnit) {
  CPumpCorrectDlg dlg(rig, 3);
  QTimer::singleShot(0, [&] {
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("CMC泵控制参数"));
    // Byte 1 is the address. The test for pump A compares the remaining layout.
    EXPECT_EQ(rig.sent.back()[1], 0xE0);
    clickCancel(dlg);
  });
  dlg.doModal();
}

TEST_F(MaintenanceDialogsTest, ThePumpParameterDialogRefusesOutOfRangeAndStaysOpenAfterConfirming) {
  CPumpCorrectDlg correct(rig, 0, [](QWidget*) { return true; });
  // Answers for the parameter dialog come in through this model, which passes them on, so it is
  // attached before Advanced is pressed.
  auto open = rig.model.dialogs().attach<inst::PumpCorrectTarget>(correct.model());
  // Two levels of timers for two levels of dialogs: the outer callback runs in the control
  // parameter dialog, and the inner one, queued before the click on Advanced, runs in the dialog
  // that click opens.
  QTimer::singleShot(0, [&] {
    QTimer::singleShot(0, [&] {
      auto* dlg = modal<CPumpParamDlg>();
      ASSERT_NE(dlg, nullptr);
      using C = CPumpParamDlg::Control;
      EXPECT_EQ(dlg->windowTitle(), QStringLiteral("泵A高级控制参数"));
      // The answer came through the control parameter dialog: the request stopped.
      EXPECT_FALSE(dlg->model().requesting());
      // Peak is one of the adjustment values. They have not arrived, so the edit is locked, and
      // for the same reason no 0x29 follows the 0x24 below.
      EXPECT_FALSE(dlg->control(C::Peak)->isEnabled());
      const std::size_t before = rig.sent.size();
      // 99 is just below the range, and 100 is accepted.
      dlg->setText(C::A, QStringLiteral("99"));
      clickOk(*dlg);
      EXPECT_EQ(rig.sent.size(), before);
      dlg->setText(C::A, QStringLiteral("100"));
      dlg->setText(C::B, QStringLiteral("1600"));
      clickOk(*dlg);
      EXPECT_TRUE(dlg->isVisible());
      // 64 is 100 and 40 06 is 0x0640 = 1600, the two values just typed.
      EXPECT_EQ(rig.sent.back(), bytesOf("20 C0 24 50 01 00 00 00 64 00 00 00 40 06 00 00"));
      EXPECT_TRUE(rig.sentTo(0xC0, 0x29).empty());
      clickOk(*dlg);  // and again
      EXPECT_EQ(rig.sentTo(0xC0, 0x24).size(), 2u);
      clickCancel(*dlg);
    });
    buttonOf(correct, CPumpCorrectDlg::Control::Advanced)->click();
    EXPECT_TRUE(correct.isVisible());
    clickCancel(correct);
  });
  correct.doModal();
}

TEST_F(MaintenanceDialogsTest, DetectorAndOvenParameterRanges) {
  CDetParamDlg det(rig);
  QTimer::singleShot(0, [&] {
    using C = CDetParamDlg::Control;
    // One above the limit; the 15000 that follows is still accepted.
    det.setText(C::ZeroDrift, QStringLiteral("15001"));
    clickOk(det);
    EXPECT_TRUE(det.isVisible());
    EXPECT_TRUE(rig.sentTo(0x70, 0x29).empty());
    det.setText(C::ZeroDrift, QStringLiteral("15000"));
    det.setText(C::Correction, QStringLiteral("25000"));
    clickOk(det);
  });
  EXPECT_EQ(det.doModal(), plat::ui::IDOK);
  EXPECT_EQ(rig.sentTo(0x70, 0x29).size(), 1u);

  COvenParamDlg oven(rig);
  QTimer::singleShot(0, [&] {
    using C = COvenParamDlg::Control;
    EXPECT_EQ(oven.text(C::P), QStringLiteral("2256"));
    // The value travels as an unsigned 16-bit number, 0 to 65535, so the first two lie just
    // outside at either end.
    for (const char* bad : {"65536", "-1", "x"}) {
      oven.setText(C::Ad120, QString::fromLatin1(bad));
      clickOk(oven);
      EXPECT_TRUE(oven.isVisible()) << bad;
    }
    EXPECT_TRUE(rig.sentTo(0x01, 0x24).empty());
    oven.setText(C::Ad120, QStringLiteral("25286"));
    clickOk(oven);
  });
  EXPECT_EQ(oven.doModal(), plat::ui::IDOK);
  // Five 16-bit values from byte 4 on. The first, D0 08, is 0x08D0 = 2256, as P showed; the last,
  // C6 62, is 0x62C6 = 25286, as typed into Ad120.
  EXPECT_EQ(rig.sent.back(), bytesOf("20 01 24 A4 D0 08 C2 04 7B 00 81 54 C6 62 00 00"));
}

TEST_F(MaintenanceDialogsTest, SystemCleaningOfPumpBStartsLogsAndCanBeStoppedWhateverTheFlowEdit) {
  // The first flag chooses system cleaning; with false the same dialog cleans the plunger rod.
  CSysCleanDlg start(rig.model, 1, true, false);
  QTimer::singleShot(0, [&] {
    using C = CSysCleanDlg::Control;
    EXPECT_EQ(start.windowTitle(), QStringLiteral("泵B系统清洗"));
    // The flow has to stay below 10, so 10 itself is refused and the dialog stays open.
    start.setText(C::Flow, QStringLiteral("10"));
    buttonOf(start, C::Clean)->click();
    EXPECT_TRUE(start.isVisible());
    start.setText(C::Flow, QStringLiteral("1.0"));
    start.setText(C::Time, QStringLiteral("30"));
    buttonOf(start, C::Clean)->click();
  });
  EXPECT_EQ(start.doModal(), plat::ui::IDOK);
  // Mode 03, then E8 03 = 1000 for 1.0 mL and 40 77 1B 00 = 1800000 ms for 30 minutes.
  EXPECT_EQ(rig.sent.back(), bytesOf("20 C1 81 DD 03 00 00 00 E8 03 00 00 40 77 1B 00"));
  ASSERT_EQ(rig.alarms.size(), 1u);
  EXPECT_EQ(plat::gbkToUtf8(rig.alarms[0]), "泵B开始清洗, 清洗流量 1 mL, 设定清洗时间30.0 min.");
  // Gives the pump time to report that it is cleaning. The next dialog takes this from the model
  // and offers the stop.
  rig.advanceTo(1000);

  CSysCleanDlg stop(rig.model, 1, true, false);
  QTimer::singleShot(0, [&] {
    using C = CSysCleanDlg::Control;
    EXPECT_EQ(stop.text(C::Clean), QStringLiteral("停止"));
    stop.setText(C::Flow, QStringLiteral("junk"));
    buttonOf(stop, C::Clean)->click();
  });
  EXPECT_EQ(stop.doModal(), plat::ui::IDOK);
  // A stop is the same command and mode with flow and time zero.
  EXPECT_EQ(rig.sent.back(), bytesOf("20 C1 81 9A 03 00 00 00 00 00 00 00 00 00 00 00"));
  EXPECT_EQ(plat::gbkToUtf8(rig.alarms.back()), "泵B停止清洗.");
}

TEST_F(MaintenanceDialogsTest, ThePlungerModeSendsItsDefaultsAlthoughTheFlowIsHidden) {
  CSysCleanDlg dlg(rig.model, 0, false, false);
  QTimer::singleShot(0, [&] {
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("柱塞杆清洗"));
    EXPECT_FALSE(dlg.control(CSysCleanDlg::Control::Flow)->isVisible());
    EXPECT_FALSE(dlg.labelOf(CSysCleanDlg::Control::Flow)->isVisible());
    buttonOf(dlg, CSysCleanDlg::Control::Clean)->click();
  });
  dlg.doModal();
  // Mode 04 with 88 13 = 5000, a flow of 5, and 80 4F 12 00 = 1200000 ms, 20 minutes. Nothing was
  // typed: both are the dialog's defaults.
  EXPECT_EQ(rig.sent.back(), bytesOf("20 C0 81 1E 04 00 00 00 88 13 00 00 80 4F 12 00"));
}

TEST_F(MaintenanceDialogsTest, ThePlungerRodWindowCleansAgainWhileHidden) {
  // This window is not modal, so its buttons are pressed straight from the test body, without a
  // timer.
  CGanAdvCleanDlg window(rig.model);
  window.show();
  using C = CGanAdvCleanDlg::Control;
  window.setText(C::Time, QStringLiteral("1.0"));
  buttonOf(window, C::Clean)->click();
  // C0 D4 01 00 is 120000 ms, two minutes for an edit of 1.0: the instrument is given a minute
  // more than the window counts, so the window's own stop comes first.
  EXPECT_EQ(rig.sent.back(), bytesOf("20 C0 81 1A 04 00 00 00 E8 03 00 00 C0 D4 01 00"));
  EXPECT_EQ(window.text(C::Clean), QStringLiteral("停止"));
  buttonOf(window, C::Hide)->click();
  EXPECT_FALSE(window.isVisible());
  for (std::uint32_t t = 0; t <= 61 * 60000; t += 30000) {
    rig.clock->tick = t;
    window.poll();
  }
  const inst::Command start = bytesOf("20 C0 81 1A 04 00 00 00 E8 03 00 00 C0 D4 01 00");
  auto starts = rig.sentTo(0xC0, 0x81);
  // Starts fall at 0, 30 and 60 minutes. Stops share their address and command byte, so equal
  // commands are counted and not the size of the list.
  EXPECT_EQ(std::count(starts.begin(), starts.end(), start), 3);
}

TEST_F(MaintenanceDialogsTest, TheLogViewerOpenedFromPumpBShowsOnlyPumpB) {
  const std::string log = sandbox.path().toStdString() + "/clean.log";
  {
    // The inner block closes the stream, so the lines are written out before the dialog reads
    // them.
    std::ofstream out(log, std::ios::binary);
    out << "2024-03-05 09:00:00\t" << plat::utf8ToGbk("泵A停止清洗.") << "\r\n"
        << "2024-03-05 09:01:00\t" << plat::utf8ToGbk("泵B停止清洗.") << "\r\n"
        << "2024-03-05 09:02:00\t" << plat::utf8ToGbk("泵C停止清洗.") << "\r\n";
  }
  CCleanLogDlg dlg(log, 1);
  using C = CCleanLogDlg::Control;
  QTimer::singleShot(0, [&] {
    auto* list = dlg.controlAs<QTreeWidget>(CAlarmLogDlg::Control::List);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(dlg.check(C::PumpB), 1);
    EXPECT_EQ(dlg.check(C::PumpA), 0);
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(2), QStringLiteral("泵B停止清洗."));
    EXPECT_EQ(list->headerItem()->text(2), QStringLiteral("清洗事件"));
    // Ticking a box filters the open list again: pump A's line joins pump B's, and pump C's stays
    // out.
    dlg.controlAs<QCheckBox>(C::PumpA)->click();
    EXPECT_EQ(list->topLevelItemCount(), 2);
    clickCancel(dlg);
  });
  dlg.doModal();
}

TEST_F(MaintenanceDialogsTest,
       TheAdvancedCleaningGoesOnOnlyAfterEachStepCleanedAndStopsWhenClosed) {
  CAdvPumpCleanSheet sheet(rig.model, 1);
  QTimer::singleShot(0, [&] {
    using C = CAdvPumpCleanPage::Control;
    CAdvPumpCleanPage& first = sheet.step(0);
    // Next is offered only when the step's cleaning has run its time, so no step can be skipped.
    EXPECT_EQ(sheet.wizardButtons(), 0u);
    EXPECT_EQ(first.caption(), QStringLiteral("泵B系统高级清洗"));
    EXPECT_EQ(first.text(C::Flow), QStringLiteral("5"));
    // Pump B reports a pressure: the bypass valve is closed, which step 1 warns of.
    rig.advanceTo(1000);
    rig.model.OnPumpStatus(1, 0, 500, 0, 0);
    buttonOf(first, C::Clean)->click();
    EXPECT_EQ(sandbox.prompter().boxes().back().text, QStringLiteral("请打开旁路放空阀!"));
    // 88 13 is the flow 5 in thousandths. 00 A6 0E 00 is 960000 ms, 16 minutes: the step's 15 and
    // one more for the instrument.
    EXPECT_EQ(rig.sent.back(), bytesOf("20 C1 81 4B 03 00 00 00 88 13 00 00 00 A6 0E 00"));
    // The clock jumps over the whole step, and the poll then works off what has fallen due.
    rig.clock->tick += 15 * 60000;
    first.poll();
    EXPECT_TRUE(first.step().over());
    EXPECT_EQ(sheet.wizardButtons(), plat::ui::PSWIZB_NEXT);
    EXPECT_FALSE(buttonOf(first, C::Clean)->isEnabled());
    sheet.pressNext();
    CAdvPumpCleanPage& second = sheet.step(1);
    buttonOf(second, C::Clean)->click();
    ASSERT_TRUE(second.step().running());
    const std::size_t before = rig.sent.size();
    // Escape does nothing; Cancel asks: No keeps the wizard and the cleaning, Yes stops both.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&sheet, &escape);
    EXPECT_TRUE(sheet.isVisible());
    QPushButton* cancel = nullptr;
    // Only direct children are searched, so a button inside one of the pages cannot be taken for
    // the sheet's Cancel.
    for (auto* b : sheet.findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
      if (b->text() == QStringLiteral("取消")) cancel = b;
    ASSERT_NE(cancel, nullptr);
    // The answer is queued before the click, because the question is put and answered within it.
    sandbox.prompter().push(plat::ui::IDNO);
    cancel->click();
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(rig.sent.size(), before);
    EXPECT_EQ(sandbox.prompter().boxes().back().text, QStringLiteral("正在清洗, 是否需要停止?"));
    sandbox.prompter().push(plat::ui::IDYES);
    cancel->click();
    ASSERT_EQ(rig.sent.size(), before + 1);
    EXPECT_EQ(rig.sent.back(), bytesOf("20 C1 81 9A 03 00 00 00 00 00 00 00 00 00 00 00"));
  });
  sheet.doModal();
  EXPECT_EQ(plat::gbkToUtf8(rig.alarms.back()), "泵B停止清洗.");
}

TEST_F(MaintenanceDialogsTest, ThePanelsButtonsOpenTheDialogs) {
  rig.advanceTo(61000);  // pumps A and B report: their buttons are enabled
  rig.model.onLivenessTimer();
  // A shared_ptr with an empty owner only points at the model and never deletes it. The rig keeps
  // the model and has to outlive the panel.
  CSetVuMainView panel(std::shared_ptr<inst::StatusModel>(std::shared_ptr<void>(), &rig.model));
  panel.show();
  using P = CSetVuMainView::Control;
  std::vector<QString> titles;
  auto closeNext = [&] {
    QTimer::singleShot(0, [&] {
      QWidget* w = QApplication::activeModalWidget();
      ASSERT_NE(w, nullptr);
      titles.push_back(w->windowTitle());
      clickCancel(*w);
    });
  };
  for (P id : {P::PumpBGlp, P::PumpAControl, P::PumpBClean, P::PumpAWash}) {
    closeNext();
    // closeNext comes before the click, which returns only when the opened dialog has been
    // cancelled.
    ASSERT_TRUE(panel.control(id)->isEnabled());
    dynamic_cast<QPushButton*>(panel.control(id))->click();
  }
  EXPECT_EQ(titles,
            (std::vector<QString>{QStringLiteral("泵B GLP数据"), QStringLiteral("泵A控制参数"),
                                  QStringLiteral("泵B系统清洗"), QStringLiteral("柱塞杆清洗")}));
}

TEST_F(MaintenanceDialogsTest, ThePanelsPlungerRodWindowStartsHiddenByItselfAndStopsWhenItGoes) {
  auto panel = std::make_unique<CSetVuMainView>(
      std::shared_ptr<inst::StatusModel>(std::shared_ptr<void>(), &rig.model));
  panel->ShowAdvancedCleanDialog(false);
  CGanAdvCleanDlg* window = panel->advancedCleanDialog();
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->isVisible());
  const inst::Command start = bytesOf("20 C0 81 1A 04 00 00 00 E8 03 00 00 C0 D4 01 00");
  EXPECT_EQ(rig.sent.back(), start);
  // One poll at 30 minutes brings the overdue stop of the first cleaning and the second start,
  // which leaves a cleaning running for the end of the test.
  rig.clock->tick += 30 * 60000;
  window->poll();
  const auto sent = rig.sentTo(0xC0, 0x81);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), start), 2);
  // Asked to show: the same window.
  panel->ShowAdvancedCleanDialog(true);
  EXPECT_EQ(panel->advancedCleanDialog(), window);
  EXPECT_TRUE(window->isVisible());
  // The panel ends while a cleaning runs: the window goes, with the stop.
  panel.reset();
  EXPECT_EQ(rig.sent.back(), bytesOf("20 C0 81 9A 04 00 00 00 00 00 00 00 00 00 00 00"));
}

}  // namespace
