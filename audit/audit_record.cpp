#include "audit/audit_record.h"

#include <cstring>
#include <stdexcept>

#include "plat/core/bytes.h"

namespace kv {
namespace {

// The fields written in order must fill the record exactly.
template <std::size_t N>
std::array<std::uint8_t, N> filled(const plat::bytes::Writer& w) {
  std::array<std::uint8_t, N> b{};
  const std::string& d = w.data();
  if (d.size() != N) throw std::logic_error("record fields do not fill the record");
  std::memcpy(b.data(), d.data(), N);
  return b;
}

}  // namespace

AuditRecord::Bytes AuditRecord::toBytes() const {
  plat::bytes::Writer w;
  w.u8(status);
  w.u8(eventCode);
  w.u8(reserved2);
  w.u8(source);
  w.u16(time.year);
  w.u16(time.month);
  w.u16(time.dayOfWeek);
  w.u16(time.day);
  w.u16(time.hour);
  w.u16(time.minute);
  w.u16(time.second);
  w.u16(time.milliseconds);
  w.u32(std::uint32_t(reserved20));
  w.raw(analyst, sizeof analyst);
  w.raw(user, sizeof user);
  w.raw(computer, sizeof computer);
  w.raw(text, sizeof text);
  w.raw(reserved200, sizeof reserved200);
  return filled<kSize>(w);
}

AuditRecord AuditRecord::fromBytes(const std::uint8_t* bytes) {
  AuditRecord r;
  plat::bytes::Reader g(bytes, kSize);
  r.status = g.u8();
  r.eventCode = g.u8();
  r.reserved2 = g.u8();
  r.source = g.u8();
  r.time.year = g.u16();
  r.time.month = g.u16();
  r.time.dayOfWeek = g.u16();
  r.time.day = g.u16();
  r.time.hour = g.u16();
  r.time.minute = g.u16();
  r.time.second = g.u16();
  r.time.milliseconds = g.u16();
  r.reserved20 = std::int32_t(g.u32());
  g.raw(r.analyst, sizeof r.analyst);
  g.raw(r.user, sizeof r.user);
  g.raw(r.computer, sizeof r.computer);
  g.raw(r.text, sizeof r.text);
  g.raw(r.reserved200, sizeof r.reserved200);
  return r;
}

void AuditRecord::terminateTexts() {
  analyst[kNameSize - 1] = 0;
  user[kNameSize - 1] = 0;
  computer[kNameSize - 1] = 0;
  text[kTextSize - 1] = 0;
}

AuditFileHeader::Bytes AuditFileHeader::toBytes() const {
  plat::bytes::Writer w;
  w.f32(marker);
  w.raw(reserved, sizeof reserved);
  return filled<kSize>(w);
}

AuditFileHeader AuditFileHeader::fromBytes(const std::uint8_t* bytes) {
  AuditFileHeader h;
  plat::bytes::Reader g(bytes, kSize);
  h.marker = g.f32();
  g.raw(h.reserved, sizeof h.reserved);
  return h;
}

}  // namespace kv
