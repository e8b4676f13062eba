// A run exported as text by another system, imported and written as a chromatogram file, is
// read back and integrated: one peak where the export put it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>

#include "data/src_file.h"
#include "project/data_import.h"
#include "project/importers.h"
#include "project/project_store.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/temp_home.h"

namespace {

TEST(ImportedRun, OpensAndIntegrates) {
  kv::test::TempHome home;
  const std::string text = home / "export.txt";
  {
    std::ofstream out(text);
    out << "min mV\n";
    // 60 s at 100 ms; a peak of 50 mV at 30 s (0.5 min) over a 0.5 mV baseline.
    for (int i = 0; i < 600; ++i) {
      const double y = 0.5 + 50.0 * std::exp(-0.5 * std::pow((i - 300) / 10.0, 2));
      char line[64];
      std::snprintf(line, sizeof line, "%.6f\t%.5f\n", i * 0.1 / 60.0, y);
      out << line;
    }
  }
  const kv::ImportedData data = kv::ImportTextFile(text);
  ASSERT_EQ(data.samples.size(), 600u);
  EXPECT_EQ(data.interval, 100);
  kv::ProjectStore store;
  const std::string src = home / "run.src";
  ASSERT_EQ(kv::WriteImportedSrc(src, data, store, ""), kv::SrcStatus::Ok);

  kv::SrcFile file;
  ASSERT_EQ(kv::readSrcFile(src, file), kv::SrcStatus::Ok);
  ASSERT_TRUE(file.header.isValid());
  EXPECT_EQ(file.header.XMax, 2.0f);  // 600 x 100 ms = 1 min, + 1
  kv::test::Engine engine(file.samples, file.header.SampleValue, kv::test::Engine::AsOpened{});
  const kv::CPeakProcess& e = engine.run();
  ASSERT_EQ(e.m_vPeaks.size(), 1u);
  EXPECT_NEAR(e.m_vPeaks[0].fRetTime, 0.5f, 0.01f);
  EXPECT_LE(e.m_vPeaks[0].lStart, 270);
  EXPECT_GE(e.m_vPeaks[0].lEnd, 330);
}

}  // namespace
