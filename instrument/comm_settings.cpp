/*
 * Translates between the stored communication settings and the choices offered to the analyst.
 * Instrument types and their speeds are read from the device key, and serial paths become COM
 * entries through ttySIndex, which portLabel and portEntries share so that both number a port
 * alike. Device numbers start at 0 and COM numbers at 1. The confirmed values are written by
 * writeCommSettings, and storedCommDevice reads the device back in the form portEntries takes as
 * its stored one.
 */
#include "instrument/comm_settings.h"

#include <algorithm>

#include "plat/core/format.h"
#include "plat/core/settings.h"

namespace inst {

namespace {
constexpr std::string_view kTtyS = "/dev/ttyS";
constexpr int kDefaultRate = 50;

// The n of /dev/ttyS<n>, when the path is one.
std::optional<int> ttySIndex(const std::string& path) {
  // Something must follow the prefix: "/dev/ttyS" alone is no numbered port.
  if (path.size() <= kTtyS.size() || path.compare(0, kTtyS.size(), kTtyS) != 0) return std::nullopt;
  const std::string_view digits = std::string_view(path).substr(kTtyS.size());
  // At most four digits keep the number far inside an int; "/dev/ttyS1a" stays an ordinary path.
  if (digits.size() > 4 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return plat::atoiC(digits);
}
}  // namespace

const std::vector<int>& defaultSampleRates() {
  static const std::vector<int> rates{5, 10, 25, 50, 100};
  return rates;
}

std::vector<int> parseRateList(std::string_view text) {
  std::vector<int> rates =
      plat::parseIntList(text.substr(0, std::min(text.size(), kRateListBytes)));
  std::erase_if(rates, [](int r) { return r <= 0; });
  return rates;
}

std::optional<std::vector<InstrumentType>> readInstrumentTypes() {
  const std::string root = plat::SettingsKeys::device();
  const auto key = plat::reg::openKey(root, plat::reg::Open::Existing);
  // A missing key gives nullopt, a key without usable subkeys an empty list; callers can tell the
  // two apart.
  if (!key) return std::nullopt;
  std::vector<InstrumentType> types;
  for (const std::string& sub : key->enumSubkeys()) {
    if (types.size() >= 256) break;
    const auto k = plat::reg::openKey(root + "\\" + sub, plat::reg::Open::Existing);
    if (!k) continue;
    InstrumentType t;
    t.name = k->getSz("name", 256).text;
    t.id = int(k->getDword("id").value_or(0));
    // The list is read through a buffer of its documented size.
    const plat::reg::SzResult sps = k->getSz("SPS", kRateListBytes);
    // Without the value the rates stay empty, which stands for a type that lists none.
    if (sps.status != plat::reg::SzStatus::Missing) t.rates = parseRateList(sps.text);
    types.push_back(std::move(t));
  }
  return types;
}

std::string portLabel(const std::string& devicePath) {
  if (auto n = ttySIndex(devicePath)) return "COM" + std::to_string(*n + 1);
  return devicePath;
}

int portNumberOf(std::string_view label) {
  // At least one character must follow the three letters. Any three letters pass, not just "COM",
  // and a negative number becomes 0.
  if (label.size() < 4) return 0;
  // Three letters and a number, as "COM3".
  for (std::size_t i = 0; i < 3; ++i) {
    const char c = label[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return 0;
  }
  return std::max(0, plat::atoiC(label.substr(3)));
}

std::vector<PortEntry> portEntries(const std::vector<std::string>& devicePaths,
                                   const std::string& stored, const std::string& simulatorLabel) {
  std::vector<PortEntry> numbered, others;
  for (const std::string& path : devicePaths) {
    if (auto n = ttySIndex(path)) {
      numbered.push_back({portLabel(path), *n + 1, {}});
    } else if (!path.empty() && std::none_of(others.begin(), others.end(), [&](const PortEntry& e) {
                 return e.device == path;
               })) {
      others.push_back({path, 0, path});
    }
  }
  std::sort(numbered.begin(), numbered.end(),
            [](const PortEntry& a, const PortEntry& b) { return a.port < b.port; });
  // Removes neighbours only, so the sort by port has to come first. "/dev/ttyS1" and "/dev/ttyS01"
  // both give COM2 and leave one entry.
  numbered.erase(
      std::unique(numbered.begin(), numbered.end(),
                  [](const PortEntry& a, const PortEntry& b) { return a.port == b.port; }),
      numbered.end());
  // Decided before the stored device is looked at, so a stored but absent path does not keep COM1
  // to COM4 from being offered.
  if (numbered.empty() && others.empty())
    for (int n = 1; n <= 4; ++n) numbered.push_back({"COM" + std::to_string(n), n, {}});
  std::vector<PortEntry> out = std::move(numbered);
  out.insert(out.end(), others.begin(), others.end());
  // "sim" is left out here because its entry follows in any case.
  if (!stored.empty() && stored != "sim" &&
      std::none_of(out.begin(), out.end(), [&](const PortEntry& e) { return e.device == stored; }))
    out.push_back({stored, 0, stored});
  out.push_back({simulatorLabel, 0, "sim"});
  return out;
}

bool writeCommSettings(const CommSettingsValues& v) {
  auto key = plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Create);
  if (!key) return false;
  bool ok = key->setDword("COMM", std::uint32_t(v.port));
  // The write stands before "&& ok", so one failed value does not keep the later ones from being
  // written; the result still turns false.
  ok = key->setSz("CommDevice", v.device) && ok;
  ok = key->setDword("Type", std::uint32_t(v.type)) && ok;
  ok = key->setDword("DetStart", v.startTogether ? 1 : 0) && ok;
  if (v.allChannels) {
    ok = key->setDword("Sample1", std::uint32_t(v.rates[0])) && ok;
    ok = key->setDword("Sample2", std::uint32_t(v.rates[1])) && ok;
    ok = key->setDword("Sample3", std::uint32_t(v.rates[2])) && ok;
  } else {
    // A single station's speed is taken from rates[0] for either station, also when it is stored
    // as "Sample2".
    ok =
        key->setDword(v.stationIndex == 1 ? "Sample2" : "Sample1", std::uint32_t(v.rates[0])) && ok;
  }
  return ok;
}

std::string storedCommDevice() {
  const auto key = plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Existing);
  // With no port stored the link runs on the simulator (chooseDevice): that is the device in
  // use, so confirming the dialog unchanged keeps it.
  if (!key || (!key->getDword("COMM") && key->getSz("CommDevice").value_or("").empty()))
    return "sim";
  return key->getSz("CommDevice").value_or(std::string());
}

int samplingIntervalMs(int samplesPerSecond) {
  if (samplesPerSecond <= 0) samplesPerSecond = kDefaultRate;
  // The division drops the fraction: 30 per second gives 33 ms, 0 falls back to 50 and gives 20
  // ms. Above 1000 per second it would give 0, hence the lower bound.
  return std::max(1, 1000 / samplesPerSecond);
}

}  // namespace inst
