// The autosampler as the program keeps it once per process: the copies of queue, methods and
// parameters and what the autosampler's answers change in them, the queue sent once per
// request, the panel's start, stop and wash, and the answers handed to the open dialogs.
#include "instcond/sampler_model.h"

#include <gtest/gtest.h>

#include <cstring>

#include "instcond/sampler_files.h"
#include "instcond/sampler_para_editor.h"
#include "instcond/sampler_sequence.h"
#include "plat/core/files.h"
#include "plat/core/gbk.h"
#include "plat/core/settings.h"
#include "tests/instcond/sampler_fixtures.h"
#include "tests/support/temp_home.h"

namespace {

using kvtest::Bytes;
using kvtest::hex;

Bytes entry(std::uint8_t position, std::uint8_t method, const char* project, const char* group,
            const char* file, std::uint8_t injections = 1, std::uint8_t volume = 10) {
  return kvtest::sampleBytes(position, injections, method, volume, project, group, file);
}

CInstPacket answer(std::uint8_t command, std::array<std::uint8_t, 12> params) {
  std::array<std::uint8_t, 16> p{0x20, 0xA0, command, 0};
  std::copy(params.begin(), params.end(), p.begin() + 4);
  return CInstPacket(p);
}

class SamplerModelTest : public kv::test::HomeTest {
 protected:
  std::string dir = folder("data_vu");
  kvtest::RecordingLink link;
  kv::SamplerModel model{link};

  void putQueue(std::initializer_list<Bytes> entries) {
    std::string bytes;
    for (const Bytes& e : entries) bytes.append(e.begin(), e.end());
    ASSERT_TRUE(plat::fs::writeFileAtomic(kv::samplerFilePath(dir, kv::kSampleQueueFile), bytes));
  }
};

TEST_F(SamplerModelTest, WithoutFilesTheMethodsAreTheDefaultsWithTheirNamesAndTimes) {
  model.loadSettings(dir);
  EXPECT_EQ(plat::getField(model.methods()[0].name), plat::utf8ToGbk("进样方法1"));
  EXPECT_EQ(plat::getField(model.methods()[9].name), plat::utf8ToGbk("进样方法10"));
  EXPECT_EQ(model.methods()[4].analysisTime, 100);
  EXPECT_FLOAT_EQ(model.methodTime(0), 10.0f);
  EXPECT_FLOAT_EQ(model.methodTime(9), 100.0f);
  EXPECT_FLOAT_EQ(model.methodTime(10), 0.0f);
  EXPECT_FLOAT_EQ(model.methodTime(-1), 0.0f);
  EXPECT_EQ(model.params(), kv::AsParaRecord{});
  EXPECT_EQ(model.params().syringe, 1);  // 250 uL

  // A file of two 80-byte methods, their analysis times (0.1 min) at byte 46: 123.4 and 10.0
  // minutes. The ten times all the same, the missing ones as default records.
  std::string bytes(160, '\0');
  bytes[46] = char(0xD2);
  bytes[47] = char(0x04);
  bytes[80 + 46] = char(0x64);
  ASSERT_TRUE(plat::fs::writeFileAtomic(kv::samplerFilePath(dir, kv::kSamplerMethodFile), bytes));
  model.reloadMethodTimes(dir);
  EXPECT_FLOAT_EQ(model.methodTime(0), 123.4f);
  EXPECT_FLOAT_EQ(model.methodTime(1), 10.0f);
  EXPECT_FLOAT_EQ(model.methodTime(9), 10.0f);

  // Loaded at start, the times come with the methods.
  kv::SamplerModel started{link};
  started.loadSettings(dir);
  EXPECT_EQ(started.methods()[0].analysisTime, 1234);
  EXPECT_FLOAT_EQ(started.methodTime(0), 123.4f);
  EXPECT_FLOAT_EQ(started.methodTime(1), 10.0f);
  EXPECT_FLOAT_EQ(started.methodTime(9), 10.0f);
}

TEST_F(SamplerModelTest, QueuePlacesCountOnlySamplesAndTextsStayInTheirFields) {
  Bytes longName = entry(7, 1, "P3", " ", "");
  std::memset(&longName[104], 'n', 32);  // a file name without its terminator
  std::memset(&longName[136], 'r', 10);  // is not read on into the remark
  Bytes cut = entry(6, 1, "P4", "", "S4");
  cut.resize(150);
  putQueue({entry(0, 0, "P1", "G1", "S1"), entry(180, 1, "X", "X", "X"),
            entry(5, 2, "P2", "", "S3"), longName, cut});
  model.loadQueue(dir);
  EXPECT_EQ(model.queue().size(), 3u);
  EXPECT_EQ(model.queueProject(1), "P1");
  EXPECT_EQ(model.queueGroup(1), "G1");
  EXPECT_EQ(model.sampleName(2), "S3");  // the tray-180 entry took no place
  EXPECT_EQ(model.sampleName(3), std::string(32, 'n'));
  EXPECT_EQ(model.queueGroup(3), "");  // a blank is no group
  EXPECT_EQ(model.queueProject(4), "");
  EXPECT_FLOAT_EQ(model.sampleRunTime(1), 10.0f);
  EXPECT_FLOAT_EQ(model.sampleRunTime(2), 30.0f);
  EXPECT_FLOAT_EQ(model.sampleRunTime(4), 0.0f);

  // A method index beyond the ten methods has no time.
  putQueue({entry(0, 200, "P", "", "S")});
  model.loadQueue(dir);
  EXPECT_FLOAT_EQ(model.sampleRunTime(1), 0.0f);
  ASSERT_TRUE(plat::fs::removeFile(kv::samplerFilePath(dir, kv::kSampleQueueFile)));
  model.loadQueue(dir);
  EXPECT_TRUE(model.queue().empty());
}

TEST_F(SamplerModelTest, TheAutosamplersAnswersChangeTheCopies) {
  const kv::SamplerMethods before = model.methods();
  // Method 0 and 11 change nothing.
  EXPECT_FALSE(model.setASMethodInfo(answer(0x22, {0, 0, 0, 0, 0xD2, 0x04}), true));
  EXPECT_FALSE(model.setASMethodInfo(answer(0x22, {11, 0, 0, 0, 0xD2, 0x04}), true));
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(model.methods()[i].IsSameAs(before[i]));

  // Kind 0 for method 10: its time becomes 123.4 minutes, and the audit line says so.
  const auto line =
      model.setASMethodInfo(answer(0x22, {10, 0, 0, 0, 0xD2, 0x04, 0, 0, 1, 0}), true);
  ASSERT_TRUE(line);
  EXPECT_EQ(*line, "SetASMethodInfo[9],AnalysisTime=123.4");
  EXPECT_FLOAT_EQ(model.methodTime(9), 123.4f);
  EXPECT_EQ(model.methods()[9].preWash, 1);
  EXPECT_EQ(model.methods()[9].postWash, 0);
  // Kind 1: the other solvents' wash volumes.
  model.setASMethodInfo(answer(0x22, {10, 1, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0}), true);
  const auto bytes = kv::disk::kAsMethod.bytes(model.methods()[9]);
  EXPECT_EQ(bytes[52], 1);
  EXPECT_EQ(bytes[58], 2);
  EXPECT_EQ(bytes[54], 3);
  EXPECT_EQ(bytes[60], 4);

  // The answer to 0x21: bytes and words in their places, the two switches from the volumes.
  model.setASMethodInfo(answer(0x21, {1, 7, 0, 3, 0x34, 0x12, 5, 0, 6, 0, 7, 0}), false);
  const auto m = kv::disk::kAsMethod.bytes(model.methods()[0]);
  EXPECT_EQ(m[32], 7);
  EXPECT_EQ(m[33], 0);
  EXPECT_EQ(m[34], 1);
  EXPECT_EQ(m[37], 0x34);
  EXPECT_EQ(m[40], 5);
  EXPECT_EQ(m[44], 7);

  model.setASParams(answer(0x20, {1, 2, 3, 0, 0x10, 0x01, 0x20, 0x02, 0x30, 0x03, 0, 0}));
  EXPECT_EQ(model.params().syringe, 1);
  EXPECT_EQ(model.params().trayB, 3);
  EXPECT_EQ(model.params().washDepth, 0x0110);
  EXPECT_EQ(model.params().washVolume, 0x0220);
  EXPECT_EQ(model.params().loopVolume, 0x0330);
}

TEST_F(SamplerModelTest, TheQueueGoesOutAsTheInstrumentAsks) {
  model.sendQueue();
  EXPECT_EQ(link.sent, std::vector<Bytes>{hex("20 A0 81 99 25 00 00 00 00 00 00 00 00 00 00 00")});
  link.sent.clear();
  putQueue({entry(0, 0, "", "", "a"), entry(1, 0, "", "", "b"), entry(96, 1, "", "", "c", 2, 20)});
  model.loadQueue(dir);
  model.sendQueue();
  EXPECT_EQ(link.sent, (std::vector<Bytes>{
                           hex("20 A0 27 07 01 03 01 01 0A 00 01 00 00 00 00 00"),
                           hex("20 A0 27 05 02 03 02 01 0A 00 01 00 00 00 00 00"),
                           hex("20 A0 27 99 03 03 61 02 14 00 02 00 00 00 00 00"),
                           hex("20 A0 81 99 25 00 00 00 00 00 00 00 00 00 00 00"),
                       }));
}

TEST_F(SamplerModelTest, StartSendsTheQueueOnceAndAnEmptyQueueNothing) {
  const Bytes start = hex("20 A0 81 9D 21 00 00 00 00 00 00 00 00 00 00 00");
  EXPECT_EQ(model.startStop(), kv::SamplerModel::Start::EmptyQueue);
  EXPECT_TRUE(link.sent.empty());

  putQueue({entry(0, 0, "", "", "a")});
  model.loadQueue(dir);
  EXPECT_EQ(model.startStop(), kv::SamplerModel::Start::Started);
  ASSERT_EQ(link.sent.size(), 3u);  // the row, the end of the queue, the start
  EXPECT_EQ(link.sent.back(), start);
  EXPECT_EQ(model.startCaption().key(), "62836");
  EXPECT_EQ(link.audits, std::vector<std::string>{"1 " + plat::utf8ToGbk("自动进样器启动")});

  model.onStatus(9, 1, 1, 1, 65, 1);
  EXPECT_EQ(model.startStop(), kv::SamplerModel::Start::Stopped);
  EXPECT_EQ(link.sent.back(), hex("20 A0 81 9C 22 00 00 00 00 00 00 00 00 00 00 00"));
  EXPECT_EQ(model.startCaption().key(), "62835");

  // Idle again: the queue went out already, only the start follows.
  model.onStatus(0, 0, 0, 0, 0, 0);
  link.sent.clear();
  EXPECT_EQ(model.startStop(), kv::SamplerModel::Start::Started);
  EXPECT_EQ(link.sent, std::vector<Bytes>{start});
  // Back from an absence, the next start sends the queue again.
  model.onReturned();
  EXPECT_EQ(link.sent,
            (std::vector<Bytes>{start, hex("20 A0 86 B7 02 00 00 00 00 00 00 00 00 00 00 00"),
                                hex("20 A0 20 1F 00 00 00 00 00 00 00 00 00 00 00 00"),
                                hex("20 A0 21 1E 00 00 00 00 00 00 00 00 00 00 00 00")}));
  EXPECT_FALSE(model.sequenceSent());

  model.onStatus(12, 0, 0, 0, 0, 0);
  link.sent.clear();
  EXPECT_EQ(model.startStop(), kv::SamplerModel::Start::Ignored);  // washing
  EXPECT_TRUE(link.sent.empty());
}

TEST_F(SamplerModelTest, WashStartsWhenIdleAndStopsWhenWashing) {
  EXPECT_TRUE(model.wash());
  EXPECT_EQ(link.sent.back(), hex("20 A0 81 9B 23 00 00 00 00 00 00 00 00 00 00 00"));
  EXPECT_EQ(model.washCaption().key(), "62836");
  model.onStatus(12, 0, 0, 0, 0, 0);
  EXPECT_EQ(model.stateText(), "清洗");
  EXPECT_TRUE(model.wash());
  EXPECT_EQ(link.sent.back(), hex("20 A0 81 9A 24 00 00 00 00 00 00 00 00 00 00 00"));
  EXPECT_EQ(link.audits.back(), "8 " + plat::utf8ToGbk("自动进样器停止清洗"));
  model.onStatus(3, 0, 0, 0, 0, 0);
  EXPECT_FALSE(model.wash());
  // Washing that ends by itself gives the button its text back.
  model.onStatus(0, 0, 0, 0, 0, 0);
  ASSERT_TRUE(model.wash());
  EXPECT_EQ(model.washCaption().key(), "62836");
  model.onStatus(12, 0, 0, 0, 0, 0);
  model.onStatus(0, 0, 0, 0, 0, 0);
  EXPECT_EQ(model.washCaption().key(), "62837");
}

TEST_F(SamplerModelTest, StatusTextsAndTheAnswersOfOpenDialogs) {
  model.onStatus(9, 97, 1, 2, 65, 0);
  EXPECT_EQ(model.stateText(), "分析");
  EXPECT_EQ(model.vialText(), "B01");
  EXPECT_EQ(model.injectionText(), "1/2");
  EXPECT_EQ(model.runTimeText(), "00:01:05");
  model.onStatus(40, 200, 0, 0, 0, 0);
  EXPECT_EQ(model.stateText(), "报警");
  EXPECT_EQ(model.vialText(), "B104");

  struct NoProjects : kv::SequenceProjects {
    std::vector<std::string> otherProjectNames() override { return {}; }
    std::vector<std::string> groupNames(const std::string&) override { return {}; }
    bool isLoaded(const std::string&) override { return false; }
  } projects;
  kv::SampleSequence sequence(projects, dir);
  kv::SamplerParaEditor para(model.params(), link);
  int changes = 0;
  const int id = model.addListener([&] { ++changes; });
  // Answers while no dialog is open go nowhere.
  model.onValveStates(1, 1, 1);
  model.onStatus(9, 1, 1, 1, 0, 4);
  EXPECT_EQ(sequence.currentSample(), 0);

  model.setOpenSequence(&sequence);
  model.setOpenParams(&para);
  model.onStatus(9, 1, 1, 1, 0, 5);
  EXPECT_EQ(sequence.currentSample(), 5);
  model.onValveStates(1, 0, 1);
  model.onAxisCheck(2, 1);
  model.onAxisCheck(4, 1);
  EXPECT_EQ(para.valveText(0), "INJECT");
  EXPECT_TRUE(para.axisChecked(2));
  EXPECT_GE(changes, 3);
  model.removeListener(id);
  model.setOpenParams(nullptr);
  model.setOpenSequence(nullptr);
}

TEST_F(SamplerModelTest, TheSampleNamesOfTheAutosamplersKey) {
  auto key = plat::reg::openKey(plat::SettingsKeys::autosampler(), plat::reg::Open::Create);
  ASSERT_TRUE(key);
  key->setSz("SampleName01", "first");
  key->setSz("B_SampleName16", "last");
  key->setSz("SampleName02", std::string(80, 'x'));  // longer than it is read with: unchanged
  model.readSampleNames();
  EXPECT_EQ(model.registryNames(false)[0], "first");
  EXPECT_EQ(model.registryNames(false)[1], "");
  EXPECT_EQ(model.registryNames(true)[15], "last");
}

}  // namespace
