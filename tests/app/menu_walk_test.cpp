// Every menu, toolbar and context menu of the acquisition, chromatogram and report windows, as
// the running program shows them offscreen: an entry offered enabled runs a handler, and every
// command the window's views, document, frame, the main frame and the application handle is
// offered by some entry, unless only code or a key sends it (the list below says why).
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "app/acquisition_frame.h"
#include "app/chrom_frame.h"
#include "app/main_frame.h"
#include "app/zelo_app.h"
#include "data/src_file.h"
#include "display/ui/draw_pic_view.h"
#include "display/view_options.h"
#include "plat/core/files.h"
#include "plat/ui/document.h"
#include "plat/ui/tabbed_mdi.h"
#include "plat/ui/view.h"
#include "report/draw_shapes.h"
#include "report/ui/draw_rpt_view.h"
#include "results/ui/ana_result_view.h"
#include "tests/app/quiet_link.h"
#include "tests/ui/popup_watch.h"
#include "tests/ui/qt_test_env.h"

using namespace plat::ui;

namespace {

// Commands that no entry of these windows offers because the program or a key sends them.
const std::map<Cmd, const char*> kSentOnlyByCodeOrKeys = {
    {Cmd::FilePrintDirect, "report building prints a report without the print dialog"},
    {Cmd::RefreshTree, "F5 refreshes the project tree"},
    {Cmd::SerialTest, "Ctrl+Alt+J runs the serial line test"},
    {Cmd::LcCurveOptions, "Ctrl+Alt+M chooses the instrument's data curves"},
    {Cmd::ChannelFunctions, "Ctrl+Alt+N sets the channels' data functions"},
    {Cmd::NoCommandK, "Ctrl+Alt+K is kept free"},
    {Cmd::NoCommandS, "Ctrl+Alt+S is kept free"},
    {Cmd::ProtectProjects, "the project tree's context menu switches project protection"},
    {Cmd::ArrangeVertical, "the two stations' arrangement: no menu of the program carries it"},
    {Cmd::ArrangeHorizontal, "the two stations' arrangement: no menu of the program carries it"},
    {Cmd::ChannelSwitch1, "the channel switches: no window of the program loads their menus"},
    {Cmd::ChannelSwitch2, "the channel switches: no window of the program loads their menus"},
};

// One entry as the window offers it.
struct Offered {
  Cmd id;
  bool enabled;
  bool handled;  // the route the entry takes reaches a handler
  std::string where;
};

bool chainHandles(const std::vector<CommandTarget*>& chain, Cmd id) {
  return std::any_of(chain.begin(), chain.end(),
                     [id](CommandTarget* t) { return t && t->commands().handles(id); });
}

class MenuWalk : public ::testing::Test {
 protected:
  MenuWalk() {
    CZeloApp::frameWiring() = [](CMainFrame& f) {
      f.setInstrumentLink(std::make_unique<kvtest::QuietLink>());
    };
    EXPECT_TRUE(app.InitInstance({}));
    main()->resize(1400, 900);
    // A full recent-file list: the File menu shows every entry it can hold.
    for (int i = 0; i < App::kRecentFiles; ++i) {
      const QString path = box.path() + QStringLiteral("/recent%1.src").arg(i);
      plat::fs::writeFileAtomic(path.toStdString(), "x");
      app.addRecentFile(path);
    }
    kv::ManualToolIndex = -1;
    kv::ChartToolMode = 0;
  }
  ~MenuWalk() override {
    kv::ManualToolIndex = -1;
    kv::ChartToolMode = 0;
    app.ExitInstance();
    CZeloApp::frameWiring() = nullptr;
  }
  CMainFrame* main() { return app.mainWnd(); }

  // The menu bar, the visible toolbars with their drop-downs, and the tab strip's menu, with
  // the states the active window gives them.
  void walkFrameEntries(const std::string& window) {
    for (QAction* top : main()->menuBar()->actions())
      if (top->menu()) walkMenu(top->menu(), window + " menu " + top->text().toStdString());
    for (QToolBar* bar : main()->findChildren<QToolBar*>()) {
      if (!bar->isVisibleTo(main())) continue;
      main()->updateActions(bar->actions());  // what the idle update does
      for (QAction* a : bar->actions()) {
        const Cmd id = commandIdOf(a);
        if (id == Cmd::None) continue;
        add(id, a->isEnabled(), window + " toolbar " + bar->objectName().toStdString());
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
            button && button->menu())
          walkMenu(button->menu(), window + " drop-down of " + std::string(commandName(id)));
      }
    }
    kvtest::PopupWatch tabMenu;
    main()->mdi()->onTabMenu(main()->activeChild(), QPoint(10, 10));
    ASSERT_TRUE(tabMenu.seen());
    addPopup(tabMenu, window + " tab menu",
             [this](Cmd id) { return chainHandles(main()->commandChain(id), id); });
  }

  void walkMenu(QMenu* menu, const std::string& where) {
    menu->popup(QPoint(0, 0));  // its update runs as it opens
    for (QAction* a : menu->actions()) {
      if (a->menu()) {
        walkMenu(a->menu(), where + "/" + a->text().toStdString());
        continue;
      }
      if (const Cmd id = commandIdOf(a); id != Cmd::None) add(id, a->isEnabled(), where);
    }
    menu->hide();
  }

  void add(Cmd id, bool enabled, const std::string& where) {
    offered.push_back({id, enabled, chainHandles(main()->commandChain(id), id), where});
  }

  template <typename Handles>
  void addPopup(const kvtest::PopupWatch& popup, const std::string& where, Handles handles) {
    for (const kvtest::PopupItem& it : popup.items())
      if (it.id != Cmd::None) offered.push_back({it.id, it.enabled, handles(it.id), where});
  }

  // A quick right click on the chart shows its menu; its commands go to the view.
  void walkChartMenu(kv::CDrawBasePicView* view, const std::string& where) {
    ASSERT_NE(view, nullptr);
    kvtest::PopupWatch menu;
    const QPoint at = view->rect().center();
    QTest::mousePress(view, Qt::RightButton, Qt::NoModifier, at);
    QTest::mouseRelease(view, Qt::RightButton, Qt::NoModifier, at);
    ASSERT_TRUE(menu.seen()) << where;
    EXPECT_NE(menu.item(Cmd::UseUserAxes), nullptr);
    addPopup(menu, where, [view](Cmd id) { return view->commands().handles(id); });
  }

  // The commands that the active window's route, or one of its views, handles and does not
  // grey in this window.
  void collectHandled() {
    ChildFrame* f = main()->activeChild();
    ASSERT_NE(f, nullptr);
    std::vector<CommandTarget*> targets{&f->firstCommands(), f, main(), &app};
    for (View* v : f->frameViews()) targets.push_back(v);
    if (f->document()) targets.push_back(f->document());
    for (const Cmd id : allCommands()) {
      if (!chainHandles(targets, id)) continue;
      bool live = main()->queryCommand(id).enabled;
      for (View* v : f->frameViews())
        live = live || (v->commands().handles(id) && routeUpdate({v}, id).enabled);
      if (live) handled.insert(id);
    }
  }

  void checkOffered() {
    for (const Offered& o : offered)
      EXPECT_FALSE(o.enabled && !o.handled)
          << commandName(o.id) << " is offered enabled in " << o.where << " but nothing runs it";
    std::set<Cmd> reached;
    for (const Offered& o : offered) reached.insert(o.id);
    for (const Cmd id : handled)
      EXPECT_TRUE(reached.count(id) || kSentOnlyByCodeOrKeys.count(id))
          << commandName(id) << " has a handler that no entry reaches";
  }

  // A five-minute run with three peaks.
  QString writeRun() {
    std::vector<float> v(6000, 0.0f);
    for (int i = 0; i < 6000; ++i)
      v[std::size_t(i)] = float(100 * std::exp(-0.5 * ((i - 2500) / 60.0) * ((i - 2500) / 60.0)));
    const QString path = box.path() + "/run.src";
    EXPECT_EQ(kv::writeSrcFile(path.toStdString(), kv::SrcFileHeader::chromatogram(6000, 50), v,
                               kv::AnalysisRecord{}),
              kv::SrcStatus::Ok);
    return path;
  }

  kvtest::Sandbox box;
  CZeloApp app;
  std::vector<Offered> offered;
  std::set<Cmd> handled;
};

TEST_F(MenuWalk, TheAcquisitionWindowOffersWhatItHandlesAndOnlyThat) {
  auto* acq = dynamic_cast<CDblChlChildFrame*>(main()->activeChild());
  ASSERT_NE(acq, nullptr);
  walkFrameEntries("acquisition");
  walkChartMenu(dynamic_cast<kv::CDrawBasePicView*>(acq->GetChartView()), "acquisition chart");
  collectHandled();
  checkOffered();
}

TEST_F(MenuWalk, TheChromatogramWindowOffersWhatItHandlesAndOnlyThat) {
  Document* doc = app.openDocumentFile(writeRun());
  ASSERT_NE(doc, nullptr);
  auto* w = dynamic_cast<CChildFrame1*>(doc->frame());
  ASSERT_NE(w, nullptr);
  w->resize(1000, 700);
  walkFrameEntries("chromatogram");
  walkChartMenu(w->GetDrawPicView(), "chromatogram chart");
  collectHandled();

  // With the result panel the active pane, the window menu still reaches the chart.
  w->setActiveView(w->GetAnaResultView());
  walkFrameEntries("chromatogram (result panel active)");
  const auto manual = std::find_if(offered.rbegin(), offered.rend(),
                                   [](const Offered& o) { return o.id == Cmd::AddDivider; });
  ASSERT_NE(manual, offered.rend());
  EXPECT_TRUE(manual->enabled) << "the manual tools stay offered";
  collectHandled();
  checkOffered();
}

TEST_F(MenuWalk, TheReportWindowOffersWhatItHandlesAndOnlyThat) {
  kv::CDrawRptDoc r;
  r.AddObject(std::make_unique<kv::CDrawRect>(kv::RptRect{100, 200, 400, 300}));
  const QString path = box.path() + "/a.rpt";
  ASSERT_TRUE(plat::fs::writeFileAtomic(path.toStdString(), r.saveBytes()));
  Document* doc = app.openDocumentFile(path);
  ASSERT_NE(doc, nullptr);
  walkFrameEntries("report");
  auto* view = dynamic_cast<kv::CDrawRptView*>(main()->activeView());
  ASSERT_NE(view, nullptr);
  view->resize(900, 700);
  kvtest::PopupWatch menu;
  QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(50, 50),
                      view->canvas()->mapToGlobal(QPoint(50, 50)));
  QApplication::sendEvent(view->canvas(), &e);
  ASSERT_TRUE(menu.seen());
  addPopup(menu, "report view menu", [view](Cmd id) { return view->commands().handles(id); });
  collectHandled();
  checkOffered();
}

}  // namespace
