#pragma once
// The commands that carry one set of instrument conditions to the modules: detector, pumps and
// their gradient programs, the quaternary unit, the extraction and CMC pumps, the ovens. Each
// builder returns its commands in the order the module expects them, with the quiet pauses the
// module needs between them; the project's whole download puts them in a fixed order. Sending
// goes through the paced send queue, so nobody sleeps on the user-interface thread.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "data/records.h"
#include "instrument/inst_packet.h"

namespace inst {

// A command (left with the queue's usual 10 ms gap behind it), or a quiet pause of pauseMs.
struct DownloadStep {
  std::optional<Command> command;
  std::uint32_t pauseMs = 0;

  bool operator==(const DownloadStep&) const = default;
};
using DownloadSteps = std::vector<DownloadStep>;

// The pause between modules, on top of the gap after every command.
constexpr std::uint32_t kModulePauseMs = 50;

// Pump selectors of the pump builder.
enum class PumpSelector { AandB = -1, A = 0, B = 1, Extraction = 2 };

// Which optional modules the program knows of (the main frame's reports).
struct InstalledModules {
  bool extractionPump = false;  // pump C
  bool derivOnline = false;     // the derivatisation oven or micro pump has reported
  bool cmcPump = false;
  bool quatUnit = false;  // the pump type is the low-pressure quaternary unit
};

// The parameter of a pressure limit: unit 0 MPa, 1 bar, 2 psi (any other counts as MPa).
std::int32_t pressureLimitParam(int unit, double limit);

// Why a pump's pair of pressure limits may not be sent: each must lie within 0 to 42 MPa once
// converted from its unit (judged on the kilopascals that would be sent), and the lower one
// below the upper one. Every sender applies this one check; the builders below leave out
// limits that fail it.
enum class LimitFault { LowerOutOfRange, UpperOutOfRange, LowerNotBelowUpper };
std::optional<LimitFault> pressureLimitFault(double lower, double upper, int unit);
// The pumps' limits of a set of conditions (pumps A to C share them; the CMC pump's are its
// own, judged only when `cmcPump`).
bool conditionLimitsSendable(const kv::InstCondRecord& c, bool cmcPump);

DownloadSteps detectorSteps(std::uint8_t address, const kv::InstCondRecord& c);
// `overrideFlow` replaces every flow the pumps would be given (pump pages' test flow).
DownloadSteps pumpSteps(std::uint8_t address, const kv::InstCondRecord& c, PumpSelector selector,
                        bool limitsOnly = false, std::optional<double> overrideFlow = std::nullopt,
                        bool quatUnit = false);
DownloadSteps quatGradSteps(std::uint8_t address, const kv::InstCondRecord& c);
DownloadSteps cmcPumpSteps(std::uint8_t address, const kv::InstCondRecord& c,
                           bool limitsOnly = false);
DownloadSteps cmcOvenSteps(std::uint8_t address, const kv::InstCondRecord& c);
DownloadSteps cmcOvenSwitchSteps(std::uint8_t address, bool on);
DownloadSteps ovenSteps(std::uint8_t address, const kv::InstCondRecord& c);
DownloadSteps derivSteps(std::uint8_t address, const kv::InstCondRecord& c);
// Pump index 0..2 (pumps A to C) or 3 (the CMC unit's pump).
DownloadSteps pressureAdjustSteps(std::uint8_t address, int pumpIndex);
DownloadSteps lampSwitchSteps(std::uint8_t address, bool on);

// Everything a project's conditions send, module after module.
DownloadSteps projectDownloadSteps(std::uint8_t address, const kv::InstCondRecord& c,
                                   const InstalledModules& modules);

// Opens (begin) or closes a download of `count` commands announced to the system module.
Command downloadBracket(std::uint8_t address, bool begin, std::int32_t count);
// Asks the UV detector for a characteristic-wavelength scan.
Command characteristicWavelengthScan(std::uint8_t address);
// Asks the UV detector to measure blank values in the mode it was given last: one value per
// program wavelength (0xA1) or one per scan point (0xA2).
Command blankRequest(std::uint8_t address);

// Where a download goes: the link's paced queue (send leaves the command with the usual gap,
// pause adds a quiet time behind the commands queued before it).
struct DownloadSink {
  std::function<void(std::span<const std::uint8_t>)> send;
  std::function<void(std::uint32_t ms)> pause;
};

enum class DownloadResult {
  Queued,
  Acquiring,  // a channel acquires: nothing was sent
  NoSink,
};

// Queues the steps in order unless `anyAcquiring` says a channel acquires. `queued` gets the
// number of commands handed to the queue; how many of them reached the wire the queue reports
// when it runs empty.
DownloadResult queueDownload(const DownloadSteps& steps, const DownloadSink& sink,
                             const std::function<bool()>& anyAcquiring,
                             std::size_t* queued = nullptr);

std::size_t commandCount(const DownloadSteps& steps);

}  // namespace inst
