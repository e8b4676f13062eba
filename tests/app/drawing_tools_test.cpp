// The drawing tools of the report toolbar in the running program, offscreen, used as a person
// uses them: a button of the toolbar, then a press, a drag and a release on the page.
#include <gtest/gtest.h>

#include <QScrollArea>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "app/main_frame.h"
#include "app/zelo_app.h"
#include "plat/core/files.h"
#include "plat/ui/doc_template.h"
#include "plat/ui/document.h"
#include "report/draw_ar.h"
#include "report/draw_info.h"
#include "report/draw_shapes.h"
#include "report/ui/draw_rpt_view.h"
#include "report/ui/draw_tool.h"
#include "report/ui/report_document.h"
#include "tests/app/quiet_link.h"
#include "tests/ui/menu_clicks.h"
#include "tests/ui/qt_test_env.h"

using namespace plat::ui;

namespace {

// Each test gets its own program: the constructor starts it with a quiet instrument link and the
// destructor shuts it down, so no page or tool state passes from test to test.
class DrawingTools : public ::testing::Test {
 protected:
  DrawingTools() {
    // The wiring is static and is run on the main frame, so it has to be set before InitInstance;
    // set later, the frame would come up without the quiet link.
    CZeloApp::frameWiring() = [](CMainFrame& f) {
      f.setInstrumentLink(std::make_unique<kvtest::QuietLink>());
    };
    // EXPECT and not ASSERT: a fatal assertion returns from its function, which gtest does not
    // allow in a constructor.
    EXPECT_TRUE(app.InitInstance({}));
    main()->resize(1400, 900);
    main()->show();
    QApplication::setActiveWindow(main());
  }
  ~DrawingTools() override {
    // A document still marked modified counts as unsaved. Clearing the marks first lets
    // ExitInstance end the program without that question hanging over the shutdown.
    for (DocTemplate* t : app.allTemplates())
      for (Document* d : t->documents()) d->setModified(false);
    app.ExitInstance();
    // The wiring outlives this fixture, so it is emptied for whatever starts a frame next.
    CZeloApp::frameWiring() = nullptr;
  }
  CMainFrame* main() { return app.mainWnd(); }

  // A new template from the Tools menu.
  kv::CDrawRptView* newTemplate() {
    EXPECT_TRUE(kvtest::clickMenuBarItem(main()->menuBar(), Cmd::NewReportTemplate));
    return shown();
  }
  // A saved report (".rpt") with one rectangle, opened in its window.
  kv::CDrawRptView* openReport() {
    kv::CDrawRptDoc r;
    // Left 500, top 600, right 700, bottom 700 in page units. Tests press at its centre (600, 650)
    // and expect moved edges from these numbers, so a change here changes them too.
    r.AddObject(std::make_unique<kv::CDrawRect>(kv::RptRect{500, 600, 700, 700}));
    const QString path = box.path() + "/a.rpt";
    EXPECT_TRUE(plat::fs::writeFileAtomic(path.toStdString(), r.saveBytes()));
    EXPECT_NE(app.openDocumentFile(path), nullptr);
    return shown();
  }
  // Gives the active view a fixed size, so that the client pixels written in the tests mean the
  // same in each of them. With no report view active it records a failure and returns null.
  kv::CDrawRptView* shown() {
    auto* v = dynamic_cast<kv::CDrawRptView*>(main()->activeView());
    EXPECT_NE(v, nullptr);
    if (v) v->resize(1000, 700);
    kvtest::pump();
    return v;
  }
  kv::CDrawRptDoc& report(kv::CDrawRptView* v) { return *v->report(); }

  QToolBar* reportBar() { return main()->findChild<QToolBar*>(QStringLiteral("toolbar175")); }
  // Returns null when the toolbar has no action for the command. checked() dereferences the
  // result, so it may be asked about commands of this toolbar alone.
  QAction* button(Cmd id) {
    for (QAction* a : reportBar()->actions())
      if (commandIdOf(a) == id) return a;
    return nullptr;
  }
  // A click on the toolbar button, as a person makes it.
  void clickTool(Cmd id) {
    // The ASSERTs here leave clickTool, not the calling test, which goes on with its next line
    // after a failure.
    QAction* a = button(id);
    ASSERT_NE(a, nullptr);
    // Brings the enabled state up to date before it is read; a disabled button would ignore the
    // click.
    main()->updateActions(reportBar()->actions());
    auto* b = qobject_cast<QToolButton*>(reportBar()->widgetForAction(a));
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isEnabled()) << plat::commandName(id);
    QTest::mouseClick(b, Qt::LeftButton);
  }
  bool checked(Cmd id) {
    main()->updateActions(reportBar()->actions());
    return button(id)->isChecked();
  }

  // Mouse events on the page, in client pixels.
  static void send(kv::CDrawRptView* v, QEvent::Type type, QPoint at,
                   Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // Qt lists in buttons() what is still held after the event, so a release reports none while
    // press, move and double-click report the left button.
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent e(type, QPointF(at), v->canvas()->mapToGlobal(QPointF(at)), Qt::LeftButton, held,
                  mods);
    QApplication::sendEvent(v->canvas(), &e);
  }
  // Two moves, first to the midpoint and then to the end: (100, 120) to (300, 220) passes (200,
  // 170). With equal points the same four events amount to a click.
  static void drag(kv::CDrawRptView* v, QPoint from, QPoint to) {
    send(v, QEvent::MouseButtonPress, from);
    send(v, QEvent::MouseMove, (from + to) / 2);
    send(v, QEvent::MouseMove, to);
    send(v, QEvent::MouseButtonRelease, to);
  }
  static QPoint client(kv::CDrawRptView* v, kv::RptPoint p) {
    const kv::RptPoint c = v->PageToClient(p);
    return {c.x, c.y};
  }
  static kv::RptPoint page(kv::CDrawRptView* v, QPoint c) {
    return v->ClientToPage(kv::RptPoint{c.x(), c.y()});
  }

  // Declared before the program and therefore destroyed after it, so the sandbox is there for the
  // program's whole life, the shutdown included.
  kvtest::Sandbox box;
  CZeloApp app;
};

TEST_F(DrawingTools, ANewObjectIsDraggedFromItsPressPointAndTheSelectToolReturns) {
  kv::CDrawRptView* v = newTemplate();
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(checked(Cmd::DrawSelect));
  clickTool(Cmd::DrawRect);
  EXPECT_TRUE(checked(Cmd::DrawRect));
  EXPECT_FALSE(checked(Cmd::DrawSelect));
  const QPoint press(100, 120), release(300, 220);
  drag(v, press, release);
  ASSERT_EQ(report(v).objects().size(), 1u);
  const kv::CDrawObj& r = *report(v).objects()[0];
  // The left-top corner followed the mouse to the release point.
  const kv::RptPoint a = page(v, release), b = page(v, press);
  // The release point fills left and top, the press point right and bottom. As the mouse went
  // right and down, from (100, 120) to (300, 220), the stored left is larger than the stored
  // right: the rectangle is not normalised.
  EXPECT_EQ(r.GetPosition(), (kv::RptRect{a.x, a.y, b.x, b.y}));
  EXPECT_EQ(v->selection(), std::vector<kv::CDrawObj*>{report(v).objects()[0].get()});
  EXPECT_TRUE(checked(Cmd::DrawSelect)) << "after any creation the select tool is current";
  EXPECT_FALSE(checked(Cmd::DrawRect));
}

TEST_F(DrawingTools, AClickWithTheLineToolCreatesNothing) {
  kv::CDrawRptView* v = newTemplate();
  clickTool(Cmd::DrawLine);
  // Press and release at one point: no object results, yet the tool is used up and the select tool
  // returns.
  drag(v, {200, 200}, {200, 200});
  EXPECT_TRUE(report(v).objects().empty());
  EXPECT_TRUE(checked(Cmd::DrawSelect));
  // A real drag makes the line.
  clickTool(Cmd::DrawLine);
  drag(v, {200, 200}, {400, 200});
  ASSERT_EQ(report(v).objects().size(), 1u);
  // A line is a CDrawRect too, so the type alone would not tell it from a rectangle; IsLine()
  // does.
  EXPECT_TRUE(dynamic_cast<kv::CDrawRect*>(report(v).objects()[0].get())->IsLine());
}

TEST_F(DrawingTools, ADataBlockNeedsADragOf50By20DownAndRight) {
  kv::CDrawRptView* v = openReport();
  const QPoint onRect = client(v, {600, 650});
  // Each end point breaks one condition: 49 is a pixel short of the width 50, -80 runs to the
  // left, and 19 is a pixel short of the height 20. The one object counted below is the rectangle
  // from the file.
  for (QPoint end : {onRect + QPoint(49, 40), onRect + QPoint(-80, 40), onRect + QPoint(80, 19)}) {
    SCOPED_TRACE(end.x() - onRect.x());
    clickTool(Cmd::DrawResults);
    drag(v, onRect, end);
    ASSERT_EQ(report(v).objects().size(), 1u) << "no table";
    EXPECT_TRUE(checked(Cmd::DrawSelect));
  }
  // The click selects what lies under the release point.
  clickTool(Cmd::DrawResults);
  // 40 by 5 pixels is too small for a table, so the drag counts as a click at its release point,
  // which lies on the rectangle.
  drag(v, onRect + QPoint(-60, 0), onRect + QPoint(-20, 5));
  ASSERT_EQ(report(v).objects().size(), 1u);
  EXPECT_EQ(v->selection(), std::vector<kv::CDrawObj*>{report(v).objects()[0].get()});
}

TEST_F(DrawingTools, ASecondResultTableSelectsTheFirst) {
  kv::CDrawRptView* v = newTemplate();
  clickTool(Cmd::DrawResults);
  drag(v, {100, 100}, {500, 300});
  ASSERT_EQ(report(v).objects().size(), 1u);
  auto* table = dynamic_cast<kv::CDrawAR*>(report(v).objects()[0].get());
  ASSERT_NE(table, nullptr);
  // The new rectangle takes the selection from the table, so finding the table selected further
  // down proves that the tool button selected it.
  clickTool(Cmd::DrawRect);
  drag(v, {100, 400}, {300, 500});
  ASSERT_EQ(report(v).objects().size(), 2u);
  clickTool(Cmd::DrawResults);
  EXPECT_EQ(v->selection(), std::vector<kv::CDrawObj*>{table});
  EXPECT_TRUE(checked(Cmd::DrawSelect));
  drag(v, {600, 100}, {900, 300});  // the select tool: a rubber band, no second table
  EXPECT_EQ(report(v).objects().size(), 2u);
}

TEST_F(DrawingTools, ADragEndingBelowTheWindowAddsAPage) {
  kv::CDrawRptView* v = newTemplate();
  ASSERT_EQ(v->pageCount(), 1);
  auto* area = v->findChild<QScrollArea*>();
  ASSERT_NE(area, nullptr);
  // 30 pixels under the visible area. The drag presses 170 pixels above the lower edge, inside the
  // window, and releases outside it.
  const int below = area->viewport()->height() + 30;
  clickTool(Cmd::DrawRect);
  drag(v, {100, below - 200}, {300, below});
  EXPECT_EQ(v->pageCount(), 2);
  EXPECT_EQ(report(v).GetPageCount(), 2);
  EXPECT_EQ(report(v).objects().size(), 1u);
  // A drag of the select tool out of the window adds nothing.
  drag(v, {20, 20}, {40, below});
  EXPECT_EQ(v->pageCount(), 2);
}

TEST_F(DrawingTools, SampleBlocksArePlaceholdersInTemplatesAndFullInSavedReports) {
  kv::CDrawRptView* t = newTemplate();
  clickTool(Cmd::DrawSampleInfo);
  drag(t, {100, 100}, {500, 300});
  ASSERT_EQ(report(t).objects().size(), 1u);
  EXPECT_EQ(report(t).objects()[0]->placeholder(), 1);

  kv::CDrawRptView* r = openReport();
  // Set before the block is drawn: the new block takes its record from the report's data, and the
  // name is looked for there.
  plat::setField(r->reportData().sampleInfo.sampleName, "S-42");
  clickTool(Cmd::DrawSampleInfo);
  drag(r, {100, 100}, {500, 300});
  ASSERT_EQ(report(r).objects().size(), 2u);
  // Index 1, since index 0 is the rectangle the report was saved with.
  auto* info = dynamic_cast<kv::CDrawInfo*>(report(r).objects()[1].get());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->placeholder(), 0);
  EXPECT_EQ(plat::getField(info->record().sampleName), "S-42");
}

TEST_F(DrawingTools, ShiftDoubleClickDeselectsAndAPlainOneOpensTheText) {
  kv::CDrawRptView* v = newTemplate();
  clickTool(Cmd::DrawLabel);
  drag(v, {100, 100}, {400, 160});
  ASSERT_EQ(report(v).objects().size(), 1u);
  ASSERT_EQ(v->selection().size(), 1u);
  // Inside the label, which was dragged from (100, 100) to (400, 160).
  const QPoint on(250, 130);
  send(v, QEvent::MouseButtonPress, on, Qt::ShiftModifier);
  send(v, QEvent::MouseButtonRelease, on, Qt::ShiftModifier);
  EXPECT_EQ(v->selection().size(), 1u) << "Shift on a selected object keeps it";
  // A double-click reaches a widget as press, release, double-click, release. The events are sent
  // by hand, so the test has to supply the whole series.
  send(v, QEvent::MouseButtonDblClick, on, Qt::ShiftModifier);
  send(v, QEvent::MouseButtonRelease, on, Qt::ShiftModifier);
  EXPECT_TRUE(v->selection().empty());
  EXPECT_FALSE(v->inPlaceEditing());
  // The selection is empty at this point, so the plain series starts on an unselected label.
  send(v, QEvent::MouseButtonPress, on);
  send(v, QEvent::MouseButtonRelease, on);
  send(v, QEvent::MouseButtonDblClick, on);
  send(v, QEvent::MouseButtonRelease, on);
  EXPECT_TRUE(v->inPlaceEditing());
}

TEST_F(DrawingTools, SelectToolMovesResizesAndBandsAsBefore) {
  kv::CDrawRptView* v = openReport();
  kv::CDrawObj* rect = report(v).objects()[0].get();
  drag(v, client(v, {600, 650}), client(v, {650, 700}));
  // Moved by (50, 50), all four edges alike: 500 becomes 550 and 700 becomes 750.
  EXPECT_EQ(rect->GetPosition(), (kv::RptRect{550, 650, 750, 750}));
  drag(v, client(v, {750, 750}), client(v, {800, 800}));  // the bottom-right handle
  // The handle moves right and bottom from 750 to 800; left and top stay.
  EXPECT_EQ(rect->GetPosition(), (kv::RptRect{550, 650, 800, 800}));
  // This band starts on empty page and ends far from the rectangle, so it clears the selection.
  // The next one, from (500, 600) to (900, 900), encloses the rectangle and selects it.
  drag(v, client(v, {20, 20}), client(v, {100, 100}));
  EXPECT_TRUE(v->selection().empty());
  drag(v, client(v, {500, 600}), client(v, {900, 900}));
  EXPECT_EQ(v->selection(), std::vector<kv::CDrawObj*>{rect});
}

}  // namespace
