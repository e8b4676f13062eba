#pragma once
// The simulated autosampler (module 0xA0): it takes the sample queue row by row and the end of
// the queue, keeps the parameters and methods it is sent (and echoes them), reports and
// switches its three valves, checks its axes, washes, and on start runs the queue: for every
// injection of every sample it prepares (pre-wash, positioning, sampling), injects (a report
// 0x85 with the sample's number, which starts the run) and waits the analysis time of the
// sample's method. Its status tells the state, vial, injection and current sample.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace sim {

class Autosampler {
 public:
  struct Timing {
    std::uint32_t prepareMs = 3000;  // from the start of an injection to the injection
    std::uint32_t minuteMs = 60000;  // how long a minute of analysis time lasts
  };
  // A sample of the queue as the program sent it (0x27).
  struct Row {
    int vial = 0;  // 1..180
    int injections = 0;
    int volume = 0;
    int method = 0;  // 1..10
    bool operator==(const Row&) const = default;
  };
  // An answer: command and 12 parameter bytes.
  struct Answer {
    std::uint8_t command = 0;
    std::array<std::uint8_t, 12> params{};
  };

  static constexpr int kWashing = 12, kAnalysis = 9;

  explicit Autosampler(Timing timing);

  // A command to the autosampler (command byte and its 12 parameter bytes); its answers.
  std::vector<Answer> receive(std::uint8_t command, std::span<const std::uint8_t> params,
                              std::uint32_t nowMs);
  // Runs the queue up to `nowMs`; the numbers of the samples injected meanwhile, in order.
  std::vector<std::int32_t> advance(std::uint32_t nowMs);
  // When the running queue takes its next step.
  std::optional<std::uint32_t> nextDueMs() const;
  // The parameters of its status (0x80) at `atMs`: state, vial, injection, injections, current
  // sample at bytes 0..4, run seconds as 16 bits at 10.
  std::array<std::uint8_t, 12> status(std::uint32_t atMs) const;

  const std::vector<Row>& queue() const { return queue_; }
  int state(std::uint32_t atMs) const;
  const std::array<int, 3>& valves() const { return valves_; }

 private:
  enum class Phase { Idle, Preparing, Analysing, Washing };
  void beginInjection(std::uint32_t atMs);
  void endRun();
  std::uint32_t analysisMs(int method) const;
  Answer valveReport() const;

  Timing timing_;
  std::vector<Row> pending_, queue_;
  std::array<std::array<std::uint8_t, 12>, 3> echoes_{};  // the last 0x20, 0x21, 0x22 set
  std::array<std::uint16_t, 10> analysisTenths_{};        // by method; 0 until a method is sent
  std::array<int, 3> valves_{};
  Phase phase_ = Phase::Idle;
  std::uint32_t phaseStartMs_ = 0, phaseEndMs_ = 0;
  std::size_t sample_ = 0;  // index into the queue
  int injection_ = 0;       // 1-based within the sample
};

}  // namespace sim
