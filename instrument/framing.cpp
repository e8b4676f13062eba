/*
 * Turns payloads into wire frames and received bytes back into payloads, with line settings,
 * greeting and parser chosen by link type. Parsers are fed chunks of any size and keep unfinished
 * input in their members, so one parser must see a link's bytes in order. The record parsers share
 * RecordParser's buffering and differ in parse, which decodes a reading and passes it to
 * emitValue.
 */
#include "instrument/framing.h"

namespace inst {

std::optional<std::vector<std::uint8_t>> frameOwn(std::span<const std::uint8_t> payload) {
  if (payload.empty() || payload.size() > kMaxPayload) return std::nullopt;
  std::vector<std::uint8_t> wire;
  wire.reserve(payload.size() * 2 + 4);
  wire.push_back(kDle);
  wire.push_back(kStx);
  for (std::uint8_t b : payload) {
    wire.push_back(b);
    // Doubling keeps a payload byte from reading as the start of DLE ETX: 01 10 travels as 10 02
    // 01 10 10 10 03.
    if (b == kDle) wire.push_back(kDle);
  }
  wire.push_back(kDle);
  wire.push_back(kEtx);
  return wire;
}

bool isForeignLinkType(int type) { return type == 18 || type == 19 || type == 20; }

plat::LineSettings lineSettingsFor(int type) {
  if (isForeignLinkType(type)) return {9600, false};
  return {115200, true};
}

std::vector<std::uint8_t> greetingFor(int type) {
  if (type == 19) return {0xE0, 0x00, 0x00, 0x00};
  return {};
}

std::unique_ptr<plat::FrameParser> makeFrameParser(int type) {
  switch (type) {
    case 18:
      return std::make_unique<Type18Parser>();
    case 19:
      return std::make_unique<Type19Parser>();
    case 20:
      return std::make_unique<Type20Parser>();
    default:
      return std::make_unique<OwnFrameParser>();
  }
}

void OwnFrameParser::append(std::uint8_t b) {
  // Bytes past the limit are dropped but remembered in overflow_, so a truncated frame is never
  // delivered as a whole one.
  if (frame_.size() >= kMaxFrame)
    overflow_ = true;
  else
    frame_.push_back(b);
}

void OwnFrameParser::feed(std::span<const std::uint8_t> bytes, const Emit& emit) {
  for (std::uint8_t b : bytes) {
    if (!heldDle_) {
      if (b == kDle)
        heldDle_ = true;
      else
        append(b);
      continue;
    }
    heldDle_ = false;
    switch (b) {
      case kStx:
        // A new start discards whatever an unfinished frame had collected.
        frame_.clear();
        overflow_ = false;
        break;
      case kEtx:
        if (overflow_) {
          ++refused_;
          frame_.clear();
          overflow_ = false;
        } else {
          emit(frame_);
        }
        break;
      case kDle:
        append(kDle);
        break;
      default:
        break;  // an unknown DLE pair is dropped
    }
  }
}

void RecordParser::feed(std::span<const std::uint8_t> bytes, const Emit& emit) {
  pending_.insert(pending_.end(), bytes.begin(), bytes.end());
  // parse must return from 1 to recordSize_: 0 would loop forever, and more could move `at` past
  // the end of pending_.
  std::size_t at = 0;
  while (pending_.size() - at >= recordSize_) at += parse(pending_.data() + at, emit);
  pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(at));
}

void RecordParser::emitValue(const Emit& emit, int channel, std::int32_t value) {
  const auto u = static_cast<std::uint32_t>(value);
  const std::uint8_t frame[8] = {0x11,
                                 static_cast<std::uint8_t>(0x60 + channel),
                                 0xA0,
                                 0x00,
                                 static_cast<std::uint8_t>(u),
                                 static_cast<std::uint8_t>(u >> 8),
                                 static_cast<std::uint8_t>(u >> 16),
                                 static_cast<std::uint8_t>(u >> 24)};
  emit(frame);
}

std::size_t Type18Parser::parse(const std::uint8_t* r, const Emit& emit) {
  if (r[0] != 0xC0 && r[0] != 0xC1) return 1;
  // b1 = 0x80 counts as positive: only 0x81..0xFF extend the sign.
  const std::uint32_t high = r[1] > 0x80 ? 0xFFu : 0x00u;
  // C0 FF FF FE becomes FFFFFFFE, which is -2 on channel A.
  const std::uint32_t u =
      std::uint32_t(r[3]) | std::uint32_t(r[2]) << 8 | std::uint32_t(r[1]) << 16 | high << 24;
  emitValue(emit, r[0] == 0xC0 ? 0 : 1, static_cast<std::int32_t>(u));
  return 4;
}

std::size_t Type19Parser::parse(const std::uint8_t* r, const Emit& emit) {
  if (r[0] != 0x8C && r[0] != 0x8D) return 1;
  const std::uint8_t b1 = r[1], b2 = r[2], b3 = r[3];
  // The reading is packed across the bytes: 00 03 05 gives 5 + 128 + 256 = 389.
  const std::int32_t v =
      (b3 & 0x7F) | (b2 & 0x01) << 7 | ((b2 >> 1) & 0x3F) << 8 | (b1 & 0x01) << 14;
  if (r[0] == 0x8D) {
    emitValue(emit, 1, v);
    return 4;
  }
  // The sign bits of the range terms are also bits of v, so they count twice. For 8C 02 10 00, v
  // is 2048, giving 102400, and the same b2 bit makes the 9600 term negative: 92800.
  std::int32_t value = v * 50;
  auto term = [&](bool on, std::int32_t amount, bool minus) {
    if (on) value += minus ? -amount : amount;
  };
  term(b1 & 0x02, 9600, b2 & 0x10);
  term(b1 & 0x04, 192000, b2 & 0x20);
  term(b1 & 0x08, 384000, b2 & 0x40);
  term(b1 & 0x10, 768000, b1 & 0x01);
  // On channel A a b1 of 0x7F yields no value, yet the record is still consumed.
  if (b1 != 0x7F) emitValue(emit, 0, value);
  return 4;
}

std::size_t Type20Parser::parse(const std::uint8_t* r, const Emit& emit) {
  if (r[0] != 0xD4 || r[1] != 0xEF) return 1;
  const std::uint8_t k = r[2];
  const int kind = k & 0xF0;
  // Only the two header bytes are skipped, so the search resumes at k.
  if (kind != 0x80 && kind != 0x90) return 2;
  std::int64_t v = std::int64_t(r[3] & 0x7F) * 16384 + (r[4] & 0x7F) * 128 + (r[5] & 0x7F);
  if (k & 0x04) v *= 16;
  if (k & 0x01) v = -v;
  // The cast drops the fraction towards zero: D4 EF 81 00 01 06 reads 134, is negated, and -9.98
  // becomes -9.
  emitValue(emit, kind == 0x80 ? 0 : 1, static_cast<std::int32_t>(double(v) / 13.4217728));
  return 6;
}

}  // namespace inst
