// Detector names and units for window titles (kept apart: they need the string tables).
#include "instrument/inst_packet.h"
#include <optional>

#include "plat/core/strings.h"
#include "instrument/texts.h"
#include "data/texts.h"

namespace {
// The name of the detector kind named by a module's high four bits; none when none.
std::optional<plat::TextId> kindName(std::uint8_t module) {
  switch (module & 0xF0) {
    case 0x10:
      return txt::instrument::fid;  // FID
    case 0x20:
      return txt::instrument::tcd;  // TCD
    case 0x30:
      return txt::instrument::ecd;  // ECD
    case 0x40:
      return txt::instrument::fpd;  // FPD
    case 0x50:
      return txt::instrument::npd;  // NPD
    case 0x60:
      return txt::data::channel;  // channel
    case 0x70:
      return txt::instrument::pdhid;  // PDHID
    default:
      return std::nullopt;
  }
}
}  // namespace

std::string CInstPacket::GetDetectorName(bool bump) const {
  const std::uint8_t address = GetAddress();
  const std::uint8_t module = GetModule();
  if (address == 0x90 || address == 0x50 || address == 0x11 || address == 0x72) {
    if (module < 0x10) return {};
    int n = module & 0x0F;
    if (n >= 8) n -= 8;
    const auto name = kindName(module);
    return (name ? plat::text(*name) : std::string()) + std::to_string(n + 1);
  }
  if (address == 0x20) {
    const int m = module + (bump ? 1 : 0);
    const auto name = m == 0x70   ? std::optional(txt::instrument::uvd)
                      : m == 0x71 ? std::optional(txt::instrument::uvs)
                                  : std::nullopt;
    return (name ? plat::text(*name) : std::string()) + "1";
  }
  return {};
}

std::string CInstPacket::GetUnit() const {
  const std::uint8_t address = GetAddress();
  const std::uint8_t module = GetModule();
  if (address == 0x90 || address == 0x11 || address == 0x72) {
    const int high = module & 0xF0;
    const bool current =
        ((module & 0x0F) >= 8 || address == 0x72) && (high == 0x10 || high == 0x40 || high == 0x50);
    return current ? "pA" : "mV";
  }
  return module == 0x70 ? "mAU" : "";
}
