#pragma once
// What the instrument-condition models report to the windows that show them: a text of the
// string tables (named in instcond/texts.h), its arguments, and the control
// that takes the focus. The window formats and shows it; the models never show anything.
#include <string>
#include <vector>

namespace kv {

struct Notice {
  std::string key;                // the text's key: txt::instcond::programFull.key(), ...
  std::vector<std::string> args;  // for the text's %s conversions, in order (UTF-8)
  int focus = 0;                  // control id of the page, 0 for none

  bool operator==(const Notice&) const = default;
};

}  // namespace kv
