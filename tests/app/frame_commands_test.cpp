// The main frame's option commands and window commands on the running program, offscreen, as
// the analyst reaches them: the injection options and the file-name style from the Options
// menu, the LC data curves and the channel functions by their keys, printing several report
// files, renaming a run's file from the status bar, and closing the workstation.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QContextMenuEvent>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include "app/acquisition_frame.h"
#include "app/frame_commands.h"
#include "app/instrument_link.h"
#include "app/main_frame.h"
#include "app/option_dialogs.h"
#include "app/templates.h"
#include "app/zelo_app.h"
#include "audit/audit_log.h"
#include "display/ui/chl_func_dlg.h"
#include "display/ui/draw_pic_view.h"
#include "plat/core/files.h"
#include "plat/core/gbk.h"
#include "plat/core/settings.h"
#include "plat/ui/app.h"
#include "plat/ui/doc_template.h"
#include "plat/ui/document.h"
#include "plat/ui/file_dialog.h"
#include "plat/ui/messages.h"
#include "plat/ui/tabbed_mdi.h"
#include "plat/ui/status_bar.h"
#include "plat/ui/view.h"
#include "report/draw_shapes.h"
#include "report/report_doc.h"
#include "tests/ui/menu_clicks.h"
#include "tests/ui/popup_watch.h"
#include "tests/ui/qt_test_env.h"

using namespace plat::ui;

namespace {

// The instrument link: always open; what is sent is kept.
class RecordingLink : public InstrumentLink {
 public:
  // The frame owns the link, but the test reads what was sent. The link therefore writes into a
  // vector of the fixture, which must outlive the frame.
  explicit RecordingLink(std::vector<std::vector<std::uint8_t>>& sent) : sent_(sent) {}
  bool open(int, int) override { return true; }
  void close() override {}
  bool isOpen() const override { return true; }
  void send(std::span<const std::uint8_t> p, inst::SendKind) override {
    // The span is only a view of the caller's bytes, so they are copied to be readable after the
    // call.
    sent_.emplace_back(p.begin(), p.end());
  }

 private:
  std::vector<std::vector<std::uint8_t>>& sent_;
};

// Keeps the audit texts in memory. They arrive in GBK and are converted, so that tests can compare
// them with UTF-8 literals.
class AuditLines : public kv::AuditSink {
 public:
  bool WriteAuditRecord(std::string_view text, int, int) override {
    lines.push_back(plat::gbkToUtf8(text));
    return true;
  }
  std::vector<std::string> lines;
};

// Runs `act` on the modal dialog once it is up (a menu's own loop may run first).
void whenModal(std::function<void(QDialog&)> act) {
  // A modal dialog holds its caller until it closes, so the work on it is queued beforehand: call
  // whenModal first, then the command that opens the dialog. The timer looks every 5 ms for a
  // visible modal dialog. Locals that `act` captures by reference must live until that command
  // returns.
  auto* watch = new QTimer;
  watch->setInterval(5);
  QObject::connect(watch, &QTimer::timeout, [watch, act] {
    auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dlg || !dlg->isVisible()) return;
    // Stopped before `act` runs: if `act` enters an event loop, for instance through a further
    // dialog, a running timer would fire again and act a second time.
    watch->stop();
    watch->deleteLater();
    act(*dlg);
  });
  watch->start();
}

// A failed ASSERT ends clickOk and not its caller. The click may leave the dialog open when the
// input is refused, and some tests check for exactly that.
void clickOk(QDialog& dlg) {
  auto* box = dlg.findChild<QDialogButtonBox*>();
  ASSERT_NE(box, nullptr);
  box->button(QDialogButtonBox::Ok)->click();
}

// An enum with a fixed underlying type can hold any int, so a number computed at run time, such as
// 1058 + i, can be turned into a ControlId and consecutive controls can be walked in a loop.
enum class N : int {};
ControlId id(int n) { return ControlId(static_cast<N>(n)); }

// The constructor only puts the link wiring and the audit sink in place; a test starts the program
// itself with start(). That leaves room to write settings or register a frame factory first, which
// the program then finds as it comes up.
class FrameCommands : public ::testing::Test {
 protected:
  FrameCommands() {
    CZeloApp::frameWiring() = [this](CMainFrame& f) {
      f.setInstrumentLink(std::make_unique<RecordingLink>(sent));
    };
    kv::auditLog().setSink(&audit);
  }
  ~FrameCommands() override {
    setFileDialogHook(nullptr);
    // The sink and the link's vector are still attached here, so whatever the shutdown writes or
    // sends has somewhere to go. A test that failed before the program was up has nothing to end.
    if (started) app.ExitInstance();
    CZeloApp::frameWiring() = nullptr;
    // The audit log is global and holds a plain pointer to a member of this fixture, so it must
    // let go before that member is destroyed.
    kv::auditLog().setSink(nullptr);
    // A factory registered by one test would otherwise build the report frames of the next one.
    templateFactories().frames.clear();
    kvtest::pump();
  }
  // `started` is set only after InitInstance succeeds, because the destructor goes by it. With the
  // argument "hide" the main window stays unshown, as on a station that runs without a user.
  void start(QStringList args = {}) {
    ASSERT_TRUE(app.InitInstance(args));
    started = true;
    main()->resize(1400, 900);
    if (!args.contains("hide")) main()->show();
    kvtest::pump();
  }
  CMainFrame* main() { return app.mainWnd(); }
  // Ctrl+Alt and the key, on the program's window as the analyst has it in front.
  void pressKeys(Qt::Key key) {
    // Qt matches a window's shortcuts only while that window is active, and offscreen nothing else
    // makes it so.
    QApplication::setActiveWindow(main());
    QTest::keyClick(main(), key, Qt::ControlModifier | Qt::AltModifier);
  }
  // Opens the key anew on each call and in the creating mode, so tests can store values before the
  // program has run and read what a dialog saved after it has closed.
  std::optional<plat::reg::Key> settings() {
    return plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Create);
  }
  // Goes through the menu bar, so a missing or disabled item fails the test. The dialog has been
  // dealt with when this returns, which is why callers read their results on the next line.
  void choose(Cmd c) {
    EXPECT_TRUE(kvtest::clickMenuBarItem(main()->menuBar(), c))
        << "no enabled menu item " << plat::commandName(c);
  }
  // Null both when nothing is listed under 1112 and when the entry holds no such window; tests
  // take null as "the window has closed".
  CDblChlChildFrame* acquisitionWindow() {
    auto it = main()->m_mapChannelWnd.find(1112);
    return it == main()->m_mapChannelWnd.end()
               ? nullptr
               : dynamic_cast<CDblChlChildFrame*>(it->second.data());
  }

  // The sandbox, the sent packets and the audit lines are declared before the program, so they are
  // destroyed after it. The link and the sink write into them while it lives.
  kvtest::Sandbox box;
  std::vector<std::vector<std::uint8_t>> sent;
  AuditLines audit;
  CZeloApp app;
  bool started = false;
};

// ---- 348 ----

TEST_F(FrameCommands, InjectionOptionsKeepZeroingOnAndDropUnknownBits) {
  start();
  struct Case {
    int mask;
    std::uint32_t saved;
  };
  // Mask 0 is saved as 0x20, since bit 5 is forced on. Mask 0x1FF is saved as 0xFF, since the
  // ninth bit has no box. The boxes run from 1058 for bit 0, so bit 5 is control 1063, the one
  // found disabled.
  for (const Case c : {Case{0, 0x20}, Case{0x1FF, 0xFF}}) {
    SCOPED_TRACE(c.mask);
    main()->m_nJYAdvanceMask = c.mask;
    std::vector<int> shown;
    bool zeroEnabled = true;
    whenModal([&](QDialog& dlg) {
      auto* form = dynamic_cast<CInjectAdvDlg*>(&dlg);
      ASSERT_NE(form, nullptr);
      for (int i = 0; i < 8; ++i) shown.push_back(form->check(id(1058 + i)));
      zeroEnabled = form->control(id(1063))->isEnabled();
      clickOk(dlg);
    });
    choose(Cmd::InjectionOptions);
    const int expected = c.mask == 0 ? 0 : 1;
    // The sixth entry is 1 even for mask 0: the box is shown checked although the stored mask
    // lacks its bit.
    EXPECT_EQ(shown, (std::vector<int>{expected, expected, expected, expected, expected, 1,
                                       expected, expected}));
    EXPECT_FALSE(zeroEnabled);
    EXPECT_EQ(settings()->getDword("JYAdvanceMask"), c.saved);
    EXPECT_EQ(main()->m_nJYAdvanceMask, int(c.saved));
  }
}

// ---- 219 ----

TEST_F(FrameCommands, FileNameStyleStartsFromTheDefaultsAndWritesAllSixValues) {
  start();
  // A value other than 1, so that the last check of the test can tell a restarted sequence from
  // one that was left alone.
  main()->fileNamer().setCounter(0, 2, 7);
  bool editEnabled = true;
  QString text;
  int checked = -1;
  whenModal([&](QDialog& dlg) {
    auto* form = dynamic_cast<CFileNameStyleDlg*>(&dlg);
    ASSERT_NE(form, nullptr);
    // The six styles are the radio buttons 1052 to 1057, and the style number is the distance from
    // 1052. A `checked` of -1 would mean that none was on.
    for (int i = 0; i < 6; ++i)
      if (form->check(id(1052 + i)) == 1) checked = i;
    editEnabled = form->control(id(1061))->isEnabled();
    text = form->text(id(1061));
    clickOk(dlg);
  });
  choose(Cmd::FileNameStyle);
  EXPECT_EQ(checked, 0);
  // Style 0 does not use the user text, so its edit is locked, though it shows the default "1".
  EXPECT_FALSE(editEnabled);
  EXPECT_EQ(text, QStringLiteral("1"));
  auto key = settings();
  // One dialog saves the styles and texts of three channels; the first channel's names carry no
  // number.
  for (const auto& [name, style] :
       {std::pair{"FileNameStyle", 0u}, {"FileNameStyle2", 0u}, {"FileNameStyle3", 0u}})
    EXPECT_EQ(key->getDword(name), style) << name;
  EXPECT_EQ(key->getSz("UserDefine"), "1");
  EXPECT_EQ(key->getSz("UserDefine2"), "2");
  EXPECT_EQ(key->getSz("UserDefine3"), "3");
  // The frame takes the texts; a changed text starts its sequence again.
  EXPECT_EQ(main()->m_strUserDefines[1], "2");
  EXPECT_EQ(main()->fileNamer().counter(0, 2), 1);
}

TEST_F(FrameCommands, FileNameStyleNamesTheChannelThatUsesTheSameUserText) {
  // Channel 2 is given a style that uses its text. Only then does its text count as taken, as the
  // next test shows with style 1.
  settings()->setDword("FileNameStyle2", 3);
  settings()->setSz("UserDefine2", "Run");
  start();
  // Yes: the analyst types again; No: the text is kept.
  box.prompter().push(IDYES);
  box.prompter().push(IDNO);
  std::vector<bool> openAfterOk;
  whenModal([&](QDialog& dlg) {
    auto* form = dynamic_cast<CFileNameStyleDlg*>(&dlg);
    ASSERT_NE(form, nullptr);
    // Button 1054 is 1052 + 2, so style 2 is what must be saved below.
    form->controlAs<QRadioButton>(id(1054))->click();
    EXPECT_TRUE(form->control(id(1061))->isEnabled());
    // Differs from "Run" in case alone and still clashes with it; the comparison ignores case. The
    // text is saved as typed, "rUN".
    form->setText(id(1061), QStringLiteral("rUN"));
    clickOk(dlg);
    // Noted between the two clicks, since the second one closes the dialog.
    openAfterOk.push_back(dlg.isVisible());
    clickOk(dlg);
  });
  choose(Cmd::FileNameStyle);
  EXPECT_EQ(openAfterOk, std::vector<bool>{true});
  ASSERT_EQ(box.prompter().boxes().size(), 2u);
  EXPECT_EQ(box.prompter().boxes()[0].text,
            QStringLiteral("通道2已经使用了此用户自定义的文件名,请选择是否重新输入!"));
  EXPECT_EQ(settings()->getDword("FileNameStyle"), 2u);
  EXPECT_EQ(settings()->getSz("UserDefine"), "rUN");
  EXPECT_EQ(main()->m_nFileNameStyles[0], 2);
  EXPECT_EQ(main()->m_strUserDefines[0], "rUN");
}

TEST_F(FrameCommands, FileNameStyleRefusesTextsThatAreNoFileName) {
  settings()->setDword("FileNameStyle2", 1);  // channel 2 does not use its text
  settings()->setSz("UserDefine2", "Run");
  start();
  struct Case {
    const char* typed;
    bool refused;
  };
  const Case cases[] = {{"", true},
                        {"../up", true},
                        {"a:b", true},
                        {"RUN", false}};  // the same text, but channel 2 names by style 1
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Drops the boxes of the round before, so that the count below belongs to this case.
    box.prompter().clear();
    bool open = false;
    whenModal([&](QDialog& dlg) {
      auto* form = dynamic_cast<CFileNameStyleDlg*>(&dlg);
      ASSERT_NE(form, nullptr);
      form->controlAs<QRadioButton>(id(1055))->click();
      form->setText(id(1061), QString::fromUtf8(c.typed));
      clickOk(dlg);
      open = dlg.isVisible();
      // A refused dialog is still running and would hold choose() forever, so it is cancelled
      // here.
      if (open) static_cast<QDialog&>(dlg).reject();
    });
    choose(Cmd::FileNameStyle);
    EXPECT_EQ(open, c.refused);
    ASSERT_EQ(box.prompter().boxes().size(), c.refused ? 1u : 0u);
    // The wording is checked for the empty text alone; for the two texts with path characters it
    // is enough that one message came.
    if (*c.typed == 0) {
      EXPECT_EQ(box.prompter().boxes()[0].text, QStringLiteral("请输入用户自定义的字段！"));
    }
  }
  // What the last case saved: the accepted text and style 3, from button 1055.
  EXPECT_EQ(settings()->getSz("UserDefine"), "RUN");
  EXPECT_EQ(settings()->getDword("FileNameStyle"), 3u);
}

TEST_F(FrameCommands, FileNameStyleTakesNoMoreThan24Bytes) {
  start();
  QString kept;
  whenModal([&](QDialog& dlg) {
    auto* form = dynamic_cast<CFileNameStyleDlg*>(&dlg);
    ASSERT_NE(form, nullptr);
    form->controlAs<QRadioButton>(id(1054))->click();
    auto* edit = form->controlAs<QLineEdit>(id(1061));
    edit->clear();
    // Typed key by key, as the limit has to hold during input: of the 25 characters the last is
    // not taken. The letters are ASCII, so 24 characters are 24 bytes.
    QTest::keyClicks(edit, QString(25, QChar('x')));
    kept = edit->text();
    clickOk(dlg);
  });
  choose(Cmd::FileNameStyle);
  EXPECT_EQ(kept, QString(24, QChar('x')));
  EXPECT_EQ(settings()->getSz("UserDefine"), std::string(24, 'x'));
}

TEST_F(FrameCommands, FileNameStyleThatCannotBeSavedIsToldAndHoldsForThisRun) {
  start();
  box.prompter().clear();
  whenModal([&](QDialog& dlg) {
    auto* form = dynamic_cast<CFileNameStyleDlg*>(&dlg);
    ASSERT_NE(form, nullptr);
    form->controlAs<QRadioButton>(id(1053))->click();
    // Set just before OK, so the writes at start and on opening the dialog are not hit. It is
    // taken back as soon as the command returns, or later writes would fail too.
    plat::fs::failWritesAfter(1);  // the disk is full
    clickOk(dlg);
  });
  choose(Cmd::FileNameStyle);
  plat::fs::failWritesAfter(0);
  ASSERT_EQ(box.prompter().boxes().size(), 1u);
  EXPECT_EQ(box.prompter().boxes()[0].text,
            QStringLiteral("设置无法保存, 下次启动时仍用原来的设置。"));
  // Nothing was stored under this name, while the running frame below already works with style 1.
  EXPECT_FALSE(settings()->getDword("FileNameStyle").has_value());
  EXPECT_EQ(main()->m_nFileNameStyles[0], 1);
}

// ---- 358 ----

TEST_F(FrameCommands, LcCurvesByTheirKeyTellThePumpsAboutTheirVoltage) {
  // Boxes 1058 to 1062 stand for bits 0 to 4. Of 0xFF they can show 0x1F; switching off 1059, bit
  // 1, leaves 0x1D. The upper three bits are lost on saving.
  settings()->setDword("VuCurveMask", 0xFF);
  settings()->setDword("VuPumpAdjust", 1);
  settings()->setDword("InstallCMCPump", 1);
  start();
  // Forgets what the start itself sent, so that the two packets counted below come from the
  // dialog.
  sent.clear();
  std::vector<int> boxes;
  whenModal([&](QDialog& dlg) {
    auto* form = dynamic_cast<CLcCurveDlg*>(&dlg);
    ASSERT_NE(form, nullptr);
    for (int i = 0; i < 5; ++i) boxes.push_back(form->check(id(1058 + i)));
    EXPECT_EQ(form->check(CLcCurveDlg::Control::PumpB), 1);
    form->controlAs<QCheckBox>(id(1059))->click();  // the pump curve off
    form->controlAs<QCheckBox>(CLcCurveDlg::Control::ShowPumpVolt)->click();
    form->controlAs<QCheckBox>(CLcCurveDlg::Control::ShowCurves)->click();
    // Neither pump checked keeps the pump adjusted so far.
    form->setCheck(CLcCurveDlg::Control::PumpB, 0);
    clickOk(dlg);
  });
  pressKeys(Qt::Key_M);
  EXPECT_EQ(boxes, (std::vector<int>{1, 1, 1, 1, 1}));
  auto key = settings();
  EXPECT_EQ(key->getDword("VuCurveMask"), 0x1Du);
  EXPECT_EQ(key->getDword("VuPumpAdjust"), 1u);
  EXPECT_EQ(key->getDword("ShowPumpVolt"), 1u);
  EXPECT_EQ(key->getDword("ShowVuCurve"), 1u);
  EXPECT_EQ(main()->m_nVuCurveMask, 0x1D);
  EXPECT_EQ(main()->m_bShowPumpVolt, 1);
  // Command 0x87 to pump A (0xC0), then to the CMC pump (0xE0), byte 0 = 1: output on.
  ASSERT_EQ(sent.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    ASSERT_EQ(sent[i].size(), 16u);
    EXPECT_EQ(sent[i][0], 0x20);
    EXPECT_EQ(sent[i][1], i == 0 ? 0xC0 : 0xE0);
    EXPECT_EQ(sent[i][2], 0x87);
    // Byte 0 of the data is the fifth of the packet: the command's data begins after four leading
    // bytes.
    EXPECT_EQ(sent[i][4], 1);
  }
}

// ---- channel functions ----

TEST_F(FrameCommands, ChannelFunctionsCloseOnlyTheWindowsOfAChangedChannelAskingEachOnce) {
  start();
  CDblChlChildFrame* uvd = acquisitionWindow();
  ASSERT_NE(uvd, nullptr);
  // The rest of the test rests on this: the window shows channel index 0, so a change to index 1
  // must not touch it and a change to index 0 must.
  ASSERT_EQ(dynamic_cast<kv::CDrawPicView*>(uvd->GetChartView())->GetChannelID(), 0);
  // Takes the channel as an index from 0 and types 2.5 into its A field, which becomes coef[0].
  // The pump afterwards lets a window that was told to close really go.
  auto changeFunction = [&](int channel) {
    whenModal([channel](QDialog& dlg) {
      auto* form = dynamic_cast<kv::CChlFuncDlg*>(&dlg);
      ASSERT_NE(form, nullptr);
      form->setText(kv::CChlFuncDlg::kA[channel], QStringLiteral("2.5"));
      clickOk(dlg);
    });
    pressKeys(Qt::Key_N);
    kvtest::pump();
  };
  // Channel 2's function: the window of channel 1 stays.
  changeFunction(1);
  EXPECT_EQ(acquisitionWindow(), uvd);
  EXPECT_FLOAT_EQ(main()->m_chlFunc[1].coef[0], 2.5f);
  // Channel 1's function while it acquires: the window asks once; No keeps it.
  uvd->SetAcquiring(true);
  box.prompter().clear();
  box.prompter().push(IDNO);
  changeFunction(0);
  // One box for one window, though a single answer was queued.
  EXPECT_EQ(box.prompter().boxes().size(), 1u);
  EXPECT_EQ(acquisitionWindow(), uvd);
  // Once idle it closes.
  uvd->SetAcquiring(false);
  whenModal([](QDialog& dlg) {
    auto* form = dynamic_cast<kv::CChlFuncDlg*>(&dlg);
    ASSERT_NE(form, nullptr);
    // Another field this time: 2.5 was already typed into A in the round before, and a channel
    // whose function is unchanged keeps its window.
    form->setText(kv::CChlFuncDlg::kB[0], QStringLiteral("1"));
    clickOk(dlg);
  });
  pressKeys(Qt::Key_N);
  kvtest::pump();
  EXPECT_EQ(acquisitionWindow(), nullptr);
}

// ---- printing reports ----

// A report frame whose view counts the prints it is asked for, by document path.
class PrintCountingView : public View {
 public:
  PrintCountingView() {
    commands().add(Cmd::FilePrintDirect,
                   [this] { printed.push_back(document() ? document()->pathName() : QString()); });
  }
  // Static, because the frames are built by a factory and some are gone again before the test
  // reads the list. It outlives a test, so the test clears it before starting.
  static inline std::vector<QString> printed;
};

TEST_F(FrameCommands, PrintingReportsPrintsAnOpenOneInItsWindowAndOpensAndClosesTheOthers) {
  // Registered before start(), in place of the program's own report frame, so that printing is
  // counted and nothing reaches a printer.
  templateFactories().frames[kTemplateReport] = [](Document& d) {
    auto* f = new ChildFrame(&d);
    f->setView(new PrintCountingView);
    return f;
  };
  PrintCountingView::printed.clear();
  start();
  std::vector<QString> paths;
  for (const char* name : {"a.rpt", "b.rpt", "c.rpt"}) {
    const QString p = box.path() + "/" + name;
    kv::CDrawRptDoc r;
    r.AddObject(std::make_unique<kv::CDrawRect>(kv::RptRect{100, 200, 400, 300}));
    ASSERT_TRUE(plat::fs::writeFileAtomic(p.toStdString(), r.saveBytes()));
    paths.push_back(p);
  }
  // The middle file is the open one. If open reports were handled before or after the others, the
  // order a, b, c expected below would not come out.
  ASSERT_NE(app.openDocumentFile(paths[1]), nullptr);
  const std::size_t before = app.templateById(kTemplateReport)->documents().size();
  std::vector<FileDialogRequest> asked;
  // Stands in for the file dialog: keeps the request for the checks and answers with the three
  // paths.
  setFileDialogHook([&](const FileDialogRequest& r) {
    asked.push_back(r);
    return paths;
  });
  choose(Cmd::PrintReports);
  kvtest::pump();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(asked[0].flags & FileDialogFlags::MultiSelect);
  EXPECT_TRUE(asked[0].filters.join(' ').contains(QStringLiteral("*.rpt")));
  EXPECT_EQ(PrintCountingView::printed, paths) << "each once, in the order chosen";
  auto docs = app.templateById(kTemplateReport)->documents();
  ASSERT_EQ(docs.size(), before) << "the others are closed again";
  // Both sides are made canonical, as one file can be spelled in more than one way.
  EXPECT_EQ(App::canonicalPath(docs[0]->pathName()), App::canonicalPath(paths[1]));
}

// The program's own report windows: the unseen ones print into the station's print file and
// close; the open one stays.
TEST_F(FrameCommands, ReportFilesPrintIntoThePrintFileWithoutADialog) {
  start();
  std::vector<QString> paths;
  for (const char* name : {"a.rpt", "b.rpt"}) {
    const QString p = box.path() + "/" + name;
    kv::CDrawRptDoc r;
    r.AddObject(std::make_unique<kv::CDrawRect>(kv::RptRect{100, 200, 400, 300}));
    ASSERT_TRUE(plat::fs::writeFileAtomic(p.toStdString(), r.saveBytes()));
    paths.push_back(p);
  }
  ASSERT_NE(app.openDocumentFile(paths[0]), nullptr);
  const QString pdf = box.path() + "/printed.pdf";
  // Set around the one command and removed right after it, since the environment belongs to the
  // whole test process and would redirect later prints.
  qputenv("KV7400_PRINT_FILE", pdf.toLocal8Bit());
  setFileDialogHook([&](const FileDialogRequest&) { return paths; });
  choose(Cmd::PrintReports);
  kvtest::pump();
  qunsetenv("KV7400_PRINT_FILE");
  EXPECT_GT(QFileInfo(pdf).size(), 0);
  // No message box came up on the way, neither for the open report nor for the other.
  EXPECT_TRUE(box.prompter().boxes().empty());
  auto docs = app.templateById(kTemplateReport)->documents();
  ASSERT_EQ(docs.size(), 1u);
  EXPECT_EQ(App::canonicalPath(docs[0]->pathName()), App::canonicalPath(paths[0]));
}

// ---- the tab strip ----

TEST_F(FrameCommands, TheTabFollowsARenamedDocumentAndItsMenuActivatesItsWindow) {
  start();
  CDblChlChildFrame* uvd = acquisitionWindow();
  ASSERT_NE(uvd, nullptr);
  const QString a = box.path() + "/a.rpt";
  kv::CDrawRptDoc r;
  r.AddObject(std::make_unique<kv::CDrawRect>(kv::RptRect{100, 200, 400, 300}));
  ASSERT_TRUE(plat::fs::writeFileAtomic(a.toStdString(), r.saveBytes()));
  Document* report = app.openDocumentFile(a);
  ASSERT_NE(report, nullptr);
  auto* tabs = main()->mdi()->findChild<QTabBar*>();
  ASSERT_NE(tabs, nullptr);
  // Saved under another name: the tab and the path pane follow.
  const QString b = box.path() + "/b.rpt";
  // The document alone gets the new name and title; no b.rpt is written. The tab and the pane
  // change when the message below is sent.
  report->setPathName(b, false);
  report->setTitle(QStringLiteral("b.rpt"));
  EXPECT_EQ(sendMsg<Msg::UPDATETABTEXT>(main()), 1);
  EXPECT_EQ(tabs->tabText(tabs->currentIndex()), QStringLiteral("b.rpt"));
  EXPECT_EQ(main()->statusPanes()->paneText(2), b);
  // The acquisition window's tab, right-clicked: its menu activates the window.
  int uvdTab = -1;
  // The window has to be found by what it is not: any tab without the report's title. The report
  // was opened last and is the active one, so the activation checked at the end is a real change.
  for (int i = 0; i < tabs->count(); ++i)
    if (tabs->tabText(i) != QStringLiteral("b.rpt")) uvdTab = i;
  ASSERT_GE(uvdTab, 0);
  // Must exist before the event is sent: the menu runs its own loop inside sendEvent, and the
  // watch picks the item from within it.
  kvtest::PopupWatch menu(Cmd::ActivateTabWindow);
  QContextMenuEvent e(QContextMenuEvent::Mouse, tabs->tabRect(uvdTab).center(),
                      tabs->mapToGlobal(tabs->tabRect(uvdTab).center()));
  QApplication::sendEvent(tabs, &e);
  ASSERT_TRUE(menu.chose());
  EXPECT_EQ(main()->activeChild(), uvd);
}

// ---- renaming the run's file ----

TEST_F(FrameCommands, TheRunsFileIsRenamedFromStatusPaneTwoUpTo28Characters) {
  start();
  CDblChlChildFrame* uvd = acquisitionWindow();
  ASSERT_NE(uvd, nullptr);
  auto* chart = dynamic_cast<kv::CDrawPicView*>(uvd->GetChartView());
  ASSERT_NE(chart, nullptr);
  StatusBar* bar = main()->statusPanes();
  // Finds the pane's label by the text it shows, so that text must be non-empty and differ from
  // the other visible panes; of several matches the last would be clicked.
  auto doubleClickPane = [&](int index) {
    QList<QLabel*> labels = bar->findChildren<QLabel*>();
    QLabel* pane = nullptr;
    for (QLabel* l : labels)
      if (l->text() == bar->paneText(index) && l->isVisible()) pane = l;
    ASSERT_NE(pane, nullptr);
    QTest::mouseDClick(pane, Qt::LeftButton);
  };
  std::vector<FileDialogRequest> asked;
  QString answer;
  setFileDialogHook([&](const FileDialogRequest& r) {
    asked.push_back(r);
    return std::vector<QString>{answer};
  });
  // No name shown: nothing happens.
  main()->SetStatusPaneText(2, {});
  // Called directly, since an empty pane has no text by which doubleClickPane could find its
  // label.
  bar->onPaneDoubleClick(2);
  EXPECT_TRUE(asked.empty());

  const QString first = box.path() + "/B-1214-1600.src";
  chart->SetRunFileName(first.toStdString());
  main()->SetStatusPaneText(2, first);
  // Only the name counts, not the folder: 24 letters and the four of ".src" make 28, the longest
  // allowed. The second round uses 25 and so exceeds it by one.
  answer = box.path() + "/" + QString(24, QChar('n')) + ".src";  // 28 characters
  doubleClickPane(2);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].mode, FileDialogMode::Save);
  // The dialog is offered the present name without its folder.
  EXPECT_EQ(asked[0].name, QStringLiteral("B-1214-1600.src"));
  EXPECT_EQ(QString::fromStdString(chart->GetRunFileName()), answer);
  EXPECT_EQ(bar->paneText(2), answer);

  const QString kept = answer;
  answer = box.path() + "/" + QString(25, QChar('n')) + ".src";  // 29 characters
  box.prompter().clear();
  doubleClickPane(2);
  ASSERT_EQ(box.prompter().boxes().size(), 1u);
  EXPECT_EQ(box.prompter().boxes()[0].text, QStringLiteral("谱图文件名的最大长度为28位!"));
  // After the refusal both the chart and the pane keep the name accepted before.
  EXPECT_EQ(QString::fromStdString(chart->GetRunFileName()), kept);
  EXPECT_EQ(bar->paneText(2), kept);
  // Another pane asks nothing.
  bar->onPaneDoubleClick(4);
  // Still two, one for each double-click on pane 2. The over-long name was asked for as well, so
  // the length is checked on the dialog's answer.
  EXPECT_EQ(asked.size(), 2u);
}

// ---- closing ----

TEST_F(FrameCommands, ClosingDuringAnAcquisitionAsksAndCancelKeepsTheWorkstationRunning) {
  start();
  CDblChlChildFrame* uvd = acquisitionWindow();
  ASSERT_NE(uvd, nullptr);
  uvd->SetAcquiring(true);
  // Queued before close(), which asks and returns within the one call; Cancel makes it return
  // false.
  box.prompter().push(IDCANCEL);
  EXPECT_FALSE(main()->close());
  EXPECT_TRUE(main()->isVisible());
  ASSERT_EQ(box.prompter().boxes().size(), 1u);
  EXPECT_EQ(box.prompter().boxes()[0].text, QStringLiteral("正在进行采样, 你确认要退出系统吗?"));
  // The attempt is in the audit trail before the question, and stays there.
  ASSERT_FALSE(audit.lines.empty());
  EXPECT_EQ(audit.lines.back(), "退出工作站");
  // Ends the run, so that the shutdown in the destructor does not meet an acquisition still going.
  uvd->SetAcquiring(false);
}

TEST_F(FrameCommands, AnUnsavedReportIsOfferedForSavingOnAnInteractiveClose) {
  start();
  // No path is given, so this is a new report without a file; marked modified, it has something to
  // lose on closing.
  Document* report = app.templateById(kTemplateReport)->openDocumentFile(std::nullopt, true);
  ASSERT_NE(report, nullptr);
  report->setModified();
  box.prompter().push(IDCANCEL);
  EXPECT_FALSE(main()->close());
  ASSERT_EQ(box.prompter().boxes().size(), 1u);
  EXPECT_TRUE(main()->isVisible());
  // Looked up by count and not as the last line: one attempt to close, one entry, even though it
  // was cancelled.
  EXPECT_EQ(std::count(audit.lines.begin(), audit.lines.end(), "退出工作站"), 1);
  // No: the report is dropped and the workstation closes.
  box.prompter().clear();
  box.prompter().push(IDNO);
  EXPECT_TRUE(main()->close());
  // The boxes were cleared after the first attempt, so this one belongs to the second. The report
  // was still modified, and the question came again.
  EXPECT_EQ(box.prompter().boxes().size(), 1u);
}

TEST_F(FrameCommands, AHiddenStationClosesWithoutAskingAboutAnUnsavedReport) {
  start({"hide"});
  Document* report = app.templateById(kTemplateReport)->openDocumentFile(std::nullopt, true);
  ASSERT_NE(report, nullptr);
  report->setModified();
  // No answer is queued, and the modified report would raise a question on a visible station. Here
  // the window closes at once, but the closing still goes into the audit trail.
  EXPECT_TRUE(main()->close());
  EXPECT_TRUE(box.prompter().boxes().empty());
  EXPECT_EQ(std::count(audit.lines.begin(), audit.lines.end(), "退出工作站"), 1);
}

}  // namespace
