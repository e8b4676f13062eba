#pragma once
// The result tests' fixture: the shared data root with its data folder, and the audit trail
// captured instead of written.
#include <string>
#include <string_view>

#include "audit/audit_log.h"
#include "tests/support/temp_home.h"

namespace kvtest {

class ResultsHome : public kv::test::HomeTest {
 protected:
  void SetUp() override { folder("data_vu"); }
  std::string path(const std::string& name) const { return data() + "/" + name; }
  // Audit lines written so far that begin with `prefix`.
  int audited(std::string_view prefix) const {
    int n = 0;
    for (const auto& e : audit_.entries())
      n += std::string_view(e.text).substr(0, prefix.size()) == prefix;
    return n;
  }

  kv::AuditCapture audit_;
  kv::ScopedAuditSink sink_{audit_};
};

}  // namespace kvtest
