#pragma once
// What the simulated instrument does beyond its default behaviour, read from a text file.
//
//   # comment
//   noise <mAU>                      standard deviation of the detector noise
//   peak <min> <mAU> <sigma s>       a Gaussian peak, minutes after each run start
//   start-run <ms>                   the instrument starts a run by itself (0x81/0x21 from 0x00)
//   inject <ms> <sample>             the autosampler reports an injection (0x85 from 0xA0)
//   pump-on <ms> <index>             pump 0..3 starts as if the program had started it
//   quiet <from ms> <to ms> <module> the module (hex, e.g. C0) sends no status meanwhile
//   at <ms> send <hex>               a payload; the checksum byte written "--" is filled in
//   at <ms> zero-checksum <hex>      a payload with checksum 0 ("not checked")
//   at <ms> wrong-checksum <hex>     a payload with a wrong checksum
//   at <ms> split <n> <hex>          a frame written in pieces of n bytes, 20 ms apart
//   at <ms> junk <hex>               raw bytes between frames
//
// Times are milliseconds since the simulator started. Hex is pairs of digits, blanks optional.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct Peak {
  double minutes = 0;
  double mAU = 0;
  double sigmaSeconds = 1;
};

struct ScenarioEvent {
  enum class Kind { Send, ZeroChecksum, WrongChecksum, Split, Junk, StartRun, Inject, PumpOn };
  std::uint32_t atMs = 0;
  Kind kind = Kind::Send;
  std::vector<std::uint8_t> bytes;
  std::vector<int> checksumAt;  // positions written "--"
  int splitSize = 0;
  std::int32_t sample = 0;
};

// A time in which one module's periodic status stays away.
struct QuietSpan {
  std::uint32_t fromMs = 0, toMs = 0;
  std::uint8_t module = 0;
};

struct Scenario {
  std::vector<Peak> peaks;
  std::vector<QuietSpan> quiet;
  double noiseMau = 0.02;
  std::vector<ScenarioEvent> events;  // sorted by time

  // Parses scenario text; nullopt with `error` set (line number and reason) when it is wrong.
  static std::optional<Scenario> parse(std::string_view text, std::string* error = nullptr);
  // What runs without a scenario file: three peaks in every run and a little noise.
  static Scenario standard();
};

// Hex pairs ("20 70 81 --", "207081"); "--" stands for the checksum. nullopt when malformed.
std::optional<std::vector<std::uint8_t>> parseHex(std::string_view text,
                                                  std::vector<int>* checksumAt = nullptr);

}  // namespace sim
