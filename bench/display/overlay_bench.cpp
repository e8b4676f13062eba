// The overlay of twelve day-long chromatograms (4.32 million samples each: 24 h at 20 ms):
//   BM_OverlayRedraw/<zoomed>/<with peaks>: one redraw into 1920 x 1080, the full view or a
//   ten-minute window in the middle; with peaks, every run carries its 108 peaks, baselines and
//   labels. Aim: under 50 ms a redraw.
//   BM_SaveMsr, BM_OpenMsr: the overlay written to and read back from a ".msr" (about 210 MB).
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "display/multi_chrom_display.h"
#include "display/repeat_table.h"
#include "display/ui/multi_chrom_painter.h"
#include "plat/core/files.h"
#include "plat/core/settings.h"

namespace {

// One overlay of twelve synthetic runs is built on first use and shared by the redraw and save
// benchmarks, so each sets the state it needs before timing. Redraws paint it into an off-screen
// image. Saving leaves a file in the scratch folder, and the open benchmark loads that file, so it
// depends on a save having been made.
constexpr std::size_t kSamples = 4320000;
constexpr int kPeriodMs = 20, kCurves = 12, kWidth = 1920, kHeight = 1080;

// QGuiApplication keeps references to argc and argv, so they are static like the application
// itself. The platform variable has to be set before the constructor runs, because the platform
// plugin is chosen there.
QGuiApplication& app() {
  static int argc = 1;
  static char name[] = "overlay_bench";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication a(argc, argv);
  return a;
}

// A drifting baseline with noise and a peak every 40000 samples, a little different per run.
float signalAt(std::size_t i, int run) {
  const double t = static_cast<double>(i);
  // Distance from the peak's centre, which moves 50 samples later with each run: run 0 peaks at
  // 20000 within each 40000-sample period, run 3 at 20150.
  const double p = static_cast<double>(i % 40000) - 20000.0 - 50.0 * run;
  return static_cast<float>(5.0 + 0.3 * run + 1e-6 * t + 0.05 * std::sin(t * 0.37 + run) +
                            (80.0 - run) * std::exp(-p * p / 2.0e6));
}

std::string scratchFolder() {
  const char* base = std::getenv("TMPDIR");
  return std::string(base && *base ? base : "/tmp") + "/kv-overlay-bench";
}

// The overlay, built once for all benchmarks (about 230 MB with the pyramids).
kv::MultiChromDisplay& overlay() {
  static std::unique_ptr<kv::MultiChromDisplay> d = [] {
    // The settings store is redirected to the scratch folder before the display is created,
    // keeping the user's own settings out of the benchmark.
    plat::reg::Store::setUser(plat::reg::Store::open(scratchFolder() + "/registry.txt"));
    auto m = std::make_unique<kv::MultiChromDisplay>();
    m->SetSamplingValue(kPeriodMs);
    m->m_bFromFile = 1;
    for (int k = 0; k < kCurves; ++k) {
      kv::OverlayCurve c;
      c.info.setFile("run" + std::to_string(k + 1) + ".src");
      c.info.crColor = kv::kOverlayColours[static_cast<std::size_t>(k)];
      c.info.nSampleValue = kPeriodMs;
      c.info.fXOffset = static_cast<float>(k) * 2.0f;
      c.samples.resize(kSamples);
      for (std::size_t i = 0; i < kSamples; ++i) c.samples[i] = signalAt(i, k);
      c.hasResults = true;
      // Steps through the same peak centres that signalAt produces. Run 0 goes from 20000 to
      // 4300000, which makes 108 peaks, and even run 11 ends at 4300550, so a - 3000 and a + 3000
      // stay inside the samples.
      for (std::size_t a = 20000 + 50 * static_cast<std::size_t>(k); a < kSamples; a += 40000) {
        kv::PeakResult p;
        // Sample index to minutes: 20000 x 20 / 60000 gives 6.67.
        p.fRetTime = static_cast<float>(a) * kPeriodMs / 60000.0f;
        p.lStart = static_cast<std::int32_t>(a - 3000);
        p.lEnd = static_cast<std::int32_t>(a + 3000);
        p.fStartValue = c.samples[a - 3000];
        p.fEndValue = c.samples[a + 3000];
        p.fHeight = c.samples[a] - p.fStartValue;
        c.peaks.push_back(p);
        // Keyed by the same start and end as the peak, so a peak's baseline can be found from its
        // limits.
        c.baseLines[{p.lStart, p.lEnd}] = {p.lStart, p.lEnd, p.fStartValue, p.fEndValue};
      }
      c.pyramid();  // built once, as the first paint after loading does
      m->m_vCurves.push_back(std::move(c));
    }
    m->ComputeRepeatability();
    m->setPlotSize(kWidth - 62, kHeight - 47);
    return m;
  }();
  return *d;
}

void BM_OverlayRedraw(benchmark::State& state) {
  app();
  kv::MultiChromDisplay& d = overlay();
  const bool zoomed = state.range(0) != 0, peaks = state.range(1) != 0;
  // The peaks themselves stay in the curves; only this flag changes. It is set for each curve
  // every time because the overlay still carries the previous benchmark's choice.
  for (kv::OverlayCurve& c : d.m_vCurves) c.hasResults = peaks;
  // Undoes the zoom an earlier case may have left on the shared overlay, and comes before the
  // zoomed case reuses the current Y limits.
  d.OnZoom(kv::cmd::FullView);
  if (zoomed) {
    const float mid = d.GetDurationMinutes() / 2;
    // A run lasts 4320000 x 20 ms, or 1440 minutes, so the window opens near minute 720.
    d.SetRanges(mid, mid + 10.0f, d.m_fYMin, d.m_fYMax);
    d.UpdateFirstIndex();
  }
  QImage img(kWidth, kHeight, QImage::Format_RGB32);
  for (auto _ : state) {
    img.fill(Qt::white);
    plat::ui::Dc dc(&img);
    kv::MultiChromPainter(d).OnDrawChart(dc, 50, 15);
    benchmark::DoNotOptimize(img.bits());
  }
  state.counters["samples/px"] = d.m_nSamplesPerPixel;
}
BENCHMARK(BM_OverlayRedraw)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

std::string msrPath() { return scratchFolder() + "/twelve.msr"; }

void BM_SaveMsr(benchmark::State& state) {
  kv::MultiChromDisplay& d = overlay();
  // A redraw case without peaks may have cleared the flags, which would change what is being
  // saved.
  for (kv::OverlayCurve& c : d.m_vCurves) c.hasResults = true;
  plat::fs::ensureFolders(scratchFolder());
  for (auto _ : state)
    if (d.SaveMultiFile(msrPath(), kv::MultiPrintInfo{}) != kv::MultiFileStatus::Ok)
      state.SkipWithError("the file could not be written");
  const auto size = plat::fs::fileSize(msrPath()).value_or(0);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
  state.counters["MB"] = static_cast<double>(size) / 1e6;
}
BENCHMARK(BM_SaveMsr)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_OpenMsr(benchmark::State& state) {
  // Uses the file left by BM_SaveMsr, which is registered earlier and so runs first. A missing
  // file counts as size 0 and skips the benchmark.
  const auto size = plat::fs::fileSize(msrPath()).value_or(0);
  if (size == 0) {
    state.SkipWithError("run BM_SaveMsr first");
    return;
  }
  for (auto _ : state) {
    // Each pass loads into an empty display, and destroying it is part of the measured time.
    kv::MultiChromDisplay d;
    if (d.LoadMultiFile(msrPath(), nullptr) != kv::MultiLoadResult::Loaded)
      state.SkipWithError("the file could not be read");
    benchmark::DoNotOptimize(d.m_vCurves.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_OpenMsr)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
