// Imported data written as a chromatogram file: the header byte for byte against the layout
// written out here, the samples, the project's record, and no file replaced.
#include "project/data_import.h"

#include <gtest/gtest.h>

#include <cstring>

#include "data/src_file.h"
#include "plat/core/gbk.h"
#include "project/project_store.h"
#include "tests/support/temp_home.h"

namespace {

std::string le32(std::uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xFF);
  return s;
}
std::string lef(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, 4);
  return le32(u);
}

class DataImport : public kv::test::HomeTest {
 protected:
  void SetUp() override {
    folder("settings");
    folder("data_vu");
    store_.load();
    kv::AnalysisRecord r;
    r.setProjectName("p1");
    ASSERT_EQ(store_.StoreProjectRecord(r), kv::StoreStatus::Ok);
  }
  kv::ProjectStore store_;
};

TEST_F(DataImport, TheHeaderFollowsTheLayout) {
  kv::ImportedData d;
  d.interval = 100;
  d.unit = "mV";
  for (int i = 0; i < 600; ++i) d.samples.push_back(0.5f + 9.0f * float(i) / 599.0f);
  const std::string path = data() + "/p1/A.src";
  ASSERT_EQ(kv::WriteImportedSrc(path, d, store_, "p1"), kv::SrcStatus::Ok);

  std::string header = "Version1.0";
  header += std::string(2, '\0');
  header += le32(600);
  header += lef(11.0f) + lef(-1.0f);  // 9.5 and 0.5 widened to whole numbers and a margin
  header += lef(2.0f) + lef(0.0f);    // 600 x 100 ms = 1 min, + 1
  header += le32(0xFFFFFF) + le32(0x0000FF) + le32(0xFF0000);
  header += le32(100);
  header += std::string("mV") + std::string(18, '\0');
  header += le32(2);
  const std::string bytes = read(path);
  ASSERT_GE(bytes.size(), 72u + 2400u);
  EXPECT_EQ(bytes.substr(0, 72), header);

  kv::SrcFile file;
  ASSERT_EQ(kv::readSrcFile(path, file), kv::SrcStatus::Ok);
  EXPECT_EQ(file.samples, d.samples);
  EXPECT_EQ(plat::getField(file.record.ProjectName), "p1");

  // 599 samples: 0.998 + 1, cut to 1.
  d.samples.pop_back();
  EXPECT_EQ(kv::importedHeader(d).XMax, 1.0f);
  // An existing file stays as it was.
  EXPECT_EQ(kv::WriteImportedSrc(path, d, store_, "p1"), kv::SrcStatus::OpenFailed);
  EXPECT_EQ(read(path), bytes);
}

TEST_F(DataImport, ScansCarryTheirWavelengthsAndStep) {
  kv::ImportedData d;
  d.scan = true;
  d.samples = {3, 2, 1};
  d.highWavelength = 254;
  d.lowWavelength = 250;
  d.interval = 200;
  d.unit = "mAU";
  const kv::SrcFileHeader h = kv::importedHeader(d);
  EXPECT_EQ(h.Kind, '1');
  EXPECT_EQ(h.XMax, 254);
  EXPECT_EQ(h.XMin, 250);
  EXPECT_EQ(h.SampleValue, 200);
  EXPECT_EQ(plat::getField(h.SignalUnit), "mAU");

  // A project without a record: the file has none, and the audit trail says so.
  std::vector<std::string> audit;
  kv::ProjectHooks hooks = store_.hooks();
  hooks.audit = [&](const std::string& line) { audit.push_back(line); };
  store_.setHooks(hooks);
  const std::string path = data() + "/p1/S.src";
  ASSERT_EQ(kv::WriteImportedSrc(path, d, store_, "none"), kv::SrcStatus::Ok);
  EXPECT_EQ(read(path).size(), 72u + 12u);
  EXPECT_EQ(audit.size(), 1u);
}

TEST_F(DataImport, NoSamplesKeepTheDefaultRange) {
  const kv::SrcFileHeader h = kv::importedHeader(kv::ImportedData{});
  EXPECT_EQ(h.YMax, 15.0f);
  EXPECT_EQ(h.YMin, 5.0f);
  EXPECT_EQ(h.XMax, 1.0f);
  EXPECT_EQ(h.SampleCount, 0);
}

}  // namespace
