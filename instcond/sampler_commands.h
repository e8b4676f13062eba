#pragma once
// The commands the workstation sends the autosampler (module 0xA0), built from its records as
// 16-byte payloads for a given instrument address, and the road they take: the paced send queue
// of the link, each command with its 10 ms gap, so nobody waits on the user-interface thread.
#include <cstdint>
#include <string>
#include <vector>

#include "instcond/sampler_records.h"
#include "instrument/inst_packet.h"

namespace kv {

// Where the autosampler models send: the link's paced queue (commands leave in order, 10 ms
// apart, while received packets keep being handled) and the audit trail.
class SamplerLink {
 public:
  virtual ~SamplerLink() = default;
  // The address of every command (the instrument's, as the last accepted payload gave it).
  virtual std::uint8_t address() { return 0x20; }
  virtual void send(const inst::Command& c) = 0;
  // An audit line (GBK) with its event code.
  virtual void audit(int /*eventCode*/, const std::string& /*gbk*/) {}
};

namespace sampler {

// Control sub-commands of command 0x81, by what the status panel's buttons do.
enum class Control { Start = 0, Stop = 1, Wash = 2, WashStop = 3 };

// 0x20: the parameters (byte 3 = 1, as the autosampler expects).
inst::Command params(std::uint8_t address, const AsParaRecord& p);
// 0x21 and 0x22: the two halves of method number 1..10. Elution volumes go out as 0 while
// their elution is off; the wash switches, solvent 2 and the auxiliary volumes are not sent.
inst::Command methodFirst(std::uint8_t address, int number, const AsMethodRecord& m);
inst::Command methodSecond(std::uint8_t address, int number, const AsMethodRecord& m);
// Method index 0..9 alone, or all ten in order (any other index): 0x21 then 0x22 per method.
std::vector<inst::Command> methods(std::uint8_t address, const SamplerMethods& m, int index = -1);
// 0x23: check axis 0..3 (X, Y, Z, I; sent as 1..4), or move it by tenths of a millimetre
// (sent as 5..8 with the distance).
inst::Command axisCheck(std::uint8_t address, int axis);
inst::Command axisMove(std::uint8_t address, int axis, std::int16_t tenthsMm);
// 0x83: valve 0 injection valve, 1 syringe valve, 2 syringe valve 2, to state 0 or 1.
inst::Command valveSwitch(std::uint8_t address, int valve, int state);
// 0x84: asks for the three valve states.
inst::Command valveStateRequest(std::uint8_t address);
// 0x27 for sample k (0-based) of n, then 0x81 with 0x25 closing the queue. An empty queue is
// the closing command alone.
inst::Command queueRow(std::uint8_t address, int k, int n, const SampleRecord& s);
inst::Command queueEnd(std::uint8_t address);
std::vector<inst::Command> queue(std::uint8_t address, const std::vector<SampleRecord>& samples);
// 0x81 with 0x21 + the action.
inst::Command control(std::uint8_t address, Control action);
// What the status panel asks when the autosampler is back: its instrument number (0x86 kind 2),
// then its parameters (0x20) and methods (0x21), both with zero parameters.
std::vector<inst::Command> query(std::uint8_t address);

}  // namespace sampler
}  // namespace kv
