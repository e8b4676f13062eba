// Detector names and units for window titles (kept apart: they need the string tables).
#include "instrument/inst_packet.h"
#include "plat/core/strings.h"

namespace {
// String id of the detector kind named by a module's high four bits; 0 when none.
std::uint32_t kindNameId(std::uint8_t module) {
  switch (module & 0xF0) {
    case 0x10:
      return 62145;  // FID
    case 0x20:
      return 62146;  // TCD
    case 0x30:
      return 62147;  // ECD
    case 0x40:
      return 62148;  // FPD
    case 0x50:
      return 62149;  // NPD
    case 0x60:
      return 62201;  // channel
    case 0x70:
      return 62655;  // PDHID
    default:
      return 0;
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
    const std::uint32_t id = kindNameId(module);
    return (id ? plat::str(id) : std::string()) + std::to_string(n + 1);
  }
  if (address == 0x20) {
    const int m = module + (bump ? 1 : 0);
    const std::uint32_t id = m == 0x70 ? 62138 : m == 0x71 ? 62267 : 0;
    return (id ? plat::str(id) : std::string()) + "1";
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
