// The project tree inside the program: the File and Project menus and F5 reach it through the
// main frame, and its menu offers what another part handles only while something takes it.
#include <gtest/gtest.h>

#include <fstream>

#include "app/main_frame.h"
#include "app/zelo_app.h"
#include "audit/audit_log.h"
#include "project/ui/project_view.h"
#include "tests/app/quiet_link.h"
#include "tests/ui/qt_test_env.h"

using plat::ui::Cmd;

namespace {

class NoAudit : public kv::AuditSink {
 public:
  bool WriteAuditRecord(std::string_view, int, int) override { return true; }
};

class ProjectTreeInProgram : public ::testing::Test {
 protected:
  ProjectTreeInProgram() {
    CZeloApp::frameWiring() = [](CMainFrame& f) {
      f.setInstrumentLink(std::make_unique<kvtest::QuietLink>());
    };
    kv::auditLog().setSink(&audit_);
  }
  ~ProjectTreeInProgram() override {
    CZeloApp::frameWiring() = nullptr;
    kv::auditLog().setSink(nullptr);
    kvtest::pump();
  }

  kvtest::Sandbox box_;
  NoAudit audit_;
};

TEST_F(ProjectTreeInProgram, MenusAndF5ReachTheTree) {
  CZeloApp app;
  ASSERT_TRUE(app.InitInstance({"hide"}));
  CMainFrame* frame = app.mainWnd();
  auto* tree = dynamic_cast<CProjectView*>(frame->workspaceView(CMainFrame::ProjectTab));
  ASSERT_TRUE(tree);
  kv::AnalysisRecord r;
  r.setProjectName("p1");
  ASSERT_EQ(tree->store().StoreProjectRecord(r), kv::StoreStatus::Ok);
  tree->model().sync();
  tree->updateItems();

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
  std::ofstream(data + "/p1/late.src") << "run";
  tree->setCurrentItem(tree->FindProjectItem("p1"));
  EXPECT_TRUE(frame->route(Cmd::RefreshTree));
  EXPECT_TRUE(CWrkspView::FindChildItem(tree->FindProjectItem("p1"), "late.src"));
}

}  // namespace
