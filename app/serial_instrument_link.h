#pragma once
// The program's instrument link: the serial device (or the simulated instrument on a
// pseudo-terminal) with the paced send queue, handing received payloads to the user-interface
// thread one at a time through queued calls, so the reader never waits for the interface.
#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/instrument_link.h"
#include "app/qt_send_timer.h"
#include "instrument/inst_link.h"
#include "instrument/sim_process.h"
#include "plat/core/clock.h"

class SerialInstrumentLink : public InstrumentLink {
 public:
  // Where the simulated instrument comes from when the settings choose it.
  struct SimulatorSetup {
    std::string executable;  // empty: kv7400-sim beside the program
    std::string runFolder;   // empty: the program's run folder
    std::vector<std::string> extraArgs;
  };

  explicit SerialInstrumentLink(int station, SimulatorSetup simulator = {},
                                const plat::Clock& clock = plat::clock());
  ~SerialInstrumentLink() override;
  SerialInstrumentLink(const SerialInstrumentLink&) = delete;
  SerialInstrumentLink& operator=(const SerialInstrumentLink&) = delete;

  // Opens the device the settings name (KV7400_SERIAL, "CommDevice", the port number, or the
  // simulator, which is started on the first need). A failure shows 62346 with the reason.
  bool open(int port, int linkType) override;
  void close() override;
  bool isOpen() const override { return link_.isOpen(); }

  void setReceiver(Receiver receiver) override { receiver_ = std::move(receiver); }
  void setLostHandler(std::function<void()> lost) override { lost_ = std::move(lost); }
  void send(std::span<const std::uint8_t> payload, inst::SendKind kind) override {
    link_.send(payload, inst::PacedSendQueue::kCommandGapMs, kind);
  }
  void pause(std::uint32_t ms, inst::SendKind kind) override { link_.pause(ms, kind); }
  void withdrawDownloads() override { link_.queue().withdraw(inst::SendKind::Download); }
  void setSendEnabled(bool on) override { link_.queue().setEnabled(on); }
  void noteFrame(std::uint32_t tick) override { link_.queue().noteFrame(tick); }
  bool isStale() override { return link_.queue().isStale(); }
  bool hasWaiting() const override { return link_.serial().pending() > 0; }
  void setRawMode(bool on) override { link_.setRawMode(on); }

  inst::InstLink& link() { return link_; }
  // The simulator this link started, if any (it is stopped when the link goes).
  const std::optional<inst::SimProcess>& simulator() const { return sim_; }

  // Payloads handed over per queued call before the interface gets its turn again.
  static constexpr std::size_t kDrainBatch = 256;

 private:
  std::optional<std::string> devicePath(int port, std::string& why);
  bool ensureSimulator(std::string& why);
  void postDrain();
  void drainNow();
  void reportFailure(const std::string& why);

  int station_;
  SimulatorSetup simSetup_;
  QObject context_;  // queued drains run on its (the interface) thread and die with it
  QtSendTimer timer_;
  inst::InstLink link_;
  std::optional<inst::SimProcess> sim_;
  Receiver receiver_;
  std::function<void()> lost_;
  bool drainPosted_ = false;
};
