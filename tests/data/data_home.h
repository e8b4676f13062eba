#pragma once
// A data root of its own (KV7400_HOME) with its own settings store, for each test.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "plat/core/files.h"
#include "plat/core/settings.h"

namespace kvtest {

class DataHome : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kv_data_home_XXXXXX";
    home_ = ::mkdtemp(tmpl);
    ::setenv("KV7400_HOME", home_.c_str(), 1);
    plat::reg::Store::setUser(nullptr);
  }
  void TearDown() override {
    plat::reg::Store::setUser(nullptr);
    ::unsetenv("KV7400_HOME");
    std::filesystem::remove_all(home_);
  }
  std::string folder(const std::string& name) {
    const std::string p = home_ + "/" + name;
    std::filesystem::create_directories(p);
    return p;
  }
  static void write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  static std::string read(const std::string& path) { return plat::fs::readFile(path).value_or("<missing>"); }
  std::string home_;
};

}  // namespace kvtest
