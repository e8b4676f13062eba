#pragma once
// A data root and a settings store of their own for each test.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/record_io.h"
#include "data/records.h"
#include "plat/core/files.h"
#include "plat/core/settings.h"
#include "tests/support/temp_home.h"

namespace kvtest {

class TempHome : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(home_ + "/settings");
    useSettings(home_ + "/settings/registry.txt");
    std::filesystem::create_directories(data());
  }
  void TearDown() override {
    plat::fs::failWritesAfter(0);
    // Tests may leave folders read-only; the temporary root is removed after this.
    std::filesystem::permissions(home_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add);
  }
  // A fresh store object on the same file, as after a restart.
  static void useSettings(const std::string& file) {
    plat::reg::Store::setUser(plat::reg::Store::open(file));
  }

  std::string data() const { return home_ + "/data_vu"; }
  std::string dir(const std::string& relative) const {
    const std::string p = home_ + "/" + relative;
    std::filesystem::create_directories(p);
    return p;
  }
  static void write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  static std::string read(const std::string& path) {
    return plat::fs::readFile(path).value_or("<missing>");
  }
  static bool exists(const std::string& path) { return std::filesystem::exists(path); }

  static kv::AnalysisRecord record(const std::string& name, const std::string& folder = {}) {
    kv::AnalysisRecord r;
    r.setProjectName(name);
    plat::setField(r.ProjectFolder, folder);
    return r;
  }

  kv::test::TempHome temp_;
  const std::string home_ = temp_.path();
};

}  // namespace kvtest
