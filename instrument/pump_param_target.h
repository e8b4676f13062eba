#pragma once
// The open pump parameter dialog of a pump, as the packet dispatcher hands it the pump's
// answers. The dialog registers itself in the window registry under kPumpParamKind with the
// pump index (0..2 pumps A to C, 3 the CMC unit's pump) while it is open.
#include <cstdint>

namespace inst {

inline constexpr const char* kPumpParamKind = "pumpParam";

class PumpParamTarget {
 public:
  virtual ~PumpParamTarget() = default;
  // The programme parameters (answer 0x85).
  virtual void SetProgParams(int pump, std::uint32_t l4, std::uint16_t w8, std::uint16_t w10,
                             std::uint32_t l12) = 0;
  // The adjustment parameters (answer 0x8A).
  virtual void SetAdjustParams(int pump, int b6, int b4, int b5, std::uint16_t w8,
                               std::uint16_t w10) = 0;
};

}  // namespace inst
