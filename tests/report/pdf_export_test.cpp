// The PDF export of a chromatogram window: every block's picture painted in strips comes out
// as the object paints itself whole.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <cmath>
#include <map>

#include "plat/ui/dc.h"
#include "report/draw_rpt_pic.h"
#include "report/pdf_report.h"
#include "report/ui/object_painter.h"
#include "report/ui/pdf_export.h"
#include "report/ui/table_painter.h"
#include "tests/ui/qt_test_env.h"

namespace kv {
namespace {

// A run of six minutes at 50 ms with five named peaks, and its tables.
ReportData fivePeakRun() {
  ReportData d;
  d.samplePeriod = 50;
  d.samples.resize(7200);
  for (std::size_t i = 0; i < d.samples.size(); ++i)
    for (int k = 0; k < 5; ++k) {
      const double x = (double(i) - 1200.0 * (k + 1)) / 40.0;
      d.samples[i] += float(30.0 * std::exp(-x * x / 2));
    }
  d.peaks.resize(5);
  for (int k = 0; k < 5; ++k) {
    PeakResult& p = d.peaks[std::size_t(k)];
    p.lStart = 1200 * (k + 1) - 200;
    p.lEnd = 1200 * (k + 1) + 200;
    p.fRetTime = float(k + 1);
    p.fHeight = 30;
    p.fArea = 3000;
    p.setName("C" + std::to_string(k + 1));
    d.baseLines[{p.lStart, p.lEnd}] = BaseLine{p.lStart, p.lEnd, 0.0f, 0.0f};
  }
  d.components.resize(3);
  plat::setField(d.experiment.text, "Stability run 7 of 12");
  return d;
}

ReportOptions sixMinutes() {
  ReportOptions o;
  o.xMax = 6;
  o.yMax = 40;
  o.unit = "mV";
  return o;
}

// The picture as 3-byte rows, top row first.
std::string rgbOf(const QImage& img) {
  const QImage rgb = img.convertToFormat(QImage::Format_RGB888);
  std::string out;
  for (int y = 0; y < rgb.height(); ++y)
    out.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), std::size_t(rgb.width()) * 3);
  return out;
}

TEST(PdfStrips, EachBlockInStripsIsTheBlockPaintedWhole) {
  kvtest::Sandbox box;
  struct Made {
    std::shared_ptr<const CDrawObj> obj;
    bool part;
    int first, last;
    PdfStripPainter paint;
  };
  std::vector<Made> made;
  const PdfRenderer real = pdfRenderer();
  const PdfRenderer keeping = [&](std::shared_ptr<const CDrawObj> obj, bool part, int first,
                                  int last) {
    made.push_back({obj, part, first, last, real(obj, part, first, last)});
    // The file itself is not looked at.
    return PdfStripPainter([](std::uint8_t*, int, int, int, int) { return true; });
  };
  ReportSettings s;
  // A free text, a block of each painting (a scene of texts, a list of cells), the
  // chromatogram and a table.
  s.show = show_bit::UserText | show_bit::SampleInfo | show_bit::Experiment |
           show_bit::Chromatogram | show_bit::Results;
  s.userDefine = plat::utf8ToGbk("第一行 line one\r\n第二行 12.5 mV");
  // Baselines, peak marks and turned labels of time and name; no dotted grid, whose dots
  // start afresh where a line enters a strip.
  s.pictureShow = CDrawRptPic::ShowBaselines | CDrawRptPic::ShowPeakMarks;
  s.note = CDrawRptPic::LabelTime | CDrawRptPic::LabelName;
  const std::string pdf = box.path().toStdString() + "/r.pdf";
  ASSERT_TRUE(writePdfReport(pdf, fivePeakRun(), sixMinutes(), s, keeping).ok);
  ASSERT_EQ(made.size(), 5u);

  std::map<std::string, int> compared;
  for (const Made& m : made) {
    const RptRect r = m.obj->GetPosition().normalized();
    SCOPED_TRACE(m.obj->className());
    // As the report window paints the object into a picture of its own.
    QImage whole(r.width(), r.height(), QImage::Format_RGB32);
    whole.fill(Qt::white);
    {
      plat::ui::Dc dc(&whole);
      if (m.part)
        DrawOnPage(dc, *m.obj, m.first, m.last);
      else
        drawObject(dc, *m.obj);
    }
    std::string strips;
    std::vector<std::uint8_t> rows;
    for (int top = 0; top < r.height(); top += kPdfStripRows) {
      const int n = std::min(kPdfStripRows, r.height() - top);
      rows.assign(std::size_t(r.width()) * 3 * std::size_t(n), 0xFF);
      ASSERT_TRUE(m.paint(rows.data(), r.width(), r.height(), top, n));
      strips.append(reinterpret_cast<const char*>(rows.data()), rows.size());
    }
    const std::string expected = rgbOf(whole);
    ASSERT_EQ(strips.size(), expected.size());
    // The glyphs' edges that a strip's edge cuts may be shaded a few levels apart.
    std::size_t differing = 0;
    for (std::size_t i = 0; i < expected.size(); ++i)
      differing += std::abs(int(std::uint8_t(strips[i])) - int(std::uint8_t(expected[i]))) > 8;
    EXPECT_EQ(differing, 0u);
    EXPECT_NE(expected.find_first_not_of('\xFF'), std::string::npos) << "something is painted";
    ++compared[m.obj->className()];
  }
  EXPECT_EQ(compared.size(), 5u) << "every kind of block was compared";
}

}  // namespace
}  // namespace kv
