#pragma once
// The simulated instrument's model on the master side of a pseudo-terminal in the test's own
// process: the program opens the slave side like a serial device, the test adds payloads of
// its own and reads what the program wrote.
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "app/serial_instrument_link.h"
#include "app/zelo_app.h"
#include "plat/core/settings.h"
#include "sim/instrument_model.h"
#include "sim/sim_host.h"

namespace kvtest {

// An instrument that says nothing unless a scenario or the test makes it.
inline sim::InstrumentModel::Options quietInstrument() {
  sim::InstrumentModel::Options o;
  o.periodicStatus = false;
  o.detectorData = false;
  o.greeting = false;
  return o;
}

class PtyInstrument {
 public:
  // `start`: the host runs on its own thread at once (else the test calls host().start()).
  explicit PtyInstrument(sim::InstrumentModel::Options options, sim::Scenario scenario = {},
                         bool start = true) {
    termios raw{};
    ::cfmakeraw(&raw);
    if (::openpty(&master_, &slave_, nullptr, &raw, nullptr) != 0) return;
    path_ = ::ttyname(slave_);
    model_ = std::make_unique<sim::InstrumentModel>(options, std::move(scenario));
    host_ = std::make_unique<sim::SimHost>(master_, *model_);
    if (start) host_->start();
  }
  ~PtyInstrument() {
    host_.reset();
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  PtyInstrument(const PtyInstrument&) = delete;
  PtyInstrument& operator=(const PtyInstrument&) = delete;

  bool ok() const { return host_ != nullptr; }
  const std::string& path() const { return path_; }
  sim::SimHost& host() { return *host_; }

  // The next program started talks to this instrument over a serial link.
  void wireProgram() const {
    plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Create)
        ->setSz("CommDevice", path_);
    CZeloApp::frameWiring() = [](CMainFrame& f) {
      f.setInstrumentLink(std::make_unique<SerialInstrumentLink>(1));
    };
  }
  // What the program wrote, in arrival order.
  std::vector<std::vector<std::uint8_t>> heard() const {
    std::vector<std::vector<std::uint8_t>> out;
    for (sim::Captured& c : host_->captured()) out.push_back(std::move(c.payload));
    return out;
  }
  std::size_t count(std::span<const std::uint8_t> payload) const {
    std::size_t n = 0;
    for (const auto& p : heard()) n += std::ranges::equal(p, payload);
    return n;
  }
  // The instrument end goes away (a cable pulled, an adapter unplugged).
  void hangUp() {
    host_->stop();
    ::close(master_);
    master_ = -1;
  }

 private:
  int master_ = -1, slave_ = -1;
  std::string path_;
  std::unique_ptr<sim::InstrumentModel> model_;
  std::unique_ptr<sim::SimHost> host_;
};

}  // namespace kvtest
