#pragma once
// Wire framing of the instrument link.
//
// The own instrument frames each payload as DLE STX, the payload with every 0x10 doubled,
// DLE ETX. Other makers' detectors (link types 18, 19, 20) send fixed-size binary records; their
// parsers turn each into the 8-byte payload 11 6x A0 00 <int32 LE value> (x = 0 channel A,
// 1 channel B) so the rest of the program sees one shape.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "plat/core/serial_link.h"

namespace inst {

constexpr std::uint8_t kDle = 0x10;
constexpr std::uint8_t kStx = 0x02;
constexpr std::uint8_t kEtx = 0x03;
constexpr std::size_t kMaxPayload = 126;  // fits a 256-byte frame even with every byte doubled
constexpr std::size_t kMaxFrame = 255;    // longest payload the receiver accepts

// The wire frame of a payload; nullopt when it is empty or longer than kMaxPayload.
std::optional<std::vector<std::uint8_t>> frameOwn(std::span<const std::uint8_t> payload);

// Link types: 17 (and any value other than 18 to 20) is the own instrument.
constexpr int kOwnLinkType = 17;
bool isForeignLinkType(int type);
plat::LineSettings lineSettingsFor(int type);
// Bytes written once right after opening (type 19 wakes its detector with E0 00 00 00).
std::vector<std::uint8_t> greetingFor(int type);
std::unique_ptr<plat::FrameParser> makeFrameParser(int type);

// DLE de-framer of the own protocol. A DLE at the end of a chunk waits for the next chunk;
// DLE STX starts a frame; DLE ETX delivers it; DLE DLE is one 0x10; any other DLE pair is
// dropped. The frame is not emptied after DLE ETX, so stray bytes before the next DLE STX are
// appended to it (a second DLE ETX delivers frame and stray bytes together). A frame that grows
// beyond kMaxFrame is refused at its DLE ETX and emptied.
class OwnFrameParser : public plat::FrameParser {
 public:
  void feed(std::span<const std::uint8_t> bytes, const Emit& emit) override;
  std::uint64_t refused() const { return refused_; }

 private:
  void append(std::uint8_t b);

  std::vector<std::uint8_t> frame_;
  bool heldDle_ = false;
  bool overflow_ = false;
  std::uint64_t refused_ = 0;
};

// Shared shape of the record parsers: whole records are consumed, a position that starts no
// record is dropped one byte at a time, the remainder waits for more bytes.
class RecordParser : public plat::FrameParser {
 public:
  void feed(std::span<const std::uint8_t> bytes, const Emit& emit) override;

 protected:
  explicit RecordParser(std::size_t recordSize) : recordSize_(recordSize) {}
  // Looks at a whole record at `r`; returns the bytes to consume (at least 1).
  virtual std::size_t parse(const std::uint8_t* r, const Emit& emit) = 0;
  static void emitValue(const Emit& emit, int channel, std::int32_t value);

 private:
  std::size_t recordSize_;
  std::vector<std::uint8_t> pending_;
};

// 4-byte records C0/C1 b1 b2 b3: 24-bit big-endian b1 b2 b3, negative only when b1 > 0x80.
class Type18Parser : public RecordParser {
 public:
  Type18Parser() : RecordParser(4) {}

 protected:
  std::size_t parse(const std::uint8_t* r, const Emit& emit) override;
};

// 4-byte records 8C/8D b1 b2 b3: a 15-bit reading with range terms on channel A.
class Type19Parser : public RecordParser {
 public:
  Type19Parser() : RecordParser(4) {}

 protected:
  std::size_t parse(const std::uint8_t* r, const Emit& emit) override;
};

// 6-byte records D4 EF k h m l: a 21-bit reading, scaled and signed by k.
class Type20Parser : public RecordParser {
 public:
  Type20Parser() : RecordParser(6) {}

 protected:
  std::size_t parse(const std::uint8_t* r, const Emit& emit) override;
};

}  // namespace inst
