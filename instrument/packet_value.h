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
  std::uint32_t GetMode() const { return m_dwMode; }
  std::uint32_t GetReference() const { return m_dwReference >> 7; }
  std::uint32_t GetSample() const { return m_dwSample >> 7; }

 private:
  // Copies of the packet's values, so the decoder may outlive the packet it read.
  std::uint32_t m_dwReference = 0;
  std::uint32_t m_dwSample = 0;
  std::uint32_t m_dwMode = 0;
  float m_fValue = 0;
  bool m_bSingle = false;
  bool m_bInvalid = false;
  bool m_bRaw = false;
  bool m_bMode2 = false;
};
