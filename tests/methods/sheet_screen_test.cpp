// The method sheet on a laptop's screen (1366 x 768, a binary of its own): every page shown,
// the sheet stays whole on the screen with OK and Cancel reachable, centred on its window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include "methods/ui/analysis_sheet.h"
#include "tests/ui/qt_test_env.h"

using namespace plat::ui;

namespace {

class SheetOnALaptop : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { kvtest::testScreenSize() = QSize(1366, 768); }
  kvtest::Sandbox box;
};

// A button is reachable when its whole rectangle lies on the screen and inside its window.
bool onScreen(const QWidget* w, const QRect& screen) {
  const QRect global(w->mapToGlobal(QPoint(0, 0)), w->size());
  const QRect window(w->window()->mapToGlobal(QPoint(0, 0)), w->window()->size());
  return w->isVisible() && screen.contains(global) && window.contains(global);
}

// The active page is seen without scrolling.
bool wholeOnScreen(CAnalysisSheet& sheet) {
  auto* area = sheet.findChild<QScrollArea*>();
  const QSize need = sheet.activePage()->minimumSizeHint();
  return area && need.height() <= area->viewport()->height() &&
         need.width() <= area->viewport()->width();
}

TEST_F(SheetOnALaptop, EveryPageKeepsTheSheetWholeAndCentredOnItsWindow) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  ASSERT_EQ(screen.size(), QSize(1366, 768));
  // The main window, as the workstation shows it: the whole screen less a strip.
  QWidget main;
  main.setGeometry(0, 0, 1366, 740);
  main.show();

  kv::AnalysisParam method;
  method.SetDefaults();
  method.setMethodName("Methanol");
  method.UseHandEvents = 1;  // four pages
  CAnalysisSheet sheet(QStringLiteral("属性"), false, &main);
  sheet.setPropertiesTitle(QStringLiteral("Methanol"));
  sheet.LoadMethod(method);
  sheet.show();
  ASSERT_EQ(sheet.pageCount(), 4);
  EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Methanol 属性"));

  auto buttonNamed = [&](const QString& text) -> QPushButton* {
    for (QPushButton* b : sheet.findChildren<QPushButton*>())
      if (b->text() == text && b->parentWidget() == &sheet) return b;
    return nullptr;
  };
  QPushButton* ok = buttonNamed(QStringLiteral("确定"));
  QPushButton* cancel = buttonNamed(QStringLiteral("取消"));
  ASSERT_TRUE(ok && cancel);
  // Showing the advanced part of the integration page makes the sheet grow rather than scroll.
  kvtest::pump();
  const int before = sheet.height();
  sheet.page1().controlAs<QPushButton>(CAnalysisPage1::Control::Advanced)->click();
  kvtest::pump();
  kvtest::pump();
  EXPECT_GT(sheet.height(), before);
  EXPECT_TRUE(wholeOnScreen(sheet));
  // Each page in turn, the tall quantitation page among them, and back to the first.
  for (int page : {0, 1, 2, 3, 0}) {
    SCOPED_TRACE(page);
    ASSERT_TRUE(sheet.setActivePage(page));
    kvtest::pump();
    EXPECT_TRUE(screen.contains(sheet.frameGeometry()))
        << "sheet at " << sheet.x() << "," << sheet.y() << " size " << sheet.width() << "x"
        << sheet.height();
    EXPECT_TRUE(onScreen(ok, screen));
    EXPECT_TRUE(onScreen(cancel, screen));
    // The page is seen whole, or its place scrolls to the rest.
    QWidget* shown = sheet.activePage();
    auto* area = qobject_cast<QScrollArea*>(shown->parentWidget()->parentWidget()->parentWidget());
    ASSERT_NE(area, nullptr);
    const QSize need = shown->minimumSizeHint();
    const QSize room = area->viewport()->size();
    if (need.height() > room.height()) {
      EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
    }
    if (need.width() > room.width()) {
      EXPECT_GT(area->horizontalScrollBar()->maximum(), 0);
    }
  }
  // Centred on its window (the screen has room on every side here).
  EXPECT_LE((sheet.geometry().center() - main.geometry().center()).manhattanLength(), 2);
  // The quantitation page, the tallest, is whole: the sheet grew for it where it could.
  ASSERT_TRUE(sheet.setActivePage(1));
  kvtest::pump();
  EXPECT_TRUE(wholeOnScreen(sheet));
}

}  // namespace
