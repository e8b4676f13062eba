// Opening a 24-hour chromatogram at 2 ms (43.2 million samples, 173 MB) in the program, offscreen.
//   BM_PlainRead: the whole file read into one buffer, nothing else: what opening is measured
//   against (open to first paint at most twice this).
//   BM_ReadChromatogramFile: the document's reading (samples and the chart's min/max pyramid).
//   BM_OpenToFirstPaint: the file opened through its document template (document, frame, chart,
//   result panel), then the chart painted once; the memory the open window holds beside it.
//   BM_ReportBuild: the report command of the open window (report data, layout, report window).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QEventLoop>
#include <QPixmap>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/chrom_frame.h"
#include "app/instrument_link.h"
#include "app/main_frame.h"
#include "app/zelo_app.h"
#include "data/src_file.h"
#include "display/chromatogram_file.h"
#include "display/ui/draw_pic_view.h"
#include "plat/core/settings.h"
#include "plat/ui/command.h"
#include "plat/ui/doc_template.h"
#include "plat/ui/document.h"
#include "plat/ui/message_box.h"

namespace {

constexpr int kDaySamples = 43'200'000;  // 24 h at 2 ms
constexpr int kPeriodMs = 2;

class NoLink : public InstrumentLink {
 public:
  bool open(int, int) override { return true; }
  void close() override {}
  bool isOpen() const override { return true; }
};

void pump() {
  QEventLoop loop;
  QTimer::singleShot(0, &loop, &QEventLoop::quit);
  loop.exec();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The program on the offscreen platform with a data root of its own, and the day's file in it.
struct Program {
  std::string home;
  std::string path;
  std::unique_ptr<QApplication> qapp;
  std::unique_ptr<CZeloApp> app;

  Program() {
    char tmpl[] = "/tmp/kv_open_bench_XXXXXX";
    home = ::mkdtemp(tmpl);
    ::setenv("KV7400_HOME", home.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home + "/xdg").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/xdg-config").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    plat::reg::Store::setUser(plat::reg::Store::open(home + "/settings/registry.txt"));
    static int argc = 1;
    static char name[] = "app_open_bench";
    static char* argv[] = {name, nullptr};
    qapp = std::make_unique<QApplication>(argc, argv);
    plat::ui::setPrompter(std::make_unique<plat::ui::ScriptedPrompter>());

    path = home + "/day.src";
    writeDay();

    CZeloApp::frameWiring() = [](CMainFrame& f) {
      f.setInstrumentLink(std::make_unique<NoLink>());
    };
    app = std::make_unique<CZeloApp>();
    if (!app->InitInstance({})) std::abort();
    pump();
  }
  ~Program() {
    app->ExitInstance();
    app.reset();
    plat::ui::setPrompter(nullptr);
    plat::reg::Store::setUser(nullptr);
    qapp.reset();
    std::filesystem::remove_all(home);
  }

  // A slowly rising, slightly noisy baseline with a peak every two minutes; no stored results
  // (a run of two hours or more is not integrated on opening).
  void writeDay() const {
    constexpr int kEvery = 60000;
    std::vector<float> peak(kEvery);
    for (int i = 0; i < kEvery; ++i) {
      const double t = i - kEvery / 2.0;
      peak[i] = static_cast<float>(50.0 * std::exp(-t * t / 2.0e6) + 0.01 * ((i * 7919) % 13));
    }
    std::vector<float> v(kDaySamples);
    for (int i = 0; i < kDaySamples; ++i) v[i] = static_cast<float>(1e-7 * i) + peak[i % kEvery];
    if (kv::writeSrcFile(path, kv::SrcFileHeader::chromatogram(kDaySamples, kPeriodMs), v,
                         kv::AnalysisRecord{}) != kv::SrcStatus::Ok)
      std::abort();
  }
};

Program* program = nullptr;

// Resident memory of the process, MB.
double residentMb() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  long pages = 0, resident = 0;
  if (f) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * 4096.0 / 1e6;
}

void BM_PlainRead(benchmark::State& state) {
  const std::size_t size = std::filesystem::file_size(program->path);
  for (auto _ : state) {
    std::unique_ptr<char[]> buf(new char[size]);
    std::FILE* f = std::fopen(program->path.c_str(), "rb");
    if (!f || std::fread(buf.get(), 1, size, f) != size) state.SkipWithError("not read");
    if (f) std::fclose(f);
    benchmark::DoNotOptimize(buf.get());
  }
  state.counters["MB"] = static_cast<double>(size) / 1e6;
}

void BM_ReadChromatogramFile(benchmark::State& state) {
  for (auto _ : state) {
    kv::ChromatogramFile f;
    if (kv::readChromatogramFile(program->path, f) != kv::SrcStatus::Ok)
      state.SkipWithError("not read");
    benchmark::DoNotOptimize(f.samples.data());
  }
}

// The day's file opened as the File menu opens it; null when it did not open.
CChildFrame1* openDay() {
  plat::ui::Document* doc =
      program->app->openDocumentFile(QString::fromStdString(program->path), true);
  return doc ? dynamic_cast<CChildFrame1*>(doc->frame()) : nullptr;
}

void BM_OpenToFirstPaint(benchmark::State& state) {
  double held = 0;
  for (auto _ : state) {
    const double before = residentMb();
    CChildFrame1* frame = openDay();
    if (!frame) {
      state.SkipWithError("not opened");
      break;
    }
    const QPixmap picture = frame->GetDrawPicView()->Chart().grab();
    benchmark::DoNotOptimize(picture.cacheKey());

    state.PauseTiming();
    held = residentMb() - before;
    frame->document()->docTemplate()->closeDocument(frame->document());
    pump();
    state.ResumeTiming();
  }
  state.counters["MB held by the window"] = held;
}

void BM_ReportBuild(benchmark::State& state) {
  CChildFrame1* frame = openDay();
  if (!frame) {
    state.SkipWithError("not opened");
    return;
  }
  for (auto _ : state) {
    plat::ui::sendCommand(frame, plat::ui::Cmd::MakeReport);
    benchmark::DoNotOptimize(frame);
  }
  // The report window and the chromatogram go without questions.
  for (plat::ui::DocTemplate* t : program->app->registeredTemplates())
    for (plat::ui::Document* d : t->documents()) t->closeDocument(d);
  pump();
}

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_ReadChromatogramFile)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_OpenToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
// Once: a second report command only brings the open report to the front.
BENCHMARK(BM_ReportBuild)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

// The program is taken down before the statics it uses go.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Program p;
  program = &p;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  program = nullptr;
  return 0;
}
