#pragma once
// Turns a detector data payload (reference energy d4, sample energy d8, mode d12) into a
// signal value in milli-absorbance, or the raw sample energy for single-value scans.
#include <cstdint>

#include "instrument/inst_packet.h"

class CPacketValue {
 public:
  CPacketValue(const CInstPacket& packet, bool raw);
  virtual ~CPacketValue() = default;

  // The value as decoded when raw and single are both set, otherwise × 1000.
  float GetValue() const;
  bool IsSingle() const { return m_bSingle; }
  bool IsInvalid() const { return m_bInvalid; }
  bool IsMode2() const { return m_bMode2; }
  std::uint32_t GetMode() const { return m_packet.GetLong12(); }
  std::uint32_t GetReference() const { return m_packet.GetLong4() >> 7; }
  std::uint32_t GetSample() const { return m_packet.GetLong8() >> 7; }

 private:
  const CInstPacket& m_packet;
  float m_fValue = 0;
  bool m_bSingle = false;
  bool m_bInvalid = false;
  bool m_bRaw = false;
  bool m_bMode2 = false;
};
