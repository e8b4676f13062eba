// A report window of the running program, offscreen, saved as a person saves it: Ctrl+S keeps
// an edited report under its name, "另存为" writes it under another and the window goes on
// with that file while the old one stays as it was; a template saved under another name is a
// new template, and a new template is named when it is first saved.
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QTest>

#include "app/main_frame.h"
#include "app/templates.h"
#include "app/zelo_app.h"
#include "plat/core/files.h"
#include "plat/ui/doc_template.h"
#include "plat/ui/document.h"
#include "plat/ui/file_dialog.h"
#include "plat/ui/tabbed_mdi.h"
#include "report/draw_shapes.h"
#include "report/ui/draw_rpt_view.h"
#include "report/ui/report_document.h"
#include "tests/app/quiet_link.h"
#include "tests/ui/menu_clicks.h"
#include "tests/ui/popup_watch.h"
#include "tests/ui/qt_test_env.h"

using namespace plat::ui;

namespace {

// What a report file holds, read back as the program reads it.
struct Stored {
  std::size_t objects = 0;
  int pages = 0;
};
std::optional<Stored> readReport(const QString& path) {
  const auto bytes = plat::fs::readFile(path.toStdString());
  if (!bytes) return std::nullopt;
  kv::CDrawRptDoc r;
  r.loadBytes(*bytes);
  return Stored{r.objects().size(), r.GetPageCount()};
}

class ReportWindow : public ::testing::Test {
 protected:
  ReportWindow() {
    CZeloApp::frameWiring() = [](CMainFrame& f) {
      f.setInstrumentLink(std::make_unique<kvtest::QuietLink>());
    };
    EXPECT_TRUE(app.InitInstance({}));
    main()->resize(1400, 900);
    main()->show();
    QApplication::setActiveWindow(main());
  }
  ~ReportWindow() override {
    setFileDialogHook(nullptr);
    app.ExitInstance();
    CZeloApp::frameWiring() = nullptr;
  }
  CMainFrame* main() { return app.mainWnd(); }

  // A report of two rectangles.
  QString writeReport(const QString& name) {
    kv::CDrawRptDoc r;
    r.AddObject(std::make_unique<kv::CDrawRect>(kv::RptRect{100, 200, 400, 300}));
    r.AddObject(std::make_unique<kv::CDrawRect>(kv::RptRect{100, 400, 400, 500}));
    const QString path = box.path() + "/" + name;
    EXPECT_TRUE(plat::fs::writeFileAtomic(path.toStdString(), r.saveBytes()));
    return path;
  }
  kv::CDrawRptView* openReport(const QString& path) {
    Document* doc = app.openDocumentFile(path);
    EXPECT_NE(doc, nullptr);
    auto* view = doc ? dynamic_cast<kv::CDrawRptView*>(main()->activeView()) : nullptr;
    if (view) view->resize(1000, 700);
    return view;
  }
  // Clicks the command's item in a menu of the menu bar (submenus included).
  void chooseFromMenuBar(Cmd id) {
    EXPECT_TRUE(kvtest::clickMenuBarItem(main()->menuBar(), id))
        << "no enabled menu item " << plat::commandName(id);
  }
  // A left click on the report at a point in page units.
  void clickPage(kv::CDrawRptView* view, kv::RptPoint p) {
    const kv::RptPoint c = view->PageToClient(p);
    QTest::mouseClick(view->canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(c.x, c.y));
  }
  // Picks an object with the mouse and deletes it with the Edit menu.
  void deleteObjectAt(kv::CDrawRptView* view, kv::RptPoint p) {
    clickPage(view, p);
    ASSERT_EQ(view->selection().size(), 1u);
    chooseFromMenuBar(Cmd::ID_EDIT_CLEAR);
  }
  void pressCtrlS() { QTest::keyClick(main(), Qt::Key_S, Qt::ControlModifier); }
  // The save dialog answers `path` and remembers what it was asked.
  void answerSaveDialog(const QString& path) {
    asked.clear();
    setFileDialogHook([this, path](const FileDialogRequest& r) {
      asked.push_back(r);
      return std::vector<QString>{path};
    });
  }
  QString tabText(Document* doc) { return doc->frame() ? doc->frame()->tabText() : QString(); }

  kvtest::Sandbox box;
  CZeloApp app;
  std::vector<FileDialogRequest> asked;
};

TEST_F(ReportWindow, CtrlSKeepsTheEditedReportAndSaveAsMovesTheWindowToANewFile) {
  const QString a = writeReport("a.rpt");
  kv::CDrawRptView* view = openReport(a);
  ASSERT_NE(view, nullptr);
  Document* doc = view->document();
  answerSaveDialog(box.path() + "/unexpected.rpt");

  deleteObjectAt(view, {250, 250});
  ASSERT_TRUE(doc->isModified());
  pressCtrlS();
  EXPECT_TRUE(asked.empty()) << "a report with a name is saved without a question";
  EXPECT_FALSE(doc->isModified());
  ASSERT_EQ(readReport(a)->objects, 1u);

  // A page more, then "另存为" under another name.
  kvtest::PopupWatch menu(Cmd::AddReportPage);
  QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(50, 50),
                      view->canvas()->mapToGlobal(QPoint(50, 50)));
  QApplication::sendEvent(view->canvas(), &e);
  ASSERT_TRUE(menu.chose());
  const QString b = box.path() + "/b.rpt";
  answerSaveDialog(b);
  chooseFromMenuBar(Cmd::FileSaveAs);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(asked[0].filters.join(' ').contains(QStringLiteral("*.rpt")));
  EXPECT_EQ(asked[0].folder, QFileInfo(a).absolutePath()) << "it starts beside the report";
  const auto saved = readReport(b);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->objects, 1u);
  EXPECT_EQ(saved->pages, 2);
  EXPECT_EQ(readReport(a)->pages, 1) << "the old report stays as it was";
  EXPECT_EQ(doc->pathName(), App::canonicalPath(b));
  EXPECT_EQ(tabText(doc), QStringLiteral("b.rpt"));
  EXPECT_TRUE(app.isFileOpen(App::canonicalPath(b)));
  EXPECT_FALSE(app.isFileOpen(App::canonicalPath(a)));

  // The next Ctrl+S goes to the new file.
  deleteObjectAt(view, {250, 450});
  pressCtrlS();
  EXPECT_EQ(readReport(b)->objects, 0u);
  EXPECT_EQ(readReport(a)->objects, 1u);
}

TEST_F(ReportWindow, ATemplateSavedUnderAnotherNameIsANewTemplate) {
  const QString t = writeReport("layout.pan");
  kv::CDrawRptView* view = openReport(t);
  ASSERT_NE(view, nullptr);
  deleteObjectAt(view, {250, 250});
  const QString copy = box.path() + "/layout2.pan";
  answerSaveDialog(copy);
  chooseFromMenuBar(Cmd::FileSaveAs);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(asked[0].filters.join(' ').contains(QStringLiteral("*.pan")));
  EXPECT_EQ(readReport(copy)->objects, 1u);
  EXPECT_EQ(readReport(t)->objects, 2u) << "the template it came from is unchanged";
  EXPECT_EQ(view->document()->pathName(), App::canonicalPath(copy));

  // A new template from the Tools menu is named when it is first saved.
  chooseFromMenuBar(Cmd::NewReportTemplate);
  auto* fresh = dynamic_cast<kv::CDrawRptView*>(main()->activeView());
  ASSERT_NE(fresh, nullptr);
  ASSERT_NE(fresh, view);
  EXPECT_TRUE(fresh->document()->pathName().isEmpty());
  const QString named = box.path() + "/new.pan";
  answerSaveDialog(named);
  pressCtrlS();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(asked[0].filters.join(' ').contains(QStringLiteral("*.pan")));
  ASSERT_TRUE(readReport(named));
  EXPECT_EQ(fresh->document()->pathName(), App::canonicalPath(named));
  EXPECT_EQ(tabText(fresh->document()), QStringLiteral("new.pan"));
}

// Two windows on one file would overwrite each other's work: Save As over a file that another
// window shows is refused with a message.
TEST_F(ReportWindow, SaveAsOverAFileOpenInAnotherWindowIsRefused) {
  const QString a = writeReport("a.rpt");
  const QString b = writeReport("b.rpt");
  ASSERT_NE(openReport(a), nullptr);
  kv::CDrawRptView* view = openReport(b);
  ASSERT_NE(view, nullptr);
  deleteObjectAt(view, {250, 250});
  box.prompter().clear();
  answerSaveDialog(a);
  chooseFromMenuBar(Cmd::FileSaveAs);
  ASSERT_EQ(box.prompter().boxes().size(), 1u);
  EXPECT_TRUE(box.prompter().boxes()[0].text.contains(QStringLiteral("另一个窗口")));
  EXPECT_EQ(readReport(a)->objects, 2u);
  EXPECT_EQ(view->document()->pathName(), App::canonicalPath(b));
  EXPECT_TRUE(view->document()->isModified());
}

TEST_F(ReportWindow, ACancelledSaveAsChangesNothing) {
  const QString a = writeReport("a.rpt");
  kv::CDrawRptView* view = openReport(a);
  ASSERT_NE(view, nullptr);
  deleteObjectAt(view, {250, 250});
  setFileDialogHook([](const FileDialogRequest&) { return std::vector<QString>{}; });
  chooseFromMenuBar(Cmd::FileSaveAs);
  EXPECT_TRUE(view->document()->isModified());
  EXPECT_EQ(view->document()->pathName(), App::canonicalPath(a));
  EXPECT_EQ(readReport(a)->objects, 2u);
}

}  // namespace

// Print setup on a machine without a printer says why nothing opens.
TEST_F(ReportWindow, PrintSetupWithoutAPrinterSaysSo) {
  if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "this machine has a printer";
  box.prompter().clear();
  chooseFromMenuBar(Cmd::FilePrintSetup);
  ASSERT_EQ(box.prompter().boxes().size(), 1u);
  EXPECT_EQ(box.prompter().boxes()[0].text, QStringLiteral("没有可用的打印机。"));
}
