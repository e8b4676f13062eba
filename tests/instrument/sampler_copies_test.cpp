// The autosampler copies: the queue file, the method times and the autosampler's answers.
#include "instrument/sampler_copies.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using inst::SamplerCopies;

std::string entry(std::uint8_t tray, std::uint8_t method, const char* project, const char* group,
                  const char* name) {
  std::string e(SamplerCopies::kSampleBytes, '\0');
  e[0] = char(tray);
  e[2] = char(method);
  std::memcpy(&e[40], project, std::strlen(project));
  std::memcpy(&e[72], group, std::strlen(group));
  std::memcpy(&e[104], name, std::strlen(name));
  return e;
}

CInstPacket answer(std::uint8_t command, std::array<std::uint8_t, 12> params) {
  std::array<std::uint8_t, 16> p{0x20, 0xA0, command, 0};
  std::copy(params.begin(), params.end(), p.begin() + 4);
  return CInstPacket(p);
}

TEST(SamplerCopiesTest, QueuePositionsCountOnlySamplesAndIgnoreACutEntry) {
  SamplerCopies s;
  // Methods 1 and 3 (indexes 0 and 2) of the defaults: 10 and 30 minutes.
  const std::string file = entry(0, 0, "P1", "G1", "S1") + entry(180, 1, "X", "X", "X") +
                           entry(5, 2, "P2", "", "S3") + entry(6, 1, "P3", "", "S4").substr(0, 150);
  s.loadQueue(file);
  EXPECT_EQ(s.queueProject(1), "P1");
  EXPECT_EQ(s.queueGroup(1), "G1");
  EXPECT_EQ(s.sampleName(2), "S3");  // the tray-180 entry took no position
  EXPECT_EQ(s.queueProject(3), "");  // the cut entry neither
  EXPECT_FLOAT_EQ(s.sampleRunTime(1), 10.0f);
  EXPECT_FLOAT_EQ(s.sampleRunTime(2), 30.0f);
  EXPECT_FLOAT_EQ(s.sampleRunTime(3), 0.0f);

  // A method index beyond the ten methods has no time.
  s.loadQueue(entry(0, 200, "P", "", "S"));
  EXPECT_FLOAT_EQ(s.sampleRunTime(1), 0.0f);
}

TEST(SamplerCopiesTest, AShortMethodFileKeepsTenTimes) {
  SamplerCopies s;
  std::string file(2 * SamplerCopies::kMethodBytes, '\0');
  file[46] = char(0xD2);  // 1234 tenths
  file[47] = char(0x04);
  s.reloadMethodTimes(file);
  EXPECT_FLOAT_EQ(s.methodTime(0), 123.4f);
  EXPECT_FLOAT_EQ(s.methodTime(1), 0.0f);
  EXPECT_FLOAT_EQ(s.methodTime(2), 30.0f);  // padded with the defaults
  EXPECT_FLOAT_EQ(s.methodTime(9), 100.0f);
  EXPECT_FLOAT_EQ(s.methodTime(10), 0.0f);
  EXPECT_FLOAT_EQ(s.methodTime(-1), 0.0f);
}

TEST(SamplerCopiesTest, MethodAnswersChangeOnlyMethodsOneToTen) {
  SamplerCopies s;
  const auto before = s.methods();
  // Method 0 and 11 change nothing.
  EXPECT_FALSE(s.setASMethodInfo(answer(0x22, {0, 0, 0, 0, 0xD2, 0x04}), true));
  EXPECT_FALSE(s.setASMethodInfo(answer(0x22, {11, 0, 0, 0, 0xD2, 0x04}), true));
  EXPECT_EQ(s.methods(), before);

  // Kind 0 for method 10: its time becomes 123.4 minutes, and the audit line says so.
  const auto line = s.setASMethodInfo(answer(0x22, {10, 0, 0, 0, 0xD2, 0x04, 0, 0, 1, 0}), true);
  ASSERT_TRUE(line);
  EXPECT_EQ(*line, "SetASMethodInfo[9],AnalysisTime=123.4");
  EXPECT_FLOAT_EQ(s.methodTime(9), 123.4f);
  EXPECT_EQ(s.methods()[9][35], 1);  // field 50 is set
  EXPECT_EQ(s.methods()[9][36], 0);

  // The answer to 0x21: bytes and words in their places, the two flags from bytes 38 and 39.
  s.setASMethodInfo(answer(0x21, {1, 7, 0, 3, 0x34, 0x12, 5, 0, 6, 0, 7, 0}), false);
  const auto& m = s.methods()[0];
  EXPECT_EQ(m[32], 7);
  EXPECT_EQ(m[33], 0);
  EXPECT_EQ(m[34], 1);
  EXPECT_EQ(m[37], 0x34);
  EXPECT_EQ(m[40], 5);
  EXPECT_EQ(m[44], 7);
}

TEST(SamplerCopiesTest, TheParameterAnswerFillsItsFields) {
  SamplerCopies s;
  s.setASParams(answer(0x20, {1, 2, 3, 0, 0x10, 0x01, 0x20, 0x02, 0x30, 0x03, 0, 0}));
  const auto& p = s.params();
  EXPECT_EQ(p[0], 1);
  EXPECT_EQ(p[2], 3);
  EXPECT_EQ(p[8] | p[9] << 8, 0x0110);
  EXPECT_EQ(p[6] | p[7] << 8, 0x0220);
  EXPECT_EQ(p[4] | p[5] << 8, 0x0330);
}

}  // namespace
