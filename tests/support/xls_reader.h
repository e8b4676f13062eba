#pragma once
// Reads a workbook back with Debian's python3-xlrd (tests/support/read_xls.py) and returns
// what the script prints. Debian's Python comes first: the one on PATH may lack xlrd.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace kv::test {

struct XlsReading {
  bool available = false;  // false: no Python with xlrd here
  std::string text;
};

inline XlsReading readXls(const std::string& path, bool brief = false) {
  for (const char* python : {"/usr/bin/python3", "python3"}) {
    const std::string cmd = std::string(python) + " '" + KV_XLS_READER + "' " +
                            (brief ? "--brief " : "") + "'" + path + "' 2>&1";
    std::FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) continue;
    std::string out;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    const int status = ::pclose(p);
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == 77 || code == 127) continue;  // no xlrd, or no such interpreter
    EXPECT_EQ(code, 0) << out;
    return {true, out};
  }
  return {};
}

// In CI a missing xlrd is a failure; elsewhere the test is skipped.
#define KV_READ_XLS_OR_SKIP(reading, ...)                                                 \
  const ::kv::test::XlsReading reading = ::kv::test::readXls(__VA_ARGS__);                \
  if (!reading.available) {                                                               \
    const char* ci = std::getenv("CI");                                                   \
    if (ci && std::string(ci) == "true") FAIL() << "python3 with xlrd is required in CI"; \
    GTEST_SKIP() << "python3-xlrd is not installed";                                      \
  }

}  // namespace kv::test
