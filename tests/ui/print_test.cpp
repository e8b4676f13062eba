// Printing a view to PDF without a printer: the page loop and the printer's measures.
#include <gtest/gtest.h>

#include <QFile>

#include "plat/ui/dc.h"
#include "plat/ui/printing.h"
#include "plat/ui/view.h"
#include "tests/ui/qt_test_env.h"

using namespace plat::ui;

namespace {

class PagedView : public View {
 public:
  int pages = 3;
  std::vector<int> printed;
  PrintInfo seen;
  bool onPreparePrinting(PrintInfo& info) override {
    info.maxPage = pages;
    return true;
  }
  void onPrepareDC(Dc& dc, PrintInfo& info) override {
    // Report units: 1/100 inch.
    dc.setMapMode(MM_ANISOTROPIC);
    // A hundred logical units span one inch of device dots, so at 300 dpi a coordinate of 50 lands
    // 50 * 300 / 100 = 150 dots in, and the layout keeps its paper size at any resolution.
    dc.setWindowExt(100, 100);
    dc.setViewportExt(info.dpiX, info.dpiY);
  }
  void onPrint(Dc& dc, PrintInfo& info) override {
    // Kept in call order, so a skipped, repeated or misplaced page shows in the comparison.
    printed.push_back(info.currentPage);
    seen = info;
    dc.rectangle(50, 50, 300, 200);
    dc.textOut(60, 60, QStringLiteral("第%1页").arg(info.currentPage));
  }
};

TEST(Printing, PdfHoldsEveryPageTheViewAsksFor) {
  kvtest::Sandbox box;
  PagedView view;
  const QString pdf = box.path() + "/out.pdf";
  ASSERT_TRUE(printViewToPdf(view, pdf));
  EXPECT_EQ(view.printed, (std::vector<int>{1, 2, 3}));
  EXPECT_GE(view.seen.dpiX, 300);
  EXPECT_GT(view.seen.printablePx.width(), 0);
  EXPECT_NEAR(view.seen.printableMm.width(), 190, 20);
  QFile f(pdf);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF"));
  // The character after Page matters: it keeps the /Type /Pages tree node out of the count, and
  // the three searches cover different separators.
  EXPECT_EQ(
      bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 3);
  EXPECT_FALSE(QFile::exists(pdf + ".part"));
}

}  // namespace
