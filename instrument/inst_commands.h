#pragma once
// The names of the instrument's modules and commands, both ways, and the commands with a fixed
// meaning, built as 16-byte payloads for a given instrument address. (Senders of whole
// instrument conditions build theirs from InstCmdParam directly.)
#include <cstdint>

#include "instrument/inst_packet.h"
#include "instrument/module_set.h"

namespace inst {

// The address of the system's own instrument: the one a received payload must carry, and the
// one commands are sent to until the settings say otherwise.
constexpr std::uint8_t kDefaultAddress = 0x20;

namespace module {
constexpr std::uint8_t kSystem = 0x00;
constexpr std::uint8_t kOven = 0x01;      // column oven, derivatisation oven and micro pump
constexpr std::uint8_t kChannelA = 0x60;  // acquisition channels of other makers' detectors
constexpr std::uint8_t kChannelB = 0x61;
constexpr std::uint8_t kDetector = 0x70;
constexpr std::uint8_t kSampler = 0xA0;
constexpr std::uint8_t kPumpA = 0xC0;
constexpr std::uint8_t kExtractPump = 0xC2;  // pump C
constexpr std::uint8_t kPumpD = 0xC3;
constexpr std::uint8_t kQuatGrad = 0xD0;  // low-pressure quaternary gradient unit
constexpr std::uint8_t kCmc = 0xE0;

constexpr ModuleSet kPumps = ModuleSet::range(kPumpA, kPumpD);
// What takes a pump index: pumps A to D, and the CMC unit's pump as index 3.
constexpr ModuleSet kPumpsAndCmc = kPumps | kCmc;
constexpr ModuleSet kAny = ModuleSet::all();
}  // namespace module

namespace cmd {
// Sent to the instrument.
constexpr std::uint8_t kSetParams = 0x20;  // the autosampler echoes it with its parameters
constexpr std::uint8_t kProgramRow = 0x21;
constexpr std::uint8_t kWavelength = 0x22;
constexpr std::uint8_t kSampleRate = 0x25;
// Both ways: sub-command in parameter byte 0 (subcmd::).
constexpr std::uint8_t kControl = 0x81;

// Received from the instrument.
constexpr std::uint8_t kStatus = 0x80;
constexpr std::uint8_t kCounters = 0x82;  // maintenance counters
// The same byte means something else for each module that sends it.
constexpr std::uint8_t kInjectCounts = 0x83;    // column-oven module: counts, or a start
constexpr std::uint8_t kSealCounters = 0x83;    // pumps
constexpr std::uint8_t kGradRatio = 0x83;       // quaternary unit: run time and proportions
constexpr std::uint8_t kPumpCorrection = 0x84;  // pumps
constexpr std::uint8_t kPartDates = 0x84;       // quaternary unit: part-change dates
constexpr std::uint8_t kAuxCounters = 0x84;     // column-oven module: micro pump, derivatisation
constexpr std::uint8_t kValveStates = 0x84;     // autosampler
constexpr std::uint8_t kProgParams = 0x85;      // pumps: the stored programme's parameters
constexpr std::uint8_t kOvenParams = 0x85;      // column-oven module: controller parameters
constexpr std::uint8_t kInjected = 0x85;        // autosampler: a sample was injected
constexpr std::uint8_t kText = 0x86;
constexpr std::uint8_t kDetectorParams = 0x87;  // detector
constexpr std::uint8_t kPumpVoltage = 0x87;     // pumps: the voltage signal (sent: its switch)
constexpr std::uint8_t kExtractStatus = 0x88;
constexpr std::uint8_t kExtractFlow = 0x89;  // the extraction pump asks for its flow
constexpr std::uint8_t kPumpAdjust = 0x8A;   // pump adjust parameters
constexpr std::uint8_t kDetectorData = 0xA0;
constexpr std::uint8_t kScanValue = 0xA1;
constexpr std::uint8_t kBlankValue = 0xA2;
// Echoes of the autosampler (with kSetParams).
constexpr std::uint8_t kMethodFirst = 0x21;  // a method, in two answers
constexpr std::uint8_t kMethodSecond = 0x22;
constexpr std::uint8_t kAxisCheck = 0x23;
constexpr std::uint8_t kQueueRow = 0x27;  // one sample row of the queue (also its request)
// Sent to the autosampler (with kSetParams, kMethodFirst, kMethodSecond, kAxisCheck, kQueueRow
// and kValveStates, which asks for the states).
constexpr std::uint8_t kValveSwitch = 0x83;
}  // namespace cmd

// Sub-commands of cmd::kControl.
namespace subcmd {
constexpr std::uint8_t kStart = 0x21;  // of the acquisition; to the extraction pump, of its run
constexpr std::uint8_t kStop = 0x22;
constexpr std::uint8_t kBlank = 0x25;  // to the detector: measure blank values (0xA1 or 0xA2)
// To the autosampler: its sequence starts with kStart and stops with kStop; kQueueEnd (0x25,
// kBlank to the detector) closes the sample queue.
constexpr std::uint8_t kWash = 0x23;
constexpr std::uint8_t kWashStop = 0x24;
constexpr std::uint8_t kQueueEnd = 0x25;
}  // namespace subcmd

// Half away from zero, saturating to the int32 range (scaled instrument values).
std::int32_t roundScaled(double x);

// 0x81 to the system module: 0x21 starts, 0x22 stops the acquisition.
Command acquisitionControl(std::uint8_t address, bool start);
// 0x25 to module 0x6F + station: samples per second as int32 at 0.
Command sampleRate(std::uint8_t address, int station, std::int32_t samplesPerSecond);
// 0x81/0x30 to the detector: byte 1 = 0 for the Chinese code page, else 1.
Command languageRequest(std::uint8_t address, bool chinese);
// 0x20 kind 1 to pump 0xC0 + index (the CMC unit for index 3): flow × 1000 as int32 at 4.
Command pumpFlow(std::uint8_t address, int pumpIndex, double mlPerMin);
// 0x22 to the detector: the wavelength in whole nanometres (truncated) as int32 at 0.
Command detectorWavelength(std::uint8_t address, double nm);

// Module of pump index 0..2 (0xC0 + index), 3 = the CMC unit.
std::uint8_t pumpModule(int pumpIndex);

}  // namespace inst
