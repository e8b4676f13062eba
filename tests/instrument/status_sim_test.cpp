// The status model against the simulated instrument, headless and on a hand-moved clock: what
// the modules report reaches the model through the dispatcher, the model's set-up commands go
// back to the instrument, and a module that falls silent is greyed and set up once when it
// returns.
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "fake_time.h"
#include "instrument/inst_commands.h"
#include "instrument/packet_dispatch.h"
#include "instrument/status_model.h"
#include "sim/instrument_model.h"
#include "sim_rig.h"

namespace {

using testing_inst::FakeClock;

// The instrument end: every command the model sends is received by the simulator at once.
struct SimLink : inst::StatusHost {
  SimLink(sim::InstrumentModel& s, FakeClock& c) : sim(s), clock(c) {}
  const kv::InstCondRecord* conditions() override { return &record; }
  std::uint8_t address() override { return 0x20; }
  void send(const inst::DownloadSteps& steps) override {
    for (const auto& s : steps)
      if (s.command) {
        sim.receive(*s.command, clock.tickMs());
        received.emplace_back(clock.tickMs(), *s.command);
      }
  }
  void sendPumpVoltSwitch(bool) override {}
  void logPumpState(char, const std::string&, const std::string&, const std::string&) override {}
  std::vector<std::uint32_t> timesTo(std::uint8_t module, std::uint8_t command) const {
    std::vector<std::uint32_t> t;
    for (const auto& [at, c] : received)
      if (c[1] == module && c[2] == command) t.push_back(at);
    return t;
  }
  sim::InstrumentModel& sim;
  FakeClock& clock;
  kv::InstCondRecord record;
  std::vector<std::pair<std::uint32_t, inst::Command>> received;
};

// One acquisition window whose panel hands the answers to the model.
using Panel = testing_inst::RigPanel;
using Window = testing_inst::RigWindow;

struct Frame : inst::DispatchHost {
  explicit Frame(Window& w) : window(w) {}
  std::vector<std::pair<int, inst::ChartWindow*>> chartWindows() override {
    return {{1112, &window}};
  }
  inst::ChartWindow* chartWindow(int key) override { return key == 1112 ? &window : nullptr; }
  inst::ChartWindow* openAcquisitionWindow(const kv::AcquisitionWindowSetup&) override {
    return &window;
  }
  inst::ChartWindow* openTrendWindow(const kv::TrendWindowSetup&) override { return nullptr; }
  std::optional<inst::DetectorConditions> detectorConditions() override { return {}; }
  void notifyChannelFrames(inst::AcqCommand, int, int) override {}
  void routeAcqCommand(inst::AcqCommand, int, int) override {}
  void sendSampleRate() override {}
  void sendLanguageRequest() override {}
  std::uint32_t now() override { return 0; }
  void logRes(plat::TextId, int, int) override {}
  Window& window;
};

TEST(StatusAgainstSimulator, SilentOvenIsGreyedAndSetUpOnceWhenBack) {
  const auto scenario = sim::Scenario::parse("pump-on 0 0\nquiet 12000 24000 01\n");
  ASSERT_TRUE(scenario);
  sim::InstrumentModel::Options options;
  options.detectorData = false;
  sim::InstrumentModel instrument(options, *scenario);
  FakeClock clock(0);
  SimLink link(instrument, clock);
  link.record.OvenTemp = 35.5f;
  link.record.FlowA = 1.0f;
  link.record.Wavelength = 254;
  inst::StatusModel model(clock, link);
  Panel panel(model);
  Window window(panel);
  Frame frame(window);
  inst::PacketDispatcher dispatcher(frame);

  std::map<std::uint32_t, bool> ovenEnabledAt;
  for (std::uint32_t t = 0; t <= 30000; t += 100) {
    clock.set(t);
    for (const sim::Output& o : instrument.advance(t))
      if (o.wire == sim::Output::Wire::Frame) dispatcher.dispatch(o.bytes);
    if (t > 0 && t % 5000 == 0) {
      model.onLivenessTimer();
      ovenEnabledAt[t] = model.isEnabled(inst::ControlSet::Oven);
    }
  }
  // Set up on its first report, again after the timer first enabled it, and once more after
  // it came back; never while it was silent.
  EXPECT_EQ(link.timesTo(inst::module::kOven, 0x20),
            (std::vector<std::uint32_t>{1000, 6000, 26000}));
  EXPECT_EQ(ovenEnabledAt, (std::map<std::uint32_t, bool>{{5000, true},
                                                          {10000, true},
                                                          {15000, true},
                                                          {20000, false},
                                                          {25000, true},
                                                          {30000, true}}));
  // The live values of the instrument.
  EXPECT_EQ(model.text(inst::StatusText::OvenActual), "35.5");
  EXPECT_EQ(model.text(inst::StatusText::FlowA), "1.00");
  EXPECT_EQ(model.text(inst::StatusText::PressureA), "8.00");
  EXPECT_EQ(model.text(inst::StatusText::StateA), "运行中");
  EXPECT_EQ(model.wavelength(), 254);
  EXPECT_EQ(model.lampChangeDateText(), "2024-01-15");
  EXPECT_EQ(model.lampIgnitions(), 37);
  EXPECT_TRUE(model.isAlive(inst::StatusModule::PumpA));
  EXPECT_EQ(model.text(inst::stateOf(1)), "停止");  // never started, yet reporting
}

}  // namespace

namespace {

TEST(StatusAgainstSimulator, ScenarioWordsForModulesAreChecked) {
  for (const char* bad : {"quiet 5000 1000 01", "quiet 0 1000 C0C1", "quiet 0 1000",
                          "pump-on 100 4", "pump-on 100"}) {
    SCOPED_TRACE(bad);
    std::string error;
    EXPECT_FALSE(sim::Scenario::parse(bad, &error));
    EXPECT_EQ(error.rfind("line 1: ", 0), 0u);
  }
  const auto s = sim::Scenario::parse("quiet 1000 2000 70\n");
  ASSERT_TRUE(s);
  ASSERT_EQ(s->quiet.size(), 1u);
  EXPECT_EQ(s->quiet[0].module, 0x70);
}

}  // namespace
