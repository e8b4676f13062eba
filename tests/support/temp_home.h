#pragma once
// A data root of its own for one test, the only one the tests use: a fresh temporary folder that
// KV7400_HOME points at, with the user's settings store opened anew in it
// (<root>/settings/registry.txt). Afterwards the environment and the store are put back, write
// faults switched off and the folder removed, even when the test left parts of it read-only.
//
//   kv::test::TempHome home;                 // as a member or a local
//   home.path()                              // the root, without a trailing slash
//   home / "data_vu/a.src"                   // a path inside it
//   home.folder("data_vu/P1")                // a folder inside it, created
//   home.restartSettings()                   // a fresh store on the same file, as after a restart
//
// Tests that want gtest's fixture form derive from kv::test::HomeTest, which holds one as
// `temp_`, its root as `home_`, and small file helpers.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "plat/core/files.h"
#include "plat/core/settings.h"
#include "tests/support/scoped_env.h"

namespace kv::test {

class TempHome {
 public:
  TempHome() : path_(makeFolder()), env_("KV7400_HOME", path_.c_str()) { restartSettings(); }
  ~TempHome() {
    plat::reg::Store::setUser(nullptr);
    plat::fs::failWritesAfter(0);
    makeWritable(path_);
    plat::fs::removeRecursive(path_);
  }
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }
  // A folder under the root (with its parents), created when missing.
  std::string folder(const std::string& relative) const {
    const std::string p = *this / relative;
    std::error_code ec;
    std::filesystem::create_directories(p, ec);
    return p;
  }
  // Opens a fresh store on the root's settings file: what was written survives, what was only
  // held in memory does not.
  void restartSettings() const {
    plat::reg::Store::setUser(plat::reg::Store::open(*this / "settings/registry.txt"));
  }

 private:
  static std::string makeFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/kvtest.XXXXXX";
    if (!::mkdtemp(tmpl.data())) {
      // Going on would let the test write into the real data root.
      std::perror(tmpl.c_str());
      std::abort();
    }
    return tmpl;
  }
  // Tests may leave folders read-only; the removal needs them open again.
  static void makeWritable(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
      if (it->is_directory(ec) && !it->is_symlink(ec)) makeWritable(it->path());
  }

  std::string path_;
  ScopedEnv env_;
};

// gtest fixture form of TempHome, with helpers for the files a test writes and reads back.
class HomeTest : public ::testing::Test {
 protected:
  std::string folder(const std::string& relative) const { return temp_.folder(relative); }
  void restartSettings() const { temp_.restartSettings(); }
  static void write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // The file's bytes, or "<missing>".
  static std::string read(const std::string& path) {
    return plat::fs::readFile(path).value_or("<missing>");
  }
  static bool exists(const std::string& path) { return std::filesystem::exists(path); }
  // The program's data folder under the root (not created here).
  std::string data() const { return home_ + "/data_vu"; }

  TempHome temp_;
  const std::string home_ = temp_.path();
};

}  // namespace kv::test
