// Redrawing long chromatograms: the cost must follow the picture's width, not the run length.
//   BM_Redraw/<samples>/<period ms>/<width>/<height>/<zoomed>
//   BM_LiveSecond: one second of a 24-hour run at 100 samples per second (100 appended samples
//   and the once-a-second refresh), late in the run.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <cmath>
#include <memory>

#include "display/chrom_display.h"
#include "display/ui/chrom_painter.h"
#include "plat/core/settings.h"

namespace {

QGuiApplication& app() {
  static int argc = 1;
  static char name[] = "display_bench";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication a(argc, argv);
  return a;
}

float signalAt(std::size_t i) {
  // A drifting baseline with noise and a peak every 40000 samples.
  const double t = static_cast<double>(i);
  const double peak = std::exp(-std::pow(static_cast<double>(i % 40000) - 20000.0, 2) / 2.0e6);
  return static_cast<float>(5.0 + 1e-6 * t + 0.05 * std::sin(t * 0.37) + 80.0 * peak);
}

std::unique_ptr<kv::ChromDisplay> makeDisplay(std::size_t samples, int periodMs, int w, int h) {
  plat::reg::Store::setUser(plat::reg::Store::open("/tmp/kv-display-bench-registry.txt"));
  auto d = std::make_unique<kv::ChromDisplay>();
  d->SetSamplingValue(periodMs);
  d->m_vSamples.resize(samples);
  for (std::size_t i = 0; i < samples; ++i) d->m_vSamples[i] = signalAt(i);
  d->m_bFromFile = 1;
  d->setPlotSize(w - 62, h - 47);
  d->OnZoom(kv::cmd::FullView);
  return d;
}

void render(kv::ChromDisplay& d, QImage& img) {
  img.fill(Qt::white);
  plat::ui::Dc dc(&img);
  kv::ChromPainter(d).OnDrawChart(dc, 50, 15);
}

void BM_Redraw(benchmark::State& state) {
  app();
  const auto samples = static_cast<std::size_t>(state.range(0));
  const int period = static_cast<int>(state.range(1));
  const int w = static_cast<int>(state.range(2)), h = static_cast<int>(state.range(3));
  auto d = makeDisplay(samples, period, w, h);
  if (state.range(4)) {  // a ten-minute window in the middle of the run
    const float mid = d->GetDurationMinutes() / 2;
    d->SetRanges(mid, mid + 10.0f, d->m_fYMin, d->m_fYMax);
  }
  QImage img(w, h, QImage::Format_RGB32);
  render(*d, img);  // builds the min/max pyramid once
  for (auto _ : state) {
    render(*d, img);
    benchmark::DoNotOptimize(img.bits());
  }
  state.counters["samples/px"] = d->m_nSamplesPerPixel;
}
// 24 h at 50 ms into 1400 px; 24 h at 2 ms (500 Hz) into 1920 x 1080; a 5-minute run for scale.
BENCHMARK(BM_Redraw)
    ->Args({1728000, 50, 1400, 700, 0})
    ->Args({1728000, 50, 1400, 700, 1})
    ->Args({4320000, 20, 1400, 700, 0})
    ->Args({4320000, 20, 1400, 700, 1})
    ->Args({43200000, 2, 1920, 1080, 0})
    ->Args({43200000, 2, 1920, 1080, 1})
    ->Args({6000, 50, 1920, 1080, 0})
    ->Unit(benchmark::kMillisecond);

void BM_LiveSecond(benchmark::State& state) {
  app();
  // 23 hours of a run at 10 ms per sample already held; each iteration is one second more.
  const std::size_t held = 23ull * 3600 * 100;
  auto d = makeDisplay(held, 10, 1400, 700);
  d->m_bFromFile = 0;
  d->m_bRunning = 1;
  // The vector's doubling costs a few copies over a whole day; keep it out of the one second.
  d->m_vSamples.reserve(24ull * 3600 * 100);
  QImage img(1400, 700, QImage::Format_RGB32);
  render(*d, img);
  std::size_t i = held;
  for (auto _ : state) {
    for (int k = 0; k < 100; ++k) d->AddSample(signalAt(i++), 1);
    render(*d, img);
    benchmark::DoNotOptimize(img.bits());
  }
  state.counters["run s per iteration"] = 1;
}
BENCHMARK(BM_LiveSecond)->Unit(benchmark::kMillisecond);

}  // namespace
