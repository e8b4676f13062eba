// The solvent bottles on the simulated instrument's counters, on a hand-moved clock: what the
// pumps report as pumped drains their bottles once however many windows show them, a counter
// reset leaves the bottle alone, a low bottle is warned each minute and turns red; then each box
// of the solvent dialog does what it says: stop the bottle's pump, block the analysis.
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
  key->setDword("SolventMask", 0b10);  // "stop the pump" ticked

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

// The program on the simulated instrument with pumps A and B running at 20 mL/min; the minute
// timer of the panels runs as the program runs it, on the hand-moved clock.
struct Bench {
  Bench()
      : instrument(options(), *sim::Scenario::parse("pump-on 0 0\npump-on 0 1\n")),
        clock(0),
        link(instrument, clock),
        model(clock, link),
        panel(model),
        window(panel),
        dispatcher(frame) {
    link.record->FlowA = 20.0f;
    link.record->FlowB = 20.0f;
    model.LoadSolventSettings();
    frame.windows = {{1112, &window}};
  }
  static sim::InstrumentModel::Options options() {
    sim::InstrumentModel::Options o;
    o.detectorData = false;
    o.greeting = false;
    return o;
  }
  void runTo(std::uint32_t until) {
    for (std::uint32_t t = clock.tickMs() + 100; t <= until; t += 100) {
      clock.set(t);
      for (const sim::Output& o : instrument.advance(t))
        if (o.wire == sim::Output::Wire::Frame) dispatcher.dispatch(o.bytes);
      if (t % 60000 == 0) model.onSolventTimer();
    }
  }
  // The pump switches that reached the instrument (control command 0x81 to a pump or the
  // quaternary unit).
  std::vector<inst::Command> switches() const {
    std::vector<inst::Command> out;
    for (const auto& [at, c] : link.heard)
      if (c[2] == 0x81) out.push_back(c);
    return out;
  }
  sim::InstrumentModel instrument;
  FakeClock clock;
  SimLink link;
  inst::StatusModel model;
  Panel panel;
  Window window;
  Frame frame;
  inst::PacketDispatcher dispatcher;
};

// Each box alone and both together, for bottles A and B: the bottle runs below its limit of
// 100 mL through what its pump reports (130 mL at the first counters, 110 a minute later, then
// 90). "Stop the pump" stops that pump; "block the analysis" refuses a start while the low bottle
// feeds a running pump. The stored mask keeps its bits.
TEST_F(SolventAgainstSimulator, EachBoxDoesWhatItSaysForBottlesAAndB) {
  using testing_inst::bytesOf;
  const std::vector<inst::Command> stopA = {
      bytesOf("20 C0 81 9E 00 00 00 00 00 00 00 00 00 00 00 00"),
      bytesOf("20 D0 81 8E 00 00 00 00 00 00 00 00 00 00 00 00")};
  const std::vector<inst::Command> stopB = {
      bytesOf("20 C1 81 9D 00 00 00 00 00 00 00 00 00 00 00 00")};
  struct Case {
    const char* name;
    std::uint32_t mask;
    int bottle;
    bool stops, blocks;
  };
  const Case cases[] = {
      {"neither box, bottle A", 0, 0, false, false},
      {"neither box, bottle B", 0, 1, false, false},
      {"block the analysis, bottle A", 1, 0, false, true},
      {"block the analysis, bottle B", 1, 1, false, true},
      {"stop the pump, bottle A", 2, 0, true, false},
      {"stop the pump, bottle B", 2, 1, true, false},
      {"both, bottle A", 3, 0, true, true},
      {"both, bottle B", 3, 1, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto key = plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Create);
    key->setSz("SolventActual", c.bottle == 0 ? "130,2000,2000,2000" : "2000,130,2000,2000");
    key->setSz("SolventLowerLimit", "100");
    key->setDword("SolventMask", c.mask);
    Bench b;
    b.runTo(120000);
    ASSERT_EQ(b.model.solvent().actual(c.bottle), 110);
    EXPECT_FALSE(b.model.solvent().blockingBottle());
    EXPECT_TRUE(b.switches().empty());

    b.runTo(180000);
    ASSERT_EQ(b.model.solvent().actual(c.bottle), 90);
    EXPECT_TRUE(b.model.isRed(inst::solventOf(c.bottle)));
    EXPECT_EQ(b.switches(),
              c.stops ? (c.bottle == 0 ? stopA : stopB) : std::vector<inst::Command>{});
    // Until the instrument reports the pump stopped, the low bottle feeds a running pump.
    EXPECT_EQ(b.model.solvent().blockingBottle(),
              c.blocks ? std::optional<int>(c.bottle) : std::nullopt);
    b.runTo(181000);
    EXPECT_EQ(b.model.pumpState(c.bottle), c.stops ? 0 : 3);
    EXPECT_EQ(b.model.solvent().blockingBottle().has_value(), c.blocks && !c.stops);
    EXPECT_EQ(b.model.pumpState(1 - c.bottle), 3) << "the other pump runs on";
    EXPECT_EQ(b.model.solvent().mask(), c.mask);
  }
}

}  // namespace
