/*
 * Reads the payload's three words once in the constructor and settles the value and its flags
 * there, so the getters only scale or report.
 */
#include "instrument/packet_value.h"

#include <cmath>

CPacketValue::CPacketValue(const CInstPacket& packet, bool raw)
    : m_dwReference(packet.GetLong4()),
      m_dwSample(packet.GetLong8()),
      m_dwMode(packet.GetLong12()),
      m_bRaw(raw) {
  const std::uint32_t d4 = m_dwReference;
  const std::uint32_t d8 = m_dwSample;
  const std::uint32_t d12 = m_dwMode;
  m_bInvalid = d4 == 0xFFFFFFFFu && d8 == 0xFFFFFFFFu && d12 == 0xFFFFFFFFu;
  // A zero energy has no logarithm: the value stays 0.
  if (d12 == 1) {
    m_bSingle = true;
    if (d8 != 0) m_fValue = raw ? float(d8 >> 7) : float(std::log10(double(d8)));
    return;
  }
  if (d12 == 2) m_bMode2 = true;
  // Absorbance from the energy ratio: reference 1000 and sample 100 give 1.0, which GetValue()
  // returns as 1000.
  if (d4 != 0 && d8 != 0) m_fValue = float(std::log10(double(d4)) - std::log10(double(d8)));
}

float CPacketValue::GetValue() const {
  return (m_bRaw && m_bSingle) ? m_fValue : m_fValue * 1000.0f;
}
