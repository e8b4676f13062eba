#pragma once
// Checks what drawing code drew: a rendered QImage against a reference PNG kept under the test
// folder's fixtures/ (the test target's KV_TEST_DATA_DIR), within a tolerance.
//
//   EXPECT_TRUE(kv::test::matchesReference(image, "dc_scene"));            // exact
//   EXPECT_TRUE(kv::test::matchesReference(image, "chart", {.colourDelta = 8, .maxDiffering =
//   20}));
//
// On a mismatch the rendered image and a difference image (differing pixels red over a faded
// reference, ignored areas blue) go to <build>/test-output/render/<area>/ (or $KV_RENDER_OUTPUT),
// and the message names them. With
// KV_UPDATE_REFERENCES=1 in the environment the rendered image becomes the new reference instead
// (look at it before committing it). Fonts differ between machines: keep text out of exact
// scenes, or leave its area out with `ignore` and check the text on its own.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRect>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace kv::test {

struct RenderTolerance {
  int colourDelta = 0;          // largest difference of any channel (0..255) that still matches
  int maxDiffering = 0;         // how many pixels may differ by more than that
  std::vector<QRect> ignore{};  // areas not compared (text whose font varies, say)
};

namespace render_detail {

inline QString fromEnv(const char* name, const QString& otherwise) {
  const char* v = std::getenv(name);
  return v && *v ? QString::fromLocal8Bit(v) : otherwise;
}

// The test folder's fixtures/ (ctest also passes it as KV7400_TEST_DATA).
inline QString fixturesDir() {
  return fromEnv("KV7400_TEST_DATA", QString::fromUtf8(KV_TEST_DATA_DIR));
}

// KV_RENDER_OUTPUT, else <build>/test-output/render/<area>, the area being the test folder.
inline QString outputDir() {
  const QString area = QFileInfo(QFileInfo(fixturesDir()).path()).fileName();
  return fromEnv("KV_RENDER_OUTPUT",
                 QString::fromUtf8(KV_BUILD_DIR) + "/test-output/render/" + area);
}

inline bool updating() {
  const char* v = std::getenv("KV_UPDATE_REFERENCES");
  return v && std::strcmp(v, "1") == 0;
}

inline int channelDelta(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                   std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
}

}  // namespace render_detail

inline ::testing::AssertionResult matchesReference(const QImage& rendered, const std::string& name,
                                                   const RenderTolerance& tolerance = {}) {
  using namespace render_detail;
  const QString reference = fixturesDir() + "/" + QString::fromStdString(name) + ".png";
  const QImage actual = rendered.convertToFormat(QImage::Format_ARGB32);
  if (actual.isNull()) return ::testing::AssertionFailure() << name << ": nothing was rendered";

  if (updating()) {
    if (!QDir().mkpath(fixturesDir()) || !actual.save(reference, "PNG"))
      return ::testing::AssertionFailure() << "cannot write " << reference.toStdString();
    std::fprintf(stderr, "reference written: %s\n", reference.toUtf8().constData());
    return ::testing::AssertionSuccess();
  }

  const QString out = outputDir() + "/" + QString::fromStdString(name);
  const auto keepRendered = [&] {
    QDir().mkpath(outputDir());
    actual.save(out + ".rendered.png", "PNG");
    return (out + ".rendered.png").toStdString();
  };
  const QImage expected = QImage(reference).convertToFormat(QImage::Format_ARGB32);
  if (expected.isNull())
    return ::testing::AssertionFailure()
           << "no reference " << reference.toStdString() << " (rendered: " << keepRendered()
           << "; KV_UPDATE_REFERENCES=1 writes it)";
  if (expected.size() != actual.size())
    return ::testing::AssertionFailure()
           << name << ": rendered " << actual.width() << "x" << actual.height() << ", reference "
           << expected.width() << "x" << expected.height() << " (rendered: " << keepRendered()
           << ")";

  QImage diff(actual.size(), QImage::Format_ARGB32);
  int differing = 0;
  int worst = 0;
  for (int y = 0; y < actual.height(); ++y) {
    for (int x = 0; x < actual.width(); ++x) {
      const QRgb e = expected.pixel(x, y);
      const bool ignored = std::any_of(tolerance.ignore.begin(), tolerance.ignore.end(),
                                       [&](const QRect& r) { return r.contains(x, y); });
      const int delta = ignored ? 0 : channelDelta(e, actual.pixel(x, y));
      const int faded = 255 - (255 - qGray(e)) / 4;
      diff.setPixel(x, y,
                    delta > tolerance.colourDelta ? qRgb(255, 0, 0)
                    : ignored                     ? qRgb(faded, faded, 255)
                                                  : qRgb(faded, faded, faded));
      if (delta > tolerance.colourDelta) ++differing;
      worst = std::max(worst, delta);
    }
  }
  if (differing <= tolerance.maxDiffering) return ::testing::AssertionSuccess();
  const std::string renderedPath = keepRendered();
  diff.save(out + ".diff.png", "PNG");
  return ::testing::AssertionFailure()
         << name << ": " << differing << " pixels differ by more than " << tolerance.colourDelta
         << " (allowed " << tolerance.maxDiffering << ", largest difference " << worst
         << ")\n  reference: " << reference.toStdString() << "\n  rendered:  " << renderedPath
         << "\n  diff:      " << (out + ".diff.png").toStdString();
}

}  // namespace kv::test
