// The built program run as a person would not watch it: "print" and "hide" in a child process
// on the offscreen platform with no display and no window manager, its own data root, and the
// audit day file it leaves behind.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "data/src_file.h"
#include "audit/audit_file.h"
#include "data/src_file.h"
#include "plat/core/clock.h"
#include "plat/core/files.h"
#include "plat/core/gbk.h"
#include "plat/core/settings.h"
#include "report/report_doc.h"
#include "tests/support/temp_home.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

struct Outcome {
  bool ended = false;
  int exitCode = -1;
  SteadyClock::duration took{};
  std::string stderrText;
};

// Runs the program with `args` in the data root `home`; sends it `endSignal` once `endWhen`
// holds; kills it when it outlives `limit`.
Outcome runProgram(const std::vector<std::string>& args, const std::string& home,
                   const std::function<bool()>& endWhen = {}, std::chrono::seconds limit = 60s,
                   const std::vector<std::string>& extraEnv = {}, int endSignal = SIGTERM) {
  std::vector<std::string> env;
  auto inherited = [](const std::string& var) {
    for (const char* drop : {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=", "KV7400_",
                             "HOME=", "XDG_", "CUPS_SERVER="})
      if (var.rfind(drop, 0) == 0) return false;
    return true;
  };
  for (char** e = environ; *e; ++e)
    if (inherited(*e)) env.push_back(*e);
  for (const std::string& var : std::vector<std::string>{
           "QT_QPA_PLATFORM=offscreen", "KV7400_LANG=zh", "KV7400_HOME=" + home, "HOME=" + home,
           "XDG_RUNTIME_DIR=" + home, "XDG_DATA_HOME=" + home + "/xdg",
           // No instrument: the link reports its failure the unattended way too.
           "KV7400_SERIAL=" + home + "/no-such-tty",
           // No printer, whatever the machine has: its print server is out of reach.
           "CUPS_SERVER=" + home + "/no-print-server"})
    env.push_back(var);
  for (const std::string& var : extraEnv) env.push_back(var);
  std::vector<char*> argv{const_cast<char*>(KV_PROGRAM)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  int errPipe[2];
  if (::pipe2(errPipe, O_CLOEXEC) != 0) return {};
  auto start = SteadyClock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(errPipe[1], 2);
    const int devnull = ::open("/dev/null", O_RDWR);
    ::dup2(devnull, 0);
    ::dup2(devnull, 1);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(errPipe[1]);
  ::fcntl(errPipe[0], F_SETFL, O_NONBLOCK);
  Outcome run;
  auto readErr = [&] {
    char buf[4096];
    ssize_t n;
    while ((n = ::read(errPipe[0], buf, sizeof buf)) > 0) run.stderrText.append(buf, size_t(n));
  };
  int status = 0;
  bool signalled = false;
  while (true) {
    readErr();
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      run.ended = true;
      break;
    }
    if (endWhen && !signalled && endWhen()) {
      ::kill(pid, endSignal);
      signalled = true;
      run.took = {};
      start = SteadyClock::now();  // from here on the time is the ending's
    }
    if (SteadyClock::now() - start > limit) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(10ms);
  }
  run.took = SteadyClock::now() - start;
  readErr();
  ::close(errPipe[0]);
  if (run.ended && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  return run;
}

std::vector<std::string> dayFileTexts() {
  std::vector<std::string> out;
  for (const auto& r : kv::ReadAuditFile(kv::auditDayFilePath(plat::now())).records)
    out.push_back(plat::gbkToUtf8(r.entryText()));
  return out;
}

class UnattendedRun : public ::testing::TestWithParam<const char*> {
 protected:
  UnattendedRun() { ::setenv("KV7400_HOME", dir.path().c_str(), 1); }  // for dayFileTexts()
  ~UnattendedRun() override { ::unsetenv("KV7400_HOME"); }
  kv::test::TempHome dir;
};

TEST_P(UnattendedRun, AMissingFileEndsTheRunAtOnceWithExitCodeOne) {
  const std::string missing = dir.path() + "/missing.src";
  const Outcome run = runProgram({GetParam(), missing}, dir.path());
  ASSERT_TRUE(run.ended) << "still waiting after a minute: " << run.stderrText;
  EXPECT_LT(run.took, 5s);
  EXPECT_EQ(run.exitCode, 1) << run.stderrText;
  EXPECT_NE(run.stderrText.find("文件不存在。 " + missing), std::string::npos) << run.stderrText;
  const auto texts = dayFileTexts();
  ASSERT_GE(texts.size(), 3u);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "启动工作站"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "文件不存在。 " + missing), texts.end());
  EXPECT_EQ(texts.back(), "退出工作站");
}

INSTANTIATE_TEST_SUITE_P(Modes, UnattendedRun, ::testing::Values("print", "hide"));

// A short flat run: chromatograms are checked as they open.
void writeChromatogram(const std::string& path) {
  const std::vector<float> samples(200, 0.0f);
  ASSERT_EQ(kv::writeSrcFile(path, kv::SrcFileHeader::chromatogram(200, 50), samples,
                             kv::AnalysisRecord{}),
            kv::SrcStatus::Ok);
}

// A start and an orderly exit leave both records in the day file, the closing one last.
TEST(ProgramRun, PrintOfAChromatogramEndsWithTheClosingRecord) {
  kv::test::TempHome dir;
  ::setenv("KV7400_HOME", dir.path().c_str(), 1);
  const std::string src = dir.path() + "/run.src";
  writeChromatogram(src);
  const Outcome run = runProgram({"print", src}, dir.path(), {}, 60s,
                                 {"KV7400_PRINT_FILE=" + dir.path() + "/printed.pdf"});
  ASSERT_TRUE(run.ended) << run.stderrText;
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_GT(plat::fs::fileSize(dir.path() + "/printed.pdf").value_or(0), 0u);
  const auto texts = dayFileTexts();
  ::unsetenv("KV7400_HOME");
  ASSERT_GE(texts.size(), 2u);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "启动工作站"), texts.end());
  EXPECT_EQ(texts.back(), "退出工作站");
}

// "print" builds the chromatogram's report beside it, saves it and ends.
TEST(ProgramRun, PrintOfAChromatogramLeavesItsReportBesideIt) {
  kv::test::TempHome dir;
  ::setenv("KV7400_HOME", dir.path().c_str(), 1);
  const std::string src = dir.path() + "/run.src";
  std::vector<float> samples(6000, 0.1f);
  for (int i = 2800; i < 3200; ++i) samples[std::size_t(i)] += float(50 - std::abs(i - 3000) / 4);
  ASSERT_EQ(kv::writeSrcFile(src, kv::SrcFileHeader::chromatogram(6000, 100), samples,
                             kv::AnalysisRecord{}),
            kv::SrcStatus::Ok);
  const Outcome run = runProgram({"print", src}, dir.path(), {}, 60s,
                                 {"KV7400_PRINT_FILE=" + dir.path() + "/printed.pdf"});
  ::unsetenv("KV7400_HOME");
  ASSERT_TRUE(run.ended) << run.stderrText;
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  const auto bytes = plat::fs::readFile(dir.path() + "/run.rpt");
  ASSERT_TRUE(bytes) << run.stderrText;
  kv::CDrawRptDoc report;
  report.loadBytes(*bytes);
  std::vector<std::string> classes;
  for (const auto& o : report.objects()) classes.push_back(o->className());
  EXPECT_NE(std::find(classes.begin(), classes.end(), "CDrawRptPic"), classes.end());
}

// "print" says whether it printed: with no printer, or a printer that cannot take the job, the
// run ends with exit code 1 and the reason on stderr and in the audit trail. A run of two hours
// or more that holds no results prints, and says that its report has none.
struct PrintCase {
  const char* name;
  const char* printFile;  // below the data root; null: the printer (there is none)
  int samples;            // at 50 ms
  int exitCode;
  const char* said;  // in a line on stderr and in the audit trail
};

class PrintRun : public ::testing::TestWithParam<PrintCase> {};

TEST_P(PrintRun, EndsWithItsOutcomeSaid) {
  const PrintCase& c = GetParam();
  kv::test::TempHome dir;
  ::setenv("KV7400_HOME", dir.path().c_str(), 1);
  const std::string src = dir.path() + "/run.src";
  std::vector<float> samples(std::size_t(c.samples), 0.1f);
  for (int i = 0; i < 400; ++i) samples[std::size_t(i + 100)] += float(50 - std::abs(i - 200) / 4);
  ASSERT_EQ(kv::writeSrcFile(src, kv::SrcFileHeader::chromatogram(c.samples, 50), samples,
                             kv::AnalysisRecord{}),
            kv::SrcStatus::Ok);
  std::vector<std::string> env;
  if (c.printFile) env.push_back("KV7400_PRINT_FILE=" + dir.path() + c.printFile);
  const Outcome run = runProgram({"print", src}, dir.path(), {}, 60s, env);
  const auto texts = dayFileTexts();
  ::unsetenv("KV7400_HOME");
  ASSERT_TRUE(run.ended) << run.stderrText;
  EXPECT_EQ(run.exitCode, c.exitCode) << run.stderrText;
  EXPECT_NE(run.stderrText.find(c.said), std::string::npos) << run.stderrText;
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const std::string& t) {
    return t.find(c.said) != std::string::npos;
  }));
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), "退出工作站");
}

INSTANTIATE_TEST_SUITE_P(Outcomes, PrintRun,
                         ::testing::Values(PrintCase{"NoPrinter", nullptr, 2000, 1,
                                                     "没有可用的打印机。"},
                                           PrintCase{"PrinterFails", "/missing/printed.pdf", 2000,
                                                     1, "打印失败：打印机"},
                                           PrintCase{"LongRunWithoutResults", "/printed.pdf",
                                                     144000, 0, "”没有分析结果"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A start-up box waits for a person (here: the list of open projects went missing beside a
// project; no link is opened). SIGTERM, SIGINT or SIGHUP arriving meanwhile cancels the box and
// ends the start-up in order: the closing record is written, no acquisition window opens and
// the program does not run on.
class EndSignalRun : public ::testing::TestWithParam<int> {};

TEST_P(EndSignalRun, EndsTheProgramWhileAStartupBoxWaits) {
  kv::test::TempHome dir;
  ::setenv("KV7400_HOME", dir.path().c_str(), 1);
  {
    auto k = plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Create);
    ASSERT_TRUE(k && k->setDword("CommMode", 1));
  }
  ASSERT_TRUE(plat::fs::ensureFolders(dir.path() + "/data_vu/p1"));
  ASSERT_TRUE(plat::fs::writeFileAtomic(dir.path() + "/data_vu/p1/project.pty", "record"));
  std::optional<SteadyClock::time_point> started;
  const Outcome run = runProgram(
      {}, dir.path(),
      [&] {
        const auto texts = dayFileTexts();
        if (!started && std::find(texts.begin(), texts.end(), "启动工作站") != texts.end())
          started = SteadyClock::now();
        // The box follows the start record at once; give it a moment to be up.
        return started && SteadyClock::now() - *started > 500ms;
      },
      10s, {}, GetParam());
  const auto texts = dayFileTexts();
  ::unsetenv("KV7400_HOME");
  ASSERT_TRUE(run.ended) << "still running after the signal: " << run.stderrText;
  EXPECT_LT(run.took, 5s);
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), "退出工作站");
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "退出工作站"), 1);
  EXPECT_TRUE(std::none_of(texts.begin(), texts.end(), [](const std::string& t) {
    return t.rfind("检测器窗口", 0) == 0;
  })) << "the start-up went on";
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignalRun, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) {
                           return std::string(info.param == SIGTERM  ? "SIGTERM"
                                              : info.param == SIGINT ? "SIGINT"
                                                                     : "SIGHUP");
                         });

// A hidden workstation has no window to close: SIGTERM ends it in order all the same.
TEST(ProgramRun, AHiddenWorkstationEndsInOrderOnSigterm) {
  kv::test::TempHome dir;
  ::setenv("KV7400_HOME", dir.path().c_str(), 1);
  const std::string src = dir.path() + "/run.src";
  writeChromatogram(src);
  const Outcome run = runProgram({"hide", src}, dir.path(), [] {
    const auto texts = dayFileTexts();
    return std::find(texts.begin(), texts.end(), "启动工作站") != texts.end();
  });
  const auto texts = dayFileTexts();
  ::unsetenv("KV7400_HOME");
  ASSERT_TRUE(run.ended) << run.stderrText;
  EXPECT_LT(run.took, 5s);
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), "退出工作站");
}

}  // namespace
