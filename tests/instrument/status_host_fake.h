#pragma once
// A status host that records what the model asks of the program: the commands it queues, the
// main frame's switches, alarm texts and audit lines, and the project saves.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "instrument/status_model.h"

namespace testing_inst {

class RecordingStatusHost : public inst::StatusHost {
 public:
  const kv::InstCondRecord* conditions() override { return record ? &*record : nullptr; }
  kv::InstCondRecord* editableConditions() override { return record ? &*record : nullptr; }
  // The project record the conditions belong to, with them as they stand.
  const kv::AnalysisRecord* currentRecord() override {
    if (!record) return nullptr;
    project.InstCond = *record;
    return &project;
  }
  std::uint8_t address() override { return 0x20; }
  void send(const inst::DownloadSteps& steps) override {
    for (const auto& s : steps)
      if (s.command) sent.push_back(*s.command);
  }
  void sendControl(const inst::Command& c) override {
    sent.push_back(c);
    controls.push_back(c);
  }
  void sendPumpVoltSwitch(bool) override {}
  void logPumpState(char, const std::string&, const std::string&, const std::string&) override {}
  bool saveConditions() override {
    ++saves;
    return saveWorks;
  }
  void pumpStartStop(int action, int pump) override { pumpSwitches.emplace_back(action, pump); }
  void quatSwitch(bool on, int part) override { quatSwitches.emplace_back(on, part); }
  void alarmText(const std::string& gbk) override { alarms.push_back(gbk); }
  void log(int code, const std::string& gbk) override { audit.emplace_back(code, gbk); }
  bool anyChannelAcquiring() override { return acquiring; }

  std::optional<kv::InstCondRecord> record = kv::InstCondRecord{};
  kv::AnalysisRecord project;
  std::vector<inst::Command> sent;
  std::vector<inst::Command> controls;
  std::vector<std::pair<int, int>> pumpSwitches;  // (action, pump)
  std::vector<std::pair<bool, int>> quatSwitches;
  std::vector<std::string> alarms;
  std::vector<std::pair<int, std::string>> audit;
  int saves = 0;
  bool saveWorks = true;
  bool acquiring = false;
};

// 16 payload bytes written out as in the protocol tables, blanks between pairs.
inline inst::Command bytesOf(const char* hexPairs) {
  inst::Command c{};
  std::size_t n = 0;
  for (const char* p = hexPairs; *p && n < c.size();) {
    if (*p == ' ') {
      ++p;
      continue;
    }
    auto digit = [](char ch) { return ch <= '9' ? ch - '0' : (ch | 0x20) - 'a' + 10; };
    c[n++] = std::uint8_t(digit(p[0]) * 16 + digit(p[1]));
    p += 2;
  }
  return c;
}

}  // namespace testing_inst
