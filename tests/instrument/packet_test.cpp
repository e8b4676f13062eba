// Payloads and wire frames, byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "instrument/framing.h"
#include "instrument/inst_commands.h"
#include "instrument/inst_packet.h"
#include "instrument/packet_value.h"
#include "plat/core/strings.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the span into a vector the test owns: std::span has no operator==, and the vector can be
// kept after the viewed bytes are gone.
Bytes bytesOf(std::span<const std::uint8_t> s) { return {s.begin(), s.end()}; }

// An empty result from frameOwn() becomes an empty vector. That can't equal anything framed()
// builds, since framed() returns at least four bytes, so a refused payload shows up as a mismatch
// instead of a bad dereference.
Bytes wireOf(std::span<const std::uint8_t> payload) {
  auto w = inst::frameOwn(payload);
  return w ? *w : Bytes{};
}

// Adds only the outer DLE STX and DLE ETX and doubles nothing. A caller whose inner bytes contain
// 0x10 must write it twice, which keeps the expected frame independent of the escaping under test.
Bytes framed(Bytes inner) {
  Bytes w = {0x10, 0x02};
  for (std::uint8_t b : inner) w.push_back(b);
  w.push_back(0x10);
  w.push_back(0x03);
  return w;
}

TEST(Packet, StartAndStopCommands) {
  // Byte 3 is the inverted low byte of the sum of the others: 0x20 + 0x00 + 0x81 + 0x21 = 0xC2,
  // inverted 0x3D. Stop has 0x22 in byte 4, so its checksum is one lower.
  const Bytes start = {0x20, 0x00, 0x81, 0x3D, 0x21, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const Bytes stop = {0x20, 0x00, 0x81, 0x3C, 0x22, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(bytesOf(inst::acquisitionControl(0x20, true)), start);
  EXPECT_EQ(bytesOf(inst::acquisitionControl(0x20, false)), stop);
  EXPECT_EQ(wireOf(inst::acquisitionControl(0x20, true)), framed(start));
  EXPECT_EQ(wireOf(inst::acquisitionControl(0x20, false)), framed(stop));
}

TEST(Packet, SendCommandHandsOverAndCounts) {
  std::vector<Bytes> sent;
  std::vector<inst::SendKind> kinds;
  // The lambda holds references to two locals, so it must be unregistered before this test
  // returns.
  inst::setPacketSender([&](std::span<const std::uint8_t> p, inst::SendKind kind) {
    sent.push_back(bytesOf(p));
    kinds.push_back(kind);
  });
  InstCmdParam p;
  p.SetCommand(0x21, 0);
  // The count carries on from whatever ran earlier, so the expectations are relative to this
  // reading.
  const int before = inst::sentCommandCount();
  EXPECT_EQ(CInstPacket().SendCommand(0x20, 0x00, 0x81, &p, inst::SendKind::Control), before + 1);
  EXPECT_EQ(CInstPacket::SendCommand(0x20, 0x00, 0x81, nullptr), before + 2);  // null block = zeros
  // The second call named no kind, and it arrives as Command.
  EXPECT_EQ(kinds, (std::vector{inst::SendKind::Control, inst::SendKind::Command}));
  inst::setPacketSender(nullptr);
  // Without a sender nothing is written, but the counter still advances.
  EXPECT_EQ(CInstPacket::SendCommand(0x20, 0x00, 0x81, &p), before + 3);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], bytesOf(inst::acquisitionControl(0x20, true)));
  EXPECT_EQ(sent[1][4], 0);
  // Byte 3 is already filled in here, so this equality holds only because checksumOf() leaves that
  // byte out of its sum.
  EXPECT_EQ(sent[1][3], inst::checksumOf(sent[1]));
}

TEST(Packet, PumpFlowCommands) {
  // 1.000 mL/min to pump A: checksum NOT(0x20 + 0xC0 + 0x20 + 0x01 + 0xE8 + 0x03) = 0x13.
  const Bytes flowA = {0x20, 0xC0, 0x20, 0x13, 0x01, 0, 0, 0, 0xE8, 0x03, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(bytesOf(inst::pumpFlow(0x20, 0, 1.0)), flowA);
  EXPECT_EQ(wireOf(flowA), framed(flowA));
  // 2.5 mL/min to pump B.
  const Bytes flowB = {0x20, 0xC1, 0x20, 0x30, 0x01, 0, 0, 0, 0xC4, 0x09, 0, 0, 0, 0, 0, 0};
  // 2.5 is sent in thousandths: 2500 = 0x09C4, low byte first. The sum is 0x1CF; its carry is
  // dropped, and 0xCF inverted gives 0x30.
  EXPECT_EQ(bytesOf(inst::pumpFlow(0x20, 1, 2.5)), flowB);
  // Index 3 is the CMC unit's pump.
  EXPECT_EQ(inst::pumpFlow(0x20, 3, 1.0)[1], 0xE0);
}

TEST(Packet, ChecksumThatIsItselfDleIsDoubled) {
  // 0.238 mL/min: the bytes other than the checksum sum to 0xEF, so the checksum is 0x10.
  const Bytes payload = {0x20, 0xC0, 0x20, 0x10, 0x01, 0, 0, 0, 0xEE, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(bytesOf(inst::pumpFlow(0x20, 0, 0.238)), payload);
  // The checksum is fixed before framing, so the extra 0x10 exists only on the wire and is not
  // summed.
  EXPECT_EQ(wireOf(payload),
            framed({0x20, 0xC0, 0x20, 0x10, 0x10, 0x01, 0, 0, 0, 0xEE, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(Packet, DetectorWavelengthWithDleByte) {
  // 272 nm = 0x0110: its low byte is DLE and is sent twice.
  const Bytes payload = {0x20, 0x70, 0x22, 0x3C, 0x10, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // Rounding would give 273 = 0x0111, which has no DLE byte, and the doubling below would go
  // untested.
  EXPECT_EQ(bytesOf(inst::detectorWavelength(0x20, 272.9)), payload);  // truncated
  EXPECT_EQ(wireOf(payload),
            framed({0x20, 0x70, 0x22, 0x3C, 0x10, 0x10, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(Packet, SampleRateAndLanguageRequest) {
  const auto rate = inst::sampleRate(0x20, 2, 100);
  EXPECT_EQ(rate[1], 0x71);
  EXPECT_EQ(rate[2], 0x25);
  EXPECT_EQ(rate[4], 100);
  const auto lang = inst::languageRequest(0x20, false);
  EXPECT_EQ(bytesOf(lang), (Bytes{0x20, 0x70, 0x81, inst::checksumOf(lang), 0x30, 1, 0, 0, 0, 0, 0,
                                  0, 0, 0, 0, 0}));
}

TEST(Packet, ReceivedDetectorPacketDecodesToSignal) {
  // d4 = 1000 (reference), d8 = 100 (sample), d12 = 0: log10(1000) - log10(100) = 1 → 1000 mAU.
  Bytes payload = {0x20, 0x70, 0xA0, 0x00, 0xE8, 0x03, 0, 0, 0x64, 0, 0, 0, 0, 0, 0, 0};
  // Must come after the other bytes are set, because the sum covers them.
  payload[3] = inst::checksumOf(payload);
  inst::OwnFrameParser parser;
  std::vector<Bytes> got;
  parser.feed(wireOf(payload), [&](std::span<const std::uint8_t> p) { got.push_back(bytesOf(p)); });
  ASSERT_EQ(got.size(), 1u);
  const CInstPacket packet(got[0]);
  EXPECT_TRUE(packet.VerifyChecksum());
  EXPECT_EQ(packet.GetDeviceId(), 1112);
  const CPacketValue value(packet, false);
  EXPECT_FLOAT_EQ(value.GetValue(), 1000.0f);
  EXPECT_FALSE(value.IsSingle());
  EXPECT_FALSE(value.IsInvalid());
  // The reference loses its low seven bits: 1000 >> 7 is 7.
  EXPECT_EQ(value.GetReference(), 1000u >> 7);
}

TEST(Packet, ChecksumAcceptance) {
  Bytes stop = {0x20, 0x70, 0x81, 0x00, 0x22, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_TRUE(CInstPacket(stop).VerifyChecksum());  // 0: not checked
  stop[3] = inst::checksumOf(stop);
  EXPECT_TRUE(CInstPacket(stop).VerifyChecksum());
  // The right checksum is 0xCC, and the flip makes it 0x96. The wrong value must not be 0, which
  // would be accepted unchecked.
  stop[3] ^= 0x5A;
  EXPECT_FALSE(CInstPacket(stop).VerifyChecksum());
  // Four bytes or fewer are refused whatever their checksum.
  EXPECT_FALSE(CInstPacket(Bytes{0x20, 0x70, 0x81, 0x00}).VerifyChecksum());
  EXPECT_FALSE(CInstPacket().VerifyChecksum());
  // The checksum covers the whole length of a longer payload.
  Bytes longer(20, 0x01);
  // Nineteen bytes of 0x01 sum to 0x13, so the checksum is 0xEC. Changing the last byte to 0x02
  // would need 0xEB.
  longer[3] = inst::checksumOf(longer);
  EXPECT_TRUE(CInstPacket(longer).VerifyChecksum());
  longer[19] = 0x02;
  EXPECT_FALSE(CInstPacket(longer).VerifyChecksum());
}

TEST(Packet, AccessorsReadZeroPastShortPayloads) {
  const Bytes shortOne = {0x20, 0xC1, 0x80, 0x00, 0x01, 0x02, 0x03};
  const CInstPacket p(shortOne);
  EXPECT_EQ(p.length(), 7);
  EXPECT_EQ(p.GetChannel(), 1);
  EXPECT_EQ(p.GetByte6(), 0x03);
  EXPECT_EQ(p.GetByte7(), 0);
  EXPECT_EQ(p.GetWord4(), 0x0201);
  // Byte 7 is past the end and counts as 0, so the three bytes that exist still form the low part
  // of the value.
  EXPECT_EQ(p.GetLong4(), 0x030201u);
  EXPECT_EQ(p.GetLong12(), 0u);
  EXPECT_EQ(p.ToHexString(), "20 c1 80 00 01 02 03 ");
}

TEST(Packet, Text5IsBoundedToElevenBytes) {
  Bytes p = {0x20, 0xA0, 0x86, 0x00, 0x02};
  // Fourteen characters are appended with no terminator, so only the length limit can end the
  // text. In the second payload the NUL ends it first.
  for (char c : std::string("AS5520-0001XYZ")) p.push_back(static_cast<std::uint8_t>(c));
  EXPECT_EQ(CInstPacket(p).GetText5(), "AS5520-0001");
  Bytes withNul = {0x20, 0xA0, 0x86, 0x00, 0x02, 'N', 'o', 0, 'x'};
  EXPECT_EQ(CInstPacket(withNul).GetText5(), "No");
}

TEST(PacketValue, Decoding) {
  struct Case {
    std::uint32_t d4, d8, d12;
    bool raw;
    float value;
    bool single, invalid, mode2;
  };
  // d12 selects the decoding: 1 takes d8 alone, 2 sets the mode-2 flag, all ones marks the value
  // invalid, and 0 and 7 both give the plain difference of logarithms times 1000. A zero operand
  // yields 0. In the last row, reading d4 as signed would make it negative and leave it without a
  // logarithm.
  const Case cases[] = {
      {1000, 100, 0, false, 1000.0f, false, false, false},
      {0, 0x100, 1, true, 2.0f, true, false, false},  // raw single: d8 >> 7, no factor
      {0, 0x100, 1, false, float(std::log10(256.0) * 1000), true, false, false},
      {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, false, 0.0f, false, true, false},
      {1000, 100, 2, false, 1000.0f, false, false, true},
      {0, 100, 0, false, 0.0f, false, false, false},  // no logarithm of 0
      {1000, 0, 1, false, 0.0f, true, false, false},
      {0x80000000u, 0x40000000u, 7, false, float(std::log10(2.0) * 1000), false, false,
       false},  // unsigned
  };
  for (const Case& c : cases) {
    InstCmdParam p;
    // The casts keep the bit patterns, so 0xFFFFFFFF travels as -1 and is read back unsigned.
    p.SetLongs(std::int32_t(c.d4), std::int32_t(c.d8), std::int32_t(c.d12));
    const auto cmd = inst::buildCommand(0x20, 0x70, 0xA0, p);
    const CInstPacket packet(cmd);
    const CPacketValue v(packet, c.raw);
    SCOPED_TRACE(testing::Message() << c.d4 << " " << c.d8 << " " << c.d12 << " raw " << c.raw);
    EXPECT_NEAR(v.GetValue(), c.value, 0.01);
    EXPECT_EQ(v.IsSingle(), c.single);
    EXPECT_EQ(v.IsInvalid(), c.invalid);
    EXPECT_EQ(v.IsMode2(), c.mode2);
    EXPECT_EQ(v.GetMode(), c.d12);
  }
}

TEST(InstCmdParam, FillersWriteTheirLayout) {
  using A = std::array<std::uint8_t, 12>;
  InstCmdParam p;
  EXPECT_EQ(p.bytes(), A{});
  p.Set(1, 2, 3, 4, 0x05060708, -1);
  EXPECT_EQ(p.bytes(), (A{1, 2, 3, 4, 8, 7, 6, 5, 0xFF, 0xFF, 0xFF, 0xFF}));
  p.SetCommand(0x24, 7);  // writes bytes 0 to 3 only
  EXPECT_EQ(p.bytes(), (A{0x24, 7, 0, 0, 8, 7, 6, 5, 0xFF, 0xFF, 0xFF, 0xFF}));
  InstCmdParam f;
  f.SetFields(1, 2, -2, 3, 4);
  EXPECT_EQ(f.bytes(), (A{1, 2, 0xFE, 0xFF, 3, 0, 0, 0, 4, 0, 0, 0}));
  InstCmdParam l;
  l.SetLongs(1, 2, 3);
  EXPECT_EQ(l.bytes(), (A{1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}));
  InstCmdParam s;
  // Four single bytes and four 16-bit words fill the block, so the ninth argument, 99, leaves no
  // trace.
  s.SetShorts(1, 2, 3, 4, 5, 6, 7, 8, 99);
  EXPECT_EQ(s.bytes(), (A{1, 2, 3, 4, 5, 0, 6, 0, 7, 0, 8, 0}));
  InstCmdParam six;
  six.SetSixShorts(1, 2, 3, 4, 5, -1);
  EXPECT_EQ(six.bytes(), (A{1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 0xFF, 0xFF}));
  InstCmdParam sl;
  sl.SetShortsLong(8, 0, 1, 0, 0x102, 0x304, 0x05060708);
  EXPECT_EQ(sl.bytes(), (A{8, 0, 1, 0, 2, 1, 4, 3, 8, 7, 6, 5}));
  InstCmdParam five;
  // Two bytes and five words make twelve: 600 = 0x0258, 300 = 0x012C, 700 = 0x02BC. The final 99
  // has no room.
  five.SetFiveShorts(1, 0, 600, 300, 700, 0, 0, 99);  // a quaternary row at 10 min
  EXPECT_EQ(five.bytes(), (A{1, 0, 0x58, 0x02, 0x2C, 0x01, 0xBC, 0x02, 0, 0, 0, 0}));
}

TEST(Packet, RoundingOfScaledValues) {
  // Halves round away from zero, results outside the int range stop at its ends, and NaN becomes
  // 0.
  EXPECT_EQ(inst::roundScaled(2.5), 3);
  EXPECT_EQ(inst::roundScaled(-2.5), -3);
  EXPECT_EQ(inst::roundScaled(1e12), 2147483647);
  EXPECT_EQ(inst::roundScaled(-1e12), -2147483647 - 1);
  EXPECT_EQ(inst::roundScaled(std::nan("")), 0);
}

}  // namespace

namespace {

TEST(Packet, DetectorNamesAndUnits) {
  struct Case {
    std::uint8_t address, module;
    bool bump;
    const char* name;
    const char* unit;
  };
  // The suffix is the low three bits of the module byte plus one: 0x85 gives 5, so "6". Name and
  // unit are found separately, so either can be empty while the other is not, as in the last two
  // rows.
  const Case cases[] = {
      {0x90, 0x19, false, "FID2", "pA"},  // kind 0x10, n = 9 → 1; current detector on the high half
      {0x90, 0x11, false, "FID2", "mV"},  {0x11, 0x41, false, "FPD2", "mV"},
      {0x72, 0x40, false, "FPD1", "pA"},  {0x50, 0x70, false, "PDHID1", "mAU"},
      {0x50, 0x05, false, "", ""},     // module below 0x10: no name, no suffix
      {0x90, 0x85, false, "6", "mV"},  // unknown kind: suffix only
      {0x20, 0x70, false, "UVD1", "mAU"}, {0x20, 0x70, true, "UVS1", "mAU"},
      {0x20, 0xC0, false, "1", ""},       {0x33, 0x70, false, "", "mAU"},
  };
  for (const Case& c : cases) {
    // Without the int casts the bytes would be streamed as characters.
    SCOPED_TRACE(testing::Message() << std::hex << int(c.address) << " " << int(c.module));
    const std::vector<std::uint8_t> p = {c.address, c.module, 0xA0, 0x00, 0x00};
    EXPECT_EQ(CInstPacket(p).GetDetectorName(c.bump), c.name);
    EXPECT_EQ(CInstPacket(p).GetUnit(), c.unit);
  }
  const std::vector<std::uint8_t> channel = {0x11, 0x61, 0xA0, 0x00, 0x00};
  // This name comes from the string table, so the expectation looks it up too instead of fixing
  // its text.
  EXPECT_EQ(CInstPacket(channel).GetDetectorName(false), plat::str(62201) + "2");
}

}  // namespace
