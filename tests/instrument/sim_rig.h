#pragma once
// The status model, one panel and the dispatcher against the simulated instrument, in one
// process and on a clock the test sets (date and tick): every command the program sends
// reaches the simulator at once (and is kept, as its capture), and what the simulator answers
// is dispatched to the panel straight away.
#include <memory>
#include <utility>
#include <vector>

#include "instrument/packet_dispatch.h"
#include "instrument/pump_param_target.h"
#include "instrument/status_model.h"
#include "plat/core/clock.h"
#include "sim/instrument_model.h"
#include "status_host_fake.h"

namespace testing_inst {

class RigClock : public plat::Clock {
 public:
  plat::SysTime now() const override { return date; }
  std::uint32_t tickMs() const override { return tick; }
  plat::SysTime date{2024, 3, 2, 5, 9, 30, 0, 0};  // 2024-03-05 09:30
  std::uint32_t tick = 0;
};

struct RigPanel : inst::StatusPanel {
  explicit RigPanel(inst::StatusModel& m) : model(m) {}
  void OnPumpStatus(int n, std::uint32_t f, std::uint32_t p, int s, int w) override {
    model.OnPumpStatus(n, f, p, s, w);
  }
  void OnOvenStatus(int s, std::uint32_t t) override { model.OnOvenStatus(s, t); }
  void OnDetectorStatus(std::uint32_t a, std::uint32_t b, std::uint32_t c) override {
    model.OnDetectorStatus(a, b, c);
  }
  void OnPumpGlp(int n, std::uint16_t b, std::uint32_t s) override { model.OnPumpGlp(n, b, s); }
  void OnPumpSealGlp(int n, std::uint16_t l, std::uint16_t r, std::uint32_t ls,
                     std::uint32_t rs) override {
    model.OnPumpSealGlp(n, l, r, ls, rs);
  }
  void OnPumpCorrection(int n, std::uint32_t a, std::uint32_t b, std::uint32_t c) override {
    model.OnPumpCorrection(n, a, b, c);
  }
  void OnPumpProgParams(int n, std::uint32_t p, std::uint16_t a, std::uint16_t b,
                        std::uint32_t o) override {
    model.OnPumpProgParams(n, p, a, b, o);
  }
  void OnOvenGlp(std::uint16_t a, std::uint16_t b, std::uint32_t c, std::uint32_t d) override {
    model.OnOvenGlp(a, b, c, d);
  }
  void OnOvenAuxGlp(std::uint32_t a, std::uint32_t b) override { model.OnOvenAuxGlp(a, b); }
  void OnOvenParams(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d,
                    std::uint16_t e) override {
    model.OnOvenParams({a, b, c, d, e});
  }
  void OnDetectorParams(std::uint32_t a, std::uint32_t b) override { model.OnDetectorParams(a, b); }
  void OnQuatGradDates(std::uint32_t a, std::uint32_t b, std::uint32_t c) override {
    model.OnQuatGradDates(a, b, c);
  }
  inst::StatusModel& model;
};

struct RigWindow : inst::ChartWindow {
  explicit RigWindow(RigPanel& p) : panel(p) {}
  inst::StatusPanel* statusPanel() override { return &panel; }
  void addSample(float, bool) override {}
  RigPanel& panel;
};

class SimRig : public RecordingStatusHost, public inst::DispatchHost {
 public:
  static sim::InstrumentModel::Options quietOptions() {
    sim::InstrumentModel::Options o;
    o.detectorData = false;
    o.greeting = false;
    return o;
  }
  explicit SimRig(const std::string& scenario = {},
                  sim::InstrumentModel::Options options = quietOptions())
      : clock(std::make_shared<RigClock>()),
        instrument(options, *sim::Scenario::parse(scenario)),
        model(*clock, *this),
        panel(model),
        window(panel),
        dispatcher(*this) {
    plat::setClock(clock);
  }
  ~SimRig() override { plat::setClock(nullptr); }

  // RecordingStatusHost: commands go to the simulator.
  void send(const inst::DownloadSteps& steps) override {
    for (const auto& s : steps)
      if (s.command) deliver(*s.command);
  }
  void sendControl(const inst::Command& c) override { deliver(c); }
  void deliver(const inst::Command& c) {
    sent.push_back(c);
    for (const sim::Output& o : instrument.receive(c, clock->tick)) dispatch(o);
  }
  void dispatch(const sim::Output& o) {
    if (o.wire != sim::Output::Wire::Raw) dispatcher.dispatch(o.bytes);
  }
  // Moves the clock and hands on what the simulator sent meanwhile.
  void advanceTo(std::uint32_t ms) {
    clock->tick = ms;
    for (const sim::Output& o : instrument.advance(ms)) dispatch(o);
  }
  // The commands sent to a module with a command byte.
  std::vector<inst::Command> sentTo(std::uint8_t module, std::uint8_t command) const {
    std::vector<inst::Command> out;
    for (const inst::Command& c : sent)
      if (c[1] == module && c[2] == command) out.push_back(c);
    return out;
  }

  // DispatchHost: one acquisition window; pump trend windows by key when the test opens them.
  std::vector<std::pair<int, inst::ChartWindow*>> chartWindows() override {
    return {{1112, &window}};
  }
  inst::ChartWindow* chartWindow(int key) override {
    return key == 1112 || trendKeys(key) ? &window : nullptr;
  }
  inst::ChartWindow* openAcquisitionWindow(const kv::AcquisitionWindowSetup&) override {
    return &window;
  }
  inst::ChartWindow* openTrendWindow(const kv::TrendWindowSetup&) override { return nullptr; }
  std::optional<inst::DetectorConditions> detectorConditions() override { return {}; }
  void notifyChannelFrames(inst::AcqCommand, int, int) override {}
  void routeAcqCommand(inst::AcqCommand, int, int) override {}
  void sendSampleRate() override {}
  void sendLanguageRequest() override {}
  std::uint32_t now() override { return clock->tick; }
  void logRes(plat::TextId, int, int) override {}
  void pumpProgParams(int n, std::uint32_t a, std::uint16_t b, std::uint16_t c,
                      std::uint32_t d) override {
    if (pumpDialog) pumpDialog->SetProgParams(n, a, b, c, d);
  }
  void pumpAdjustParams(int n, int a, int b, int c, std::uint16_t d, std::uint16_t e) override {
    if (pumpDialog) pumpDialog->SetAdjustParams(n, a, b, c, d, e);
  }
  // The pump trend windows the frame holds (their keys), which let 0x85/0x8A reach the open
  // pump parameter dialog directly.
  std::function<bool(int)> trendKeys = [](int) { return false; };
  inst::PumpParamTarget* pumpDialog = nullptr;

  std::shared_ptr<RigClock> clock;
  sim::InstrumentModel instrument;
  inst::StatusModel model;
  RigPanel panel;
  RigWindow window;
  inst::PacketDispatcher dispatcher;
};

}  // namespace testing_inst
