#pragma once
// Each test gets its own data root (KV7400_HOME) and captures the audit trail.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "audit/audit_log.h"
#include "plat/core/files.h"
#include "plat/core/settings.h"
#include "tests/support/temp_home.h"

namespace kvtest {

class ResultsHome : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(home_ + "/data_vu"); }
  void TearDown() override { plat::fs::failWritesAfter(0); }
  std::string path(const std::string& name) const { return home_ + "/data_vu/" + name; }
  static std::string read(const std::string& p) {
    return plat::fs::readFile(p).value_or("<missing>");
  }
  // Audit lines written so far that begin with `prefix`.
  int audited(std::string_view prefix) const {
    int n = 0;
    for (const auto& e : audit_.entries())
      n += std::string_view(e.text).substr(0, prefix.size()) == prefix;
    return n;
  }

  kv::test::TempHome temp_;
  const std::string home_ = temp_.path();
  kv::AuditCapture audit_;
  kv::ScopedAuditSink sink_{audit_};
};

}  // namespace kvtest
