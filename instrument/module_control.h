#pragma once
// The commands by which the analyst switches modules (from the status panel through the main
// frame), and the follow-ups of an autosampler injection. Each returns the commands to send,
// in order; an action the instrument does not know gives none.
#include <vector>

#include "instrument/inst_packet.h"

namespace inst {

// action 1 start, 0 stop, 5 reset an alarm; pump 0..2, 3 and above the CMC pump. Pump A's
// start and stop also reach the low-pressure gradient unit.
std::vector<Command> pumpStartStop(std::uint8_t address, int action, int pump);
// unit 0 column oven, 1 derivatisation oven, 2 micro pump; on 1 or 0.
std::vector<Command> moduleSwitch(std::uint8_t address, int on, int unit);
// part 0 degasser, any other the mixer.
Command quatSwitch(std::uint8_t address, int on, int part);
Command waveScan(std::uint8_t address);
Command pumpVoltSwitch(std::uint8_t address, bool cmc, bool showVolt);
Command extractPumpRun(std::uint8_t address, bool start);
Command ovenProgramReset(std::uint8_t address);

}  // namespace inst
