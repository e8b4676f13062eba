// De-framing of the own protocol and the other makers' detector records.
#include <gtest/gtest.h>

#include <vector>

#include "instrument/framing.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::vector<Bytes> feedAll(plat::FrameParser& parser, const std::vector<Bytes>& chunks) {
  std::vector<Bytes> out;
  for (const Bytes& c : chunks)
    parser.feed(c, [&](std::span<const std::uint8_t> p) { out.emplace_back(p.begin(), p.end()); });
  return out;
}

TEST(Framing, FrameRefusesEmptyAndOversizePayloads) {
  EXPECT_FALSE(inst::frameOwn(Bytes{}));
  EXPECT_FALSE(inst::frameOwn(Bytes(127, 0x10)));
  const auto worst = inst::frameOwn(Bytes(126, 0x10));
  ASSERT_TRUE(worst);
  EXPECT_EQ(worst->size(), 256u);  // every byte doubled still fits the 256-byte send buffer
}

TEST(Framing, OwnProtocolCases) {
  struct Case {
    const char* what;
    std::vector<Bytes> chunks;
    std::vector<Bytes> payloads;
  };
  const Case cases[] = {
      {"one frame", {{0x10, 0x02, 1, 2, 3, 0x10, 0x03}}, {{1, 2, 3}}},
      {"two frames in one chunk, in order",
       {{0x10, 0x02, 1, 0x10, 0x03, 0x10, 0x02, 2, 0x10, 0x03}},
       {{1}, {2}}},
      {"frame over several chunks", {{0x10, 0x02, 1}, {2}, {3, 0x10}, {0x03}}, {{1, 2, 3}}},
      {"DLE split before STX", {{0x10}, {0x02, 7, 0x10, 0x03}}, {{7}}},
      {"DLE split before ETX", {{0x10, 0x02, 7, 0x10}, {0x03}}, {{7}}},
      {"DLE split inside DLE DLE", {{0x10, 0x02, 7, 0x10}, {0x10, 8, 0x10, 0x03}}, {{7, 0x10, 8}}},
      {"doubled DLE is one 0x10", {{0x10, 0x02, 0x10, 0x10, 0x10, 0x03}}, {{0x10}}},
      {"unknown DLE pair dropped", {{0x10, 0x02, 1, 0x10, 0x41, 2, 0x10, 0x03}}, {{1, 2}}},
      {"junk before the first STX discarded", {{0xFF, 0x55, 0x10, 0x02, 9, 0x10, 0x03}}, {{9}}},
      {"junk between frames discarded by the next STX",
       {{0x10, 0x02, 1, 0x10, 0x03, 0xAA, 0xBB, 0x10, 0x02, 2, 0x10, 0x03}},
       {{1}, {2}}},
      // The frame is not emptied after DLE ETX: a second DLE ETX without DLE STX delivers the
      // previous frame with the stray bytes behind it.
      {"stray bytes behind a delivered frame",
       {{0x10, 0x02, 1, 0x10, 0x03, 0xAA, 0x10, 0x03}},
       {{1}, {1, 0xAA}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    inst::OwnFrameParser parser;
    EXPECT_EQ(feedAll(parser, c.chunks), c.payloads);
  }
}

TEST(Framing, OversizeFrameRefusedAndParserRecovers) {
  inst::OwnFrameParser parser;
  Bytes huge = {0x10, 0x02};
  huge.insert(huge.end(), 300, 0x42);
  huge.insert(huge.end(), {0x10, 0x03, 0x10, 0x02, 5, 0x10, 0x03});
  EXPECT_EQ(feedAll(parser, {huge}), (std::vector<Bytes>{{5}}));
  EXPECT_EQ(parser.refused(), 1u);
  // 255 bytes is the longest frame taken.
  Bytes longest = {0x10, 0x02};
  longest.insert(longest.end(), 255, 0x42);
  longest.insert(longest.end(), {0x10, 0x03});
  const auto got = feedAll(parser, {longest});
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].size(), 255u);
}

TEST(Framing, RoundTripOfEveryByteValue) {
  Bytes payload;
  for (int i = 0; i < 126; ++i)
    payload.push_back(static_cast<std::uint8_t>(i * 2 + (i % 3 == 0 ? 0x10 - i * 2 : 0)));
  const auto wire = inst::frameOwn(payload);
  ASSERT_TRUE(wire);
  inst::OwnFrameParser parser;
  std::vector<Bytes> chunks;  // one byte per read
  for (std::uint8_t b : *wire) chunks.push_back({b});
  EXPECT_EQ(feedAll(parser, chunks), (std::vector<Bytes>{payload}));
}

Bytes valueFrame(std::uint8_t module, Bytes value) {
  Bytes f = {0x11, module, 0xA0, 0x00};
  for (std::uint8_t b : value) f.push_back(b);
  return f;
}

TEST(Framing, Type18Records) {
  inst::Type18Parser parser;
  EXPECT_EQ(feedAll(parser, {{0xC1, 0x80, 0x00, 0x01}}),
            (std::vector<Bytes>{valueFrame(0x61, {0x01, 0x00, 0x80, 0x00})}));
  EXPECT_EQ(feedAll(parser, {{0xC0, 0x81, 0x00, 0x00}}),
            (std::vector<Bytes>{valueFrame(0x60, {0x00, 0x00, 0x81, 0xFF})}));
  // A bad start is dropped byte by byte; a record split over reads waits for its end.
  EXPECT_EQ(feedAll(parser, {{0x00, 0x12, 0xC0, 0x00}, {0x01, 0x02}}),
            (std::vector<Bytes>{valueFrame(0x60, {0x02, 0x01, 0x00, 0x00})}));
}

TEST(Framing, Type19Records) {
  inst::Type19Parser parser;
  // b1 = 0x7F: consumed, nothing delivered; then an 8D record without the factor 50.
  EXPECT_EQ(feedAll(parser, {{0x8C, 0x7F, 0x00, 0x01, 0x8D, 0x00, 0x00, 0x05}}),
            (std::vector<Bytes>{valueFrame(0x61, {0x05, 0, 0, 0})}));
  // Channel A: v = 3 + 0x1000 (b2 bits 1-6 are value bits 8-13), × 50; plus 9600 (b1 bit 1,
  // b2 bit 4 clear), minus 192000 (b1 bit 2 with b2 bit 5 set).
  const std::int32_t expected = (3 + 4096) * 50 + 9600 - 192000;
  const auto u = static_cast<std::uint32_t>(expected);
  EXPECT_EQ(feedAll(parser, {{0x8C, 0x06, 0x20, 0x03}}),
            (std::vector<Bytes>{valueFrame(0x60, {std::uint8_t(u), std::uint8_t(u >> 8),
                                                  std::uint8_t(u >> 16), std::uint8_t(u >> 24)})}));
  // Bits of the 15-bit base value: b2 bit 0 is bit 7, b2 bits 1-6 are bits 8-13, b1 bit 0 is
  // bit 14.
  EXPECT_EQ(feedAll(parser, {{0x8D, 0x01, 0x03, 0x00}}),
            (std::vector<Bytes>{valueFrame(0x61, {0x80, 0x41, 0, 0})}));
}

TEST(Framing, Type20Records) {
  inst::Type20Parser parser;
  EXPECT_EQ(feedAll(parser, {{0xD4, 0xEF, 0x84, 0x00, 0x00, 0x01}}),
            (std::vector<Bytes>{valueFrame(0x60, {1, 0, 0, 0})}));
  EXPECT_EQ(feedAll(parser, {{0xD4, 0xEF, 0x85, 0x00, 0x00, 0x01}}),
            (std::vector<Bytes>{valueFrame(0x60, {0xFF, 0xFF, 0xFF, 0xFF})}));
  // D4 EF with a third byte outside 0x80..0x9F: the header is dropped and the parser
  // resynchronises.
  EXPECT_EQ(feedAll(parser, {{0xD4, 0xEF, 0x10, 0xD4, 0xEF, 0x90, 0x00, 0x01, 0x00}}),
            (std::vector<Bytes>{valueFrame(0x61, {9, 0, 0, 0})}));  // 128 / 13.42 = 9.5 → 9
}

TEST(Framing, LinkTypes) {
  EXPECT_EQ(inst::lineSettingsFor(17).baud, 115200);
  EXPECT_TRUE(inst::lineSettingsFor(17).oddParity);
  EXPECT_TRUE(inst::lineSettingsFor(0).oddParity);  // anything else is the own instrument
  EXPECT_EQ(inst::lineSettingsFor(19).baud, 9600);
  EXPECT_FALSE(inst::lineSettingsFor(20).oddParity);
  EXPECT_EQ(inst::greetingFor(19), (Bytes{0xE0, 0, 0, 0}));
  EXPECT_TRUE(inst::greetingFor(17).empty());
  EXPECT_NE(dynamic_cast<inst::Type20Parser*>(inst::makeFrameParser(20).get()), nullptr);
  EXPECT_NE(dynamic_cast<inst::OwnFrameParser*>(inst::makeFrameParser(21).get()), nullptr);
}

}  // namespace

namespace {

// Line noise: random bytes (DLE-rich) never upset the parser, and frames separated by noise
// without DLE bytes all arrive intact.
TEST(Framing, SurvivesLineNoise) {
  std::uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<std::uint8_t>(seed >> 16);
  };
  inst::OwnFrameParser parser;
  std::size_t longest = 0;
  for (int round = 0; round < 2000; ++round) {
    Bytes chunk(1 + next() % 64);
    for (auto& b : chunk) b = (next() % 4 == 0) ? 0x10 : std::uint8_t(next() % 5);
    parser.feed(chunk,
                [&](std::span<const std::uint8_t> p) { longest = std::max(longest, p.size()); });
  }
  EXPECT_LE(longest, inst::kMaxFrame);

  Bytes stream;
  std::vector<Bytes> sent;
  for (int i = 0; i < 500; ++i) {
    Bytes payload(16);
    for (auto& b : payload) b = next();
    sent.push_back(payload);
    const auto wire = inst::frameOwn(payload);
    stream.insert(stream.end(), wire->begin(), wire->end());
    for (int j = next() % 8; j > 0; --j)
      stream.push_back(next() == 0x10 ? 0x11 : next() | 0x20);  // no DLE
  }
  inst::OwnFrameParser clean;
  std::vector<Bytes> got;
  for (std::size_t at = 0; at < stream.size();) {
    const std::size_t n = std::min<std::size_t>(stream.size() - at, 1 + next() % 50);
    clean.feed({stream.data() + at, n},
               [&](std::span<const std::uint8_t> p) { got.emplace_back(p.begin(), p.end()); });
    at += n;
  }
  EXPECT_EQ(got, sent);
}

}  // namespace
