#pragma once
// The commands of the maintenance (GLP) dialogs: resets of a module's counters after a part
// was replaced, which carry the day of the change, the quaternary unit's request for its
// change dates, and the autosampler's replacements.
#include <cstdint>

#include "instrument/inst_packet.h"
#include "plat/core/clock.h"

namespace inst {

// The day as the instrument keeps it: the integer whose decimal digits are yymmdd.
std::int32_t glpDate(const plat::SysTime& day);

// What of a pump is reset: all its counters, or one seal's.
enum class PumpPart { Counters = 0, LeftSeal = 1, RightSeal = 2 };
// 0x22 with (date, part, 0). The counters of pump index 3 go to module 0xC3, which the CMC unit's
// pump also answers to; its seals to the CMC unit (0xE0), like every other command to it.
Command pumpCounterReset(std::uint8_t address, int pump, PumpPart part, std::int32_t date);
// 0x27 to the detector with (date, 0, 0): the deuterium lamp was changed.
Command lampCounterReset(std::uint8_t address, std::int32_t date);
// 0x22 to the column-oven module with (date, part, 0): 0 the oven, 1 the derivatisation oven,
// 2 the micro pump.
Command ovenCounterReset(std::uint8_t address, int part, std::int32_t date);
// 0x84 to the quaternary unit: its parts' change dates.
Command quatDateRequest(std::uint8_t address);
// 0x22 to the quaternary unit with (date, part, 0): 0 proportional valve, 1 degasser, 2 mixer.
Command quatPartReset(std::uint8_t address, int part, std::int32_t date);
// 0x25 to the autosampler, the row's number (1 syringe, 2 injection valve, 3 syringe valve,
// 4 second syringe valve) in byte 0.
Command samplerPartReplaced(std::uint8_t address, int row);

}  // namespace inst
