/*
 * Connects the instrument status model to the main frame, so that panels shown with a chart can
 * display the instrument's state. plugStatusPanel() builds one StatusWiring and installs a view
 * factory, and the panels that factory makes share its model. The model reads conditions and sends
 * commands through FrameStatusHost, which hands them on to the frame, its project store or the
 * audit log. The factory holds a strong reference to the wiring, while current() holds a weak one,
 * so processStatusModel() gives null once the last owner is gone.
 */
#include "app/status_wiring.h"

#include <QTimer>
#include <memory>
#include <span>

#include "app/acquisition_frame.h"
#include "app/instrument_link.h"
#include "app/main_frame.h"
#include "app/sampler_wiring.h"
#include "audit/audit_log.h"
#include "instcond/ui/panel_settings_dialogs.h"
#include "instrument/status_model.h"
#include "instrument/ui/set_vu_main_view.h"
#include "plat/core/clock.h"
#include "plat/core/gbk.h"
#include "project/project_store.h"
#include "app/texts.h"

namespace {

// Holds the frame by reference, so the frame must outlive it. The sink's callbacks capture this,
// so a copied or moved host would carry callbacks that still point at the old object.
class FrameStatusHost : public inst::StatusHost {
 public:
  explicit FrameStatusHost(CMainFrame& frame) : frame_(frame) {
    sink_.send = [this](std::span<const std::uint8_t> p) {
      frame_.SendInstPacket(p.data(), int(p.size()));
    };
    sink_.pause = [this](std::uint32_t ms) {
      // Without a link the pause is simply dropped.
      if (InstrumentLink* link = frame_.instrumentLink()) link->pause(ms, inst::SendKind::Command);
    };
  }

  const kv::InstCondRecord* conditions() override {
    // The store is fetched anew on each call, not kept, so the answer follows the frame's current
    // store; null means there is none.
    kv::ProjectStore* store = frame_.projectStore();
    return store ? &store->GetCurrentInstCond(0) : nullptr;
  }
  std::uint8_t address() override { return GetInstAddress(); }
  void send(const inst::DownloadSteps& steps) override { inst::queueDownload(steps, sink_, {}); }
  void sendControl(const inst::Command& c) override {
    frame_.SendInstPacket(c.data(), int(c.size()), inst::SendKind::Control);
  }
  void sendPumpVoltSwitch(bool cmc) override { frame_.SendPumpVoltSwitch(cmc); }
  void logPumpState(char letter, const std::string& from, const std::string& to,
                    const std::string& alarm) override {
    // The states and the alarm come in as UTF-8 and are converted here, whereas alarmText() and
    // log() receive GBK and pass it on unchanged.
    kv::auditLog().LogResString(4, txt::app::pumpStateChanged, letter, plat::utf8ToGbk(from),
                                plat::utf8ToGbk(to), plat::utf8ToGbk(alarm));
  }
  kv::InstCondRecord* editableConditions() override {
    kv::ProjectStore* store = frame_.projectStore();
    return store ? &store->GetCurrentInstCond(0) : nullptr;
  }
  const kv::AnalysisRecord* currentRecord() override {
    kv::ProjectStore* store = frame_.projectStore();
    return store ? store->GetCurrentProjectRecord(0).get() : nullptr;
  }
  bool saveConditions() override {
    kv::ProjectStore* store = frame_.projectStore();
    return store &&
           store->UpdateProjectInstCond(*store->GetCurrentProjectRecord(0)) == kv::StoreStatus::Ok;
  }
  void pumpStartStop(int action, int pump) override { frame_.OnPumpStartStop(action, pump); }
  void quatSwitch(bool on, int part) override { frame_.OnQuatSwitch(on ? 1 : 0, part); }
  void alarmText(const std::string& gbk) override { frame_.OnAlarmText(1, gbk); }
  void log(int code, const std::string& gbk) override {
    kv::auditLog().write(gbk, code, kv::AuditLog::sourceOfCode(code));
  }
  bool anyChannelAcquiring() override { return frame_.IsAnyChannelAcquiring(); }

 private:
  CMainFrame& frame_;
  inst::DownloadSink sink_;  // the paced send queue of the frame's link
};

// The host and the model live as long as the last panel that shows them. The solvent bottles
// are read once, and written and warned once a minute, for the whole program.
struct StatusWiring {
  // The model is built with a reference to the host, so host must stay declared before model: it
  // is then constructed first and destroyed last.
  explicit StatusWiring(CMainFrame& frame)
      : host(frame),
        model(plat::clock(), host, inst::readPanelModules()),
        sampler(makeSamplerGroup(frame)) {
    model.LoadSolventSettings();
    solventTimer.setInterval(kSolventMinuteMs);
    QObject::connect(&solventTimer, &QTimer::timeout, [this] { model.onSolventTimer(); });
    solventTimer.start();
    // The autosampler that reports again is asked what it holds, and its next start sends the
    // queue again.
    model.addListener([this, &frame] {
      // Only the change from off to on counts. With samplerOn starting false, the notifications
      // on, on, off, on call onReturned() twice, at the first and the last.
      const bool on = model.isEnabled(inst::ControlSet::Sampler);
      if (on && !samplerOn) frame.sampler().onReturned();
      samplerOn = on;
    });
  }
  static constexpr int kSolventMinuteMs = 60000;
  FrameStatusHost host;
  inst::StatusModel model;
  QTimer solventTimer;
  bool samplerOn = false;
  // What every panel's autosampler group shows and opens.
  std::unique_ptr<inst::SamplerGroup> sampler;
};

std::weak_ptr<inst::StatusModel>& current() {
  static std::weak_ptr<inst::StatusModel> model;
  return model;
}

}  // namespace

void plugStatusPanel(CMainFrame& frame) {
  auto wiring = std::make_shared<StatusWiring>(frame);
  // Points at the model but shares ownership of the whole StatusWiring, so holding the model also
  // keeps the host, the timer and the sampler group alive.
  std::shared_ptr<inst::StatusModel> model(wiring, &wiring->model);
  current() = model;
  // The raw wiring pointer stays valid because the captured model owns the same object.
  statusViewFactory() = [model, wiring = wiring.get()](plat::ui::View* chart) {
    auto* panel = new CSetVuMainView(model);
    panel->setSamplerGroup(wiring->sampler.get());
    panel->setChartView(chart);
    return panel;
  };
  plugPanelSettingsDialogs();
}

inst::StatusModel* processStatusModel() { return current().lock().get(); }
