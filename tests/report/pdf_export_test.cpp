// The PDF export of a chromatogram window: every block's picture painted in strips comes out
// as the object paints itself whole; the export runs under a progress dialog whose Cancel
// leaves the earlier file and no temporary file; a file that cannot be written is said in the
// program's language.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QProgressDialog>
#include <QTimer>
#include <atomic>
#include <cstdlib>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <map>
#include <mutex>

#include "plat/core/files.h"
#include "plat/ui/dc.h"
#include "plat/ui/file_dialog.h"
#include "report/draw_rpt_pic.h"
#include "report/pdf_report.h"
#include "report/ui/object_painter.h"
#include "report/ui/pdf_export.h"
#include "report/ui/table_painter.h"
#include "tests/ui/qt_test_env.h"

namespace kv {
namespace {

using namespace std::chrono_literals;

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

QProgressDialog* shownProgress() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QProgressDialog*>(w); d && d->isVisible()) return d;
  return nullptr;
}

class PdfExport : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ui::setFileDialogHook(
        [this](const plat::ui::FileDialogRequest&) { return std::vector<QString>{target_}; });
  }
  void TearDown() override { plat::ui::setFileDialogHook(nullptr); }
  PdfRequest request() const {
    PdfRequest rq;
    rq.chromatogramPath = box_.path() + "/run.src";
    rq.settings.show = show_bit::SampleInfo | show_bit::Chromatogram | show_bit::Results;
    rq.gather = [](ReportData& d, ReportOptions& o) {
      d = fivePeakRun();
      o = sixMinutes();
    };
    return rq;
  }

  kvtest::Sandbox box_;
  const std::string folder_ = box_.path().toStdString() + "/out";
  const bool made_ = plat::fs::ensureFolders(folder_);
  QString target_ = QString::fromStdString(folder_) + "/run.pdf";
};

// The painting waits for the analyst: the dialog shows how far the export has come, the
// program goes on serving its events, and Cancel ends the export with nothing written.
TEST_F(PdfExport, CancelInTheProgressDialogWritesNothing) {
  ASSERT_TRUE(plat::fs::writeFileAtomic(target_.toStdString(), "the earlier report"));
  std::mutex m;
  std::condition_variable cv;
  bool released = false;
  PdfRequest rq = request();
  const PdfRenderer real = pdfRenderer();
  rq.render = [&](std::shared_ptr<const CDrawObj> obj, bool part, int first, int last) {
    PdfStripPainter paint = real(obj, part, first, last);
    return PdfStripPainter([&, paint](std::uint8_t* rgb, int w, int h, int top, int rows) {
      std::unique_lock<std::mutex> lock(m);
      // No dialog within the bound: the rest is painted without waiting.
      if (!cv.wait_for(lock, 60s, [&] { return released; })) released = true;
      lock.unlock();
      return paint(rgb, w, h, top, rows);
    });
  };
  QString label;
  int written = -1;
  kvtest::insideTheEventLoop([&] {
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
      QProgressDialog* d = shownProgress();
      if (!d) return;
      probe.stop();
      label = d->labelText();
      for (QAbstractButton* b : d->findChildren<QAbstractButton*>()) b->click();
      const std::lock_guard<std::mutex> lock(m);
      released = true;
      cv.notify_all();
    });
    probe.start(20);
    written = ExportPdf(rq);
    // Nothing painted if the dialog never came.
    const std::lock_guard<std::mutex> lock(m);
    released = true;
    cv.notify_all();
  });
  EXPECT_EQ(written, 0);
  EXPECT_EQ(label, QStringLiteral("正在写入PDF报表 ") + target_);
  EXPECT_EQ(plat::fs::readFile(target_.toStdString()), "the earlier report");
  EXPECT_EQ(plat::fs::listFiles(folder_), std::vector<std::string>{"run.pdf"});
  EXPECT_TRUE(box_.prompter().boxes().empty()) << "a cancelled export is not a failure";
  EXPECT_EQ(shownProgress(), nullptr);
}

// The reason a file was not written is said in the language of the rest of the message.
TEST_F(PdfExport, AFileThatCannotBeWrittenIsSaidInOneLanguage) {
  target_ = QString::fromStdString(folder_) + "/missing/run.pdf";
  struct Case {
    plat::Language language;
    QString text;
  } cases[] = {
      {plat::Language::Chinese,
       QStringLiteral("PDF报表未能写入:\n") + target_ + QStringLiteral("\n文件无法写入。")},
      {plat::Language::English, QStringLiteral("The PDF report could not be written:\n") + target_ +
                                    QStringLiteral("\nThe file cannot be written.")},
  };
  for (const Case& c : cases) {
    plat::strings().setLanguage(c.language);
    box_.prompter().clear();
    EXPECT_EQ(ExportPdf(request()), 0);
    ASSERT_EQ(box_.prompter().boxes().size(), 1u);
    EXPECT_EQ(box_.prompter().boxes()[0].text, c.text);
  }
  plat::strings().setLanguage(plat::Language::Chinese);
  EXPECT_FALSE(plat::fs::exists(target_.toStdString()));
}

}  // namespace
}  // namespace kv
