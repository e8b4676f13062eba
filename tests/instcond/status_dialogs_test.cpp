// The status panel's pump, column-oven and solvent dialogs as a person reaches them: the
// panel's button or bottle opens the dialog, entries are typed into its controls, OK or Cancel
// is clicked, and what went to the instrument, the project's conditions and the settings is
// checked.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QComboBox>
#include <QCheckBox>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "display/ui/draw_pic_view.h"
#include "instcond/ui/cmc_oven_page.h"
#include "instcond/ui/cmc_page.h"
#include "instcond/ui/column_oven_dlg.h"
#include "instcond/ui/extract_pump_page.h"
#include "instcond/ui/panel_settings_dialogs.h"
#include "instcond/ui/condition_host.h"
#include "instcond/ui/pump_set_dlg.h"
#include "instcond/ui/vu_inst_page2.h"
#include "instrument/ui/set_vu_main_view.h"
#include "instrument/ui/solvent_dlg.h"
#include "plat/core/gbk.h"
#include "plat/core/settings.h"
#include "tests/instcond/sim_rig.h"
#include "tests/instrument/fake_time.h"
#include "tests/instrument/status_host_fake.h"
#include "tests/ui/qt_test_env.h"

namespace {

using testing_inst::bytesOf;
using Commands = std::vector<inst::Command>;
using Bytes = std::vector<std::uint8_t>;
using P = CPumpSetDlg::Control;
using W = CPumpWnd::Control;
using O = CColumnOvenDlg::Control;
using S = CSolventDlg::Control;
using Panel = CSetVuMainView::Control;

// The modal window as D: the window itself, or the page it runs alone.
template <typename D>
D* modalAs() {
  QWidget* w = QApplication::activeModalWidget();
  if (auto* d = dynamic_cast<D*>(w)) return d;
  if (w)
    for (QWidget* c : w->findChildren<QWidget*>())
      if (auto* d = dynamic_cast<D*>(c)) return d;
  return nullptr;
}

// Runs `act` on the modal dialog (or page run alone) of type D once it is shown; fails when none
// opens.
template <typename D>
void whenModal(std::function<void(D&)> act, bool* seen) {
  QTimer::singleShot(0, [act, seen] {
    D* d = modalAs<D>();
    if (!d) {
      if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget())) other->reject();
      return;
    }
    *seen = true;
    QWidget* window = d->window();
    act(*d);
    // A dialog a check left open is closed, so that the test goes on.
    if (window->isVisible()) static_cast<QDialog*>(window)->reject();
  });
}

QDialogButtonBox* buttonsOf(QWidget& d) { return d.window()->findChild<QDialogButtonBox*>(); }
void clickOk(QWidget& d) {
  auto* box = buttonsOf(d);
  ASSERT_NE(box, nullptr);
  box->button(QDialogButtonBox::Ok)->click();
}
void clickCancel(QWidget& d) { buttonsOf(d)->button(QDialogButtonBox::Cancel)->click(); }
bool okEnabled(QWidget& d) { return buttonsOf(d)->button(QDialogButtonBox::Ok)->isEnabled(); }

class StatusDialogsTest : public ::testing::Test {
 protected:
  StatusDialogsTest() {
    plugPanelSettingsDialogs();
    host.record->FlowA = 1.0f;
    host.record->FlowB = 2.0f;
    host.record->UpperPressure = 25.0f;
    host.record->TotalFlow = 3.0f;
    host.record->OvenTemp = 30.0f;
  }
  ~StatusDialogsTest() override { CSetVuMainView::settingsDialogs() = {}; }
  // Pumps A and B report (the instrument has both), then what they sent on their first report
  // is forgotten.
  void bothPumps() {
    model->OnPumpStatus(0, 1000, 8000, 0, 0);
    model->OnPumpStatus(1, 1000, 8000, 0, 0);
    model->onLivenessTimer();
    host.sent.clear();
  }
  void click(Panel id) { dynamic_cast<QPushButton*>(panel.control(id))->click(); }
  QStringList boxTexts() {
    QStringList out;
    for (const auto& b : sandbox.prompter().boxes()) out << b.text;
    return out;
  }

  kvtest::Sandbox sandbox;
  testing_inst::FakeClock clock{100000};
  testing_inst::RecordingStatusHost host;
  std::shared_ptr<inst::StatusModel> model = std::make_shared<inst::StatusModel>(clock, host);
  CSetVuMainView panel{model};
};

TEST_F(StatusDialogsTest, PumpBsDialogSendsItsLimitsAndFlowAndWritesOnlyFlowB) {
  bothPumps();
  bool seen = false;
  whenModal<CPumpSetDlg>(
      [](CPumpSetDlg& d) {
        EXPECT_EQ(d.window()->windowTitle(), QStringLiteral("设置泵B"));
        EXPECT_EQ(d.text(P::PumpFlow).toDouble(), 2.0);
        d.setText(P::PumpFlow, QStringLiteral("1.5"));
        clickOk(d);
      },
      &seen);
  click(Panel::PumpBSettings);
  ASSERT_TRUE(seen);
  EXPECT_EQ(host.sent, (Commands{bytesOf("20 C1 20 F2 03 00 00 00 00 00 00 00 A8 61 00 00"),
                                 bytesOf("20 C0 20 13 01 00 00 00 E8 03 00 00 00 00 00 00"),
                                 bytesOf("20 C1 20 1C 01 00 00 00 DC 05 00 00 00 00 00 00")}));
  EXPECT_FLOAT_EQ(host.record->FlowB, 1.5f);
  EXPECT_FLOAT_EQ(host.record->FlowA, 1.0f);
  EXPECT_EQ(host.saves, 1);
  EXPECT_TRUE(boxTexts().isEmpty());
}

TEST_F(StatusDialogsTest, AFlowAboveFiveIsWarnedAndSentAndOneAboveTheRangeIsRefused) {
  bothPumps();
  bool seen = false;
  whenModal<CPumpSetDlg>(
      [&](CPumpSetDlg& d) {
        d.setText(P::PumpFlow, QStringLiteral("10.0"));
        clickOk(d);
        EXPECT_TRUE(d.isVisible());  // the range message, the dialog stays open
        EXPECT_TRUE(host.sent.empty());
        EXPECT_EQ(d.focusWidget(), d.control(P::PumpFlow));
        d.setText(P::PumpFlow, QStringLiteral("6.5"));
        clickOk(d);
        EXPECT_FALSE(d.window()->isVisible());
      },
      &seen);
  click(Panel::PumpASettings);
  ASSERT_TRUE(seen);
  ASSERT_EQ(boxTexts().size(), 2);
  EXPECT_TRUE(boxTexts()[0].contains(QStringLiteral("9.999"))) << boxTexts()[0].toStdString();
  EXPECT_EQ(boxTexts()[1], QStringLiteral("流量建议不超过5ml,否则可能会影响泵的寿命! "));
  // Pump A's flow, 6500 µL/min (the checksum apart).
  ASSERT_EQ(host.sent.size(), 3u);  // pump A's limits, then the flows of A and B
  const inst::Command flow = host.sent[1];
  EXPECT_EQ((Bytes{flow[0], flow[1], flow[2], flow[4], flow[8], flow[9], flow[10]}),
            (Bytes{0x20, 0xC0, 0x20, 0x01, 0x64, 0x19, 0x00}));
  EXPECT_FLOAT_EQ(host.record->FlowA, 6.5f);
}

TEST_F(StatusDialogsTest, CancelKeepsOnlyChangedPressureLimits) {
  bothPumps();
  bool seen = false;
  whenModal<CPumpSetDlg>(
      [](CPumpSetDlg& d) {
        d.setText(P::PumpFlow, QStringLiteral("4.0"));
        clickCancel(d);
      },
      &seen);
  click(Panel::PumpASettings);
  ASSERT_TRUE(seen);
  EXPECT_EQ(host.saves, 0);  // nothing of what is kept changed: the project is not rewritten

  seen = false;
  whenModal<CPumpSetDlg>(
      [](CPumpSetDlg& d) {
        d.setText(P::PumpFlow, QStringLiteral("4.0"));
        d.setText(W::HighLimit, QStringLiteral("30"));
        d.controlAs<QPushButton>(W::SetLimits)->click();  // "设置" sends them at once
        clickCancel(d);
      },
      &seen);
  click(Panel::PumpASettings);
  ASSERT_TRUE(seen);
  EXPECT_EQ(host.saves, 1);
  EXPECT_FLOAT_EQ(host.record->UpperPressure, 30.0f);
  EXPECT_FLOAT_EQ(host.record->FlowA, 1.0f);
  ASSERT_EQ(host.sent.size(), 1u);  // pump A's limits: 0 and 30000 kPa (the checksum apart)
  const inst::Command limits = host.sent[0];
  EXPECT_EQ((Bytes{limits[0], limits[1], limits[2], limits[4], limits[8], limits[12], limits[13]}),
            (Bytes{0x20, 0xC0, 0x20, 0x03, 0x00, 0x30, 0x75}));
}

// OK checks the pressure limits as "设置" does: 0 to 42 MPa in their unit, the lower one below
// the upper one. Wrong ones keep the dialog open, go nowhere and never reach the conditions,
// not even through a Cancel.
TEST_F(StatusDialogsTest, LimitsOutsideTheRangeKeepTheDialogOpenAndNeverReachTheConditions) {
  bothPumps();
  bool seen = false;
  whenModal<CPumpSetDlg>(
      [&](CPumpSetDlg& d) {
        struct Entry {
          const char *low, *high;
          W focus;
        };
        const Entry wrong[] = {
            {"0", "99999", W::HighLimit}, {"-5", "25", W::LowLimit}, {"30", "25", W::LowLimit}};
        for (const Entry& e : wrong) {
          SCOPED_TRACE(e.high);
          d.setText(W::LowLimit, QString::fromLatin1(e.low));
          d.setText(W::HighLimit, QString::fromLatin1(e.high));
          clickOk(d);
          EXPECT_TRUE(d.window()->isVisible());
          EXPECT_EQ(d.focusWidget(), d.control(e.focus));
        }
        EXPECT_TRUE(host.sent.empty());
        clickCancel(d);
      },
      &seen);
  click(Panel::PumpBSettings);
  ASSERT_TRUE(seen);
  EXPECT_EQ(boxTexts(), (QStringList{QStringLiteral("压力限必须在0到42 MPa之间!"),
                                     QStringLiteral("压力限必须在0到42 MPa之间!"),
                                     QStringLiteral("泵压的下限必须低于下限!")}));
  EXPECT_EQ(host.saves, 0);
  EXPECT_FLOAT_EQ(host.record->UpperPressure, 25.0f);
  EXPECT_FLOAT_EQ(host.record->LowerPressure, 0.0f);

  // 42 MPa is the highest limit, in bar 420: that goes out.
  seen = false;
  whenModal<CPumpSetDlg>(
      [](CPumpSetDlg& d) {
        d.setText(W::HighLimit, QStringLiteral("420"));
        d.controlAs<QComboBox>(W::Unit)->setCurrentIndex(1);
        clickOk(d);
      },
      &seen);
  click(Panel::PumpBSettings);
  ASSERT_TRUE(seen);
  ASSERT_FALSE(host.sent.empty());
  EXPECT_EQ(host.sent[0], bytesOf("20 C1 20 47 03 00 00 00 00 00 00 00 10 A4 00 00"));
  EXPECT_FLOAT_EQ(host.record->UpperPressure, 420.0f);
  EXPECT_EQ(host.record->PressureUnit, 1);
}

TEST_F(StatusDialogsTest, DuringAnAcquisitionNothingIsSent) {
  bothPumps();
  host.acquiring = true;
  bool seen = false;
  whenModal<CPumpSetDlg>([](CPumpSetDlg& d) { EXPECT_FALSE(okEnabled(d)); }, &seen);
  click(Panel::PumpASettings);
  ASSERT_TRUE(seen);

  // An acquisition that starts while the dialog is open: OK shows 62433 and sends nothing;
  // the conditions take the values.
  host.acquiring = false;
  seen = false;
  whenModal<CPumpSetDlg>(
      [&](CPumpSetDlg& d) {
        d.setText(P::PumpFlow, QStringLiteral("1.5"));
        host.acquiring = true;
        clickOk(d);
      },
      &seen);
  click(Panel::PumpASettings);
  ASSERT_TRUE(seen);
  EXPECT_TRUE(host.sent.empty());
  EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("正在进样, 没有发送最新设置数据至仪器!")});
  EXPECT_FLOAT_EQ(host.record->FlowA, 1.5f);
}

// The chart beside the panel, a run of 360 samples at 500 ms in it: 3 minutes since its start.
// The pump dialog's plot puts its cursor there while a channel acquires (at 0 otherwise), and
// after OK the chart shows whether the pumps now run the binary gradient.
TEST_F(StatusDialogsTest, ThePumpDialogFollowsTheChartBesideThePanel) {
  bothPumps();
  kv::CDrawPicView chart;
  chart.SetSamplingValue(500);
  for (int i = 0; i < 360; ++i) chart.AddSample(float(i), 1);
  panel.setChartView(&chart);

  host.acquiring = true;
  bool seen = false;
  whenModal<CPumpSetDlg>(
      [](CPumpSetDlg& d) {
        ASSERT_NE(d.plot(), nullptr);
        EXPECT_FLOAT_EQ(d.plot()->cursor().time(), 3.0f);
        clickCancel(d);
      },
      &seen);
  click(Panel::PumpASettings);
  ASSERT_TRUE(seen);
  EXPECT_EQ(chart.Chart().m_nGradSteps, 0);  // Cancel tells the chart nothing

  host.acquiring = false;
  seen = false;
  whenModal<CPumpSetDlg>(
      [](CPumpSetDlg& d) {
        EXPECT_FLOAT_EQ(d.plot()->cursor().time(), 0.0f);  // no run: no cursor
        d.controlAs<QRadioButton>(W::Binary)->click();
        clickOk(d);
      },
      &seen);
  click(Panel::PumpBSettings);
  ASSERT_TRUE(seen);
  EXPECT_EQ(host.record->PumpMode, 1);
  EXPECT_EQ(chart.Chart().m_nGradSteps, 1);

  seen = false;
  whenModal<CPumpSetDlg>(
      [](CPumpSetDlg& d) {
        d.controlAs<QRadioButton>(W::Isocratic)->click();
        clickOk(d);
      },
      &seen);
  click(Panel::PumpASettings);
  ASSERT_TRUE(seen);
  EXPECT_EQ(host.record->PumpMode, 0);
  EXPECT_EQ(chart.Chart().m_nGradSteps, 0);
}

TEST_F(StatusDialogsTest, PumpBsButtonDoesNothingWithTheQuaternaryUnit) {
  model->OnPumpStatus(0, 1000, 8000, 0, 0);
  model->OnQuatGradStatus(0, 0, 0);
  ASSERT_EQ(model->GetPumpType(), 3);
  bool seen = false;
  whenModal<CPumpSetDlg>([](CPumpSetDlg&) {}, &seen);
  click(Panel::PumpBSettings);
  kvtest::pump();
  EXPECT_FALSE(seen);
}

TEST_F(StatusDialogsTest, TheOvenDialogTakesItsLimitAndRefusesAboveIt) {
  model->OnOvenStatus(0, 300);  // the oven reports: its buttons come alive
  model->onLivenessTimer();
  host.sent.clear();
  bool seen = false;
  whenModal<CColumnOvenDlg>(
      [](CColumnOvenDlg& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("设置柱箱"));
        EXPECT_EQ(d.text(O::OvenTemp), QStringLiteral("30.0"));
        // Without the derivatisation unit its rows are not shown, nor checked.
        EXPECT_FALSE(d.control(O::DerivTemp)->isVisible());
        EXPECT_FALSE(d.labelOf(O::MicroPumpFlow)->isVisible());
        d.setText(O::OvenTemp, QStringLiteral("80.5"));
        clickOk(d);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.focusWidget(), d.control(O::OvenTemp));
        EXPECT_EQ(d.controlAs<QLineEdit>(O::OvenTemp)->selectedText(), QStringLiteral("80.5"));
        d.setText(O::OvenTemp, QStringLiteral("-1"));
        clickOk(d);
        EXPECT_TRUE(d.isVisible());
        d.setText(O::OvenTemp, QStringLiteral("80.0"));
        clickOk(d);
      },
      &seen);
  click(Panel::OvenSettings);
  ASSERT_TRUE(seen);
  EXPECT_EQ(boxTexts(), (QStringList{QStringLiteral("柱箱的最高温度不得高于80度!"),
                                     QStringLiteral("请填入一个在0和80.0之间的数字。")}));
  EXPECT_EQ(host.sent, (Commands{bytesOf("20 01 20 04 01 00 00 00 80 38 01 00 00 00 00 00")}));
  EXPECT_FLOAT_EQ(host.record->OvenTemp, 80.0f);
  EXPECT_EQ(host.saves, 1);
}

// The detector page inside the dialog that runs it alone (the page has no meta-object of its own,
// so it is found by its C++ type).
CVuInstPage2* detectorPageIn(QDialog& d) {
  if (auto* page = dynamic_cast<CVuInstPage2*>(&d)) return page;
  for (QWidget* w : d.findChildren<QWidget*>())
    if (auto* page = dynamic_cast<CVuInstPage2*>(w)) return page;
  return nullptr;
}

// The detector's "设置" opens the detector page alone on the project's settings: OK sends the
// new wavelength and keeps it in the project's conditions; Cancel changes nothing.
TEST_F(StatusDialogsTest, TheDetectorsSettingsButtonOpensItsPageAloneAndKeepsWhatWasSent) {
  host.record->DetMode = 0;
  host.record->Wavelength = 254;
  host.record->ScanStart = 700;
  host.record->ScanEnd = 190;
  host.record->ScanStep = 1;
  model->OnDetectorStatus(0, 0, 0);  // the detector reports: its buttons come alive
  model->onLivenessTimer();
  host.sent.clear();
  Commands queued;
  kv::conditionHost().sink.send = [&](std::span<const std::uint8_t> c) {
    inst::Command command{};
    std::copy_n(c.begin(), std::min(c.size(), command.size()), command.begin());
    queued.push_back(command);
  };
  kv::conditionHost().sink.pause = [](std::uint32_t) {};
  bool seen = false;
  whenModal<QDialog>(
      [](QDialog& d) {
        auto* page = detectorPageIn(d);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->text(CVuInstPage2::Control::Wavelength), QStringLiteral("254"));
        clickCancel(d);
      },
      &seen);
  click(Panel::DetectorSettings);
  ASSERT_TRUE(seen);
  EXPECT_TRUE(queued.empty());
  EXPECT_EQ(host.saves, 0);

  seen = false;
  whenModal<QDialog>(
      [](QDialog& d) {
        auto* page = detectorPageIn(d);
        ASSERT_NE(page, nullptr);
        page->setText(CVuInstPage2::Control::Wavelength, QStringLiteral("280"));
        clickOk(d);
      },
      &seen);
  click(Panel::DetectorSettings);
  ASSERT_TRUE(seen);
  EXPECT_EQ(queued, (Commands{bytesOf("20 70 22 34 18 01 00 00 00 00 00 00 00 00 00 00")}));
  EXPECT_FLOAT_EQ(host.record->Wavelength, 280.0f);
  EXPECT_EQ(host.saves, 1);
  EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join('|').toStdString();
  kv::conditionHost().sink = {};
}

// After the detector page's OK the chart beside the panel smooths by the response time and, in
// the single-wavelength mode, zeroes itself; Cancel leaves it as it was.
TEST_F(StatusDialogsTest, TheDetectorPagesOkTellsTheChartBesideThePanel) {
  host.record->DetMode = 0;
  host.record->ResponseTime = 2.0f;
  host.record->Wavelength = 254;
  host.record->ScanStart = 700;
  host.record->ScanEnd = 190;
  host.record->ScanStep = 1;
  model->OnDetectorStatus(0, 0, 0);
  model->onLivenessTimer();
  kv::conditionHost().sink.send = [](std::span<const std::uint8_t>) {};
  kv::conditionHost().sink.pause = [](std::uint32_t) {};
  kv::CDrawPicView chart;
  panel.setChartView(&chart);
  for (bool ok : {false, true}) {
    bool seen = false;
    whenModal<QDialog>([ok](QDialog& d) { ok ? clickOk(d) : clickCancel(d); }, &seen);
    click(Panel::DetectorSettings);
    ASSERT_TRUE(seen);
    EXPECT_FLOAT_EQ(chart.Chart().m_fTimeConstant, ok ? 2.0f : 1.0f);
    EXPECT_EQ(chart.Chart().m_bAutoZero, ok ? 1 : 0);
    EXPECT_FALSE(chart.run().programMode);
    EXPECT_EQ(host.saves, ok ? 1 : 0) << boxTexts().join('|').toStdString();
  }
  kv::conditionHost().sink = {};
}

// The solvent dialog from a click on a bottle.
class SolventDialogTest : public StatusDialogsTest {
 protected:
  void clickBottle(int i) {
    QWidget* bottle = panel.control(Panel(int(Panel::Bottle1) + i));
    ASSERT_NE(bottle, nullptr);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(bottle, &press);
    QApplication::sendEvent(bottle, &release);
  }
  std::optional<plat::reg::Key> settings() {
    return plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Create);
  }
};

TEST_F(SolventDialogTest, ValuesTheirSettingsAndTheBottles) {
  settings()->setSz("SolventActual", "900,1500,300,2000");
  settings()->setSz("SolventTotal", "1000,2000,500,2000");
  // No "SolventLowerLimit": the dialog shows 0.
  bool seen = false;
  whenModal<CSolventDlg>(
      [](CSolventDlg& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("设置溶剂"));
        EXPECT_EQ(d.text(S::LowerLimit), QStringLiteral("0"));
        EXPECT_EQ(d.text(S::ActualB), QStringLiteral("1500"));
        EXPECT_FALSE(d.control(S::ActualB)->isEnabled());
        d.setText(S::TotalB, QStringLiteral("2500"));
        d.setText(S::LowerLimit, QStringLiteral("150"));
        d.setCheck(S::ResetB, 1);
        d.setCheck(S::ResetC, 1);
        d.setCheck(S::BlockAnalysis, 1);
        clickOk(d);
      },
      &seen);
  sandbox.prompter().push(plat::ui::IDYES);  // refill B
  sandbox.prompter().push(plat::ui::IDNO);   // but not C
  clickBottle(1);
  ASSERT_TRUE(seen);
  EXPECT_EQ(boxTexts(), (QStringList{QStringLiteral("你确认要重新设置溶剂B: 实际容量=总容量?"),
                                     QStringLiteral("你确认要重新设置溶剂C: 实际容量=总容量?")}));
  auto key = settings();
  EXPECT_EQ(key->getSz("SolventTotal"), "1000,2500,500,2000");
  EXPECT_EQ(key->getSz("SolventActual"), "900,2500,300,2000");
  EXPECT_EQ(key->getDword("SolventMask"), 1u);
  EXPECT_EQ(key->getSz("SolventLowerLimit"), "150");
  // The bottles show the volumes and the limit at once.
  EXPECT_EQ(model->solvent().actual(1), 2500);
  EXPECT_EQ(model->solvent().lowerLimit(), 150);

  seen = false;
  whenModal<CSolventDlg>(
      [](CSolventDlg& d) {
        EXPECT_EQ(d.check(S::BlockAnalysis), 1);
        EXPECT_EQ(d.check(S::StopPump), 0);
        EXPECT_EQ(d.check(S::ResetB), 0);  // the reset boxes are not kept
        clickCancel(d);
      },
      &seen);
  clickBottle(3);
  ASSERT_TRUE(seen);
}

// A capacity or lower limit that is not positive is refused with a message; the dialog stays
// open with that entry selected and the settings keep what they held.
TEST_F(SolventDialogTest, ACapacityOrLimitThatIsNotPositiveIsRefused) {
  settings()->setSz("SolventTotal", "1000,2000,500,2000");
  settings()->setSz("SolventLowerLimit", "100");
  bool seen = false;
  whenModal<CSolventDlg>(
      [](CSolventDlg& d) {
        const std::pair<S, const char*> wrong[] = {
            {S::TotalC, "-100"}, {S::TotalA, "0"}, {S::LowerLimit, "-1"}, {S::LowerLimit, "0"}};
        for (const auto& [edit, text] : wrong) {
          SCOPED_TRACE(text);
          d.setText(edit, QString::fromLatin1(text));
          clickOk(d);
          EXPECT_TRUE(d.isVisible());
          EXPECT_EQ(d.focusWidget(), d.control(edit));
          d.setText(edit, QStringLiteral("400"));
        }
        clickOk(d);
        EXPECT_FALSE(d.isVisible());
      },
      &seen);
  clickBottle(0);
  ASSERT_TRUE(seen);
  EXPECT_EQ(boxTexts(), QStringList(4, QStringLiteral("溶剂的总容量和溶剂下限必须大于0!")));
  EXPECT_EQ(settings()->getSz("SolventTotal"), "400,2000,400,2000");
  EXPECT_EQ(settings()->getSz("SolventLowerLimit"), "400");
}

// Each bottle shows its volume as "%d mL" beside its letter, red while below the lower limit,
// and follows what the pumps report and what the dialog sets.
TEST_F(SolventDialogTest, TheBottlesShowTheirVolumesRedWhileLow) {
  settings()->setSz("SolventActual", "900,50,2000,100");
  settings()->setSz("SolventLowerLimit", "100");
  model->LoadSolventSettings();
  auto volume = [this](int i) {
    return dynamic_cast<QLabel*>(panel.control(Panel(int(inst::solventOf(i)))));
  };
  auto red = [&](int i) { return volume(i)->styleSheet().contains(QStringLiteral("255,0,0")); };
  for (int i = 0; i < 4; ++i) {
    ASSERT_NE(volume(i), nullptr) << i;
    EXPECT_TRUE(volume(i)->isVisible() || !panel.isVisible());
  }
  EXPECT_EQ(volume(0)->text(), QStringLiteral("900 mL"));
  EXPECT_EQ(volume(1)->text(), QStringLiteral("50 mL"));
  EXPECT_EQ(volume(3)->text(), QStringLiteral("100 mL"));
  EXPECT_FALSE(red(0));
  EXPECT_TRUE(red(1));
  EXPECT_FALSE(red(3));  // exactly the limit is not below it

  // Pump A's seal counter: the first report sets the reference, the next one drains bottle A.
  model->OnPumpSealGlp(0, 10, 0, 0, 0);
  model->OnPumpSealGlp(0, 815, 0, 0, 0);
  EXPECT_EQ(volume(0)->text(), QStringLiteral("95 mL"));
  EXPECT_TRUE(red(0));

  // Bottle B refilled in the dialog.
  bool seen = false;
  whenModal<CSolventDlg>(
      [](CSolventDlg& d) {
        d.setCheck(S::ResetB, 1);
        clickOk(d);
      },
      &seen);
  sandbox.prompter().push(plat::ui::IDYES);
  clickBottle(1);
  ASSERT_TRUE(seen);
  EXPECT_EQ(volume(1)->text(), QStringLiteral("2000 mL"));
  EXPECT_FALSE(red(1));
}

// The extraction pump and the CMC unit installed and reporting; their pages send to the
// simulated instrument, whose capture is compared with the packets written out by hand.
class ProgramPagesTest : public ::testing::Test {
 protected:
  using G = CProgramPage::Control;
  using M = CCmcPage::Control;
  using V = CCmcOvenPage::Control;

  ProgramPagesTest() {
    plugPanelSettingsDialogs();
    kv::InstCondRecord& c = *host.record;
    c.UpperPressure = 25.0f;
    c.ExtractFlow = 1.0f;
    c.CmcFlow = 1.0f;
    c.CmcUpperPressure = 25.0f;
    c.CmcOvenTemp = 30.0f;
    cmcReports(0);
  }
  ~ProgramPagesTest() override { CSetVuMainView::settingsDialogs() = {}; }
  // Pump C and the CMC unit report (the CMC oven in `ovenState`): their buttons come alive.
  void cmcReports(int ovenState) {
    model->OnPumpStatus(2, 0, 0, 0, 0);
    model->OnCmcStatus(30000, 0, 0, 0, 0, 0, 0, ovenState);
    model->onLivenessTimer();
  }
  void click(Panel id) {
    auto* b = dynamic_cast<QPushButton*>(panel.control(id));
    ASSERT_TRUE(b && b->isEnabled());
    b->click();
  }
  void acquiring(bool on) {
    rig.acquiring = on;
    host.acquiring = on;
  }
  QStringList boxTexts() {
    QStringList out;
    for (const auto& b : sandbox.prompter().boxes()) out << b.text;
    return out;
  }

  kvtest::Sandbox sandbox;
  kvtest::SimRig rig;
  testing_inst::FakeClock clock{100000};
  testing_inst::RecordingStatusHost host;
  std::shared_ptr<inst::StatusModel> model = std::make_shared<inst::StatusModel>(
      clock, host, inst::PanelModules{.extractionPump = true, .cmcUnit = true});
  CSetVuMainView panel{model};
};

using Capture = std::vector<std::string>;

// OK sends the extraction pump's limits and flow and keeps the page in the project; Cancel
// after "设置" keeps only the limits it sent.
TEST_F(ProgramPagesTest, TheExtractionPumpsButtonOpensItsPageAloneAndKeepsWhatWasSent) {
  bool seen = false;
  whenModal<CExtractPumpPage>(
      [](CExtractPumpPage& p) {
        EXPECT_EQ(p.window()->windowTitle(), QStringLiteral("设置萃取泵"));
        EXPECT_EQ(p.text(G::Flow).toDouble(), 1.0);
        EXPECT_TRUE(p.control(G::HighLimit)->isVisible());  // alone, its limits are its own
        p.setText(G::Flow, QStringLiteral("2.0"));
        clickOk(p);
      },
      &seen);
  click(Panel::ExtractSettings);
  ASSERT_TRUE(seen);
  EXPECT_EQ(rig.capture(), (Capture{"20 C2 20 F1 03 00 00 00 00 00 00 00 A8 61 00 00",
                                    "20 C2 20 25 01 00 00 00 D0 07 00 00 00 00 00 00"}));
  EXPECT_FLOAT_EQ(host.record->ExtractFlow, 2.0f);
  EXPECT_EQ(host.saves, 1);

  rig.clearCapture();
  seen = false;
  whenModal<CExtractPumpPage>(
      [](CExtractPumpPage& p) {
        p.setText(G::Flow, QStringLiteral("4.0"));
        p.setText(G::HighLimit, QStringLiteral("30"));
        p.controlAs<QPushButton>(G::SetLimits)->click();
        clickCancel(p);
      },
      &seen);
  click(Panel::ExtractSettings);
  ASSERT_TRUE(seen);
  EXPECT_EQ(rig.capture(), (Capture{"20 C2 20 55 03 00 00 00 00 00 00 00 30 75 00 00"}));
  EXPECT_FLOAT_EQ(host.record->UpperPressure, 30.0f);
  EXPECT_FLOAT_EQ(host.record->ExtractFlow, 2.0f);
  EXPECT_EQ(host.saves, 2);

  // Cancel with nothing sent leaves the project as it is.
  seen = false;
  whenModal<CExtractPumpPage>(
      [](CExtractPumpPage& p) {
        p.setText(G::HighLimit, QStringLiteral("35"));
        clickCancel(p);
      },
      &seen);
  click(Panel::ExtractSettings);
  ASSERT_TRUE(seen);
  EXPECT_FLOAT_EQ(host.record->UpperPressure, 30.0f);
  EXPECT_EQ(host.saves, 2);
  EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join('|').toStdString();
}

// The CMC page: the valves, flow and limits go to the CMC unit; a changed work mode is written
// to the audit trail with the modes counted from 1.
TEST_F(ProgramPagesTest, TheCmcPumpsButtonSendsItsPageAndLogsAChangedWorkMode) {
  bool seen = false;
  whenModal<CCmcPage>(
      [](CCmcPage& p) {
        EXPECT_EQ(p.window()->windowTitle(), QStringLiteral("设置CMC"));
        p.setText(G::Flow, QStringLiteral("1.5"));
        p.setText(G::HighLimit, QStringLiteral("20"));
        p.controlAs<QComboBox>(M::TenPort)->setCurrentIndex(1);  // LOAD
        p.controlAs<QRadioButton>(G::Mode1)->click();
        EXPECT_TRUE(p.control(G::Add)->isEnabled());
        clickOk(p);
      },
      &seen);
  click(Panel::CmcSettings);
  ASSERT_TRUE(seen);
  EXPECT_EQ(rig.capture(), (Capture{"20 E0 20 6E 03 00 00 00 00 00 00 00 20 4E 00 00",
                                    "20 E0 20 FC 01 00 01 00 DC 05 00 00 00 00 00 00"}));
  const kv::InstCondRecord& c = *host.record;
  EXPECT_FLOAT_EQ(c.CmcFlow, 1.5f);
  EXPECT_FLOAT_EQ(c.CmcUpperPressure, 20.0f);
  EXPECT_EQ(c.TenPortValve, 1);
  EXPECT_EQ(c.SixPortValve, 0);
  EXPECT_EQ(c.CmcWorkMode, 1);
  EXPECT_EQ(host.saves, 1);
  ASSERT_EQ(host.audit.size(), 1u);
  EXPECT_EQ(host.audit[0].first, 4);
  EXPECT_EQ(plat::gbkToUtf8(host.audit[0].second), "CMC泵模式切换：从模式1 至模式2");

  // Cancel: nothing kept, nothing logged.
  seen = false;
  whenModal<CCmcPage>(
      [](CCmcPage& p) {
        p.controlAs<QRadioButton>(G::Mode0)->click();
        clickCancel(p);
      },
      &seen);
  click(Panel::CmcSettings);
  ASSERT_TRUE(seen);
  EXPECT_EQ(host.record->CmcWorkMode, 1);
  EXPECT_EQ(host.saves, 1);
  EXPECT_EQ(host.audit.size(), 1u);
}

// After the CMC page's OK the chart beside the panel holds the project's record with the new
// work mode; after Cancel it is not touched.
TEST_F(ProgramPagesTest, TheCmcPagesOkGivesTheChartBesideThePanelTheProjectsRecord) {
  kv::CDrawPicView chart;
  panel.setChartView(&chart);
  host.project.setProjectName("cmc run");
  bool seen = false;
  whenModal<CCmcPage>(
      [](CCmcPage& p) {
        p.controlAs<QRadioButton>(G::Mode1)->click();
        clickCancel(p);
      },
      &seen);
  click(Panel::CmcSettings);
  ASSERT_TRUE(seen);
  EXPECT_EQ(plat::getField(chart.Chart().m_Record.ProjectName), "");

  seen = false;
  whenModal<CCmcPage>(
      [](CCmcPage& p) {
        p.setText(G::Flow, QStringLiteral("1.5"));
        p.controlAs<QRadioButton>(G::Mode1)->click();
        clickOk(p);
      },
      &seen);
  click(Panel::CmcSettings);
  ASSERT_TRUE(seen);
  const kv::AnalysisRecord& shown = chart.Chart().m_Record;
  EXPECT_EQ(plat::getField(shown.ProjectName), "cmc run");
  EXPECT_EQ(shown.InstCond.CmcWorkMode, 1);
  EXPECT_FLOAT_EQ(shown.InstCond.CmcFlow, 1.5f);
}

// The CMC oven page shows the oven the unit reports; OK sends the temperature and the start
// switch and keeps them in the project (so a restart finds them).
TEST_F(ProgramPagesTest, TheCmcOvenButtonShowsTheOvenAndKeepsItsSettings) {
  cmcReports(1);
  bool seen = false;
  whenModal<CCmcOvenPage>(
      [](CCmcOvenPage& p) {
        EXPECT_EQ(p.window()->windowTitle(), QStringLiteral("设置CMC柱箱参数"));
        EXPECT_TRUE(p.ovenButton()->isChecked());
        EXPECT_EQ(p.text(V::OvenTemp).toDouble(), 30.0);
        p.setText(V::OvenTemp, QStringLiteral("45.5"));
        p.controlAs<QCheckBox>(V::AutoStart)->setChecked(true);
        clickOk(p);
      },
      &seen);
  click(Panel::CmcOven);
  ASSERT_TRUE(seen);
  EXPECT_EQ(rig.capture(), (Capture{"20 E0 2A 0C C7 01 00 00 01 00 00 00 00 00 00 00"}));
  EXPECT_FLOAT_EQ(host.record->CmcOvenTemp, 45.5f);
  EXPECT_EQ(host.record->CmcOvenAutoStart, 1);
  EXPECT_EQ(host.saves, 1);

  rig.clearCapture();
  cmcReports(0);
  seen = false;
  whenModal<CCmcOvenPage>(
      [](CCmcOvenPage& p) {
        EXPECT_FALSE(p.ovenButton()->isChecked());
        p.setText(V::OvenTemp, QStringLiteral("50"));
        clickCancel(p);
      },
      &seen);
  click(Panel::CmcOven);
  ASSERT_TRUE(seen);
  EXPECT_TRUE(rig.capture().empty());
  EXPECT_FLOAT_EQ(host.record->CmcOvenTemp, 45.5f);
  EXPECT_EQ(host.saves, 1);
}

// While a channel acquires, OK of each page says so (62433) and sends nothing; the project
// keeps what was confirmed.
TEST_F(ProgramPagesTest, DuringAnAcquisitionThePagesSendNothing) {
  acquiring(true);
  const struct {
    Panel button;
    std::function<void()> expectOpened;
  } pages[] = {
      {Panel::ExtractSettings, [] { ASSERT_NE(modalAs<CExtractPumpPage>(), nullptr); }},
      {Panel::CmcSettings, [] { ASSERT_NE(modalAs<CCmcPage>(), nullptr); }},
      {Panel::CmcOven, [] { ASSERT_NE(modalAs<CCmcOvenPage>(), nullptr); }},
  };
  int saves = 0;
  for (const auto& page : pages) {
    SCOPED_TRACE(int(page.button));
    bool seen = false;
    whenModal<plat::ui::PropertyPage>(
        [&](plat::ui::PropertyPage& p) {
          page.expectOpened();
          clickOk(p);
        },
        &seen);
    click(page.button);
    ASSERT_TRUE(seen);
    EXPECT_EQ(host.saves, ++saves);
  }
  EXPECT_TRUE(rig.capture().empty());
  EXPECT_EQ(boxTexts(), QStringList(3, QStringLiteral("正在进样, 没有发送最新设置数据至仪器!")));
}

}  // namespace
