// The chromatogram window's automatic result text file: beside the chromatogram, or in the
// result folder when one is set, without a question.
#include "app/chrom_reports.h"

#include <gtest/gtest.h>

#include "app/frame_settings.h"
#include "audit/audit_log.h"
#include "data/src_file.h"
#include "plat/core/files.h"
#include "results/ana_result.h"
#include "tests/support/temp_home.h"

namespace {

// One synthetic run is written once, then analysed and exported once per case with a fresh result
// and fresh settings, so only the result folder differs between the cases. Both expect the
// chromatogram's base name with .txt in place of .src.
TEST(ChromReports, AutomaticResultTextGoesBesideTheChromatogramOrIntoTheResultFolder) {
  kv::test::TempHome home;
  kv::AuditCapture audit;
  kv::ScopedAuditSink quiet(audit);
  const std::string src = home.path() + "/S1.src";
  std::vector<float> samples(3000, 0.1f);
  // The peak is a triangle on the flat 0.1 baseline: it adds 0 at sample 1400, 100 at sample 1500
  // and 1 at sample 1599.
  for (int i = 1400; i < 1600; ++i) samples[std::size_t(i)] += float(100 - std::abs(i - 1500));
  ASSERT_EQ(kv::writeSrcFile(src, kv::SrcFileHeader::chromatogram(3000, 100), samples,
                             kv::AnalysisRecord{}),
            kv::SrcStatus::Ok);
  ASSERT_TRUE(plat::fs::ensureFolder(home.path() + "/results"));
  struct Case {
    const char* what;
    std::string folder;
    std::string expected;
  } cases[] = {
      {"no result folder: beside the chromatogram", "", home.path() + "/S1.txt"},
      {"the result folder", home.path() + "/results", home.path() + "/results/S1.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kv::CAnaResult result;
    ASSERT_EQ(result.LoadAndCompute(src), 1);
    MainFrameSettings settings;
    settings.m_bAutoARTxt = 1;
    settings.m_strARDir = c.folder;
    EXPECT_EQ(kv::writeResultText(result, QString::fromStdString(src), settings), 1);
    const auto text = plat::fs::readFile(c.expected);
    // The text is dereferenced below, so a missing file ends the whole test here, including any
    // case still to run.
    ASSERT_TRUE(text.has_value());
    EXPECT_NE(text->find('\n'), std::string::npos) << "a header line and the peaks";
  }
}

}  // namespace
