// Whole integration runs on long synthetic chromatograms at a 20 ms sampling period.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "tests/engine/engine_fixture.h"

namespace {

// n samples with `peaks` Gaussian and tailing peaks spread evenly, 5 uV detector noise and a
// slow baseline drift (0.2 mV over the run plus a gentle wander).
std::vector<float> makeRun(int n, int peaks, unsigned seed) {
  std::vector<float> v(static_cast<std::size_t>(n));
  std::mt19937 gen(seed);
  std::normal_distribution<double> noise(0.0, 0.005);
  std::uniform_real_distribution<double> height(0.5, 80.0), width(60.0, 400.0), jitter(-0.2, 0.2);
  for (int i = 0; i < n; ++i)
    v[i] = static_cast<float>(0.2 * i / n + 0.05 * std::sin(i * 6.283 / 900000.0) + noise(gen));
  const double spacing = static_cast<double>(n) / (peaks + 1);
  for (int k = 1; k <= peaks; ++k) {
    const double c = spacing * (k + jitter(gen)), sd = width(gen), h = height(gen);
    const bool tails = k % 3 == 0;
    const int from = std::max(0, static_cast<int>(c - 8 * sd)),
              to = std::min(n, static_cast<int>(c + 30 * sd));
    for (int i = from; i < to; ++i) {
      const double x = (i - c) / sd;
      double y = std::exp(-0.5 * x * x);
      if (tails && x > 0)
        y = std::max(y, std::exp(-x / 3.0) * 0.6 * std::exp(-0.5 * std::min(x, 1.0)));
      v[i] += static_cast<float>(h * y);
    }
  }
  return v;
}

constexpr double kMinutesPerSample = 20.0 / 60000.0;

// External standard with one component row per synthetic peak, at its nominal time with a 2 %
// window, as a method built from a calibration run would have.
void addComponents(kv::AnalysisParam& m, int n, int peaks) {
  m.QuantMethod = 3;
  const double spacing = static_cast<double>(n) / (peaks + 1);
  for (int k = 1; k <= peaks; ++k) {
    kv::ComponentRow r(("c" + std::to_string(k)).c_str());
    r.RetTime = static_cast<float>(spacing * k * kMinutesPerSample);
    r.Window = 2.0f;
    r.Factor1 = 0.001f * static_cast<float>(k);
    r.Factor2 = 0.1f;
    m.Components.push_back(r);
  }
}

// Twenty manual events spread over the run, every kind of edit, around the nominal peaks.
void addManualEvents(kv::AnalysisParam& m, int n, int peaks) {
  m.UseHandEvents = 1;
  const double spacing = static_cast<double>(n) / (peaks + 1);
  const int types[] = {7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19, 20, 21, 7, 8, 10, 13, 11, 21};
  for (int k = 0; k < 20; ++k) {
    const double c = spacing * (2 * k + 1);  // every other peak
    float start = static_cast<float>((c - spacing * 0.6) * kMinutesPerSample);
    float end = static_cast<float>((c + spacing * 0.6) * kMinutesPerSample);
    const int t = types[k];
    if (t == 11 || t == 12 || t == 13 || t == 14 || t == 15) {  // single-point edits
      start = static_cast<float>((c + (t == 11 ? -200 : 200)) * kMinutesPerSample);
      end = 0.0f;
    }
    if (t == 9) start = static_cast<float>((c + spacing * 0.5) * kMinutesPerSample);
    m.HandEvents.push_back(kv::HandEvent{t, start, end, 0.0f, 1});
  }
}

enum class Setup { plain, quantitated, manual };

void integrate(benchmark::State& state, int n, int peaks, Setup setup = Setup::plain) {
  kv::AnalysisParam m = kv::test::defaultMethod();
  if (setup != Setup::plain) addComponents(m, n, peaks);
  if (setup == Setup::manual) addManualEvents(m, n, peaks);
  const std::vector<float> samples = makeRun(n, peaks, 7);
  std::size_t found = 0, named = 0;
  // Each iteration integrates on a fresh engine, as opening a file does; the engine before it is
  // dropped, and the results counted, outside the timing.
  std::unique_ptr<kv::test::Engine> t;
  for (auto _ : state) {
    state.PauseTiming();
    t.reset();
    t = std::make_unique<kv::test::Engine>(samples, 20);
    t->method = m;
    state.ResumeTiming();
    t->e.Integrate(1);
    benchmark::DoNotOptimize(t->e.m_vPeaks.data());
  }
  if (t) {
    found = t->e.m_vPeaks.size();
    for (const kv::PeakResult& p : t->e.m_vPeaks) named += p.name().empty() ? 0 : 1;
  }
  state.counters["samples/s"] =
      benchmark::Counter(static_cast<double>(n) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["peaks"] = static_cast<double>(found);
  state.counters["named"] = static_cast<double>(named);
}

void BM_OneHour40Peaks(benchmark::State& s) { integrate(s, 180000, 40); }
void BM_Day1000Peaks(benchmark::State& s) { integrate(s, 4320000, 1000); }
// Runs of 1, 4 and 16 hours at the day's peak density: the cost per sample should stay flat.
void BM_Scaling(benchmark::State& s) {
  const int hours = static_cast<int>(s.range(0));
  integrate(s, 180000 * hours, 1000 * hours / 24);
}
// The complete integration: detection, baselines, measurement, identification against a
// component table, external-standard contents and system evaluation; and the same with a method
// carrying 20 manual events that every run replays.
void BM_OneHourQuantitated(benchmark::State& s) { integrate(s, 180000, 40, Setup::quantitated); }
void BM_OneHour20ManualEvents(benchmark::State& s) { integrate(s, 180000, 40, Setup::manual); }
void BM_DayQuantitated(benchmark::State& s) { integrate(s, 4320000, 1000, Setup::quantitated); }
void BM_Day20ManualEvents(benchmark::State& s) { integrate(s, 4320000, 1000, Setup::manual); }
// Four days at the day's density, plain and quantitated: per sample no dearer than the day runs.
void BM_FourDays4000Peaks(benchmark::State& s) { integrate(s, 4 * 4320000, 4000); }
void BM_FourDaysQuantitated(benchmark::State& s) {
  integrate(s, 4 * 4320000, 4000, Setup::quantitated);
}
// A day and four days at the same density, each integrated on a fresh engine in every iteration:
// the cost per sample of each, and how much dearer a sample of the four days is (the fastest
// iteration of each counts, so that a busy moment of the machine weighs least).
void BM_DayAndFourDaysPerSample(benchmark::State& state) {
  const int day = 4320000;
  const kv::AnalysisParam m = kv::test::defaultMethod();
  const std::vector<float> oneDay = makeRun(day, 1000, 7), fourDays = makeRun(4 * day, 4000, 7);
  double best24 = HUGE_VAL, best96 = HUGE_VAL;
  const auto seconds = [&](const std::vector<float>& samples) {
    auto t = std::make_unique<kv::test::Engine>(samples, 20);
    t->method = m;
    const auto start = std::chrono::steady_clock::now();
    t->e.Integrate(1);
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    benchmark::DoNotOptimize(t->e.m_vPeaks.data());
    return spent.count();
  };
  for (auto _ : state) {
    const double t24 = seconds(oneDay), t96 = seconds(fourDays);
    best24 = std::min(best24, t24);
    best96 = std::min(best96, t96);
    state.SetIterationTime(t24 + t96);
  }
  state.counters["24h samples/s"] = day / best24;
  state.counters["96h samples/s"] = 4.0 * day / best96;
  state.counters["96h/24h per sample"] = (best96 / (4.0 * day)) / (best24 / day);
}

BENCHMARK(BM_OneHour40Peaks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Day1000Peaks)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OneHourQuantitated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneHour20ManualEvents)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DayQuantitated)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Day20ManualEvents)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FourDays4000Peaks)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FourDaysQuantitated)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Scaling)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DayAndFourDaysPerSample)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
