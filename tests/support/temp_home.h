#pragma once
// A data root of its own for one test: KV7400_HOME points at a fresh temporary folder and the
// user's settings store is opened anew inside it. Both are put back, and the folder removed,
// afterwards.
#include <string>

#include "plat/core/settings.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace kv::test {

class TempHome {
 public:
  TempHome() { plat::reg::Store::setUser(nullptr); }
  ~TempHome() { plat::reg::Store::setUser(nullptr); }
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;
  const std::string& path() const { return dir_.path(); }
  std::string operator/(const std::string& name) const { return dir_ / name; }

 private:
  TempDir dir_;
  ScopedEnv env_{"KV7400_HOME", dir_.path().c_str()};
};

}  // namespace kv::test
