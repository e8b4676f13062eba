#pragma once
// What the integration engine needs from its surroundings: a place for English trace lines
// (the audit trail in the program, a list in the tests), and where wanted a look at the run after
// each of its steps (a tool that shows what each step did). The engine never reaches for windows,
// settings or the main frame itself.
#include <string>
#include <string_view>

namespace kv {

class CPeakProcess;

class EngineHost {
 public:
  virtual ~EngineHost() = default;
  // One line for the audit trail, e.g. about a stored tail range that does not fit the peaks.
  virtual void logText(const std::string& line) = 0;
  // A full run finished the step named; the engine holds what it found so far (areas may still
  // wait to be summed). Nothing by default.
  virtual void stepDone(std::string_view step, const CPeakProcess& engine) {
    (void)step;
    (void)engine;
  }
};

}  // namespace kv
