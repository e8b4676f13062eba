/*
 * Builds checksummed commands and decodes received payloads. A CInstPacket holds the bytes twice:
 * the full copy serves the length, checksum and hex dump, the zero-padded 16-byte copy the field
 * getters. SendCommand builds a command, passes it to the one program-wide sender and counts it.
 * Only the counter is atomic; the sender has no lock.
 */
#include "instrument/inst_packet.h"

#include "data/units.h"

#include <algorithm>
#include <atomic>

namespace inst {
namespace {
PacketSender& sender() {
  static PacketSender s;
  return s;
}
std::atomic<int> g_sentCommands{0};
}  // namespace

std::uint8_t checksumOf(std::span<const std::uint8_t> payload) {
  std::uint8_t sum = 0;
  for (std::size_t i = 0; i < payload.size(); ++i)
    if (i != 3) sum = static_cast<std::uint8_t>(sum + payload[i]);
  // The sum wraps at 8 bits: 20 00 81, then 21 in byte 4 and zeros, add up to 0xC2, so the
  // checksum is 0x3D.
  return static_cast<std::uint8_t>(~sum);
}

Command buildCommand(std::uint8_t address, std::uint8_t module, std::uint8_t command,
                     const InstCmdParam& param) {
  Command c{};
  c[0] = address;
  c[1] = module;
  c[2] = command;
  std::copy(param.bytes().begin(), param.bytes().end(), c.begin() + 4);
  // Must come last, since the sum covers the parameters just copied.
  c[3] = checksumOf(c);
  return c;
}

void setPacketSender(PacketSender s) { sender() = std::move(s); }
int sentCommandCount() { return g_sentCommands.load(); }

int addressKind(std::uint8_t address) { return kv::ModuleIndexFromAddress(address); }

}  // namespace inst

// A null pointer or a length of 0 or less gives an empty packet.
CInstPacket::CInstPacket(const std::uint8_t* bytes, int length)
    : CInstPacket(bytes && length > 0 ? std::span<const std::uint8_t>(bytes, std::size_t(length))
                                      : std::span<const std::uint8_t>()) {}

CInstPacket::CInstPacket(std::span<const std::uint8_t> bytes) : bytes_(bytes.begin(), bytes.end()) {
  // Bytes beyond the sixteenth stay in bytes_ only, out of the getters' reach.
  std::copy_n(bytes_.begin(), std::min(bytes_.size(), at_.size()), at_.begin());
}

bool CInstPacket::VerifyChecksum() const {
  // This also guards the reads of byte 3 below.
  if (bytes_.size() <= 4) return false;
  if (bytes_[3] == 0) return true;
  return bytes_[3] == inst::checksumOf(bytes_);
}

int CInstPacket::SendCommand(std::uint8_t address, std::uint8_t module, std::uint8_t command,
                             const InstCmdParam* param, inst::SendKind kind) {
  const InstCmdParam zeros;
  const inst::Command c = inst::buildCommand(address, module, command, param ? *param : zeros);
  if (inst::sender()) inst::sender()(c, kind);
  return ++inst::g_sentCommands;
}

std::string CInstPacket::GetText5() const {
  std::string s;
  for (int i = 5; i < 16 && at_[i] != 0; ++i) s.push_back(static_cast<char>(at_[i]));
  return s;
}

int CInstPacket::GetDeviceId() const {
  // Address 0x20 with module 0x70 gives 1 * 1000 + 112 = 1112. A module is at most 255, so it
  // never spills into the thousands.
  return inst::addressKind(GetAddress()) * 1000 + GetModule();
}

std::string CInstPacket::ToHexString() const {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  s.reserve(bytes_.size() * 3);
  for (std::uint8_t b : bytes_) {
    s.push_back(digits[b >> 4]);
    s.push_back(digits[b & 0x0F]);
    s.push_back(' ');
  }
  return s;
}
