/*
 * Answers the dispatcher's questions with nothing: no windows, no detector conditions, and
 * notices, requests and log entries dropped. It keeps no state, so a test can run the dispatcher
 * without a user interface and look only at the dispatcher's own results.
 */
#pragma once
// A main frame without windows for the packet dispatcher: the tests read what it collected.
#include "instrument/packet_dispatch.h"

namespace kvtest {

struct NoFrame : inst::DispatchHost {
  std::vector<std::pair<int, inst::ChartWindow*>> chartWindows() override { return {}; }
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
  // The clock stands still at 0.
  std::uint32_t now() override { return 0; }
  void logRes(std::uint32_t, int, int) override {}
};

}  // namespace kvtest
