/*
 * Converts audit records and the audit file header to and from fixed byte layouts. Fields are
 * written one by one, low byte first, so the result depends neither on the compiler's padding nor
 * on the machine's byte order. The writing and reading methods must list the same fields in the
 * same order, since position alone tells them apart.
 */
#include "app/audit/audit_record.h"

#include <bit>
#include <cstring>

namespace kv {
namespace {

// Little-endian field writer and reader over a fixed buffer.
struct Put {
  std::uint8_t* p;
  void u8(std::uint8_t v) { *p++ = v; }
  // The value 0x1234 is stored as the bytes 34 12.
  void u16(std::uint16_t v) { u8(std::uint8_t(v)); u8(std::uint8_t(v >> 8)); }
  void u32(std::uint32_t v) { u16(std::uint16_t(v)); u16(std::uint16_t(v >> 16)); }
  void raw(const void* s, std::size_t n) { std::memcpy(p, s, n); p += n; }
};

struct Get {
  const std::uint8_t* p;
  std::uint8_t u8() { return *p++; }
  std::uint16_t u16() { std::uint16_t v = p[0] | std::uint16_t(p[1] << 8); p += 2; return v; }
  // The low half is read in a statement of its own: the operands of | may be evaluated in either
  // order, and each read moves the pointer.
  std::uint32_t u32() { std::uint32_t lo = u16(); return lo | (std::uint32_t(u16()) << 16); }
  void raw(void* d, std::size_t n) { std::memcpy(d, p, n); p += n; }
};

}  // namespace

AuditRecord::Bytes AuditRecord::toBytes() const {
  Bytes b{};
  Put w{b.data()};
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
  return b;
}

// The caller must supply a full record, because no length is checked. Texts are copied as they
// are, so they may lack a final zero until terminateTexts is called.
AuditRecord AuditRecord::fromBytes(const std::uint8_t* bytes) {
  AuditRecord r;
  Get g{bytes};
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
  // A text that fills its whole field loses its last byte here.
  analyst[kNameSize - 1] = 0;
  user[kNameSize - 1] = 0;
  computer[kNameSize - 1] = 0;
  text[kTextSize - 1] = 0;
}

AuditFileHeader::Bytes AuditFileHeader::toBytes() const {
  Bytes b{};
  Put w{b.data()};
  // The float is stored by its bit pattern, so it comes back exactly.
  w.u32(std::bit_cast<std::uint32_t>(marker));
  w.raw(reserved, sizeof reserved);
  return b;
}

AuditFileHeader AuditFileHeader::fromBytes(const std::uint8_t* bytes) {
  AuditFileHeader h;
  Get g{bytes};
  h.marker = std::bit_cast<float>(g.u32());
  g.raw(h.reserved, sizeof h.reserved);
  return h;
}

}  // namespace kv
