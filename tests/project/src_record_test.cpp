/*
 * Checks that the analysis record inside a chromatogram file can be read, replaced and edited
 * without disturbing what lies around it. Such a file is built here as plain bytes in a fixed
 * order: header, samples, record, result sections. The helpers produce these pieces, a test joins
 * them and writes them to the fixture's path, and after the call under test the file is read back
 * and compared with bytes put together the same way. Where a call must fail, the status is checked
 * and the file must still equal the bytes written before.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "data/record_io.h"
#include "data/src_file.h"
#include "plat/core/files.h"
#include "plat/core/gbk.h"
#include "project/project_store.h"
#include "project/src_record.h"
#include "tests/support/temp_home.h"

namespace {

// The header comes to 72 bytes and each sample adds a 4-byte float, so 8 samples give 72 + 32 =
// 104 bytes and a record appended next starts at offset 104. Tests that patch single bytes depend
// on this.
std::string headerBytes(int samples) {
  std::string s;
  kv::StringSink out(s);
  kv::WriteSrcHeader(out, kv::SrcFileHeader::chromatogram(samples, 50));
  for (int i = 0; i < samples; ++i) {
    const float v = static_cast<float>(i) * 0.25f;
    s.append(reinterpret_cast<const char*>(&v), 4);
  }
  return s;
}

// Every row gets the same marker values 0.5, 7 and 8, so a test can tell a row that was left alone
// from one that was overwritten.
kv::AnalysisRecord recordWith(const std::string& project, std::vector<std::string> components) {
  kv::AnalysisRecord r;
  r.setProjectName(project);
  for (const auto& c : components) {
    kv::ComponentRow row = kv::ComponentRow::newRow(c, 5);
    row.IsIstd = 0.5f;
    row.Factor1 = 7;
    row.Factor2 = 8;
    r.Param.Components.push_back(row);
  }
  return r;
}

// Result sections as an older program left them: a peak with its reserved bytes set and the
// tail-peak ranges in the short form, which no writer of today produces.
std::string oldResultBytes() {
  std::string s;
  kv::StringSink out(s);
  kv::BaseLineMap base;
  base[{1, 5}] = {1, 5, 0.5f, 0.25f};
  kv::WriteBaseLines(out, base, kv::DropLineMap());
  kv::PeakResult p;
  p.setName("benzene");
  p.lStart = 2;
  p.lEnd = 9;
  // A non-zero reserved byte makes the byte comparisons sensitive to results being decoded and
  // written anew instead of moved as they are.
  p.bReserved[3] = 0x5A;
  kv::WritePeakList(out, {p});
  // Read back through the data layer, these three integers yield the single range 3 to 7.
  const std::int32_t shortTail[3] = {0, 3, 7};
  s.append(reinterpret_cast<const char*>(shortTail), sizeof shortTail);
  kv::WritePeakList(out, {});
  return s;
}

class SrcRecord : public kv::test::HomeTest {
 protected:
  void SetUp() override { folder("data_vu"); }
  std::string path() const { return data() + "/run.src"; }
};

}  // namespace

TEST_F(SrcRecord, ARecordOfAnotherSizeKeepsTheResultsByteForByte) {
  const std::string head = headerBytes(40);
  const std::string results = oldResultBytes();
  write(path(), head + kv::recordBytes(recordWith("P", {"a"})) + results);

  // The second pass starts from the file the first one left, so the record grows from one
  // component to four and then shrinks to none. The results thus have to move towards the end and
  // back again.
  for (const auto& components :
       {std::vector<std::string>{"a", "b", "c", "d"}, std::vector<std::string>{}}) {
    const kv::AnalysisRecord replacement = recordWith("P", components);
    ASSERT_EQ(kv::WriteSrcTrailer(path(), replacement), kv::SrcStatus::Ok);
    EXPECT_EQ(read(path()), head + kv::recordBytes(replacement) + results);
  }
  // The data layer reads the moved results as they were.
  kv::SrcFile f;
  ASSERT_EQ(kv::readSrcFile(path(), f), kv::SrcStatus::Ok);
  ASSERT_EQ(f.results.peaks.size(), 1u);
  EXPECT_EQ(f.results.peaks[0].name(), "benzene");
  EXPECT_EQ(f.results.tails.ranges, (std::vector<std::pair<std::int32_t, std::int32_t>>{{3, 7}}));
}

TEST_F(SrcRecord, RenameChangesOnlyTheNameField) {
  const std::string head = headerBytes(3);
  kv::AnalysisRecord r = recordWith("Old name", {"a"});
  r.ProjectName[20] = 'x';  // bytes after the terminator
  const std::string before = head + kv::recordBytes(r) + oldResultBytes();
  write(path(), before);

  ASSERT_EQ(kv::RenameProjectInSrc(path(), "New"), kv::SrcStatus::Ok);
  const std::string after = read(path());
  ASSERT_EQ(after.size(), before.size());
  // The name starts 4 bytes into the record and occupies 32 bytes. The two substring checks
  // therefore cover everything except those 32 bytes, which are checked by value.
  const std::size_t field = head.size() + 4;
  EXPECT_EQ(after.substr(0, field), before.substr(0, field));
  EXPECT_EQ(plat::getField(after.data() + field, 32), "New");
  EXPECT_EQ(after.substr(field + 32), before.substr(field + 32));
}

TEST_F(SrcRecord, FilesThatDoNotReadWholeAreLeftAlone) {
  const std::string head = headerBytes(10);
  const std::string rec = kv::recordBytes(recordWith("P", {"a", "b"}));
  std::string wrongMark = head + rec;
  wrongMark[head.size() + 2] ^= 0x01;
  std::string absurdCount = head + rec;
  absurdCount[head.size() + kv::kHeadDiskSize + 132] =
      '\x7F';  // component count far beyond the file
  // In the second case the 72 header bytes still announce 10 samples, which need 40 bytes, but
  // only 8 follow.
  const std::vector<std::pair<std::string, kv::SrcStatus>> cases = {
      {"not a chromatogram at all", kv::SrcStatus::NotChromatogram},
      {head.substr(0, 72) + std::string(8, '\0'),
       kv::SrcStatus::Refused},  // samples beyond the end
      {wrongMark, kv::SrcStatus::Refused},
      {head + rec.substr(0, 500), kv::SrcStatus::Refused},  // record cut inside its head
      {head + rec.substr(0, rec.size() - 10), kv::SrcStatus::Refused},  // conditions cut short
      {absurdCount, kv::SrcStatus::Refused},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& [bytes, expected] = cases[i];
    SCOPED_TRACE(testing::Message() << "case " << i << ": " << bytes.size() << " bytes");
    write(path(), bytes);
    EXPECT_EQ(kv::WriteSrcTrailer(path(), recordWith("Q", {})), expected);
    // The callback does nothing but return true, so the expected status has to come from the
    // file's own state.
    EXPECT_EQ(kv::editSrcRecord(path(), [](kv::AnalysisRecord&) { return true; }), expected);
    EXPECT_EQ(read(path()), bytes);
  }
  EXPECT_EQ(kv::WriteSrcTrailer(home_ + "/none.src", recordWith("Q", {})),
            kv::SrcStatus::OpenFailed);
}

// A file that ends right after its samples has no record to read, so reading is refused, yet
// writing succeeds and appends one. This differs from a damaged or cut record, where writing is
// refused too.
TEST_F(SrcRecord, AFileWithoutRecordGetsOneAppended) {
  const std::string head = headerBytes(5);
  write(path(), head);
  kv::AnalysisRecord r;
  EXPECT_EQ(kv::readSrcRecord(path(), r), kv::SrcStatus::Refused);
  const kv::AnalysisRecord rec = recordWith("P", {"a"});
  ASSERT_EQ(kv::WriteSrcTrailer(path(), rec), kv::SrcStatus::Ok);
  EXPECT_EQ(read(path()), head + kv::recordBytes(rec));
}

TEST_F(SrcRecord, AReadOnlyFileIsReadButNeverRewritten) {
  const std::string before =
      headerBytes(5) + kv::recordBytes(recordWith("P", {"a"})) + oldResultBytes();
  write(path(), before);
  // File modes do not bind root, so the refusals expected below presume an ordinary user.
  ASSERT_EQ(::chmod(path().c_str(), 0444), 0);
  kv::AnalysisRecord r;
  EXPECT_EQ(kv::readSrcRecord(path(), r), kv::SrcStatus::Ok);
  EXPECT_EQ(kv::WriteSrcTrailer(path(), recordWith("P", {"a", "b"})), kv::SrcStatus::OpenFailed);
  EXPECT_EQ(kv::editSrcRecord(path(), [](kv::AnalysisRecord&) { return true; }),
            kv::SrcStatus::OpenFailed);
  EXPECT_EQ(kv::RenameProjectInSrc(path(), "New"), kv::SrcStatus::OpenFailed);
  EXPECT_EQ(read(path()), before);
  ::chmod(path().c_str(), 0644);
}

TEST_F(SrcRecord, AFailedWriteLeavesTheOldFile) {
  const std::string before =
      headerBytes(5) + kv::recordBytes(recordWith("P", {"a"})) + oldResultBytes();
  write(path(), before);
  plat::fs::failWritesAfter(1);
  EXPECT_EQ(kv::WriteSrcTrailer(path(), recordWith("P", {"a", "b"})), kv::SrcStatus::WriteFailed);
  // The forced failure is global state and not tied to this file, so it is switched off before
  // anything else runs.
  plat::fs::failWritesAfter(0);
  EXPECT_EQ(read(path()), before);
}

TEST_F(SrcRecord, CalibrationValuesGoIntoTheRowsAndTheProject) {
  // Declared before the store because the hook captures it by reference; it is then destroyed
  // after the store.
  std::vector<std::string> audit;
  kv::ProjectHooks hooks;
  hooks.audit = [&](const std::string& l) { audit.push_back(l); };
  kv::ProjectStore store(1, hooks);
  ASSERT_EQ(store.StoreProjectRecord(recordWith("P", {"old"})), kv::StoreStatus::Ok);
  const std::string results = oldResultBytes();
  write(path(),
        headerBytes(8) + kv::recordBytes(recordWith("P", {"a", "missing", "flat"})) + results);

  // Row "a" must take 1, 2.5 and 0.5 from the first entry, not the values of "A". "missing" has no
  // entry and falls back to 0, 1, 0. "flat" has an entry whose first factor is 0, so its row keeps
  // 0.5, 7, 8.
  const std::vector<kv::CalibCoefficients> calib = {
      {"a", 1, 2.5f, 0.5f}, {"flat", 1, 0.0f, 9.0f}, {"A", 0, 4, 4}};
  std::vector<kv::ComponentRow> rows;
  ASSERT_EQ(store.SaveCalibToSrc(path(), calib, true, &rows), kv::SrcStatus::Ok);
  kv::AnalysisRecord back;
  ASSERT_EQ(kv::readSrcRecord(path(), back), kv::SrcStatus::Ok);
  ASSERT_EQ(back.Param.Components.size(), 3u);
  const auto& c = back.Param.Components;
  EXPECT_EQ((std::vector<float>{c[0].IsIstd, c[0].Factor1, c[0].Factor2}),
            (std::vector<float>{1, 2.5f, 0.5f}));
  EXPECT_EQ((std::vector<float>{c[1].IsIstd, c[1].Factor1, c[1].Factor2}),
            (std::vector<float>{0, 1, 0}));
  EXPECT_EQ((std::vector<float>{c[2].IsIstd, c[2].Factor1, c[2].Factor2}),
            (std::vector<float>{0.5f, 7, 8}));
  EXPECT_TRUE(read(path()).ends_with(results));
  EXPECT_EQ(rows.size(), 3u);
  // The project held one component, "old", and now has the three rows of the file. Looking it up
  // as "p" also shows that case does not matter in project names.
  ASSERT_EQ(store.record("p")->Param.Components.size(), 3u);
  EXPECT_EQ(store.record("p")->Param.Components[0].Factor1, 2.5f);
  EXPECT_EQ(read(data() + "/P/project.pty"), kv::recordBytes(*store.record("P")));

  // A file whose record does not read: nothing is written, the project is not touched.
  std::string bad = headerBytes(8) + kv::recordBytes(recordWith("P", {"z"}));
  // Offset 72 + 32 skips the header and 8 samples, so this clears the record's first byte.
  bad[72 + 32] = 0;
  write(path(), bad);
  EXPECT_EQ(store.SaveCalibToSrc(path(), calib, true), kv::SrcStatus::Refused);
  EXPECT_EQ(read(path()), bad);
  // The count would be 1 if the bad file's single row "z" had reached the project.
  EXPECT_EQ(store.record("P")->Param.Components.size(), 3u);
  EXPECT_FALSE(audit.empty());
}
