/*
 * Measures a stretch of a recorded baseline and formats the result for a table. checkNoiseRange
 * belongs before measureNoiseDrift, which measures whatever range it gets; the NoiseDrift it
 * returns then goes to noiseDriftRow for its cells. The method and the interval travel as plain
 * values and share one settings key.
 */
#include "display/noise_drift.h"

#include <cmath>
#include <cstdlib>

#include "plat/core/format.h"
#include "plat/core/settings.h"

namespace kv {

namespace {
constexpr const char* kMethod = "Noise";
constexpr const char* kInterval = "ASTMInterval";
}  // namespace

NoiseDriftSettings loadNoiseDriftSettings() {
  NoiseDriftSettings s;
  const auto key = plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Existing);
  if (!key) return s;
  // A stored number above 2 keeps the default, because the value is later cast to NoiseMethod and
  // the switch there has no branch for others.
  if (const auto m = key->getDword(kMethod); m && *m <= 2) s.method = int(*m);
  if (const auto t = key->getSz(kInterval)) {
    char* end = nullptr;
    const float v = std::strtof(t->c_str(), &end);
    // An unmoved end pointer means no number was read. Zero, negative and non-finite intervals
    // keep the default too.
    if (end != t->c_str() && std::isfinite(v) && v > 0.0f) s.interval = v;
  }
  return s;
}

bool saveNoiseDriftSettings(const NoiseDriftSettings& s) {
  auto key = plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Create);
  return key && key->setDword(kMethod, std::uint32_t(s.method)) &&
         key->setSz(kInterval, plat::fmt("%.1f", double(s.interval)));
}

NoiseRange checkNoiseRange(const ChromDisplay& d, float start, float end, int method,
                           float interval) {
  const int n = d.sampleCount();
  const double c = d.minutesPerSample();
  // Written as !(c > 0) so that NaN is refused as well; the divisions below need a positive c.
  if (n == 0 || !(c > 0) || !std::isfinite(start) || !std::isfinite(end))
    return NoiseRange::OutsideRun;
  // The samples the measures walk: from trunc(start / c), at least 0, to trunc(end / c), at
  // most the last.
  const double first = std::max(0.0, std::trunc(double(start) / c));
  const double last = std::min(double(n - 1), std::trunc(double(end) / c));
  // With 0.5 minutes per sample, a range from 1.0 to 1.4 gives first 2 and last 2, one sample, and
  // is refused; an end of 1.5 gives last 3 and passes.
  if (last - first < 1) return NoiseRange::OutsideRun;
  if (method == int(NoiseMethod::Astm) && !(interval > 0 && end - start >= interval))
    return NoiseRange::ShorterThanInterval;
  return NoiseRange::Measurable;
}

double runMinutes(const ChromDisplay& d) { return d.sampleCount() * double(d.minutesPerSample()); }

NoiseDrift measureNoiseDrift(ChromDisplay& d, float start, float end, int method, float interval) {
  NoiseDrift m;
  d.FitBaseline(start, end);
  // GetDrift reports on the latest fit, so FitBaseline must come first; times 60 turns a slope per
  // minute into one per hour.
  m.driftPerHour = d.GetDrift() * 60.0;
  switch (static_cast<NoiseMethod>(method)) {
    case NoiseMethod::PeakToPeak:
      m.noise = d.PeakToPeakNoise(start, end);
      break;
    case NoiseMethod::Rms6:
      m.noise = d.RmsNoise6(start, end);
      break;
    case NoiseMethod::Astm:
      m.noise = d.AverageNoise(start, end, interval);
      break;
  }
  return m;
}

std::array<std::string, 6> noiseDriftRow(int r, float start, float end,
                                         const std::string& methodName, int method, float interval,
                                         const NoiseDrift& m) {
  std::string name = methodName;
  if (method == int(NoiseMethod::Astm)) name += plat::fmt("(%.2f)", double(interval));
  return {plat::fmt("%d", r),
          plat::fmt("%.1f", double(start)),
          plat::fmt("%.1f", double(end)),
          name,
          plat::fmt("%.4f", m.noise),
          plat::fmt("%.4f", m.driftPerHour)};
}

}  // namespace kv
