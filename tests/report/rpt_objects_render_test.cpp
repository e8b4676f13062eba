// Drawing of the report's data objects: the text-free part of each scene against a reference
// picture (fonts differ between machines), and the texts' ink inside the object.
#include <gtest/gtest.h>

#include <QImage>

#include "plat/core/gbk.h"
#include "report/draw_adjust_curve.h"
#include "report/draw_info.h"
#include "report/draw_inst_info.h"
#include "report/draw_rpt_pic.h"
#include "report/ui/scene_painter.h"
#include "tests/support/render_check.h"
#include "tests/ui/qt_test_env.h"

namespace {

kv::Scene withoutTexts(kv::Scene sc) {
  std::erase_if(sc.ops,
                [](const kv::SceneOp& op) { return std::holds_alternative<kv::SceneText>(op); });
  return sc;
}

bool hasInk(const QImage& img, const QRect& r) {
  for (int y = std::max(0, r.top()); y <= std::min(img.height() - 1, r.bottom()); ++y)
    for (int x = std::max(0, r.left()); x <= std::min(img.width() - 1, r.right()); ++x)
      if (img.pixel(x, y) != qRgb(255, 255, 255)) return true;
  return false;
}

class RenderObjects : public ::testing::Test {
 protected:
  void SetUp() override { kvtest::qtApp(); }
};

kv::CDrawRptPic chromatogram() {
  kv::CDrawRptPic pic({0, 0, 403, 250}, 0);
  std::vector<float> s(3600, 2.0f);
  for (int i = 0; i < 3600; ++i) s[i] += 0.002f * i;  // drift
  for (int i = 800; i < 1000; ++i) s[i] += 60.0f - std::abs(i - 900) * 0.6f;
  for (int i = 2000; i < 2100; ++i) s[i] += 25.0f - std::abs(i - 2050) * 0.5f;
  pic.SetSamples(s, 50);
  kv::PeakResult a, b;
  a.fRetTime = 900 * 50 / 60000.0f;
  a.lStart = 800;
  a.lEnd = 1000;
  a.fStartValue = s[800];
  a.fEndValue = s[1000];
  b = a;
  b.fRetTime = 2050 * 50 / 60000.0f;
  b.lStart = 2000;
  b.lEnd = 2100;
  b.fStartValue = s[2000];
  b.fEndValue = s[2100];
  pic.SetPeaks({a, b});
  pic.SetBaselines(
      {{{800, 1000}, {800, 1000, s[800], s[1000]}}, {{2000, 2100}, {2000, 2100, s[2000], s[2100]}}},
      {});
  pic.SetOptions(1 | 2 | 4, 2);
  return pic;
}

TEST_F(RenderObjects, ChromatogramPicture) {
  const kv::CDrawRptPic pic = chromatogram();
  const kv::Scene sc = pic.BuildScene();
  EXPECT_TRUE(kv::test::matchesReference(kv::renderScene(withoutTexts(sc), "Arial"), "rpt_pic"));
  const QImage full = kv::renderScene(sc, "Arial");
  // The peak labels and the unit above the Y scale are inked where the scene puts them.
  for (const kv::SceneText* t : sc.texts()) {
    if (t->text != "0.750 " && t->text != "[mV]") continue;
    SCOPED_TRACE(t->text);
    const QRect box = t->font.angle == 90 ? QRect(t->at.x, t->at.y - 40, 14, 40)
                                          : QRect(t->at.x, std::max(0, t->at.y), 40, 12);
    EXPECT_TRUE(hasInk(full, box));
  }
}

TEST_F(RenderObjects, PictureLongRunAtExportScale) {
  // A day at 50 ms rendered ten times larger, as the export does: min/max columns.
  kv::CDrawRptPic pic({0, 0, 4030, 2500}, 0);
  pic.SetFontScale(10);
  std::vector<float> s(24 * 3600 * 20, 1.0f);
  for (std::size_t i = 0; i < s.size(); i += 97) s[i] = 1.0f + float(i % 1000) / 100.0f;
  pic.SetSamples(s, 50);
  const QImage img = kv::renderObject(pic);
  EXPECT_EQ(img.size(), QSize(4030, 2500));
  // As a bitmap for the export: 40-byte header and 4030 x 3 bytes per row (padded to 12092).
  const std::vector<std::uint8_t> dib = kv::RenderToDib(pic);
  EXPECT_EQ(dib.size(), 40u + 12092u * 2500u);
  EXPECT_TRUE(hasInk(img, QRect(700, 100, 3000, 2000)));
}

TEST_F(RenderObjects, InformationBlocks) {
  kv::SampleInfoRecord sample;
  plat::setField(sample.sampleName, plat::utf8ToGbk("样品一"));
  plat::setField(sample.filePath, "D:\\data\\p1\\A1.src");
  plat::setField(sample.fileName, "A1.src");
  kv::CDrawInfo info({0, 0, 600, 170}, 0);
  info.SetData(sample, 3);
  info.SetText("Arial", 15);
  const kv::Scene sc = info.BuildScene();
  const QImage img = kv::renderScene(sc, "Arial");
  // The double rule spans the block 5 units in from each side.
  EXPECT_TRUE(kv::test::matchesReference(kv::renderScene(withoutTexts(sc), "Arial"), "rpt_info"));
  const kv::SceneText* title = sc.findText(plat::utf8ToGbk("样品一"));
  ASSERT_NE(title, nullptr);
  EXPECT_TRUE(hasInk(img, QRect(250, 10, 100, 28)));
  EXPECT_FALSE(hasInk(img, QRect(0, 0, 600, 9)));

  kv::RptInstRecord inst;
  inst.pumpMode = 1;
  inst.pumpCount = 2;
  inst.flow1 = 3.0f;
  kv::PumpGradStep a, b;
  a.StepFlow = b.StepFlow = 3.0f;
  a.StepRatio[0] = 100;
  b.StepTime = 10;
  b.StepRatio[0] = b.StepRatio[1] = 50;
  inst.gradSteps = {a, b};
  inst.gradStepCount = 2;
  kv::CDrawInstInfo block({0, 0, 600, 190}, 0);
  block.SetData(inst);
  block.SetText("Arial", 15);
  const QImage drawn = kv::renderObject(block);
  // The gradient row "0-10" lies under its header, 170 down.
  EXPECT_TRUE(hasInk(drawn, QRect(0, 172, 200, 18)));
}

TEST_F(RenderObjects, CalibrationCurve) {
  kv::CDrawAdjustCurve curve({0, 0, 500, 300}, 0);
  curve.SetComponentName("Na");
  curve.AddPoint(1, 2.4f, 2.5f, 0, 0.99912f);
  curve.AddPoint(2, 5.1f, 2.5f, 0, 0.99912f);
  curve.AddPoint(4, 9.9f, 2.5f, 0, 0.99912f);
  curve.SetCalibration(3, 1, 0, 0);
  curve.SetText("Arial", 15);
  const kv::Scene sc = curve.BuildScene();
  EXPECT_TRUE(kv::test::matchesReference(kv::renderScene(withoutTexts(sc), "Arial"), "rpt_curve"));
  const QImage img = kv::renderScene(sc, "Arial");
  // The equation's ink starts at the top-left corner.
  EXPECT_TRUE(hasInk(img, QRect(30, 5, 100, 20)));
}

}  // namespace
