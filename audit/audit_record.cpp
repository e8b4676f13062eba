/*
 * Converts audit records and day-file headers between structs and fixed byte images. One layout
 * table per struct serves both directions, so a changed offset affects reading and writing alike
 * and no longer matches files already written.
 */
#include "audit/audit_record.h"

#include "plat/core/record_layout.h"

namespace kv {
namespace {

using plat::layout::field;
using plat::layout::nested;
using plat::layout::record;

// The fields adjoin without gaps: time takes bytes 4 to 19, text 72 to 199, and the last 16 bytes
// end at 216.
constexpr auto kRecordDisk = record<AuditRecord, AuditRecord::kSize>(
    field<&AuditRecord::status>(0), field<&AuditRecord::eventCode>(1),
    field<&AuditRecord::reserved2>(2), field<&AuditRecord::source>(3),
    nested<&AuditRecord::time>(4, plat::layout::kSysTimeDisk), field<&AuditRecord::reserved20>(20),
    field<&AuditRecord::analyst>(24), field<&AuditRecord::user>(40),
    field<&AuditRecord::computer>(56), field<&AuditRecord::text>(72),
    field<&AuditRecord::reserved200>(200));

constexpr auto kHeaderDisk = record<AuditFileHeader, AuditFileHeader::kSize>(
    field<&AuditFileHeader::marker>(0), field<&AuditFileHeader::reserved>(4));

}  // namespace

AuditRecord::Bytes AuditRecord::toBytes() const { return kRecordDisk.bytes(*this); }

AuditRecord AuditRecord::fromBytes(const std::uint8_t* bytes) {
  AuditRecord r;
  kRecordDisk.decode(bytes, r);
  return r;
}

// A field filled to its end loses its last byte: 16 name bytes become 15.
void AuditRecord::terminateTexts() {
  analyst[kNameSize - 1] = 0;
  user[kNameSize - 1] = 0;
  computer[kNameSize - 1] = 0;
  text[kTextSize - 1] = 0;
}

AuditFileHeader::Bytes AuditFileHeader::toBytes() const { return kHeaderDisk.bytes(*this); }

AuditFileHeader AuditFileHeader::fromBytes(const std::uint8_t* bytes) {
  AuditFileHeader h;
  kHeaderDisk.decode(bytes, h);
  return h;
}

}  // namespace kv
