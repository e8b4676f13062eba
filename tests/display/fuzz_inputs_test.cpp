// Chromatogram files a fuzzer made, each of which once reached undefined arithmetic in a
// chromatogram window (fixtures/fuzz, named after what they broke). Each is shown, zoomed,
// paged and moved to every baseline position as the window does it; the sanitizer build runs
// this, so that none reaches undefined arithmetic again. The display keeps a range it can show.
#include <gtest/gtest.h>

#include <QDir>
#include <cmath>

#include "fuzz/src_file_steps.h"
#include "tests/ui/qt_test_env.h"

namespace {

TEST(FuzzInputs, DamagedChromatogramsAreShownWithinARange) {
  kvtest::Sandbox box;
  const QDir folder(QStringLiteral(KV_TEST_DATA_DIR "/fuzz"));
  const QStringList files = folder.entryList({QStringLiteral("*.src")}, QDir::Files);
  ASSERT_FALSE(files.isEmpty()) << folder.path().toStdString();
  for (const QString& name : files) {
    SCOPED_TRACE(name.toStdString());
    // The analysis result may write its results into the file: a copy of it.
    const QString copy = box.path() + QLatin1Char('/') + name;
    ASSERT_TRUE(QFile::copy(folder.filePath(name), copy));
    kv::CDrawPic chart;
    if (!kvfuzz::exerciseSrcFile(chart, copy.toStdString())) continue;  // refused
    EXPECT_TRUE(std::isfinite(chart.m_fYMin) && std::isfinite(chart.m_fYMax));
    EXPECT_LT(chart.m_fYMin, chart.m_fYMax);
  }
}

}  // namespace
