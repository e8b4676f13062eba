// The condition library inside the program: the third workspace tab holds its tree, the Project
// menu's entries reach it, and the condition windows find the library through the program.
#include <gtest/gtest.h>

#include <QMenuBar>
#include <QTabWidget>

#include "app/main_frame.h"
#include "app/zelo_app.h"
#include "audit/audit_log.h"
#include "instcond/ui/condition_host.h"
#include "instcond/ui/inst_sheet.h"
#include "instcond/ui/inst_view.h"
#include "tests/app/quiet_link.h"
#include "tests/ui/menu_clicks.h"
#include "tests/ui/qt_test_env.h"

using plat::ui::Cmd;

namespace {

// Accepts each record and keeps none, so the program's audit calls succeed without a real log
// behind them.
class NoAudit : public kv::AuditSink {
 public:
  bool WriteAuditRecord(std::string_view, int, int) override { return true; }
};

class ConditionLibraryInProgram : public ::testing::Test {
 protected:
  // Both hooks are in place before a test starts the program, whose frame then gets a quiet link
  // instead of an instrument.
  ConditionLibraryInProgram() {
    CZeloApp::frameWiring() = [](CMainFrame& f) {
      f.setInstrumentLink(std::make_unique<kvtest::QuietLink>());
    };
    kv::auditLog().setSink(&audit_);
  }
  ~ConditionLibraryInProgram() override {
    CZeloApp::frameWiring() = nullptr;
    // The log holds only a pointer to `audit_`, so it must let go before that member is destroyed.
    kv::auditLog().setSink(nullptr);
    kvtest::pump();
  }

  kvtest::Sandbox box_;
  NoAudit audit_;
};

TEST_F(ConditionLibraryInProgram, TheProjectMenuAddsAConditionToTheTree) {
  CZeloApp app;
  ASSERT_TRUE(app.InitInstance({"hide"}));
  CMainFrame* frame = app.mainWnd();
  auto* tree = dynamic_cast<CInstView*>(frame->workspaceView(CMainFrame::InstTab));
  ASSERT_TRUE(tree);
  // The same object, not a copy: what the tree adds is what the condition windows find.
  EXPECT_EQ(kv::hostLibrary(), &tree->library());
  // Stands in for the modal run of the sheet, filling in the name and pressing OK itself. It must
  // be set before the menu click, which would otherwise wait for a user.
  tree->runSheet = [](CInstSheet& sheet) {
    sheet.show();
    sheet.conditionPage().setText(CVuInstPage::Control::Name, QStringLiteral("Methanol"));
    sheet.pressOk();
    return sheet.result();
  };
  frame->show();
  ASSERT_TRUE(kvtest::clickMenuBarItem(frame->menuBar(), Cmd::AddInstCond));
  // Asserted first, because topLevelItem(0) is null on an empty tree.
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Methanol"));
  EXPECT_TRUE(tree->FindInstCond("Methanol", nullptr));
}

}  // namespace
