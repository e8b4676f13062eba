// The main frame on the instrument link: payloads reach it in order through queued calls,
// commands leave paced through the Qt timer, the watchdog drops the link indicator after 10 s
// of silence, and the real simulated instrument is started, heard and stopped.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QEventLoop>
#include <QFile>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "audit/audit_log.h"
#include "app/instrument_link.h"
#include "app/main_frame.h"
#include "app/serial_instrument_link.h"
#include "instrument/ui/serial_monitor_dlg.h"
#include "plat/ui/command.h"
#include "instrument/inst_commands.h"
#include "instrument/inst_packet.h"
#include "plat/core/files.h"
#include "plat/core/folders.h"
#include "plat/core/gbk.h"
#include "plat/core/settings.h"
#include "plat/core/strings.h"
#include "plat/ui/text.h"
#include "plat/ui/window_registry.h"
#include "sim/instrument_model.h"
#include "sim/scenario.h"
#include "sim/sim_host.h"
#include "tests/app/pty_instrument.h"
#include "tests/instrument/fake_time.h"
#include "tests/ui/qt_test_env.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using SteadyClock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A main frame that records what reaches its dispatcher.
class RecordingFrame : public CMainFrame {
 public:
  void DispatchInstFrame(std::span<const std::uint8_t> p) override {
    got.emplace_back(p.begin(), p.end());
    if (onPayload) onPayload(p);
  }
  std::vector<Bytes> got;
  std::function<void(std::span<const std::uint8_t>)> onPayload;
};

// Runs the event loop until `done` holds or the time is up.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto until = SteadyClock::now() + limit;
  while (!done()) {
    if (SteadyClock::now() >= until) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// A quiet instrument (nothing unless the scenario says so), started by the test.
class PtyInstrument : public kvtest::PtyInstrument {
 public:
  explicit PtyInstrument(sim::Scenario scenario)
      : kvtest::PtyInstrument(kvtest::quietInstrument(), std::move(scenario), false) {}
};

Bytes statusPayload(std::uint32_t seq) {
  const std::uint8_t p[12] = {std::uint8_t(seq), std::uint8_t(seq >> 8), std::uint8_t(seq >> 16),
                              0};
  return sim::InstrumentModel::payload(0xC0, 0x80, p);
}

class LinkWiringTest : public ::testing::Test {
 protected:
  LinkWiringTest() {
    ::unsetenv("KV7400_SERIAL");
    kv::auditLog().setSink(&audit);
  }
  ~LinkWiringTest() override {
    frame.reset();
    kv::auditLog().setSink(nullptr);
    plat::setClock(nullptr);
    kvtest::pump();
  }
  // A frame whose link is the given device (as stored by the communication dialog).
  RecordingFrame& openFrameOn(const std::string& device) {
    plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Create)
        ->setSz("CommDevice", device);
    return makeFrame(std::make_unique<SerialInstrumentLink>(1));
  }
  RecordingFrame& makeFrame(std::unique_ptr<InstrumentLink> link, bool hidden = false) {
    frame = std::make_unique<RecordingFrame>();
    frame->SetStation(1);
    frame->setInstrumentLink(std::move(link));
    EXPECT_TRUE(frame->create(hidden));
    return *frame;
  }
  SerialInstrumentLink& serialLink() {
    return *static_cast<SerialInstrumentLink*>(frame->instrumentLink());
  }
  std::vector<std::string> auditTexts() const {
    std::vector<std::string> out;
    for (const auto& e : audit.entries()) out.push_back(plat::gbkToUtf8(e.text));
    return out;
  }
  static std::string batchLine(int written, int dropped, int failed) {
    return plat::fmt(plat::strings().text("link.batch"), written, dropped, failed);
  }

  kvtest::Sandbox box;
  kv::AuditCapture audit;
  std::unique_ptr<RecordingFrame> frame;
};

TEST_F(LinkWiringTest, PayloadsReachTheFrameInOrderOnlyThroughTheEventLoop) {
  PtyInstrument instrument(sim::Scenario{});
  ASSERT_FALSE(instrument.path().empty());
  RecordingFrame& f = openFrameOn(instrument.path());
  ASSERT_TRUE(f.instrumentLink()->isOpen());
  instrument.host().start();

  constexpr std::uint32_t kCount = 2000;
  std::vector<Bytes> sent;
  for (std::uint32_t i = 0; i < kCount; ++i) sent.push_back(statusPayload(i));
  instrument.host().sendBurst(sent);

  // The reader takes them in, but nothing reaches the frame outside the event loop.
  const auto until = SteadyClock::now() + 5s;
  while (!instrument.host().idle() && SteadyClock::now() < until) std::this_thread::sleep_for(1ms);
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(f.got.empty());
  EXPECT_GT(serialLink().link().serial().pending(), 0u);

  ASSERT_TRUE(pumpUntil([&] { return f.got.size() >= kCount; }, 10s)) << f.got.size();
  EXPECT_EQ(f.got, sent);
  EXPECT_TRUE(f.linkIndicator());
  EXPECT_TRUE(f.linkState().lastFrameTick().has_value());
  EXPECT_FALSE(f.IsLinkStale());
}

TEST_F(LinkWiringTest, AModalHandlerIsReenteredByLaterPayloadsInOrder) {
  PtyInstrument instrument(sim::Scenario{});
  RecordingFrame& f = openFrameOn(instrument.path());
  instrument.host().start();

  // The first payload opens a "dialog" (a nested event loop) that waits for the rest.
  constexpr std::size_t kCount = 50;
  std::size_t seenInsideDialog = 0;
  bool inDialog = false;
  f.onPayload = [&](std::span<const std::uint8_t>) {
    if (inDialog || f.got.size() != 1) return;
    inDialog = true;
    pumpUntil([&] { return f.got.size() >= kCount; }, 5s);
    seenInsideDialog = f.got.size();
    inDialog = false;
  };
  std::vector<Bytes> sent;
  for (std::uint32_t i = 0; i < kCount; ++i) sent.push_back(statusPayload(i));
  instrument.host().sendBurst(sent);

  ASSERT_TRUE(pumpUntil([&] { return f.got.size() >= kCount && !inDialog; }, 10s)) << f.got.size();
  EXPECT_EQ(seenInsideDialog, kCount);
  EXPECT_EQ(f.got, sent);
}

TEST_F(LinkWiringTest, CommandsLeavePacedThroughTheTimerInOrder) {
  auto scenario =
      sim::Scenario::parse("at 0 send 20 70 80 -- 00 00 00 00 00 00 00 00 00 00 00 00\n");
  ASSERT_TRUE(scenario);
  PtyInstrument instrument(*scenario);
  RecordingFrame& f = openFrameOn(instrument.path());
  instrument.host().start();
  ASSERT_TRUE(pumpUntil([&] { return !f.got.empty(); }, 5s));  // the instrument spoke first

  constexpr int kCount = 20;
  std::vector<Bytes> expected;
  const auto start = SteadyClock::now();
  for (int i = 0; i < kCount; ++i) {
    InstCmdParam param;
    param.SetLongs(0, 1000 + i, 0);
    CInstPacket::SendCommand(0x20, 0xC0, 0x20, &param);
    const inst::Command c = inst::buildCommand(0x20, 0xC0, 0x20, param);
    expected.emplace_back(c.begin(), c.end());
  }
  // Queued, not written: the caller never waits.
  EXPECT_EQ(serialLink().link().queue().pending(), std::size_t(kCount));

  ASSERT_TRUE(
      pumpUntil([&] { return instrument.host().capturedCount() >= std::size_t(kCount); }, 5s));
  // Nineteen gaps of 10 ms lie between the first and the last command.
  EXPECT_GE(SteadyClock::now() - start, 190ms);
  std::vector<Bytes> got;
  for (const sim::Captured& c : instrument.host().captured()) got.push_back(c.payload);
  EXPECT_EQ(got, expected);
  // The batch line comes once the writer has reported on every command.
  EXPECT_TRUE(pumpUntil([&] { return auditTexts().back() != "启动工作站"; }, 2s));
  EXPECT_EQ(auditTexts().back(), batchLine(kCount, 0, 0));
}

TEST_F(LinkWiringTest, BeforeTheInstrumentSpeaksCommandsAreDroppedAndCounted) {
  PtyInstrument instrument(sim::Scenario{});
  RecordingFrame& f = openFrameOn(instrument.path());
  instrument.host().start();
  EXPECT_TRUE(f.IsLinkStale());
  const int before = inst::sentCommandCount();
  for (bool start : {true, false}) {
    const inst::Command c = inst::acquisitionControl(0x20, start);
    CInstPacket::SendCommand(c[0], c[1], c[2], nullptr);
  }
  EXPECT_EQ(inst::sentCommandCount(), before + 2);  // the counter advances all the same
  ASSERT_TRUE(pumpUntil([&] { return serialLink().link().queue().pending() == 0; }, 2s));
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(instrument.host().capturedCount(), 0u);
  EXPECT_EQ(serialLink().link().queue().counts().dropped, 2u);
  ASSERT_FALSE(auditTexts().empty());
  EXPECT_EQ(auditTexts().back(), batchLine(0, 2, 0));
}

// The device hangs up in the middle of a download: the link closes at once, the lamp shows it
// lost without waiting for the watchdog, and the batch line counts what really went out.
TEST_F(LinkWiringTest, AHangUpMidDownloadClosesTheLinkAndCountsTheFailedCommands) {
  auto scenario =
      sim::Scenario::parse("at 0 send 20 70 80 -- 00 00 00 00 00 00 00 00 00 00 00 00\n");
  ASSERT_TRUE(scenario);
  PtyInstrument instrument(*scenario);
  RecordingFrame& f = openFrameOn(instrument.path());
  instrument.host().start();
  ASSERT_TRUE(pumpUntil([&] { return !f.got.empty(); }, 5s));

  constexpr int kCount = 200;
  for (int i = 0; i < kCount; ++i) {
    InstCmdParam param;
    param.SetLongs(0, i, 0);
    CInstPacket::SendCommand(0x20, 0xC0, 0x21, &param);
  }
  ASSERT_TRUE(pumpUntil([&] { return instrument.host().capturedCount() >= 20; }, 5s));
  const std::size_t heard = instrument.host().capturedCount();
  instrument.hangUp();
  const auto hungUp = SteadyClock::now();
  ASSERT_TRUE(pumpUntil([&] { return !f.linkIndicator(); }, 2s));
  EXPECT_LT(SteadyClock::now() - hungUp, 1s) << "not the 10-second watchdog";
  EXPECT_FALSE(f.instrumentLink()->isOpen());
  EXPECT_FALSE(f.linkState().linkUp());

  const auto& queue = serialLink().link().queue();
  ASSERT_TRUE(pumpUntil([&] { return queue.pending() == 0 && queue.inFlight() == 0; }, 5s));
  const auto counts = queue.counts();
  EXPECT_EQ(counts.written + counts.failed, std::uint64_t(kCount));
  EXPECT_EQ(counts.dropped, 0u);
  EXPECT_GE(counts.written, heard);
  EXPECT_GT(counts.failed, 0u);
  ASSERT_TRUE(pumpUntil([&] { return auditTexts().back() != "启动工作站"; }, 2s));
  EXPECT_EQ(auditTexts().back(), batchLine(int(counts.written), 0, int(counts.failed)));
  EXPECT_TRUE(box.prompter().boxes().empty());
}

TEST_F(LinkWiringTest, CommModeOneLeavesThePortClosedAndDropsEveryCommand) {
  PtyInstrument instrument(sim::Scenario{});
  plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Create)
      ->setDword("CommMode", 1);
  RecordingFrame& f = openFrameOn(instrument.path());
  EXPECT_FALSE(f.instrumentLink()->isOpen());
  EXPECT_FALSE(serialLink().link().queue().enabled());
  f.OnInstFrame(statusPayload(1), plat::tickMs());  // even with a fresh payload
  CInstPacket::SendCommand(0x20, 0x00, 0x81, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return serialLink().link().queue().pending() == 0; }, 2s));
  EXPECT_EQ(serialLink().link().queue().counts().dropped, 1u);
  EXPECT_EQ(serialLink().link().queue().counts().written, 0u);
}

TEST_F(LinkWiringTest, AMissingDeviceShowsTheFailedOpenMessage) {
  RecordingFrame& f = openFrameOn(box.path().toStdString() + "/no-such-tty");
  EXPECT_FALSE(f.instrumentLink()->isOpen());
  ASSERT_EQ(box.prompter().boxes().size(), 1u);
  const auto& shown = box.prompter().boxes()[0];
  EXPECT_TRUE(shown.text.startsWith(plat::ui::qstr(62346)));
  EXPECT_TRUE(shown.text.contains(QStringLiteral("no-such-tty")));  // the reason follows
  EXPECT_EQ(shown.caption, plat::ui::qstr(62227));
}

TEST_F(LinkWiringTest, TheLinkButtonReopensTheLine) {
  PtyInstrument instrument(sim::Scenario{});
  RecordingFrame& f = openFrameOn(instrument.path());
  instrument.host().start();
  const std::uint32_t generation = serialLink().link().serial().generation();
  EXPECT_TRUE(plat::ui::sendCommand(&f, plat::ui::Cmd::Reconnect));
  EXPECT_FALSE(f.instrumentLink()->isOpen());  // closed now, opened again a moment later
  ASSERT_TRUE(pumpUntil([&] { return f.instrumentLink()->isOpen(); }, 2s));
  EXPECT_EQ(serialLink().link().serial().generation(), generation + 1);
  instrument.host().sendBurst({statusPayload(5)});
  ASSERT_TRUE(pumpUntil([&] { return !f.got.empty(); }, 2s));
  EXPECT_EQ(f.got.back(), statusPayload(5));
  EXPECT_TRUE(box.prompter().boxes().empty());
}

// The watchdog on a clock the test moves. Ticks are chosen so that the 32-bit tick wraps.
TEST_F(LinkWiringTest, WatchdogDropsTheIndicatorAfterTenSecondsOfSilence) {
  auto clock = std::make_shared<testing_inst::FakeClock>(0xFFFFF000u);
  plat::setClock(clock);
  RecordingFrame& f = makeFrame(nullptr, true);
  auto watchdog = [&] { f.onTimer(11); };

  f.OpenStartupAcqWindow();  // the made-up start-up packet counts as traffic
  ASSERT_EQ(f.got.size(), 1u);
  clock->advance(10000);
  watchdog();
  EXPECT_TRUE(f.linkIndicator()) << "exactly 10,000 ms still counts as up";
  clock->advance(1);
  watchdog();
  EXPECT_FALSE(f.linkIndicator());
  EXPECT_FALSE(f.linkState().linkUp());

  f.OnInstFrame(statusPayload(7), clock->tickMs());
  EXPECT_TRUE(f.linkIndicator());

  // While the analyst chooses a file name the link is never marked lost.
  f.m_bChooseFileName = 1;
  clock->advance(30000);
  watchdog();
  EXPECT_TRUE(f.linkIndicator());
  f.m_bChooseFileName = 0;
  watchdog();
  EXPECT_FALSE(f.linkIndicator());
}

// The analyst choosing a run's file name holds the watchdog; when the choice ends the silence
// counts afresh from then, without the indicator changing.
TEST_F(LinkWiringTest, ChoosingAFileNameHoldsTheWatchdogAndThenGivesAFreshTenSeconds) {
  auto clock = std::make_shared<testing_inst::FakeClock>(100000);
  plat::setClock(clock);
  RecordingFrame& f = makeFrame(nullptr, true);
  auto watchdog = [&] { f.onTimer(11); };
  f.OpenStartupAcqWindow();
  f.SetChooseFileName(true);
  clock->advance(60000);
  watchdog();
  EXPECT_TRUE(f.linkIndicator());
  f.SetChooseFileName(false);
  clock->advance(10000);
  watchdog();
  EXPECT_TRUE(f.linkIndicator()) << "10,000 ms since the choice ended";
  clock->advance(1);
  watchdog();
  EXPECT_FALSE(f.linkIndicator());
  // Ending a choice does not bring a lost link back: only a payload does.
  f.SetChooseFileName(true);
  f.SetChooseFileName(false);
  EXPECT_FALSE(f.linkIndicator());
  f.OnInstFrame(statusPayload(1), clock->tickMs());
  EXPECT_TRUE(f.linkIndicator());
}

// Timer 10 closes the transient message window, found in the registry of our own windows.
TEST_F(LinkWiringTest, TheMessageTimerClosesTheTransientMessageWindow) {
  RecordingFrame& f = makeFrame(nullptr, true);
  f.onTimer(10);  // none open: nothing happens
  QWidget message;
  message.show();
  plat::ui::WindowRegistry::instance().add(kTransientMessageKind, 0, &message);
  f.onTimer(10);
  EXPECT_FALSE(message.isVisible());
  plat::ui::WindowRegistry::instance().remove(kTransientMessageKind, 0);
}

// An alarm text goes once to the alarm log, whose first write makes the file, and once to the
// audit trail (event code 4 for kind 1, else 5; source 0).
TEST_F(LinkWiringTest, AnAlarmTextLandsOnceInTheAlarmLogAndOnceInTheAuditTrail) {
  RecordingFrame& f = makeFrame(nullptr, true);
  const std::string log = plat::dataRoot() + "/KV7400_clean.log";
  ASSERT_FALSE(plat::fs::exists(log));
  const std::string text = plat::utf8ToGbk("泵A停止清洗.");
  EXPECT_EQ(plat::ui::sendMsg<plat::ui::Msg::ALARMTEXT>(&f, plat::ui::AlarmText{1, text}), 1);
  plat::ui::sendMsg<plat::ui::Msg::ALARMTEXT>(&f, plat::ui::AlarmText{2, "other kind"});
  const auto lines = plat::fs::readLines(log);
  ASSERT_TRUE(lines);
  ASSERT_EQ(lines->size(), 2u);
  EXPECT_EQ((*lines)[0].substr(19), "\t" + text);
  EXPECT_EQ((*lines)[1].substr(19), "\tother kind");
  std::vector<std::pair<int, int>> codes;
  for (const auto& e : audit.entries())
    if (e.text == text || e.text == "other kind") codes.emplace_back(e.code, e.source);
  EXPECT_EQ(codes, (std::vector<std::pair<int, int>>{{4, 0}, {5, 0}}));
}

// The serial monitor: while it is shown the line's raw bytes reach it as hex, twenty to a line,
// and no packet reaches the windows; closed, packets do again.
TEST_F(LinkWiringTest, TheSerialMonitorShowsTheRawLineAndPacketsReturnWhenItCloses) {
  PtyInstrument instrument(sim::Scenario{});
  RecordingFrame& f = openFrameOn(instrument.path());
  instrument.host().start();
  inst::SerialMonitor monitor;
  bool shown = false;
  const bool ran = f.RunSerialMonitor(monitor, [&] {
    shown = true;
    Bytes chunk(7);
    for (std::uint8_t i = 0; i < 21; i += 7) {
      for (std::uint8_t k = 0; k < 7; ++k) chunk[k] = std::uint8_t(0x30 + i + k);
      instrument.host().sendRaw(chunk);
      instrument.host().sendBurst({statusPayload(i)});  // a whole packet, shown as bytes too
    }
    pumpUntil([&] { return monitor.text().size() >= 3 * 7 * 3 + 3 * 20 * 3; }, 3s);
  });
  ASSERT_TRUE(ran);
  ASSERT_TRUE(shown);
  EXPECT_TRUE(f.got.empty()) << "no packet reached the windows";
  // Twenty bytes to a line, whatever the chunks the reader took.
  const std::string& t = monitor.text();
  EXPECT_EQ(t.substr(0, 21), "30 31 32 33 34 35 36 ");
  std::size_t lines = 0;
  for (std::size_t at = t.find("\r\n"); at != std::string::npos; at = t.find("\r\n", at + 2)) {
    ++lines;
    EXPECT_EQ(at + 2, lines * (20 * 3 + 2)) << "line " << lines;
  }
  EXPECT_GE(lines, 3u);

  const std::string shownText = monitor.text();
  instrument.host().sendBurst({statusPayload(99)});
  ASSERT_TRUE(pumpUntil([&] { return !f.got.empty(); }, 3s));
  EXPECT_EQ(f.got.back(), statusPayload(99));
  EXPECT_EQ(monitor.text(), shownText);  // nothing more reaches the closed monitor

  // With the communication mode not 0 the monitor is not shown at all.
  f.m_nCommMode = 1;
  bool shownAgain = false;
  EXPECT_FALSE(f.RunSerialMonitor(monitor, [&] { shownAgain = true; }));
  EXPECT_FALSE(shownAgain);
}

// The same as a person reaches it: Ctrl+Alt+J, the test switched on, the monitor's text, Cancel.
TEST_F(LinkWiringTest, TheSerialTestCommandShowsTheMonitorDialog) {
  PtyInstrument instrument(sim::Scenario{});
  RecordingFrame& f = openFrameOn(instrument.path());
  instrument.host().start();
  bool asked = false, monitored = false;
  QTimer::singleShot(0, [&] {
    auto* ask = dynamic_cast<CSerialTestSetDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(ask, nullptr);
    asked = true;
    ask->setCheck(CSerialTestSetDlg::Control::Enable, 1);
    QTimer::singleShot(0, [&] {
      auto* mon = dynamic_cast<CSerialMonitorDlg*>(QApplication::activeModalWidget());
      ASSERT_NE(mon, nullptr);
      instrument.host().sendRaw(Bytes{0x01, 0x02, 0xfe});
      auto* edit = mon->controlAs<QPlainTextEdit>(CSerialMonitorDlg::Control::Text);
      monitored = pumpUntil([&] { return edit->toPlainText() == QStringLiteral("01 02 fe "); }, 3s);
      mon->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    });
    ask->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  ASSERT_TRUE(plat::ui::sendCommand(&f, plat::ui::Cmd::SerialTest));
  EXPECT_TRUE(asked);
  EXPECT_TRUE(monitored);
  // Raw mode ended with the dialog: packets reach the windows again.
  instrument.host().sendBurst({statusPayload(7)});
  ASSERT_TRUE(pumpUntil([&] { return !f.got.empty(); }, 3s));
  EXPECT_EQ(f.got.back(), statusPayload(7));
}

TEST_F(LinkWiringTest, SendingStaysOpenForFiveSecondsAfterAPayload) {
  auto clock = std::make_shared<testing_inst::FakeClock>(50000);
  plat::setClock(clock);
  RecordingFrame& f = makeFrame(
      std::make_unique<SerialInstrumentLink>(1, SerialInstrumentLink::SimulatorSetup{}, *clock),
      true);
  EXPECT_TRUE(f.IsLinkStale());
  f.OnInstFrame(statusPayload(1), clock->tickMs());
  clock->advance(5000);
  EXPECT_FALSE(f.IsLinkStale());
  clock->advance(1);
  EXPECT_TRUE(f.IsLinkStale());
}

// The real kv7400-sim, started because nothing is configured (a fresh installation).
TEST_F(LinkWiringTest, TheSimulatedInstrumentIsStartedHeardAndStopped) {
  const std::string capture = box.path().toStdString() + "/capture.txt";
  SerialInstrumentLink::SimulatorSetup setup;
  setup.executable = std::string(KV_BUILD_DIR) + "/sim/kv7400-sim";
  setup.extraArgs = {"--capture", capture};
  RecordingFrame& f = makeFrame(std::make_unique<SerialInstrumentLink>(1, setup));
  ASSERT_TRUE(f.instrumentLink()->isOpen())
      << (box.prompter().boxes().empty() ? QString() : box.prompter().boxes()[0].text)
             .toStdString();
  ASSERT_TRUE(serialLink().simulator().has_value());
  const pid_t pid = serialLink().simulator()->pid();
  EXPECT_EQ(serialLink().simulator()->linkPath(), plat::runFolder() + "/sim-1");

  auto detectorData = [&] {
    std::size_t n = 0;
    for (const Bytes& p : f.got)
      if (p.size() >= 3 && p[0] == 0x20 && p[1] == 0x70 && p[2] == 0xA0) ++n;
    return n;
  };
  ASSERT_TRUE(pumpUntil([&] { return detectorData() >= 20; }, 5s)) << f.got.size();
  EXPECT_TRUE(f.linkIndicator());
  EXPECT_FALSE(f.IsLinkStale());

  // A command reaches the instrument: the sampling rate.
  const inst::Command rate = inst::sampleRate(0x20, 1, 20);
  InstCmdParam param;
  param.SetLongs(20, 0, 0);
  CInstPacket::SendCommand(rate[0], rate[1], rate[2], &param);
  const std::string hex = CInstPacket(rate).ToHexString();
  auto captured = [&] {
    QFile file(QString::fromStdString(capture));
    return file.open(QIODevice::ReadOnly) &&
           file.readAll().toLower().contains(QByteArray::fromStdString(hex).trimmed());
  };
  EXPECT_TRUE(pumpUntil(captured, 3s)) << hex;

  frame.reset();  // the program ends: the child is stopped and reaped
  EXPECT_EQ(::kill(pid, 0), -1);
  EXPECT_EQ(errno, ESRCH);
}

}  // namespace
