// The solvent bottles on the simulated instrument's counters, on a hand-moved clock: what the
// pumps report as pumped drains their bottles once however many windows show them, a counter
// reset leaves the bottle alone, a low bottle is warned each minute, turns red and stops its pump.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "fake_time.h"
#include "instrument/inst_commands.h"
#include "instrument/module_control.h"
#include "instrument/packet_dispatch.h"
#include "instrument/status_model.h"
#include "plat/core/settings.h"
#include "sim/instrument_model.h"
#include "status_host_fake.h"
#include "tests/support/temp_home.h"

namespace {

using testing_inst::bytesOf;
using testing_inst::FakeClock;

// The instrument end: every command the model or the main frame sends reaches the simulator.
struct SimLink : testing_inst::RecordingStatusHost {
  SimLink(sim::InstrumentModel& s, FakeClock& c) : sim(s), clock(c) {}
  void send(const inst::DownloadSteps& steps) override {
    for (const auto& s : steps)
      if (s.command) deliver(*s.command);
  }
  // The main frame's pump switch, as it sends it.
  void pumpStartStop(int action, int pump) override {
    RecordingStatusHost::pumpStartStop(action, pump);
    for (const inst::Command& c : inst::pumpStartStop(0x20, action, pump)) deliver(c);
  }
  void deliver(const inst::Command& c) {
    sim.receive(c, clock.tickMs());
    heard.emplace_back(clock.tickMs(), c);
  }
  std::vector<std::uint32_t> timesOf(const inst::Command& c) const {
    std::vector<std::uint32_t> t;
    for (const auto& [at, h] : heard)
      if (h == c) t.push_back(at);
    return t;
  }
  sim::InstrumentModel& sim;
  FakeClock& clock;
  std::vector<std::pair<std::uint32_t, inst::Command>> heard;
};

// A status panel as every acquisition window has one: it hands each answer to the one model,
// which acts on it once (StatusModel::claim).
struct Panel : inst::StatusPanel {
  explicit Panel(inst::StatusModel& m) : model(m) {}
  void OnPumpStatus(int n, std::uint32_t f, std::uint32_t p, int s, int w) override {
    if (model.claim(1, this)) model.OnPumpStatus(n, f, p, s, w);
  }
  void OnPumpGlp(int n, std::uint16_t boot, std::uint32_t seconds) override {
    if (model.claim(2, this)) model.OnPumpGlp(n, boot, seconds);
  }
  void OnPumpSealGlp(int n, std::uint16_t l, std::uint16_t r, std::uint32_t ls,
                     std::uint32_t rs) override {
    if (model.claim(3, this)) model.OnPumpSealGlp(n, l, r, ls, rs);
  }
  inst::StatusModel& model;
};

struct Window : inst::ChartWindow {
  explicit Window(Panel& p) : panel(p) {}
  inst::StatusPanel* statusPanel() override { return &panel; }
  void addSample(float, bool) override {}
  Panel& panel;
};

struct Frame : inst::DispatchHost {
  std::vector<std::pair<int, inst::ChartWindow*>> chartWindows() override { return windows; }
  inst::ChartWindow* chartWindow(int) override { return nullptr; }
  inst::ChartWindow* openAcquisitionWindow(const kv::AcquisitionWindowSetup&) override {
    return nullptr;
  }
  inst::ChartWindow* openTrendWindow(const kv::TrendWindowSetup&) override { return nullptr; }
  std::optional<inst::DetectorConditions> detectorConditions() override { return {}; }
  void notifyChannelFrames(inst::AcqCommand, int, int) override {}
  void routeAcqCommand(inst::AcqCommand, int, int) override {}
  void sendSampleRate() override {}
  void sendLanguageRequest() override {}
  std::uint32_t now() override { return 0; }
  void logRes(plat::TextId, int, int) override {}
  std::vector<std::pair<int, inst::ChartWindow*>> windows;
};

using SolventAgainstSimulator = kv::test::HomeTest;

TEST_F(SolventAgainstSimulator, BottlesFollowThePumpsCounters) {
  auto key = plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Create);
  key->setSz("SolventActual", "1000,150,2000,2000");
  key->setSz("SolventLowerLimit", "100");
  key->setDword("SolventMask", 0b10);  // stop pump B when bottle B is low

  const auto scenario = sim::Scenario::parse("pump-on 0 0\npump-on 0 1\n");
  ASSERT_TRUE(scenario);
  sim::InstrumentModel::Options options;
  options.detectorData = false;
  options.greeting = false;
  sim::InstrumentModel instrument(options, *scenario);
  FakeClock clock(0);
  SimLink link(instrument, clock);
  inst::StatusModel model(clock, link);
  model.LoadSolventSettings();
  Panel first(model), second(model);
  Window a(first), b(second);
  Frame frame;
  frame.windows = {{1112, &a}, {1113, &b}};
  inst::PacketDispatcher dispatcher(frame);

  // Pump A at 5 mL/min, pump B at 25 mL/min: the model sets them up on pump A's first report.
  link.record->FlowA = 5.0f;
  link.record->FlowB = 25.0f;

  std::map<std::uint32_t, std::pair<int, int>> bottles;  // at each minute: bottles A and B
  auto runTo = [&](std::uint32_t until) {
    for (std::uint32_t t = clock.tickMs() + 100; t <= until; t += 100) {
      clock.set(t);
      for (const sim::Output& o : instrument.advance(t))
        if (o.wire == sim::Output::Wire::Frame) dispatcher.dispatch(o.bytes);
      if (t % 60000 == 0) {
        model.onSolventTimer();
        bottles[t] = {model.solvent().actual(0), model.solvent().actual(1)};
      }
    }
  };
  runTo(180000);
  // The first counters (at 1 min) set the reference; then 5 mL a minute from bottle A, once
  // although two windows show it.
  EXPECT_EQ(bottles[60000], std::make_pair(1000, 150));
  EXPECT_EQ(bottles[120000], std::make_pair(995, 125));
  EXPECT_EQ(bottles[180000], std::make_pair(990, 100));
  EXPECT_FALSE(model.isRed(inst::solventOf(1)));  // exactly the limit is not below it
  // Bottle B (below twice the limit) was warned each minute.
  const inst::Command warnB = bytesOf("20 C1 27 F7 00 00 00 00 00 00 00 00 00 00 00 00");
  EXPECT_EQ(link.timesOf(warnB), (std::vector<std::uint32_t>{60000, 120000, 180000}));

  // Bottle B runs below the limit: red, and pump B is stopped (its status shows it).
  runTo(240000);
  EXPECT_EQ(model.solvent().actual(1), 75);
  EXPECT_TRUE(model.isRed(inst::solventOf(1)));
  EXPECT_EQ(model.text(inst::solventOf(1)), "75 mL");
  EXPECT_EQ(link.pumpSwitches, (std::vector<std::pair<int, int>>{{0, 1}}));
  EXPECT_EQ(instrument.pumpState(1), 0);
  runTo(241000);
  EXPECT_EQ(model.pumpState(1), 0);

  // Pump A's left seal is replaced: its counter starts at 0 and bottle A stays as it was.
  InstCmdParam reset;
  reset.SetLongs(261201, 1, 0);
  link.deliver(inst::buildCommand(0x20, 0xC0, 0x22, reset));
  EXPECT_EQ(bottles[240000].first, 985);
  runTo(300000);
  EXPECT_EQ(bottles[300000].first, 985);  // the counter fell: the reference is re-based
  runTo(420000);
  EXPECT_EQ(bottles[360000].first, 980);  // and counting goes on from it
  EXPECT_EQ(bottles[420000].first, 975);
  EXPECT_EQ(model.text(inst::solventOf(0)), "975 mL");
  EXPECT_EQ(key->getSz("SolventActual"), "975,75,2000,2000");
}

}  // namespace
