// The project description of the new-project wizard and the properties sheet: the head bytes
// it writes, the name checks, the folder button's proposal, and the write-back of a
// chromatogram file's properties.
#include <gtest/gtest.h>

#include <cstring>

#include "data/record_io.h"
#include "data/src_file.h"
#include "plat/core/gbk.h"
#include "project/project_head.h"
#include "project/project_properties.h"
#include "tests/support/temp_home.h"

namespace {

// "汉" in GBK: a lead byte and its trail byte.
const std::string kHan = "\xBA\xBA";

std::string field(const std::string& bytes, std::size_t offset, std::size_t width) {
  return bytes.substr(offset, width);
}

// A field as a writer leaves it: the text, then zeros to its width.
std::string padded(const std::string& text, std::size_t width) {
  return text + std::string(width - text.size(), '\0');
}

}  // namespace

TEST(ProjectHead, WritesEachFieldAtItsPlaceCutAtACharacterBoundary) {
  kv::ProjectHead h;
  h.sample = "S-1";
  h.analyst = "Li";
  h.created = {2026, 12, 2, 15, 6, 30, 45, 123};
  h.laboratory = "Lab";
  h.submitter = "Client";
  h.folder = "/data/p1";
  // 127 double-byte characters and one more: 256 bytes for a field of 255.
  h.description = "a";
  for (int i = 0; i < 128; ++i) h.description += kHan;
  h.baseline = "/data/base.src";
  h.autoReport = 0;
  h.templateFile = "/t/report.pan";
  h.keepExtra = 1;
  kv::AnalysisRecord r;
  // 16 characters of 2 bytes: 32 bytes, one more than the name field takes.
  std::string name;
  for (int i = 0; i < 16; ++i) name += kHan;
  kv::fillHead(h, name, r);
  const std::string b = kv::recordBytes(r);

  // 30 bytes: the 16th character would leave a lone lead byte.
  EXPECT_EQ(field(b, 4, 32), padded(name.substr(0, 30), 32));
  EXPECT_EQ(field(b, 36, 32), padded("S-1", 32));
  EXPECT_EQ(field(b, 68, 32), padded("Li", 32));
  EXPECT_EQ(field(b, 100, 16),
            std::string("\xEA\x07\x0C\x00\x02\x00\x0F\x00\x06\x00\x1E\x00\x2D\x00\x7B\x00", 16));
  EXPECT_EQ(field(b, 116, 64), padded("Lab", 64));
  EXPECT_EQ(field(b, 180, 64), padded("Client", 64));
  EXPECT_EQ(field(b, 244, 128), padded("/data/p1", 128));
  // "a" and 127 characters: 255 bytes, the terminator in the last byte.
  EXPECT_EQ(field(b, 372, 256), padded(h.description.substr(0, 255), 256));
  EXPECT_EQ(field(b, 628, 128), padded("/data/base.src", 128));
  EXPECT_EQ(field(b, 756, 4), std::string("\0\0\0\0", 4));
  EXPECT_EQ(field(b, 760, 120), padded("/t/report.pan", 120));
  EXPECT_EQ(b[880], '\x01');

  // Read back: what the page shows again.
  kv::AnalysisRecord back;
  kv::MemorySource in(b);
  ASSERT_GT(kv::ReadAnalysisRecord(in, back), 0);
  const kv::ProjectHead shown = kv::loadHead(back);
  EXPECT_EQ(shown.projectName, name.substr(0, 30));
  EXPECT_EQ(shown.created, h.created);
  EXPECT_EQ(shown.autoReport, 0);
}

TEST(ProjectHead, AStoredTimeThatIsNoDateKeepsTheTimeOfThePage) {
  kv::AnalysisRecord r;
  r.CreateTime = {2026, 2, 0, 30, 0, 0, 0, 0};  // 30 February
  const plat::SysTime before = plat::now();
  const plat::SysTime shown = kv::loadHead(r).created;
  EXPECT_NE(shown, r.CreateTime);
  EXPECT_GE(shown.toTimeT(), before.toTimeT());
}

TEST(ProjectHead, NewProjectNames) {
  const std::vector<std::string> taken = {"Water", "p1"};
  const std::string longest(31, 'n');
  const struct {
    std::string name;
    kv::ProjectNameCheck expected;
  } cases[] = {
      {"", kv::ProjectNameCheck::Empty},
      {"water", kv::ProjectNameCheck::Duplicate},  // only the letter case differs
      {"P1", kv::ProjectNameCheck::Duplicate},
      {"..", kv::ProjectNameCheck::Invalid},
      {".", kv::ProjectNameCheck::Invalid},
      {"a/b", kv::ProjectNameCheck::Invalid},
      {"a\\b", kv::ProjectNameCheck::Invalid},
      {"p2 ", kv::ProjectNameCheck::Invalid},  // a trailing blank would not be its folder's name
      {"   ", kv::ProjectNameCheck::Invalid},
      {"p2.", kv::ProjectNameCheck::Invalid},
      {longest + "n", kv::ProjectNameCheck::Invalid},  // 32 bytes
      {longest, kv::ProjectNameCheck::Ok},
      {"Water 2", kv::ProjectNameCheck::Ok},
      {kHan + "1", kv::ProjectNameCheck::Ok},
  };
  for (const auto& c : cases)
    EXPECT_EQ(kv::checkNewProjectName(c.name, taken), c.expected) << "\"" << c.name << "\"";
}

TEST(ProjectHead, TheFolderButtonAppendsTheProjectName) {
  EXPECT_EQ(kv::folderWithProject("/data", "p1"), "/data/p1");
  EXPECT_EQ(kv::folderWithProject("/data/", "p1"), "/data/p1");
  EXPECT_EQ(kv::folderWithProject("/", "p1"), "/p1");
}

namespace {

class SampleProperties : public kv::test::HomeTest {
 protected:
  void SetUp() override { folder("data_vu"); }
  std::string path() const { return data() + "/run.src"; }
};

}  // namespace

TEST_F(SampleProperties, HeadAndMethodAreWrittenConditionsAndResultsStay) {
  // Header and four samples, the record, then result bytes that only a byte copy keeps.
  std::string header;
  kv::StringSink out(header);
  kv::WriteSrcHeader(out, kv::SrcFileHeader::chromatogram(4, 50));
  header += std::string(16, '\x11');
  kv::AnalysisRecord r;
  r.setProjectName("P");
  std::strcpy(r.Sample, "old sample");
  std::strcpy(r.Param.MethodName, "m1");
  r.InstCond.FlowA = 1.0f;
  const std::string results = "results \x01\x02\x03 of an older program";
  const std::string recordBefore = kv::recordBytes(r);
  write(path(), header + recordBefore + results);

  kv::ProjectHead h = kv::loadHead(r);
  h.projectName = "Renamed";  // typed on the page: never stored
  h.sample = "new sample";
  kv::AnalysisParam m = r.Param;
  std::strcpy(m.MethodName, "m2");
  m.Slope = 7.5f;
  ASSERT_EQ(kv::storeSampleProperties(path(), h, m), kv::SrcStatus::Ok);

  const std::string after = read(path());
  ASSERT_EQ(after.size(), header.size() + recordBefore.size() + results.size());
  EXPECT_EQ(after.substr(0, header.size()), header);
  const std::string rec = after.substr(header.size(), recordBefore.size());
  EXPECT_EQ(field(rec, 4, 32), padded("P", 32));
  EXPECT_EQ(field(rec, 36, 32), padded("new sample", 32));
  // The method follows the head; its name is its first field (20 bytes).
  EXPECT_EQ(field(rec, 888, 20), padded("m2", 20));
  // The conditions, the last part of the record, are the bytes that were there.
  const std::size_t conditions = recordBefore.size() - kv::kInstCondDiskSize;
  EXPECT_EQ(rec.substr(conditions), recordBefore.substr(conditions));
  EXPECT_EQ(after.substr(header.size() + recordBefore.size()), results);
}

TEST(ProjectProperties, ConditionsAreKeptWhileAcquiringAndTheExtraBlockOnlyWithTheFlag) {
  kv::AnalysisRecord loaded;
  loaded.setProjectName("P");
  loaded.InstCond.FlowA = 1.0f;
  loaded.Param.Extra = {1, 2, 3};
  kv::InstCondRecord edited = loaded.InstCond;
  edited.FlowA = 2.0f;
  kv::ProjectHead h = kv::loadHead(loaded);
  h.projectName = "Other";

  kv::AnalysisRecord kept = kv::projectPropertiesRecord(loaded, h, loaded.Param, edited, true);
  EXPECT_EQ(kept.InstCond.FlowA, 1.0f);
  EXPECT_EQ(plat::getField(kept.ProjectName, 32), "P");
  EXPECT_TRUE(kept.Param.Extra.empty());  // flag byte 0
  kv::AnalysisRecord whole = kv::projectPropertiesRecord(loaded, h, loaded.Param, edited, false);
  EXPECT_EQ(whole.InstCond.FlowA, 2.0f);

  loaded.KeepExtra = 1;
  h.keepExtra = 1;
  kv::AnalysisParam fresh = loaded.Param;
  fresh.Extra.clear();  // the pages hold no extra block
  EXPECT_EQ(kv::projectPropertiesRecord(loaded, h, fresh, edited, false).Param.Extra,
            (std::vector<std::uint8_t>{1, 2, 3}));
}
