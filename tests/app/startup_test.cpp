// Start-up: templates and the Open dialog, the main window's bars, hide/print/quit and the
// desktop registration.
#include <gtest/gtest.h>

#include "data/src_file.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <signal.h>

#include <cerrno>
#include <cstring>

#include "app/about_dialog.h"
#include "app/end_signals.h"
#include "audit/audit_log.h"
#include "app/instrument_link.h"
#include "app/main_frame.h"
#include "app/templates.h"
#include "app/zelo_app.h"
#include "plat/core/settings.h"
#include "plat/ui/child_frame.h"
#include "plat/ui/document.h"
#include "plat/ui/file_dialog.h"
#include "plat/ui/status_bar.h"
#include "plat/ui/tabbed_mdi.h"
#include "plat/ui/view.h"
#include "tests/ui/qt_test_env.h"
#include "report/report_doc.h"

using namespace plat::ui;

namespace {

// Start-up is checked by running CZeloApp::InitInstance with command-line words and then reading
// its windows, exit code and audit trail. The fixture hooks a fake instrument link and a fake
// audit sink into the program, and both write into one LinkLog, which outlives every application
// object a test creates. The hooks are process-wide, so they must be set before InitInstance and
// removed before the log goes. Tests that print also swap in ReportFrame, whose static members
// carry its records past the end of the frame.
struct LinkLog {
  int opens = 0, port = 0, type = 0;
  std::vector<std::string> audit;
};

// Opening succeeds without touching a port, and the request is noted in the shared log. isOpen()
// looks at the log's counter, which close() leaves alone, so it stays true after the first open,
// even for another FakeLink on the same log.
class FakeLink : public InstrumentLink {
 public:
  explicit FakeLink(LinkLog& l) : log_(l) {}
  bool open(int port, int type) override {
    ++log_.opens;
    log_.port = port;
    log_.type = type;
    return true;
  }
  void close() override {}
  bool isOpen() const override { return log_.opens > 0; }

 private:
  LinkLog& log_;
};

class FakeAudit : public kv::AuditSink {
 public:
  explicit FakeAudit(LinkLog& l) : log_(l) {}
  bool WriteAuditRecord(std::string_view text, int, int) override {
    // Records arrive in GBK; converting them lets tests compare with plain UTF-8 literals.
    log_.audit.push_back(plat::gbkToUtf8(text));
    return true;
  }

 private:
  LinkLog& log_;
};

// A chromatogram frame that records the reports it is asked for.
class ReportFrame : public ChildFrame {
 public:
  explicit ReportFrame(Document* doc) : ChildFrame(doc) {
    // The handler's return value is the answer to the sender: 1 for a printed report, 0 for a
    // failed one. The request is recorded before that, so failed reports count as well.
    messages().on<Msg::AUTOREPORT>([this](bool print) {
      reports.push_back(print);
      if (changeDocument && document()) document()->setModified();
      return printed ? 1 : 0;
    });
  }
  // Static, because the program creates and destroys the frames itself and tests read these
  // afterwards. The fixture clears just this list; a test that changes the two flags below must
  // put them back.
  static inline std::vector<std::intptr_t> reports;
  static inline bool changeDocument = false;
  static inline bool printed = true;  // the answer: made and printed
};

// The start-up packet opens the first acquisition window, which the audit trail notes.
const std::string kDetectorWindowLine = "检测器窗口，lKey=1112, lSize=0";

class StartupTest : public ::testing::Test {
 protected:
  StartupTest() {
    // Runs for a main frame during start-up and replaces its link, so it has to be in place before
    // InitInstance. It captures this fixture and must not outlive it.
    CZeloApp::frameWiring() = [this](CMainFrame& f) {
      f.setInstrumentLink(std::make_unique<FakeLink>(log));
    };
    kv::auditLog().setSink(&audit);
    ReportFrame::reports.clear();
  }
  // The hooks refer to log and audit, which are destroyed after this body, so they are taken out
  // here. The final pump handles events still queued while the sandbox exists.
  ~StartupTest() override {
    CZeloApp::frameWiring() = nullptr;
    kv::auditLog().setSink(nullptr);
    templateFactories().frames.clear();
    setFileDialogHook(nullptr);
    kvtest::pump();
  }
  // Creates a file in the sandbox with content chosen by its ending and returns its path. The .src
  // ending is matched in either case, so "A.SRC" is a real chromatogram too; other unknown endings
  // get a single "x".
  QString file(const QString& name) {
    QFile f(box.path() + "/" + name);
    f.open(QIODevice::WriteOnly);
    // Report files are read for real: an empty report.
    if (name.endsWith(".rpt") || name.endsWith(".pan")) {
      f.write(QByteArray::fromStdString(kv::CDrawRptDoc().saveBytes()));
    } else if (name.endsWith(".src", Qt::CaseInsensitive)) {
      // Chromatograms are checked as they open: a short flat run.
      f.close();
      // The sample count must agree with the 200 given to the header. The file was closed first
      // because writeSrcFile opens it again by name.
      const std::vector<float> samples(200, 0.0f);
      kv::writeSrcFile(f.fileName().toStdString(), kv::SrcFileHeader::chromatogram(200, 50),
                       samples, kv::AnalysisRecord{});
    } else
      f.write("x");
    return f.fileName();
  }
  static std::vector<int> ids(const std::vector<DocTemplate*>& ts) {
    std::vector<int> out;
    for (auto* t : ts) out.push_back(t->id());
    return out;
  }

  kvtest::Sandbox box;
  // Declared before audit, which keeps a reference to it; members are destroyed in reverse order,
  // so the log goes last of the two.
  LinkLog log;
  FakeAudit audit{log};
};

TEST_F(StartupTest, TemplatesInOrderAndTheOpenDialogFilters) {
  CZeloApp app;
  ASSERT_TRUE(app.InitInstance({"hide"}));
  EXPECT_EQ(ids(app.allTemplates()),
            (std::vector<int>{2000, 2001, 2108, 2002, 352, 130, 350, 193, 2004}));
  // Template 130 exists but is not registered; the order of the others is unchanged.
  EXPECT_EQ(ids(app.registeredTemplates()),
            (std::vector<int>{2000, 2001, 2108, 2002, 352, 350, 193, 2004}));
  EXPECT_EQ(app.templateById(2000)->docString(DocTemplate::RegFileTypeId),
            "Varnek6610.SRC.Document");
  EXPECT_EQ(app.templateById(2108)->docString(DocTemplate::WindowTitle), "");

  FileDialogRequest asked;
  const QString a = file("a.src"), b = file("b.rpt"), c = file("c.pan");
  // Stands in for the dialog: it keeps a copy of the request for the checks below and answers with
  // three files, so a single OnFileOpen call opens one document in each of three templates.
  setFileDialogHook([&](const FileDialogRequest& r) {
    asked = r;
    return std::vector<QString>{a, b, c};
  });
  app.OnFileOpen();
  EXPECT_EQ(asked.title, QStringLiteral("打开"));
  EXPECT_EQ(asked.filters, (QStringList{"谱图文件(*.src)", "报表文件(*.rpt)", "报表模板文件(*.pan)",
                                        "多重谱图文件(*.msr)", "拟合谱图文件(*.osr)",
                                        "日志文件(*.aud)", "所有文件 (*.*)"}));
  EXPECT_EQ(asked.defaultExt, "src");
  EXPECT_TRUE(asked.flags & FileDialogFlags::MultiSelect);
  EXPECT_EQ(app.templateById(2000)->documents().size(), 1u);
  EXPECT_EQ(app.templateById(2001)->documents().size(), 1u);
  EXPECT_EQ(app.templateById(2108)->documents().size(), 1u);
  // The lookup is given the canonical form of the path, not the raw one.
  EXPECT_TRUE(app.IsFileOpen(App::canonicalPath(b)));

  // Close all: documents go, the acquisition window stays.
  app.OnCloseAllDocuments();
  EXPECT_TRUE(app.templateById(2000)->documents().empty());
  // The acquisition window exists even though this start was hidden.
  EXPECT_EQ(app.templateById(350)->documents().size(), 1u);
}

TEST_F(StartupTest, MainWindowBarsPanesAndCaption) {
  // Stored before InitInstance, because the attenuation bar is built during start-up and is left
  // null when AtteUsed is 0.
  plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Create)
      ->setDword("AtteUsed", 1);
  CZeloApp app;
  ASSERT_TRUE(app.InitInstance({"channel2"}));
  CMainFrame* f = app.mainWnd();
  EXPECT_TRUE(f->isVisible());
  EXPECT_TRUE(f->isMaximized());
  EXPECT_EQ(f->windowTitle(), QStringLiteral("KV7400液相色谱工作站 - 通道2"));
  EXPECT_EQ(app.GetChannelNo(), 2);
  ASSERT_EQ(f->workspaceTabs()->count(), 3);
  EXPECT_EQ(f->workspaceTabs()->tabText(0), QStringLiteral("项目"));
  EXPECT_EQ(f->workspaceTabs()->tabText(2), QStringLiteral("仪器"));
  EXPECT_EQ(f->workspaceBar()->width() > 0, true);
  EXPECT_EQ(f->statusPanes()->paneCount(), 7);
  EXPECT_EQ(f->statusPanes()->paneText(1), QStringLiteral("路径:"));
  const auto acts = f->mainToolbar()->actions();
  // Separators count as actions, so the indexes below include them; index 7 is one.
  ASSERT_EQ(acts.size(), 27);
  EXPECT_EQ(acts[13]->text(), QStringLiteral(" 开始"));
  EXPECT_EQ(acts[26]->text(), QStringLiteral("连接"));
  EXPECT_TRUE(acts[7]->isSeparator());
  EXPECT_FALSE(f->reportToolbar()->isVisible());
  ASSERT_NE(f->atteBar(), nullptr);
  EXPECT_FALSE(f->atteBar()->isVisible());
  EXPECT_EQ(f->atteSpin()->minimum(), -6);
  EXPECT_EQ(f->atteSpin()->maximum(), 12);
  // The start-up packet opened the first acquisition window.
  ASSERT_EQ(f->mdi()->children().size(), 1u);
  EXPECT_EQ(f->mdi()->activeChild()->document()->docTemplate()->id(), 350);
  EXPECT_EQ(f->mdi()->activeChild()->document()->title(), QStringLiteral("UVD1"));
  // The link opened with the stored port and type; the start is in the audit trail.
  EXPECT_EQ(log.opens, 1);
  // Nothing was stored for the port and type, so these are the defaults 1 and 32.
  EXPECT_EQ(log.port, 1);
  EXPECT_EQ(log.type, 32);
  EXPECT_EQ(log.audit, (std::vector<std::string>{"启动工作站", kDetectorWindowLine}));

  // View options start at 0x1C6 and toggle; ViewChromBars swaps the two chromatogram bars.
  EXPECT_EQ(app.viewOptions(), 0x1C6u);
  EXPECT_TRUE(f->route(Cmd::ViewPeakNumber));
  // The command flips bit 1: 0x1C6 without 0x002 is 0x1C4.
  EXPECT_EQ(app.viewOptions(), 0x1C4u);
  // An optional holding false means the command reports a check state and it is off; an empty
  // optional would not compare equal.
  EXPECT_EQ(f->queryCommand(Cmd::ViewPeakNumber).checked, std::optional<bool>(false));
  EXPECT_TRUE(f->chromToolbar()->isVisible());
  f->route(Cmd::ViewChromBars);
  EXPECT_FALSE(f->chromToolbar()->isVisible());
  EXPECT_TRUE(f->reportToolbar()->isVisible());
  f->route(Cmd::ViewWorkspace);
  EXPECT_FALSE(f->workspaceBar()->isVisible());
  EXPECT_EQ(f->queryCommand(Cmd::ViewWorkspace).checked, std::optional<bool>(false));
  EXPECT_EQ(f->m_nChannelMask, 2);
  f->setLinkIndicator(false);
  EXPECT_FALSE(f->linkIndicator());
  // Messages with a receiver here answer; those without one change nothing.
  MessageTarget* target = f;
  // Sets the counter to 9 so that the reset to 1 below is a visible change.
  f->fileNamer().setCounter(0, 5, 9);
  EXPECT_EQ(sendMsg<Msg::RESETSEQ>(target), 1);
  EXPECT_EQ(f->fileNamer().counter(0, 5), 1);
  EXPECT_EQ(sendMsg<Msg::LOADSAMPLEQUEUE>(target), 1);
  EXPECT_EQ(sendMsg<Msg::ACQSTARTED>(target), 0);
  EXPECT_EQ(sendMsg<Msg::ACQCHANNEL>(target, 1), 0);
  EXPECT_EQ(sendMsg<Msg::ENDINPLACEEDIT>(target), 0);
  EXPECT_EQ(sendMsg<Msg::SHEETNOP>(target), 0);
  // The start-up window is still the single child, so none of the messages above opened another.
  EXPECT_EQ(f->mdi()->children().size(), 1u);
  EXPECT_EQ(f->GetInjectTypeLetter(0), 'B');
  EXPECT_EQ(f->GetInjectTypeLetter(1), 'S');
}

TEST_F(StartupTest, HiddenOrCommModeKeepThePortClosed) {
  {
    CZeloApp app;
    ASSERT_TRUE(app.InitInstance({"-hide"}));
    EXPECT_FALSE(app.mainWnd()->isVisible());
    EXPECT_EQ(app.mainWnd()->atteBar(), nullptr) << "AtteUsed 0: no attenuation bar";
  }
  // Stored after the first run has ended, so each run has one reason of its own for leaving the
  // port closed: the hidden start, then CommMode.
  plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Create)
      ->setDword("CommMode", 1);
  {
    CZeloApp app;
    ASSERT_TRUE(app.InitInstance({}));
  }
  // The log spans both applications, so zero covers both runs.
  EXPECT_EQ(log.opens, 0);
}

TEST_F(StartupTest, PrintReportsOnlyFromAChromatogramWindowThenEnds) {
  // Replaces the window made for chromatogram documents. The factory returns a raw pointer,
  // handing the new frame to the caller, and the fixture's destructor empties this table.
  templateFactories().frames[kTemplateSource] = [](Document& d) {
    auto* f = new ReportFrame(&d);
    f->setView(new View);
    return f;
  };
  // Report windows get the recording frame too. Without this, a request wrongly sent to one would
  // leave no trace and the count below would prove nothing.
  templateFactories().frames[kTemplateReport] = templateFactories().frames[kTemplateSource];
  {
    CZeloApp app;
    // False tells the caller not to enter the event loop; the outcome of printing is in
    // exitCode().
    EXPECT_FALSE(app.InitInstance({"print", file("run.src")}));
    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_FALSE(app.mainWnd()->isVisible());
    EXPECT_EQ(app.templateById(350)->documents().size(), 0u)
        << "no acquisition window after printing";
  }
  // The single entry is 1, the print flag passed with the message.
  EXPECT_EQ(ReportFrame::reports, std::vector<std::intptr_t>{1});
  {
    CZeloApp app;
    EXPECT_FALSE(app.InitInstance({"/print", file("r.rpt")}));
    EXPECT_EQ(app.exitCode(), 1) << "nothing was printed";
  }
  EXPECT_EQ(ReportFrame::reports.size(), 1u) << "a report window is not asked";
  EXPECT_NE(std::find(log.audit.begin(), log.audit.end(),
                      "没有打印：只有谱图文件（.src）能打印它的报告。"),
            log.audit.end());
  // A chromatogram whose report did not print ends the run with exit code 1 too.
  ReportFrame::printed = false;
  {
    CZeloApp app;
    EXPECT_FALSE(app.InitInstance({"print", file("run.src")}));
    EXPECT_EQ(app.exitCode(), 1);
  }
  ReportFrame::printed = true;
  // The failed report was still requested, so the second run adds an entry.
  EXPECT_EQ(ReportFrame::reports.size(), 2u);
}

TEST_F(StartupTest, PrintOfAChangedChromatogramClosesWithoutAQuestion) {
  templateFactories().frames[kTemplateSource] = [](Document& d) {
    auto* f = new ReportFrame(&d);
    f->setView(new View);
    return f;
  };
  ReportFrame::changeDocument = true;  // building the report changes the chromatogram
  const QString run = file("run.src");
  {
    CZeloApp app;
    EXPECT_FALSE(app.InitInstance({"print", run}));
    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_FALSE(app.mainWnd()->isVisible());
  }
  // Static state, reset so that later tests get frames that leave their documents unchanged.
  ReportFrame::changeDocument = false;
  EXPECT_EQ(ReportFrame::reports, std::vector<std::intptr_t>{1});
  EXPECT_TRUE(box.prompter().boxes().empty());
  // Comparing the whole trail also shows that closing was recorded once and that no detector
  // window was opened.
  EXPECT_EQ(log.audit, (std::vector<std::string>{"启动工作站", "打开文件：" + run.toStdString(),
                                                 "退出工作站"}));
}

// An end signal at any time: while the running workstation waits in a dialog, SIGTERM cancels
// the dialog and closes the program in order, its event loop ending.
TEST_F(StartupTest, AnEndSignalClosesTheRunningProgramThroughAnOpenDialog) {
  CZeloApp app;
  ASSERT_TRUE(installEndSignals(app));
  ASSERT_TRUE(app.InitInstance({}));
  bool dialogReturned = false;
  // A zero timer fires once the main event loop runs. The dialog then starts a nested loop, and
  // the inner timer raises the signal 50 ms later from inside it, which is the situation under
  // test.
  QTimer::singleShot(0, [&] {
    QDialog dlg(app.mainWnd());
    QTimer::singleShot(50, [] { ::raise(SIGTERM); });
    dlg.exec();
    dialogReturned = true;
  });
  QTimer guard;  // a program that runs on fails the test instead of hanging it
  guard.setSingleShot(true);
  // Exit code 2 sets a timeout apart from an orderly end, which returns 0.
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(2); });
  guard.start(10000);
  const int rc = QApplication::exec();
  removeEndSignals();
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(app.endRequested());
  // The nested loop has to return before the outer one can, so the dialog must have been cancelled
  // rather than left waiting.
  EXPECT_TRUE(dialogReturned);
  EXPECT_FALSE(app.mainWnd()->isVisible());
  ASSERT_FALSE(log.audit.empty());
  EXPECT_EQ(log.audit.back(), "退出工作站");
  app.ExitInstance();
}

// Closing asks about changed documents; the closing record is written only when the program
// really goes, and only once.
// Every attempt to close is recorded before anything is asked, also one the analyst then
// cancels; a frame that goes without a close asked records its end once.
TEST_F(StartupTest, EveryClosingAttemptIsRecordedBeforeTheQuestions) {
  const QString run = file("run.src");
  std::vector<std::string> expected;
  {
    CZeloApp app;
    ASSERT_TRUE(app.InitInstance({run}));
    // The file is opened and its result computed before the detector window appears, and the trail
    // keeps that order.
    expected = {"启动工作站", "打开文件：" + run.toStdString(),
                "Compute Analysis Result[" + run.toStdString() + "]", kDetectorWindowLine};
    app.templateById(kTemplateSource)->documents().front()->setModified();
    // Answers are queued before the close that asks for them; Cancel makes close() return false.
    box.prompter().push(IDCANCEL);
    EXPECT_FALSE(app.mainWnd()->close());
    ASSERT_EQ(box.prompter().boxes().size(), 1u);
    expected.push_back("退出工作站");
    EXPECT_EQ(log.audit, expected) << "a Cancel keeps it running, the attempt recorded";
    box.prompter().push(IDNO);
    EXPECT_TRUE(app.mainWnd()->close());
    // The frame has already recorded its close, so this call must add nothing: the trail ends with
    // two closing records, one per attempt.
    app.ExitInstance();
    expected.push_back("退出工作站");
    EXPECT_EQ(log.audit, expected);
  }
  log.audit.clear();
  {
    CZeloApp app;
    ASSERT_TRUE(app.InitInstance({}));
    // No close was asked for here, so the record has to come from the frame going away. It is
    // counted after the block, when the application is destroyed as well.
    app.ExitInstance();
  }
  EXPECT_EQ(std::count(log.audit.begin(), log.audit.end(), "退出工作站"), 1);
}

// A normal start with a file that does not open shows one message that says why.
TEST_F(StartupTest, ACommandLineFileThatDoesNotOpenIsExplainedOnce) {
  // A directory with a chromatogram's ending exists but cannot be read as a file, which yields the
  // EISDIR text in the second case.
  const QString dir = box.path() + "/folder.src";
  ASSERT_TRUE(QDir().mkpath(dir));
  const struct {
    QString path;
    QString reason;
  } cases[] = {
      {box.path() + "/missing.src", QStringLiteral("文件不存在。")},
      {dir, QStringLiteral("文件无法读取（") + QString::fromLocal8Bit(std::strerror(EISDIR))},
      {file("notes.txt"), QStringLiteral("文件格式不正确。")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    // The sandbox serves all three cases, so earlier message boxes are removed before counting.
    box.prompter().clear();
    CZeloApp app;
    // The program still starts; a file that fails to open does not end a normal run.
    EXPECT_TRUE(app.InitInstance({c.path}));
    ASSERT_EQ(box.prompter().boxes().size(), 1u);
    const QString text = box.prompter().boxes()[0].text;
    EXPECT_TRUE(text.startsWith(c.reason)) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QLatin1Char('\n') + c.path)) << text.toStdString();
  }
}

// "print" and "hide" with such a file end at once with exit code 1; the reason is in the trail.
TEST_F(StartupTest, AnUnattendedStartWithAFileThatDoesNotOpenFails) {
  for (const char* mode : {"print", "hide"}) {
    SCOPED_TRACE(mode);
    log.audit.clear();
    const QString missing = box.path() + "/missing.src";
    CZeloApp app;
    EXPECT_FALSE(app.InitInstance({mode, missing}));
    EXPECT_EQ(app.exitCode(), 1);
    EXPECT_TRUE(box.prompter().boxes().empty());
    // The trail joins reason and path with a blank, where the message box uses a line break. No
    // detector window line appears, since the run ends before that window opens.
    EXPECT_EQ(log.audit, (std::vector<std::string>{
                             "启动工作站", "文件不存在。 " + missing.toStdString(), "退出工作站"}));
  }
}

TEST_F(StartupTest, FileTypesRegisterAndUnregisterUnderTheUsersDataFolder) {
  FileTypeRegistration reg;
  {
    CZeloApp app;
    EXPECT_FALSE(app.InitInstance({"filetypereg", "quit"}));
    EXPECT_EQ(app.mainWnd(), nullptr);
    // Copied out because the application ends with this block, while the paths are needed for the
    // checks here and after unregistering.
    reg = app.fileTypeRegistration();
  }
  // The data folder lies inside the sandbox, so the user's real registrations stay untouched.
  EXPECT_TRUE(reg.dataHome.startsWith(box.path()));
  ASSERT_EQ(reg.kinds.size(), 5u);
  EXPECT_EQ(reg.kinds[2].extension, ".pan");
  for (const QString& f : registrationFiles(reg)) EXPECT_TRUE(QFile::exists(f)) << f.toStdString();
  QFile desktop(reg.dataHome + "/applications/kv7400.desktop");
  ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(desktop.readAll());
  // %F is the desktop entry code for a list of files, so several selected files reach one start of
  // the program.
  EXPECT_TRUE(text.contains(" shellopen %F\n"));
  EXPECT_TRUE(text.contains(
      "MimeType=application/x-kv7400-src;application/x-kv7400-rpt;application/x-kv7400-pan;"
      "application/x-kv7400-msr;application/x-kv7400-osr;"));
  QFile xml(reg.dataHome + "/mime/packages/kv7400.xml");
  ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
  EXPECT_TRUE(xml.readAll().contains("<glob pattern=\"*.osr\"/>"));
  {
    CZeloApp app;
    EXPECT_FALSE(app.InitInstance({"/filetypeunreg", "-quit"}));
  }
  // The same list of paths as before is checked, so a file left behind by unregistering would show
  // up.
  for (const QString& f : registrationFiles(reg)) EXPECT_FALSE(QFile::exists(f)) << f.toStdString();
}

// The first acquisition window opens behind a file named on the command line: the file's
// window is the one in front, its tab the current one.
TEST_F(StartupTest, TheCommandLineFileStaysInFront) {
  CZeloApp app;
  const QString run = file("run.src");
  ASSERT_TRUE(app.InitInstance({run}));
  CMainFrame* f = app.mainWnd();
  // Makes sure the acquisition window really opened; without it the file's window would be in
  // front for lack of a rival.
  ASSERT_EQ(app.templateById(kTemplateAcquisition)->documents().size(), 1u);
  const std::vector<ChildFrame*> frames = f->mdi()->children();
  ASSERT_EQ(frames.size(), 2u);
  ChildFrame* active = f->mdi()->activeChild();
  ASSERT_NE(active, nullptr);
  EXPECT_EQ(active->document()->docTemplate()->id(), kTemplateSource);
  EXPECT_EQ(f->activeChild(), active);
  auto* tabs = f->mdi()->findChild<QTabBar*>();
  ASSERT_NE(tabs, nullptr);
  ASSERT_GE(tabs->currentIndex(), 0);
  // Tabs and child frames run in the same order, so the tab index selects the frame. The index was
  // checked to be non-negative before the cast to an unsigned type.
  EXPECT_EQ(frames[static_cast<std::size_t>(tabs->currentIndex())], active);
  EXPECT_EQ(f->statusPanes()->paneText(2), active->document()->pathName());
}

TEST_F(StartupTest, RecentFilesOpenByTheirLowerCaseExtension) {
  CZeloApp app;
  ASSERT_TRUE(app.InitInstance({"hide"}));
  const QString upper = file("A.SRC"), lower = file("b.src");
  app.addRecentFile(upper);
  app.OnOpenRecentFile(Cmd::RecentFile1);
  EXPECT_TRUE(app.templateById(2000)->documents().empty()) << "\"SRC\" is not opened";
  app.addRecentFile(lower);
  // The newest file takes the first place in the list, so the same command now means b.src and no
  // longer A.SRC.
  app.OnOpenRecentFile(Cmd::RecentFile1);
  EXPECT_EQ(app.templateById(2000)->documents().size(), 1u);
}

TEST_F(StartupTest, AboutTextCarriesCheckCodeAndBuildDate) {
  // The check code is printed in lower-case hexadecimal, and month and day are padded to two
  // digits: 3 and 4 become 03-04.
  EXPECT_EQ(CAboutDlg::versionText(0x1a2b, 2026, 3, 4),
            QStringLiteral("液相色谱KV7400数据工作站 Version 1.3, 检验码:0x1a2b (2026-03-04) "));
  int y = 0, m = 0, d = 0;
  CAboutDlg::buildDate(y, m, d);
  // The build date changes with each build, so the checks are limited to plausible ranges.
  EXPECT_GE(y, 2024);
  EXPECT_TRUE(m >= 1 && m <= 12);
  EXPECT_TRUE(d >= 1 && d <= 31);
}

}  // namespace
