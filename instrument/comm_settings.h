#pragma once
// What the communication settings offer and keep: the instrument types of the installation
// (the device key), the sampling speeds each offers, how a serial device is named to the
// analyst, and the values written when the settings are confirmed. Widget-free.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plat/core/gbk.h"

namespace inst {

// One instrument type of the device key: its name, the link type handed to the serial link
// (17 the own instrument, 18 to 20 other makers' detectors) and the speeds it offers.
struct InstrumentType {
  plat::gbk name;
  int id = 0;
  std::vector<int> rates;  // samples per second; empty when the type lists none
};

// The link type and rate list used when the installation names no types.
inline constexpr int kOwnInstrumentType = 17;
inline constexpr const char* kOwnInstrumentName = "KV7400";
// The speeds offered when the chosen type lists none.
const std::vector<int>& defaultSampleRates();
// The number of bytes of an "SPS" list that are read.
inline constexpr std::size_t kRateListBytes = 32;

// "10,20,40" -> {10, 20, 40}. Only speeds above zero are kept: a speed of 0 would give the
// detector nothing to do and the charts no time base.
std::vector<int> parseRateList(std::string_view text);

// The types under the device key, in key order; nullopt when the key cannot be opened.
std::optional<std::vector<InstrumentType>> readInstrumentTypes();

// A serial device as the analyst sees it: /dev/ttyS<n> is "COM<n+1>", other paths stay paths.
std::string portLabel(const std::string& devicePath);
// The port number of a "COMn" text: the decimal value from its fourth character on (0 for
// texts that are not "COM" and a number).
int portNumberOf(std::string_view label);

// One entry of the port list: the number stored as "COMM" and the device stored as
// "CommDevice" (empty for a numbered port, a path, or "sim" for the simulated instrument).
struct PortEntry {
  std::string label;  // shown; the simulator's is given by the caller
  int port = 0;
  std::string device;
};
// The entries for the present devices, in this order: numbered ports by number, then other
// paths as given; `stored` (a device kept in the settings but not present now) is added so it
// stays choosable; the simulator last. Without any serial device COM1 to COM4 are offered.
std::vector<PortEntry> portEntries(const std::vector<std::string>& devicePaths,
                                   const std::string& stored, const std::string& simulatorLabel);

// What the communication settings write when confirmed.
struct CommSettingsValues {
  int port = 1;
  std::string device;  // "CommDevice"
  int type = kOwnInstrumentType;
  bool startTogether = false;
  // With the second channel: all three speeds; otherwise only the station's.
  bool allChannels = false;
  int stationIndex = 0;  // 0 writes "Sample1", 1 "Sample2"
  int rates[3] = {50, 50, 50};
};
// Writes "COMM", "CommDevice", "Type", "DetStart" and the speeds under the settings key (made
// when missing). False when the key cannot be opened or a value cannot be written.
bool writeCommSettings(const CommSettingsValues& v);
// "CommDevice" as stored; empty when a port number is stored without it; "sim" (the simulator
// the link then runs on) when neither is stored.
std::string storedCommDevice();

// The sampling interval in ms for a rate: at least 1 ms, and the default rate's for a rate
// that is not above zero.
int samplingIntervalMs(int samplesPerSecond);

}  // namespace inst
