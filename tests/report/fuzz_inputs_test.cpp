// Report files a fuzzer made, each of which once reached undefined arithmetic while the report
// window read and painted it (fixtures/fuzz, named after what they broke). Each is read and
// painted as the window does it; the sanitizer build runs this, so that none reaches undefined
// arithmetic again. What was read must lie where painting can reach it: positions beside the
// pages at most, font sizes that are bytes, curve points and picture ranges that are numbers.
#include <gtest/gtest.h>

#include <QDir>
#include <cmath>

#include "fuzz/report_file_steps.h"
#include "plat/core/files.h"
#include "report/draw_adjust_curve.h"
#include "report/draw_rpt_pic.h"
#include "tests/ui/qt_test_env.h"

namespace {

TEST(FuzzInputs, DamagedReportsAreReadAndPaintedWithinTheirPages) {
  kvtest::Sandbox box;
  const QDir folder(QStringLiteral(KV_TEST_DATA_DIR "/fuzz"));
  const QStringList files = folder.entryList({QStringLiteral("*.rpt")}, QDir::Files);
  ASSERT_FALSE(files.isEmpty()) << folder.path().toStdString();
  for (const QString& name : files) {
    SCOPED_TRACE(name.toStdString());
    const auto bytes = plat::fs::readFile(folder.filePath(name).toStdString());
    ASSERT_TRUE(bytes);
    kv::ReportDocument doc;
    kv::CDrawRptView view;
    if (!kvfuzz::exerciseReportFile(doc, view, *bytes)) continue;  // refused: also an answer
    const kv::CDrawRptDoc& r = doc.report();
    const kv::RptSize page = r.GetPageSize();
    EXPECT_LE(page.cx, kv::CDrawRptDoc::kMaxPageUnits);
    EXPECT_LE(page.cy, kv::CDrawRptDoc::kMaxPageUnits);
    EXPECT_LE(r.GetPageCount(), kv::CDrawRptDoc::kMaxPages);
    EXPECT_GE(r.bodyFontSize(), 1);
    EXPECT_LE(r.bodyFontSize(), 255);
    const kv::RptRect band{-page.cx, -page.cy, 2 * page.cx, (r.GetPageCount() + 1) * page.cy};
    for (const auto& o : r.objects()) {
      EXPECT_EQ(o->GetPosition().clampedTo(band), o->GetPosition()) << o->className();
      if (auto* c = dynamic_cast<const kv::CDrawAdjustCurve*>(o.get())) {
        for (const kv::FitPair& p : c->curve().points)
          EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
      }
      if (auto* pic = dynamic_cast<const kv::CDrawRptPic*>(o.get())) {
        EXPECT_TRUE(std::isfinite(pic->xMin()) && std::isfinite(pic->xMax()) &&
                    std::isfinite(pic->yMin()) && std::isfinite(pic->yMax()));
      }
    }
  }
}

}  // namespace
