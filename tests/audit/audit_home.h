#pragma once
// A fresh data root for one test: KV7400_HOME points at a new temporary folder, which is
// removed with everything in it afterwards.
#include <stdlib.h>

#include <optional>
#include <string>

#include "plat/core/files.h"

namespace kv::test {

class TempHome {
 public:
  TempHome() {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/kvaudit.XXXXXX";
    if (::mkdtemp(tmpl.data())) path_ = tmpl;
    if (const char* old = std::getenv("KV7400_HOME")) old_ = old;
    ::setenv("KV7400_HOME", path_.c_str(), 1);
  }
  ~TempHome() {
    if (old_) ::setenv("KV7400_HOME", old_->c_str(), 1);
    else ::unsetenv("KV7400_HOME");
    if (!path_.empty()) plat::fs::removeRecursive(path_);
  }
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::optional<std::string> old_;
};

}  // namespace kv::test
