// The project tree inside the program: the File and Project menus and F5 reach it through the
// main frame, and its menu offers what another part handles only while something takes it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <fstream>

#include "app/main_frame.h"
#include "app/templates.h"
#include "app/zelo_app.h"
#include "audit/audit_log.h"
#include "data/src_file.h"
#include "instcond/ui/inst_view.h"
#include "methods/ui/analysis_view.h"
#include "plat/ui/child_frame.h"
#include "plat/ui/document.h"
#include "plat/ui/messages.h"
#include "plat/ui/view.h"
#include "project/ui/project_view.h"
#include "tests/app/quiet_link.h"
#include "tests/ui/qt_test_env.h"

using plat::ui::Cmd;

namespace {

// Accepts each audit record and stores nothing, so that the program's actions go ahead without an
// audit log behind them.
class NoAudit : public kv::AuditSink {
 public:
  bool WriteAuditRecord(std::string_view, int, int) override { return true; }
};

class ProjectTreeInProgram : public ::testing::Test {
 protected:
  // The program is not started here: a test creates its own CZeloApp, because one of them has to
  // register a frame factory first.
  ProjectTreeInProgram() {
    CZeloApp::frameWiring() = [](CMainFrame& f) {
      f.setInstrumentLink(std::make_unique<kvtest::QuietLink>());
    };
    // The log is given the address of a member, so the destructor detaches it before that member
    // is destroyed.
    kv::auditLog().setSink(&audit_);
  }
  ~ProjectTreeInProgram() override {
    CZeloApp::frameWiring() = nullptr;
    kv::auditLog().setSink(nullptr);
    // Events still waiting are handled here, while the sandbox folder still exists.
    kvtest::pump();
  }

  // The program's project tree holding the project `r` names.
  static CProjectView* treeWith(CZeloApp& app, const kv::AnalysisRecord& r) {
    auto* tree = dynamic_cast<CProjectView*>(app.mainWnd()->workspaceView(CMainFrame::ProjectTab));
    // Null stands both for a missing tree and for a record that could not be stored; callers
    // assert on it.
    if (!tree || tree->store().StoreProjectRecord(r) != kv::StoreStatus::Ok) return nullptr;
    // The model catches up with the store first and the visible items with the model second. In
    // the other order the new project would have no item to find.
    tree->model().sync();
    tree->updateItems();
    return tree;
  }
  static kv::AnalysisRecord project(const std::string& name) {
    kv::AnalysisRecord r;
    r.setProjectName(name);
    return r;
  }

  kvtest::Sandbox box_;
  NoAudit audit_;
};

TEST_F(ProjectTreeInProgram, MenusAndF5ReachTheTree) {
  CZeloApp app;
  ASSERT_TRUE(app.InitInstance({"hide"}));
  CMainFrame* frame = app.mainWnd();
  CProjectView* tree = treeWith(app, project("p1"));
  ASSERT_TRUE(tree);

  // With nothing selected and no current item, opening a project is still offered but closing one
  // is not, as that needs a project to act on.
  tree->clearSelection();
  tree->setCurrentItem(nullptr);
  EXPECT_TRUE(frame->queryCommand(Cmd::OpenProject).enabled);
  EXPECT_FALSE(frame->queryCommand(Cmd::CloseProject).enabled);
  tree->setCurrentItem(tree->FindProjectItem("p1"));
  EXPECT_TRUE(frame->queryCommand(Cmd::CloseProject).enabled);
  // The properties of the selected project.
  EXPECT_TRUE(frame->queryCommand(Cmd::ProjectProperties).enabled);

  EXPECT_TRUE(frame->route(Cmd::SetCurrentProject));
  EXPECT_EQ(tree->store().GetCurrentProjectName(0), "p1");

  const std::string data = box_.path().toStdString() + "/data_vu";
  // Written behind the tree's back. The stream creates no folders, so p1 must already have one,
  // and the temporary closes at the end of the statement, before the refresh looks for the file.
  std::ofstream(data + "/p1/late.src") << "run";
  tree->setCurrentItem(tree->FindProjectItem("p1"));
  EXPECT_TRUE(frame->route(Cmd::RefreshTree));
  EXPECT_TRUE(CWrkspView::FindChildItem(tree->FindProjectItem("p1"), "late.src"));
}

// A chromatogram frame that notes the reports it is asked to print.
class PrintingFrame : public plat::ui::ChildFrame {
 public:
  explicit PrintingFrame(plat::ui::Document* doc) : ChildFrame(doc) {
    // Notes the document's path and the print flag instead of printing; the 1 reports the message
    // as handled.
    messages().on<plat::ui::Msg::AUTOREPORT>([this](bool print) {
      printed.push_back({document()->pathName().toStdString(), print});
      return 1;
    });
  }
  // Static, because frames opened just for printing are closed again before the test reads the
  // list.
  static inline std::vector<std::pair<std::string, bool>> printed;
};

TEST_F(ProjectTreeInProgram, PrintingReportsOpensOnlyWhatWasNotOpenAndClosesItAgain) {
  // Registered before the program starts, so that chromatogram documents opened later get the
  // recording frame with an empty view.
  templateFactories().frames[kTemplateSource] = [](plat::ui::Document& d) {
    auto* f = new PrintingFrame(&d);
    f->setView(new plat::ui::View);
    return f;
  };
  PrintingFrame::printed.clear();
  {
    CZeloApp app;
    ASSERT_TRUE(app.InitInstance({"hide"}));
    const kv::AnalysisRecord r = project("p1");
    CProjectView* tree = treeWith(app, r);
    ASSERT_TRUE(tree);
    const std::string data = box_.path().toStdString() + "/data_vu/p1/";
    for (const char* name : {"a.src", "b.src"})
      ASSERT_EQ(kv::writeSrcFile(data + name, kv::SrcFileHeader::chromatogram(200, 50),
                                 std::vector<float>(200, 0.0f), r),
                kv::SrcStatus::Ok);
    tree->model().refresh({"p1"});
    tree->updateItems();
    // b.src is open beforehand and a.src is not, which gives the two cases the command has to tell
    // apart.
    ASSERT_TRUE(app.openDocumentFile(QString::fromStdString(data + "b.src"), true));

    tree->clearSelection();
    QTreeWidgetItem* a = tree->itemOf({"p1", "", "a.src"});
    QTreeWidgetItem* b = tree->itemOf({"p1", "", "b.src"});
    ASSERT_TRUE(a && b);
    // Making an item current can change the selection, so both rows are selected after it.
    tree->setCurrentItem(a);
    a->setSelected(true);
    b->setSelected(true);
    // The sample files' context menu runs it in the tree.
    plat::ui::CmdUi state;
    ASSERT_TRUE(tree->commands().update(Cmd::PrintChromReport, state));
    EXPECT_TRUE(state.enabled);
    tree->runCommand(Cmd::PrintChromReport);
    kvtest::pump();
    EXPECT_EQ(PrintingFrame::printed, (std::vector<std::pair<std::string, bool>>{
                                          {data + "a.src", true}, {data + "b.src", true}}));
    // The file opened for its report is closed again, while the one that was open before stays
    // open.
    EXPECT_EQ(app.findDocument(QString::fromStdString(data + "a.src")), nullptr);
    EXPECT_NE(app.findDocument(QString::fromStdString(data + "b.src")), nullptr);
  }
  // The factories are global, so they are cleared for later tests, after the program that used
  // them has gone.
  templateFactories().frames.clear();
}

TEST_F(ProjectTreeInProgram, ConditionsAndMethodsGoIntoTheWorkspaceLibraries) {
  CZeloApp app;
  ASSERT_TRUE(app.InitInstance({"hide"}));
  CMainFrame* frame = app.mainWnd();
  auto* conditions = dynamic_cast<CInstView*>(frame->workspaceView(CMainFrame::InstTab));
  auto* methods = dynamic_cast<CAnalysisView*>(frame->workspaceView(CMainFrame::AnalysisTab));
  kv::AnalysisRecord r = project("p1");
  r.InstCond.setCondName("cond of p1");
  // 0.75 has an exact binary form, so the stored value can later be compared with plain equality.
  r.InstCond.FlowA = 0.75f;
  CProjectView* tree = treeWith(app, r);
  ASSERT_TRUE(tree && conditions && methods);
  tree->setCurrentItem(tree->FindProjectItem("p1"));
  tree->FindProjectItem("p1")->setSelected(true);

  for (const Cmd id : {Cmd::ExportInstCond, Cmd::ExportMethod}) {
    // The command opens a modal dialog and does not return until it closes. The timer is therefore
    // set beforehand and fires inside the dialog's own event loop, where it types the name and
    // accepts.
    QTimer::singleShot(0, [] {
      auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dlg, nullptr);
      dlg->findChild<QLineEdit*>()->setText(QStringLiteral("from p1"));
      dlg->accept();
    });
    tree->runCommand(id);
  }
  kv::InstCondRecord stored;
  // The entry is found under the name typed in the dialog, not under the condition's own name, and
  // the flow of 0.75 shows that the project's values came along.
  ASSERT_TRUE(conditions->FindInstCond("from p1", &stored));
  EXPECT_EQ(stored.FlowA, 0.75f);
  EXPECT_TRUE(methods->FindMethod("from p1", nullptr));
}

}  // namespace
