#pragma once
// A data root of its own (KV7400_HOME) with its own settings store, for each test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "plat/core/files.h"
#include "tests/support/temp_home.h"

namespace kvtest {

class DataHome : public ::testing::Test {
 protected:
  std::string folder(const std::string& name) {
    const std::string p = home_ + "/" + name;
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
  kv::test::TempHome temp_;
  const std::string home_ = temp_.path();
};

}  // namespace kvtest
