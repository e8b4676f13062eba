// Dialog 263 through its controls, and the port-settings command against the simulated
// instrument: what reaches the wire, what is stored, when the link is opened again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <functional>

#include "app/acquisition_frame.h"
#include "app/comm_settings_dlg.h"
#include "app/main_frame.h"
#include "app/serial_instrument_link.h"
#include "app/zelo_app.h"
#include "display/ui/draw_pic_view.h"
#include "instrument/packet_dispatch.h"
#include "plat/core/settings.h"
#include "plat/ui/text.h"
#include "sim/instrument_model.h"
#include "tests/app/pty_instrument.h"
#include "tests/support/scoped_env.h"
#include "tests/ui/qt_test_env.h"

namespace {

using namespace std::chrono_literals;
using C = CCommSetDlg::Control;
using plat::reg::Open;
using plat::ui::qstr;

// Opens the key anew on each call and creates it when absent, so a test can prepare values before
// the program starts and later read what has just been stored.
std::optional<plat::reg::Key> settings() {
  return plat::reg::openKey(plat::SettingsKeys::settings(), Open::Create);
}

QComboBox* combo(CCommSetDlg& dlg, C id) { return dlg.controlAs<QComboBox>(id); }

// A null box gives an empty list, so a control that is not found shows up as a failed comparison
// instead of a crash.
QStringList items(QComboBox* box) {
  QStringList out;
  for (int i = 0; box && i < box->count(); ++i) out << box->itemText(i);
  return out;
}

// The assertion returns from this helper only; the calling test records the failure and goes on.
void clickOk(QDialog& dlg) {
  auto* box = dlg.findChild<QDialogButtonBox*>();
  ASSERT_NE(box, nullptr);
  box->button(QDialogButtonBox::Ok)->click();
}

// Runs `answer` on the modal dialog once it is up.
void whenModal(std::function<void(QDialog&)> answer) {
  // Must be queued before the call that opens the dialog, because that call does not return until
  // the dialog closes. The zero timer fires in the dialog's own event loop, after whenModal has
  // returned, which is why `answer` is copied into the lambda.
  QTimer::singleShot(0, [answer] {
    auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr) << "no dialog opened";
    answer(*dlg);
  });
}

// Stores one instrument type as a subkey of the device key, where the dialog looks for its list.
// With a null `sps` the "SPS" value is left out altogether, which is how a type without speeds of
// its own is set up.
void addType(const char* sub, const char* name, int id, const char* sps) {
  auto k = plat::reg::openKey(plat::SettingsKeys::device() + "\\" + sub, Open::Create);
  k->setSz("name", name);
  k->setDword("id", std::uint32_t(id));
  if (sps) k->setSz("SPS", sps);
}

class CommDialogTest : public ::testing::Test {
 protected:
  // serialDevices() hands out a reference to a function shared by the whole process, so it is
  // saved here and put back in the destructor; otherwise the next test would see this one's ports.
  CommDialogTest() { saved_ = CCommSetDlg::serialDevices(); }
  ~CommDialogTest() override { CCommSetDlg::serialDevices() = saved_; }
  void devices(std::vector<std::string> paths) {
    // The paths are copied into the function, since it is called after devices() has returned.
    CCommSetDlg::serialDevices() = [paths] { return paths; };
  }
  kvtest::Sandbox box;
  std::function<std::vector<std::string>()> saved_;
};

TEST_F(CommDialogTest, AStoredPortThatIsNotPresentIsReportedAndTheFirstPortChosen) {
  devices({"/dev/ttyS0", "/dev/ttyS2"});
  CCommSetDlg dlg(0, false, false);
  // A device /dev/ttyS<n> is offered as COM<n+1>. Port 2 would therefore be /dev/ttyS1, which lies
  // between the two devices listed and is not present.
  dlg.SetPort(2);
  dlg.show();
  ASSERT_EQ(box.prompter().boxes().size(), 1u);
  EXPECT_EQ(box.prompter().boxes()[0].text, qstr(62226));
  EXPECT_EQ(box.prompter().boxes()[0].caption, qstr(62227));
  EXPECT_EQ(items(combo(dlg, C::Port)),
            (QStringList{"COM1", "COM3", plat::ui::qtext("dlg.263.simulator")}));
  EXPECT_EQ(combo(dlg, C::Port)->currentText(), "COM1");
  clickOk(dlg);
  EXPECT_EQ(dlg.GetPort(), 1);
  EXPECT_EQ(settings()->getDword("COMM"), 1u);
  EXPECT_EQ(settings()->getSz("CommDevice"), std::optional<std::string>(""));
}

TEST_F(CommDialogTest, TheNoPortEntrySelectsNothingAndConfirmsPortZero) {
  devices({"/dev/ttyS0"});
  CCommSetDlg dlg(0, false, false);
  dlg.SetPort(0);
  dlg.show();
  EXPECT_TRUE(box.prompter().boxes().empty());
  // Port 0 matches no entry either, but unlike a missing port it brings no message and no fallback
  // to the first one. The empty selection is then confirmed as 0.
  EXPECT_EQ(combo(dlg, C::Port)->currentIndex(), -1);
  clickOk(dlg);
  EXPECT_EQ(settings()->getDword("COMM"), 0u);
}

TEST_F(CommDialogTest, ADeviceOrTheSimulatorIsStoredAsTheDeviceAndKeepsThePortNumber) {
  devices({"/dev/ttyS0", "/dev/ttyUSB0"});
  CCommSetDlg dlg(0, false, false);
  dlg.SetPort(1);
  dlg.show();
  QComboBox* port = combo(dlg, C::Port);
  EXPECT_EQ(items(port),
            (QStringList{"COM1", "/dev/ttyUSB0", plat::ui::qtext("dlg.263.simulator")}));
  // Entry 1 is a path without a COM number. Choosing it changes only the stored device, while COMM
  // keeps the 1 given to SetPort.
  port->setCurrentIndex(1);
  clickOk(dlg);
  EXPECT_EQ(dlg.GetDevice(), "/dev/ttyUSB0");
  EXPECT_EQ(settings()->getDword("COMM"), 1u);
  EXPECT_EQ(settings()->getSz("CommDevice"), std::optional<std::string>("/dev/ttyUSB0"));

  // A device kept in the settings is the one selected when the dialog opens again.
  CCommSetDlg again(0, false, false);
  again.SetPort(1);
  // The device goes before the port number: COM1 is present and port 1 is set, yet the simulator's
  // entry is selected. What is stored is the word "sim", not the entry's text, which comes from
  // the language strings.
  again.SetDevice("sim");
  again.show();
  EXPECT_EQ(combo(again, C::Port)->currentText(), plat::ui::qtext("dlg.263.simulator"));
  clickOk(again);
  EXPECT_EQ(settings()->getSz("CommDevice"), std::optional<std::string>("sim"));
}

TEST_F(CommDialogTest, TheTypesSpeedsAreOfferedAndAnotherTypeKeepsThem) {
  devices({"/dev/ttyS0"});
  addType("A", "Type A", 17, "10,20,40");
  // Type B has no speeds of its own, so after the change to it the list still holds 10, 20 and 40
  // from Type A, and index 2 picks 40.
  addType("B", "Type B", 18, nullptr);
  CCommSetDlg dlg(0, false, false);
  dlg.SetInstType(17);
  dlg.SetSampleRates(20, 50, 50);
  dlg.show();
  QComboBox* type = combo(dlg, C::Type);
  EXPECT_EQ(items(type), (QStringList{"Type A", "Type B"}));
  EXPECT_EQ(type->currentText(), "Type A");
  EXPECT_EQ(items(combo(dlg, C::Speed1)), (QStringList{"10", "20", "40"}));
  EXPECT_EQ(combo(dlg, C::Speed1)->currentText(), "20");
  type->setCurrentIndex(1);
  // Qt emits activated() only for a choice made by the user, not for setCurrentIndex(), so the
  // signal is sent by hand to run the dialog's handling of a new type.
  emit type->activated(1);  // as the analyst picks it
  EXPECT_EQ(dlg.GetInstType(), 18);
  EXPECT_EQ(items(combo(dlg, C::Speed1)), (QStringList{"10", "20", "40"}));
  combo(dlg, C::Speed1)->setCurrentIndex(2);
  clickOk(dlg);
  EXPECT_EQ(settings()->getDword("Type"), 18u);
  EXPECT_EQ(settings()->getDword("Sample1"), 40u);
  EXPECT_EQ(dlg.GetSampleRate(0), 40);
}

TEST_F(CommDialogTest, WithoutTheDeviceKeyTheOwnInstrumentIsTheOneType) {
  devices({"/dev/ttyS0"});
  CCommSetDlg dlg(0, false, false);
  dlg.SetInstType(32);
  dlg.show();
  EXPECT_EQ(items(combo(dlg, C::Type)), QStringList{"KV7400"});
  // The 32 set above matches no entry; once the dialog is shown, the id of the single type offered
  // has replaced it.
  EXPECT_EQ(dlg.GetInstType(), 17);
  EXPECT_EQ(items(combo(dlg, C::Speed1)), (QStringList{"5", "10", "25", "50", "100"}));
}

TEST_F(CommDialogTest, AStoredSpeedThatIsNotOfferedIsKept) {
  devices({"/dev/ttyS0"});
  CCommSetDlg dlg(0, false, false);
  dlg.SetSampleRates(33, 50, 50);
  dlg.show();
  // 33 is not among the speeds offered, so nothing is selected. OK with an empty selection must
  // leave the old value alone instead of storing a blank or the first entry.
  EXPECT_EQ(combo(dlg, C::Speed1)->currentIndex(), -1);
  clickOk(dlg);
  EXPECT_EQ(dlg.GetSampleRate(0), 33);
  EXPECT_EQ(settings()->getDword("Sample1"), 33u);
}

TEST_F(CommDialogTest, OneChannelIsShorterAndWritesOnlyItsStationsSpeed) {
  devices({"/dev/ttyS0"});
  // The dialog with all its rows, kept open as the measure for the height of the shorter one.
  CCommSetDlg full(0, true, true);
  full.show();
  EXPECT_TRUE(combo(full, C::Speed3)->isVisible());
  EXPECT_EQ(full.labelOf(C::Speed1)->text(), "通道1采样速度:");
  // The station counts from 0 here: 0 belongs to "Sample1" and 1 to "Sample2".
  for (int station : {0, 1}) {
    SCOPED_TRACE(station);
    // Each round starts without stored values. Otherwise the "Sample1" written for station 0 would
    // still be there in the second round and fail the check that station 1 leaves it alone.
    plat::reg::Store::user()->deleteKey(plat::SettingsKeys::settings());
    CCommSetDlg one(station, false, false);
    one.SetSampleRates(50, 50, 50);
    one.show();
    for (C id : {C::Speed2, C::Speed3, C::StartTogether, C::Speed2Label, C::Speed2Unit,
                 C::Speed3Label, C::Speed3Unit})
      EXPECT_FALSE(one.control(id)->isVisible()) << int(id);
    EXPECT_EQ(one.labelOf(C::Speed1)->text(), "采样速度:");
    // The two hidden rows (and the check box) no longer take room.
    EXPECT_GE(full.height() - one.height(),
              combo(full, C::Speed2)->height() + combo(full, C::Speed3)->height());
    // Both stations edit their speed in the first row; only the name it is stored under differs.
    combo(one, C::Speed1)->setCurrentIndex(combo(one, C::Speed1)->findText("25"));
    clickOk(one);
    auto k = settings();
    EXPECT_EQ(k->getDword(station == 0 ? "Sample1" : "Sample2"), 25u);
    // This tests whether a value exists at all, not whether it is zero: the other station's speed
    // must not be written.
    EXPECT_FALSE(k->getDword(station == 0 ? "Sample2" : "Sample1"));
    EXPECT_FALSE(k->getDword("Sample3"));
  }
}

// KVTEST_SHOTS=<folder> keeps a picture of the dialog in both languages, for a look.
TEST_F(CommDialogTest, PicturesForALook) {
  const QString folder = qEnvironmentVariable("KVTEST_SHOTS");
  if (folder.isEmpty()) GTEST_SKIP() << "KVTEST_SHOTS not set";
  devices({"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyUSB0"});
  addType("A", "KV7400", 17, "10,20,40,50");
  addType("B", "UV-2000", 18, nullptr);
  for (const char* lang : {"zh", "en"}) {
    // The language is loaded before the dialog is built, so that the dialog takes its texts from
    // it.
    plat::strings().loadLanguage(
        std::string(lang) == "zh" ? plat::Language::Chinese : plat::Language::English,
        std::string(KV_BUILD_DIR) + "/share/kv7400/lang");
    for (bool all : {false, true}) {
      CCommSetDlg dlg(0, all, all);
      dlg.SetInstType(17);
      dlg.show();
      // Gives the dialog time to be laid out and painted before it is grabbed.
      kvtest::pump(50);
      // Four pictures in all, from comm_zh_one.png to comm_en_all.png.
      dlg.grab().save(folder +
                      QStringLiteral("/comm_%1_%2.png").arg(lang).arg(all ? "all" : "one"));
    }
  }
}

// ---- the command, against the simulated instrument ----

class PortSettingsTest : public ::testing::Test {
 protected:
  // KV7400_SERIAL is removed so that a value from the shell running the tests does not reach the
  // program.
  PortSettingsTest() {
    ::unsetenv("KV7400_SERIAL");
    saved_ = CCommSetDlg::serialDevices();
    CCommSetDlg::serialDevices() = [] { return std::vector<std::string>{"/dev/ttyS0"}; };
  }
  // The program is shut down first, while its hooks and the sandbox still exist; then the shared
  // hooks are put back and the remaining events are run. `main` is null when the program never
  // came up.
  ~PortSettingsTest() override {
    if (main) main->close();
    app.ExitInstance();
    CZeloApp::frameWiring() = nullptr;
    CCommSetDlg::serialDevices() = saved_;
    kvtest::pump();
  }
  // The program on the real kv7400-sim, which writes what it hears to `capture`.
  void startOnSimulator(int station) {
    // Set before InitInstance, because the wiring function reads it through `this` only when it is
    // called for the new frame.
    capture = box.path().toStdString() + "/capture.txt";
    settings()->setSz("CommDevice", "sim");
    CZeloApp::frameWiring() = [this, station](CMainFrame& f) {
      SerialInstrumentLink::SimulatorSetup setup;
      setup.executable = std::string(KV_BUILD_DIR) + "/sim/kv7400-sim";
      setup.extraArgs = {"--capture", capture};
      f.setInstrumentLink(std::make_unique<SerialInstrumentLink>(station, setup));
    };
    // Station 2 is chosen by the command-line switch, and station 1 is what the program takes
    // without one. If this fails, `main` stays null and the helper returns.
    ASSERT_TRUE(app.InitInstance(station == 2 ? QStringList{"channel2"} : QStringList{}));
    main = app.mainWnd();
  }
  // How often the capture holds this payload (written out by hand, in the capture's hex).
  int heard(const char* hex) const {
    // The simulator is still writing the file, so it is read from the start on every call. A file
    // that is not there yet counts as 0, which lets the tests poll with pumpUntil.
    QFile file(QString::fromStdString(capture));
    if (!file.open(QIODevice::ReadOnly)) return 0;
    int n = 0;
    // Only the end of a line is compared, so whatever the capture puts before the payload does not
    // matter, and the added space makes the match begin at a whole byte. A line only partly
    // written is found on a later call.
    while (!file.atEnd())
      if (file.readLine().trimmed().endsWith(QByteArray(" ") + hex)) ++n;
    return n;
  }
  // The answer is queued before the command is sent, since the command runs the modal dialog. On
  // return the dialog has been confirmed, so the tests can check the settings at once. Without
  // `change` the dialog is accepted as it opened.
  void confirmPortSettings(std::function<void(CCommSetDlg&)> change = {}) {
    whenModal([change](QDialog& d) {
      // The cast to a reference throws if some other dialog has come up, so OK is never pressed on
      // the wrong one.
      auto& dlg = dynamic_cast<CCommSetDlg&>(d);
      if (change) change(dlg);
      clickOk(dlg);
    });
    plat::ui::sendCommand(main, plat::ui::Cmd::PortSettings);
  }

  // Declared before `app` and so destroyed after it: the program goes away while its sandbox still
  // stands.
  kvtest::Sandbox box;
  std::function<std::vector<std::string>()> saved_;
  std::string capture;
  CZeloApp app;
  // Borrowed from `app`, not owned; null until startOnSimulator or the test itself sets it.
  CMainFrame* main = nullptr;
};

// The fifth byte is the rate: 0x32 is 50 here and 0x14 is 20 below. The second byte tells the
// modules apart, 0x70 for station 1 and 0x71 for station 2.
constexpr const char* kRate50Station1 = "20 70 25 18 32 00 00 00 00 00 00 00 00 00 00 00";
constexpr const char* kRate20Station2 = "20 71 25 35 14 00 00 00 00 00 00 00 00 00 00 00";

TEST_F(PortSettingsTest, ConfirmingUnchangedSettingsSendsTheRateAgainOnTheSameLink) {
  // With 17 already stored, the one type the dialog offers is the current one, so OK changes
  // nothing.
  settings()->setDword("Type", 17);
  startOnSimulator(1);
  ASSERT_TRUE(kvtest::pumpUntil([&] { return heard(kRate50Station1) == 1; }, 5s));
  auto* link = static_cast<SerialInstrumentLink*>(main->instrumentLink());
  // The simulator is a process belonging to the link. The same process id after the dialog shows
  // that the link was not closed and opened again.
  const pid_t sim = link->simulator()->pid();
  confirmPortSettings();
  EXPECT_TRUE(kvtest::pumpUntil([&] { return heard(kRate50Station1) == 2; }, 3s));
  EXPECT_EQ(link->simulator()->pid(), sim);
  EXPECT_EQ(main->m_nLinkType, 17);
}

TEST_F(PortSettingsTest, StationTwoSendsItsOwnRateToItsOwnModule) {
  settings()->setDword("Type", 17);
  // Stored before the start, so that the first rate packet already carries 20.
  settings()->setDword("Sample2", 20);
  startOnSimulator(2);
  ASSERT_TRUE(kvtest::pumpUntil([&] { return heard(kRate20Station2) == 1; }, 5s));
  confirmPortSettings();
  EXPECT_TRUE(kvtest::pumpUntil([&] { return heard(kRate20Station2) == 2; }, 3s));
  EXPECT_EQ(main->GetSampleRate(1), 20);
}

TEST_F(PortSettingsTest, StoringTypeSeventeenKeepsTheAddressOfTheCommands) {
  startOnSimulator(1);  // "Type" not stored: the link type is 32
  ASSERT_EQ(main->m_nLinkType, 32);
  ASSERT_TRUE(kvtest::pumpUntil([&] { return heard(kRate50Station1) == 1; }, 5s));
  // With no device key the dialog offers only id 17, so plain OK moves the link type from 32 to
  // 17.
  confirmPortSettings();  // the own instrument, id 17
  EXPECT_EQ(main->m_nLinkType, 17);
  EXPECT_EQ(settings()->getDword("Type"), 17u);
  // The address must not follow the type: the packets expected here begin with 0x20 both before
  // and after the change.
  EXPECT_EQ(GetInstAddress(), 0x20);
  EXPECT_TRUE(kvtest::pumpUntil([&] { return heard(kRate50Station1) >= 2; }, 3s));
  // The detector's start-up packet still opens the acquisition window.
  for (auto& [key, frame] : main->m_mapChannelWnd)
    if (frame) frame->close();
  kvtest::pump();
  // Emptied so that the window found below comes from OpenStartupAcqWindow and is not one left
  // from the start.
  main->m_mapChannelWnd.clear();
  main->OpenStartupAcqWindow();
  EXPECT_TRUE(main->m_mapChannelWnd.count(inst::PacketDispatcher::kDetectorKey));
}

TEST_F(PortSettingsTest, ANewRateReachesTheIdleWindowsAndTheDetector) {
  settings()->setDword("Type", 17);
  startOnSimulator(1);
  ASSERT_TRUE(kvtest::pumpUntil([&] { return heard(kRate50Station1) == 1; }, 5s));
  ASSERT_TRUE(main->m_mapChannelWnd.count(inst::PacketDispatcher::kDetectorKey));
  auto* frame = dynamic_cast<CDblChlChildFrame*>(
      main->m_mapChannelWnd[inst::PacketDispatcher::kDetectorKey].data());
  ASSERT_NE(frame, nullptr);
  auto* view = dynamic_cast<kv::CDrawPicView*>(frame->GetChartView());
  ASSERT_NE(view, nullptr);
  // The chart holds the time between samples in milliseconds, not the rate: 1000 / 50 = 20 now,
  // and 1000 / 10 = 100 after the change.
  EXPECT_EQ(view->chart()->GetSamplingValue(), 20);
  confirmPortSettings([](CCommSetDlg& dlg) {
    QComboBox* speed = dlg.controlAs<QComboBox>(C::Speed1);
    speed->setCurrentIndex(speed->findText("10"));
  });
  EXPECT_EQ(main->m_nSampleRate, 10);
  EXPECT_EQ(main->GetSampleRate(0), 10);
  EXPECT_EQ(view->chart()->GetSamplingValue(), 100);
  EXPECT_EQ(settings()->getDword("Sample1"), 10u);
  // 0x0a is the new rate, 10. The packet is awaited because it reaches the capture through another
  // process, while the checks above hold as soon as the dialog has closed.
  EXPECT_TRUE(kvtest::pumpUntil(
      [&] { return heard("20 70 25 40 0a 00 00 00 00 00 00 00 00 00 00 00") == 1; }, 3s));
}

// Two instruments on two pseudo-terminals: choosing the other one reopens the link there.
TEST_F(PortSettingsTest, AChangedPortReopensTheLinkAndTheModulesReportAgain) {
  kvtest::PtyInstrument first(kvtest::quietInstrument()), second(kvtest::quietInstrument());
  ASSERT_TRUE(first.ok() && second.ok());
  settings()->setDword("Type", 17);
  settings()->setSz("CommDevice", first.path());
  CCommSetDlg::serialDevices() = [&] { return std::vector<std::string>{second.path()}; };
  CZeloApp::frameWiring() = [](CMainFrame& f) {
    // No simulator setup is passed, so the link opens the device named in the settings, here the
    // first terminal.
    f.setInstrumentLink(std::make_unique<SerialInstrumentLink>(1));
  };
  ASSERT_TRUE(app.InitInstance({}));
  main = app.mainWnd();
  ASSERT_TRUE(main->instrumentLink()->isOpen());
  const auto status = sim::InstrumentModel::payload(0xC0, 0x80, {});
  // A status from 0xC0 marks module 0 alive, which proves that the first line is being read before
  // the port is changed.
  first.host().sendBurst({status});
  ASSERT_TRUE(kvtest::pumpUntil([&] { return main->IsModuleAlive(0); }, 3s));

  confirmPortSettings([&](CCommSetDlg& dlg) {
    QComboBox* port = dlg.controlAs<QComboBox>(C::Port);
    port->setCurrentIndex(port->findText(QString::fromStdString(second.path())));
  });
  EXPECT_EQ(settings()->getSz("CommDevice"), std::optional<std::string>(second.path()));
  // The new line carries the rate packet and what the modules report.
  EXPECT_TRUE(kvtest::pumpUntil([&] { return second.host().capturedCount() > 0; }, 3s));
  // Taken once the link has moved. If the count is the same at the end, nothing more was written
  // to the old line.
  const std::size_t before = first.host().capturedCount();
  // 0xC1 is module 1, which never reported on the first line, so only the second one can make it
  // alive.
  second.host().sendBurst({sim::InstrumentModel::payload(0xC1, 0x80, {})});
  EXPECT_TRUE(kvtest::pumpUntil([&] { return main->IsModuleAlive(1); }, 3s));
  EXPECT_EQ(first.host().capturedCount(), before);
}

}  // namespace

namespace {

// The channel switches: switching channel 1 off closes its window, which leaves the
// channel-window map; channel 2 has none to close.
TEST_F(PortSettingsTest, SwitchingAChannelOffClosesItsFirstWindow) {
  settings()->setDword("Type", 17);
  startOnSimulator(1);
  ASSERT_TRUE(main->m_mapChannelWnd.count(inst::PacketDispatcher::kDetectorKey));
  // The fallback is the wrong answer in each of these checks, so a command that reports no check
  // state fails instead of passing by chance.
  EXPECT_TRUE(main->queryCommand(plat::ui::Cmd::ChannelSwitch1).checked.value_or(false));
  EXPECT_FALSE(main->queryCommand(plat::ui::Cmd::ChannelSwitch2).checked.value_or(true));

  main->route(plat::ui::Cmd::ChannelSwitch2);  // on: nothing closes
  // A QPointer turns null when its window is deleted, so the check after the switch can tell a
  // window that is gone from one still open.
  const QPointer<plat::ui::ChildFrame> window =
      main->m_mapChannelWnd[inst::PacketDispatcher::kDetectorKey];
  // This is the step that could close the wrong window: channel 2 has none, and that of channel 1
  // must stay visible.
  main->route(plat::ui::Cmd::ChannelSwitch2);  // off: no window of channel 2
  kvtest::pump();
  EXPECT_TRUE(window && window->isVisible());

  // The instrument keeps sending, so a new window may open at once: the first one is gone.
  const QPointer<plat::ui::ChildFrame> first =
      main->m_mapChannelWnd[inst::PacketDispatcher::kDetectorKey];
  main->route(plat::ui::Cmd::ChannelSwitch1);
  kvtest::pump();
  EXPECT_FALSE(main->queryCommand(plat::ui::Cmd::ChannelSwitch1).checked.value_or(true));
  EXPECT_TRUE(first.isNull() || !first->isVisible());
  EXPECT_NE(main->m_mapChannelWnd[inst::PacketDispatcher::kDetectorKey], first);
}

}  // namespace
