#pragma once
// What the integration engine needs from its surroundings: a place for English trace lines
// (the audit trail in the program, a list in the tests). The engine never reaches for windows,
// settings or the main frame itself.
#include <string>

namespace kv {

class EngineHost {
 public:
  virtual ~EngineHost() = default;
  // One line for the audit trail, e.g. about a stored tail range that does not fit the peaks.
  virtual void logText(const std::string& line) = 0;
};

}  // namespace kv
