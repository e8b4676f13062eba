#pragma once
// What every fuzz target needs once: an offscreen Qt application (painting measures fonts) and
// a data root of its own, so that settings a target touches stay out of the user's.
#include <QApplication>
#include <cstdlib>
#include <string>

#include "plat/core/strings.h"

namespace kvfuzz {

inline void startQt(int* argc, char*** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::setenv("KV7400_LANG", "zh", 1);
  static std::string home;
  if (home.empty()) {
    char pattern[] = "/tmp/kv7400-fuzz-XXXXXX";
    if (const char* made = ::mkdtemp(pattern)) home = made;
    ::setenv("KV7400_HOME", home.c_str(), 1);
  }
  static QApplication app(*argc, *argv);
}

}  // namespace kvfuzz
