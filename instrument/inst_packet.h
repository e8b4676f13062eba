#pragma once
// One instrument payload: address, module, command, checksum, parameters.
// Outgoing commands are 16 bytes; received payloads are accepted at any length above 4 bytes
// and read through a zero-filled 16-byte copy, so short payloads read as 0 past their end.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "instrument/inst_cmd_param.h"
#include "instrument/send_kind.h"

namespace inst {

constexpr std::size_t kCommandSize = 16;
using Command = std::array<std::uint8_t, kCommandSize>;

// Bitwise NOT of the 8-bit sum of every byte except byte 3 (the checksum's own place).
std::uint8_t checksumOf(std::span<const std::uint8_t> payload);
// The 16-byte command with its checksum.
Command buildCommand(std::uint8_t address, std::uint8_t module, std::uint8_t command,
                     const InstCmdParam& param);

// Where CInstPacket::SendCommand hands its payloads (the main frame's send entry), with the
// kind that places them in the send queue. Without a sender nothing is written; the
// sent-command counter still advances. UI thread only.
using PacketSender = std::function<void(std::span<const std::uint8_t>, SendKind)>;
void setPacketSender(PacketSender sender);
// Calls of SendCommand since the program started, whether or not the bytes reached the wire.
int sentCommandCount();

// 0x20 → 1, 0x50 → 2, 0x90 → 3, 0x92 → 4, 0x11 → 5, anything else → 0 (first term of a device id).
int addressKind(std::uint8_t address);

}  // namespace inst

class CInstPacket {
 public:
  CInstPacket() = default;  // empty; serves to call SendCommand
  CInstPacket(const std::uint8_t* bytes, int length);
  explicit CInstPacket(std::span<const std::uint8_t> bytes);
  virtual ~CInstPacket() = default;

  // FALSE for 4 bytes or fewer; TRUE for checksum byte 0 ("not checked"); otherwise the check.
  bool VerifyChecksum() const;

  // Builds the 16-byte command, hands it to the packet sender and returns the new value of the
  // sent-command counter. A null parameter block counts as all zeros.
  static int SendCommand(std::uint8_t address, std::uint8_t module, std::uint8_t command,
                         const InstCmdParam* param, inst::SendKind kind = inst::SendKind::Command);

  std::uint8_t GetAddress() const { return at_[0]; }
  std::uint8_t GetModule() const { return at_[1]; }
  std::uint8_t GetCommand() const { return at_[2]; }
  std::uint8_t GetChannel() const { return at_[1] & 0x0F; }
  std::uint8_t GetByte4() const { return at_[4]; }
  std::uint8_t GetByte5() const { return at_[5]; }
  std::uint8_t GetByte6() const { return at_[6]; }
  std::uint8_t GetByte7() const { return at_[7]; }
  std::uint8_t GetByte8() const { return at_[8]; }
  std::uint8_t GetByte9() const { return at_[9]; }
  std::uint8_t GetByte10() const { return at_[10]; }
  std::uint8_t GetByte11() const { return at_[11]; }
  std::uint8_t GetByte12() const { return at_[12]; }
  std::uint8_t GetByte13() const { return at_[13]; }
  std::uint8_t GetByte14() const { return at_[14]; }
  std::uint8_t GetByte15() const { return at_[15]; }
  std::uint16_t GetWord4() const { return word(4); }
  std::uint16_t GetWord6() const { return word(6); }
  std::uint16_t GetWord8() const { return word(8); }
  std::uint16_t GetWord10() const { return word(10); }
  std::uint16_t GetWord12() const { return word(12); }
  std::uint16_t GetWord14() const { return word(14); }
  std::uint32_t GetLong4() const { return dword(4); }
  std::uint32_t GetLong8() const { return dword(8); }
  std::uint32_t GetLong12() const { return dword(12); }
  // The autosampler's instrument number: at most the 11 bytes from offset 5, up to a NUL.
  std::string GetText5() const;
  int GetDeviceId() const;
  std::string ToHexString() const;  // "%02x " per byte
  // Window-title name of the detector (UTF-8 user-interface text) and its signal unit.
  std::string GetDetectorName(bool bump) const;
  std::string GetUnit() const;

  int length() const { return static_cast<int>(bytes_.size()); }
  std::span<const std::uint8_t> bytes() const { return bytes_; }

 private:
  std::uint16_t word(int at) const {
    return static_cast<std::uint16_t>(at_[at] | (at_[at + 1] << 8));
  }
  std::uint32_t dword(int at) const {
    return std::uint32_t(at_[at]) | std::uint32_t(at_[at + 1]) << 8 |
           std::uint32_t(at_[at + 2]) << 16 | std::uint32_t(at_[at + 3]) << 24;
  }

  std::vector<std::uint8_t> bytes_;
  std::array<std::uint8_t, 16> at_{};
};
