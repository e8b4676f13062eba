#pragma once
// One audit-trail entry as stored in the day files and sent to the live view, and the
// header of a day file. Each disk form is described once (audit_record.cpp) and read and written
// field by field, little-endian.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "plat/core/clock.h"
#include "plat/core/gbk.h"

namespace kv {

// Who wrote an entry; only the low byte of a caller's value is stored.
enum class AuditSource : std::uint8_t { System = 0, File = 1, Instrument = 2 };

struct AuditRecord {
  static constexpr std::size_t kSize = 216;
  static constexpr std::size_t kNameSize = 16;
  static constexpr std::size_t kTextSize = 128;
  using Bytes = std::array<std::uint8_t, kSize>;

  std::uint8_t status = 0;     // 0 OK, 1 failed (shown as a picture)
  std::uint8_t eventCode = 0;  // chosen by the caller
  std::uint8_t reserved2 = 0;
  std::uint8_t source = 0;  // AuditSource
  plat::SysTime time;       // local time the entry was made
  std::int32_t reserved20 = 0;
  char analyst[kNameSize] = {};
  char user[kNameSize] = {};
  char computer[kNameSize] = {};
  char text[kTextSize] = {};
  std::uint8_t reserved200[16] = {};

  Bytes toBytes() const;
  // Takes exactly kSize bytes. Text fields keep their raw bytes; read them through the
  // accessors below, which stop at the end of the field.
  static AuditRecord fromBytes(const std::uint8_t* bytes);

  plat::gbk analystText() const { return plat::getField(analyst); }
  plat::gbk userText() const { return plat::getField(user); }
  plat::gbk computerText() const { return plat::getField(computer); }
  plat::gbk entryText() const { return plat::getField(text); }
  // Cuts at a character boundary to at most 127 bytes and zero-fills the field.
  void setEntryText(std::string_view gbkText) { plat::setField(text, gbkText); }

  // Puts a zero into the last byte of every text field (records from a socket peer).
  void terminateTexts();

  bool operator==(const AuditRecord& o) const { return toBytes() == o.toBytes(); }
};

// The 36 bytes at the start of every day file: the float 1.0 followed by 32 zero bytes.
struct AuditFileHeader {
  static constexpr std::size_t kSize = 36;
  using Bytes = std::array<std::uint8_t, kSize>;

  float marker = 1.0f;
  std::uint8_t reserved[32] = {};

  Bytes toBytes() const;
  static AuditFileHeader fromBytes(const std::uint8_t* bytes);
  // Only a file whose marker is exactly 1.0 yields records.
  bool isValid() const { return marker == 1.0f; }
};

static_assert(std::tuple_size_v<AuditRecord::Bytes> == 216,
              "the live stream carries 216-byte records");
static_assert(std::tuple_size_v<AuditFileHeader::Bytes> == 36);

}  // namespace kv
