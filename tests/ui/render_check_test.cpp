// The render checker: what it accepts, what it reports, what it leaves behind for a person to
// look at, and how references are made.
#include "tests/support/render_check.h"

#include <gtest/gtest.h>

#include <QImage>

#include "tests/support/scoped_env.h"
#include "tests/support/temp_home.h"
#include "tests/ui/qt_test_env.h"

namespace {

using kv::test::matchesReference;
using kv::test::ScopedEnv;

// Red grows by 16 per column (0 to 240) and green by 32 per row (0 to 224), so no two pixels are
// alike and a shifted image cannot match.
QImage gradient() {
  QImage img(16, 8, QImage::Format_RGB32);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, qRgb(x * 16, y * 32, 128));
  return img;
}

// References and failure output in a folder of the test's own.
class RenderCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::qtApp();
    ASSERT_TRUE(gradient().save(QString::fromStdString(fixtures_ + "/ref.png"), "PNG"));
  }
  // Order matters here: the two paths are built from home_, and the environment settings below
  // take pointers into those strings.
  kv::test::TempHome home_;
  const std::string fixtures_ = home_.folder("fixtures");
  const std::string output_ = home_ / "out";
  ScopedEnv data_{"KV7400_TEST_DATA", fixtures_.c_str()};
  ScopedEnv out_{"KV_RENDER_OUTPUT", output_.c_str()};
  ScopedEnv update_{"KV_UPDATE_REFERENCES", nullptr};
};

TEST_F(RenderCheck, ToleranceDecidesWhatCountsAsDifferent) {
  EXPECT_TRUE(matchesReference(gradient(), "ref"));
  QImage img = gradient();
  img.setPixel(3, 3, qRgb(3 * 16 + 5, 3 * 32, 128));  // five off in red
  img.setPixel(9, 1, qRgb(255, 255, 255));            // far off
  EXPECT_FALSE(matchesReference(img, "ref"));
  // A delta of 5 forgives the first pixel (red 53 against 48), but the white one still counts and
  // none may differ by default.
  EXPECT_FALSE(matchesReference(img, "ref", {.colourDelta = 5}));
  EXPECT_TRUE(matchesReference(img, "ref", {.colourDelta = 5, .maxDiffering = 1}));
  // At delta 4 the five-off pixel counts again, making two where one is allowed.
  EXPECT_FALSE(matchesReference(img, "ref", {.colourDelta = 4, .maxDiffering = 1}));
  EXPECT_TRUE(matchesReference(img, "ref", {.maxDiffering = 2}));
  // Covers x 3 to 9 and y 1 to 3, so both changed pixels are ignored. The width of 6 below ends at
  // x = 8 and leaves (9, 1) exposed.
  EXPECT_TRUE(matchesReference(img, "ref", {.ignore = {QRect(3, 1, 7, 3)}}));
  EXPECT_FALSE(matchesReference(img, "ref", {.ignore = {QRect(3, 1, 6, 3)}}));
  EXPECT_FALSE(matchesReference(gradient().copy(0, 0, 16, 7), "ref")) << "another size";
}

TEST_F(RenderCheck, MismatchLeavesTheRenderedAndADifferenceImage) {
  QImage img = gradient();
  img.setPixel(5, 6, qRgb(0, 0, 0));
  const auto result = matchesReference(img, "ref");
  ASSERT_FALSE(result);
  const std::string message = result.message();
  EXPECT_NE(message.find("1 pixels differ"), std::string::npos) << message;
  EXPECT_NE(message.find(output_ + "/ref.diff.png"), std::string::npos) << message;

  // Converted because QImage equality also compares formats, and a loaded PNG may come back in
  // another one.
  EXPECT_EQ(QImage(QString::fromStdString(output_ + "/ref.rendered.png"))
                .convertToFormat(QImage::Format_RGB32),
            img);
  const QImage diff(QString::fromStdString(output_ + "/ref.diff.png"));
  ASSERT_EQ(diff.size(), img.size());
  // Pure red marks a differing pixel; its unchanged neighbour must not carry that colour.
  EXPECT_EQ(diff.pixel(5, 6), qRgb(255, 0, 0));
  EXPECT_NE(diff.pixel(4, 6), qRgb(255, 0, 0));
}

TEST_F(RenderCheck, MissingReferenceFailsUnlessReferencesAreBeingMade) {
  const auto missing = matchesReference(gradient(), "new_scene");
  ASSERT_FALSE(missing);
  EXPECT_NE(std::string(missing.message()).find("KV_UPDATE_REFERENCES=1"), std::string::npos);
  EXPECT_FALSE(QImage(QString::fromStdString(output_ + "/new_scene.rendered.png")).isNull());

  {
    // Overrides the fixture's setting for this block only, so the comparisons after it use the
    // reference just written instead of making a new one.
    ScopedEnv update("KV_UPDATE_REFERENCES", "1");
    EXPECT_TRUE(matchesReference(gradient(), "new_scene"));
  }
  EXPECT_TRUE(matchesReference(gradient(), "new_scene"));
  QImage other = gradient();
  other.fill(Qt::white);
  EXPECT_FALSE(matchesReference(other, "new_scene"));
}

}  // namespace
