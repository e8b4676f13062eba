// Dialogs and sheets on a laptop's screen (1366 x 768, a binary of its own): a sheet whose page
// is taller than the screen scrolls with OK and Cancel on the screen; dialogs open centred on
// their window and inside the screen; a form's grid shows all its columns as they widen.
#include <gtest/gtest.h>

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "plat/ui/dialog.h"
#include "plat/ui/grid.h"
#include "plat/ui/item_view_width.h"
#include "plat/ui/name_entry.h"
#include "plat/ui/wizard_page.h"
#include "tests/ui/qt_test_env.h"
#include "tests/ui/window_fit.h"

using namespace plat::ui;

namespace {

class ScreenFit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { kvtest::testScreenSize() = QSize(1366, 768); }
  void SetUp() override {
    ASSERT_EQ(screen().size(), QSize(1366, 768));
    main.setGeometry(0, 0, 1366, 740);
    main.show();
  }
  static QRect screen() { return QGuiApplication::primaryScreen()->availableGeometry(); }
  kvtest::Sandbox box;
  QWidget main;
};

// Forty lines of label and edit: about 1200 pixels.
class TallPage : public CWizardPage {
 public:
  TallPage() : CWizardPage(500) { setCaption(QStringLiteral("tall")); }
  bool onInitDialog() override {
    auto* lay = new QGridLayout(this);
    for (int r = 0; r < 40; ++r) {
      lay->addWidget(new QLabel(QStringLiteral("行 %1:").arg(r), this), r, 0);
      lay->addWidget(new QLineEdit(this), r, 1);
    }
    return CWizardPage::onInitDialog();
  }
};

TEST_F(ScreenFit, ATallPageScrollsAndTheButtonsStayOnTheScreen) {
  TallPage page;
  CMyPropertySheet sheet(QStringLiteral("属性"), &main);
  sheet.addPage(&page);
  sheet.show();
  kvtest::pump();
  ASSERT_GT(page.minimumSizeHint().height(), 768);
  EXPECT_TRUE(screen().contains(sheet.frameGeometry()))
      << sheet.width() << "x" << sheet.height() << " at " << sheet.x() << "," << sheet.y();
  for (QPushButton* b : sheet.findChildren<QPushButton*>()) {
    if (!b->isVisible()) continue;
    SCOPED_TRACE(b->text().toStdString());
    EXPECT_TRUE(screen().contains(QRect(b->mapToGlobal(QPoint(0, 0)), b->size())));
  }
  auto* area = sheet.findChild<QScrollArea*>();
  ASSERT_NE(area, nullptr);
  EXPECT_GT(area->verticalScrollBar()->maximum(), 0) << "the rest of the page scrolls";
  // The same page alone in its own dialog scrolls as well.
  int shownHeight = 0;
  QTimer::singleShot(0, [&] {
    QWidget* alone = page.window();
    shownHeight = alone->frameGeometry().height();
    EXPECT_TRUE(screen().contains(alone->frameGeometry()));
    page.endAlone(IDCANCEL);
  });
  sheet.removePage(&page);
  EXPECT_EQ(page.runAlone(&main), IDCANCEL);
  EXPECT_GT(shownHeight, 0);
  EXPECT_LE(shownHeight, 768);
}

// Forty described lines of label and edit in a dialog.
enum class Line { First = 1000 };
class TallDialog : public Dialog {
 public:
  using Dialog::Dialog;
  FormDescription describe() override {
    FormDescription d{.buttons = ctl::okCancel()};
    for (int r = 0; r < 40; ++r)
      d.rows.push_back(
          ctl::edit(Line(1000 + r)).label(Text::literal(QStringLiteral("行 %1:").arg(r))));
    return d;
  }
};

TEST_F(ScreenFit, ATallDialogScrollsItsControlsAboveItsButtons) {
  TallDialog dlg(&main);
  dlg.show();
  kvtest::pump();
  EXPECT_TRUE(screen().contains(dlg.frameGeometry()))
      << dlg.width() << "x" << dlg.height() << " at " << dlg.x() << "," << dlg.y();
  auto* area = dlg.findChild<QScrollArea*>();
  ASSERT_NE(area, nullptr);
  EXPECT_GT(area->verticalScrollBar()->maximum(), 0) << "the rest of the lines scroll";
  for (QPushButton* b : dlg.findChildren<QPushButton*>()) {
    SCOPED_TRACE(b->text().toStdString());
    EXPECT_TRUE(b->isVisible());
    EXPECT_FALSE(area->isAncestorOf(b)) << "the buttons stay below";
    EXPECT_TRUE(screen().contains(QRect(b->mapToGlobal(QPoint(0, 0)), b->size())));
  }
  // A dialog that fits keeps its controls and buttons together, without scrolling.
  NameDialog small(&main);
  small.show();
  kvtest::pump();
  EXPECT_EQ(small.findChild<QScrollArea*>(), nullptr);
}

TEST_F(ScreenFit, DialogsOpenCentredOnTheirWindow) {
  // The name dialog makes its controls as it is first shown: they count for its place.
  NameDialog dlg(&main);
  dlg.setTexts(QStringLiteral("组名:"), {}, QStringLiteral("新建组"));
  dlg.show();
  kvtest::pump();
  EXPECT_GT(dlg.width(), 100);
  EXPECT_LE((dlg.geometry().center() - main.geometry().center()).manhattanLength(), 2)
      << dlg.x() << "," << dlg.y() << " " << dlg.width() << "x" << dlg.height();
  // A window near the screen's edge: the dialog moves inside the screen.
  QWidget corner;
  corner.setGeometry(1266, 668, 100, 100);
  corner.show();
  Dialog edge(&corner);
  edge.resize(400, 300);
  edge.show();
  EXPECT_TRUE(screen().contains(edge.frameGeometry()));
}

// A grid of a dialog whose columns widen after it was laid out (a header of another language,
// a longer list entry): kept in sight, the dialog grows with it and only the rows scroll; left
// alone, the grid scrolls sideways and the window check says so.
class GridDialog : public Dialog {
 public:
  GridDialog(bool inSight, QWidget* parent) : Dialog(parent), inSight_(inSight) {}
  Grid* grid = nullptr;

 protected:
  FormDescription describe() override {
    return {.rows = {ctl::widget(Line::First,
                                 [this](QWidget* p) {
                                   grid = new Grid(p);
                                   grid->setCols(5);
                                   grid->setRows(30);
                                   for (int c = 0; c < 5; ++c) grid->setColWidth(c, 1200);
                                   if (inSight_) keepColumnsInSight(*grid);
                                   return grid;
                                 })},
            .buttons = ctl::okCancel()};
  }
  bool onInitDialog() override {
    for (int c = 0; c < 5; ++c)
      grid->setText(0, c, QStringLiteral("A header much wider than its column %1").arg(c));
    return Dialog::onInitDialog();
  }

 private:
  bool inSight_;
};

TEST_F(ScreenFit, AFormsGridShowsEveryColumnAsTheyWiden) {
  for (const bool inSight : {true, false}) {
    SCOPED_TRACE(inSight);
    GridDialog dlg(inSight, &main);
    dlg.show();
    kvtest::pump();
    int columns = 0;
    for (int c = 0; c < 5; ++c) columns += dlg.grid->columnWidth(c);
    ASSERT_GT(columns, 5 * 80) << "the headers widened the columns";
    const std::vector<std::string> found = kvtest::unreachable(&dlg);
    if (inSight) {
      EXPECT_EQ(dlg.grid->horizontalScrollBar()->maximum(), 0);
      EXPECT_EQ(found, std::vector<std::string>{});
    } else {
      EXPECT_GT(dlg.grid->horizontalScrollBar()->maximum(), 0);
      ASSERT_EQ(found.size(), 1u);
      EXPECT_NE(found[0].find("scrolls sideways"), std::string::npos) << found[0];
    }
  }
}

}  // namespace
