#pragma once
// Commands with a fixed meaning, built as 16-byte payloads for a given instrument address.
// (Senders of whole instrument conditions build theirs from InstCmdParam directly.)
#include <cstdint>

#include "instrument/inst_packet.h"

namespace inst {

constexpr std::uint8_t kDefaultAddress = 0x20;

namespace module {
constexpr std::uint8_t kSystem = 0x00;
constexpr std::uint8_t kOven = 0x01;
constexpr std::uint8_t kDetector = 0x70;
constexpr std::uint8_t kSampler = 0xA0;
constexpr std::uint8_t kPumpA = 0xC0;
constexpr std::uint8_t kQuatGrad = 0xD0;
constexpr std::uint8_t kCmc = 0xE0;
}  // namespace module

namespace cmd {
constexpr std::uint8_t kSetParams = 0x20;
constexpr std::uint8_t kProgramRow = 0x21;
constexpr std::uint8_t kWavelength = 0x22;
constexpr std::uint8_t kSampleRate = 0x25;
constexpr std::uint8_t kControl = 0x81;
constexpr std::uint8_t kStatus = 0x80;
constexpr std::uint8_t kDetectorData = 0xA0;
}  // namespace cmd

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
