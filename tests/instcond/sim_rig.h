#pragma once
// The condition windows connected to the simulated instrument: every command a window sends goes
// to the simulator (and is kept as its capture), the simulator's answers of the next seconds go
// through the program's packet dispatcher, and the windows read the blank values it collected.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "instcond/ui/condition_host.h"
#include "instrument/packet_dispatch.h"
#include "tests/instcond/no_frame.h"
#include "sim/instrument_model.h"
#include <cstdio>

namespace kvtest {

class SimRig {
 public:
  SimRig() {
    kv::ConditionHost& h = kv::conditionHost();
    h = {};
    h.anyAcquiring = [this] { return acquiring; };
    h.address = [] { return std::uint8_t(0x20); };
    h.pumpType = [this] { return pumpType; };
    h.moduleAlive = [this](int slot) { return slot == 1 && pumpBAlive; };
    h.sink.send = [this](std::span<const std::uint8_t> p) { receive(p); };
    h.sink.pause = [this](std::uint32_t ms) { advance(ms); };
    h.resetBlankValues = [this] { dispatcher_.resetBlank(); };
    h.resetScanValues = [this] { dispatcher_.resetScan(); };
    h.blankValueCount = [this] { return int(dispatcher_.blankValues().size()); };
    h.scanValues = [this] { return dispatcher_.scanValues(); };
  }
  ~SimRig() { kv::conditionHost() = {}; }

  // What reached the simulator, as hex.
  const std::vector<std::string>& capture() const { return capture_; }
  void clearCapture() { capture_.clear(); }
  const inst::PacketDispatcher& dispatcher() const { return dispatcher_; }

  bool acquiring = false;
  bool pumpBAlive = false;
  int pumpType = 0;

 private:
  static sim::InstrumentModel::Options options() {
    sim::InstrumentModel::Options o;
    o.periodicStatus = false;
    o.detectorData = false;
    o.greeting = false;
    return o;
  }
  void receive(std::span<const std::uint8_t> p) {
    std::string line;
    char b[4];
    for (std::size_t i = 0; i < p.size(); ++i) {
      std::snprintf(b, sizeof b, i ? " %02X" : "%02X", p[i]);
      line += b;
    }
    capture_.push_back(line);
    for (const auto& o : instrument_.receive(p, now_)) dispatcher_.dispatch(o.bytes);
    // The instrument's answers of the next seconds (a whole scan takes about six).
    advance(8000);
  }
  void advance(std::uint32_t ms) {
    for (std::uint32_t end = now_ + ms; now_ < end;) {
      now_ += 100;
      for (const auto& o : instrument_.advance(now_)) dispatcher_.dispatch(o.bytes);
    }
  }

  sim::InstrumentModel instrument_{options(), {}};
  NoFrame frame_;
  inst::PacketDispatcher dispatcher_{frame_};
  std::uint32_t now_ = 0;
  std::vector<std::string> capture_;
};

}  // namespace kvtest
