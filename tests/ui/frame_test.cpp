// Documents, templates, the tab area, command routing, menus, timers and the application.
#include <gtest/gtest.h>

#include <QTabBar>

#include <QFile>
#include <QMenu>
#include <QPrinterInfo>

#include "plat/ui/app.h"
#include "plat/ui/child_frame.h"
#include "plat/ui/doc_template.h"
#include "plat/ui/document.h"
#include "plat/ui/file_dialog.h"
#include "plat/ui/main_frame.h"
#include "plat/ui/menu.h"
#include "plat/ui/tabbed_mdi.h"
#include "plat/ui/view.h"
#include "tests/ui/qt_test_env.h"

using namespace plat::ui;

namespace {

// A command of the view, one of the document, one that nobody handles.
constexpr Cmd kViewCmd = Cmd::FullView, kDocCmd = Cmd::FileSave, kNobodysCmd = Cmd::Help;

// A document whose content is simply the file's bytes. load refuses exactly the content "bad",
// which lets a test make an open fail by what it writes to the file, and save hands back whatever
// bytes holds at that moment.
class TextDoc : public Document {
 public:
  int handled = 0;
  TextDoc() {
    commands().add(kDocCmd, [this] { ++handled; });
  }

 protected:
  bool load(std::string_view b) override {
    bytes = std::string(b);
    return b != "bad";
  }
  std::optional<std::string> save() const override { return bytes; }

 public:
  std::string bytes;
};

// A chart control that takes every command it is offered.
struct GreedyChart : CommandTarget {
  std::vector<Cmd> taken;
  // One handler serves the whole range and receives the id, so taken shows which commands ended
  // here and in what order.
  GreedyChart() {
    commands().addRange(Cmd::PumpParams, Cmd::ViewStatusBar,
                        [this](Cmd id) { taken.push_back(id); });
  }
};

// A view that records what reaches it: messages in order of arrival, commands as one count shared
// by kViewCmd and EditCopy. The chart pointer is borrowed, and null unless a test sets it.
class RecordingView : public View {
 public:
  std::vector<Msg> messages;
  int commands = 0;
  GreedyChart* chart = nullptr;
  RecordingView() {
    // The qualification is needed because the vector of the same name in this class hides the
    // base's function; the same goes for commands below.
    View::messages()
        .on<Msg::DOCLOADED>([this] { return record(Msg::DOCLOADED); })
        .on<Msg::SHEETNOP>([this] { return record(Msg::SHEETNOP); });
    // Only kViewCmd has an update handler, which enables and checks it; EditCopy has just an
    // action.
    View::commands()
        .add(
            kViewCmd, [this] { ++commands; },
            [](CmdUi& ui) {
              ui.enable(true);
              ui.setCheck(true);
            })
        .add(Cmd::EditCopy, [this] { ++commands; });
  }
  // Whatever is returned here is offered a command ahead of the view's own handlers; null leaves
  // the view on its own.
  CommandTarget* commandDelegate() override { return chart; }
  // The fixed 7 lets a sender tell an answer from this view apart from the 0 that a null target
  // gives.
  int record(Msg m) {
    messages.push_back(m);
    return 7;
  }
};

// Gives each test an App with a main frame inside a fresh sandbox. Members are built in the order
// declared, so the sandbox exists before the App and is still there when the App is destroyed.
class FrameTest : public ::testing::Test {
 protected:
  FrameTest() {
    frame = new MainFrame;
    app.setMainFrame(frame);
  }
  ~FrameTest() override {
    // The App lets go of the frame first, so it does not hold a dangling pointer while the frame
    // and its children are deleted.
    app.setMainFrame(nullptr);
    delete frame;
  }
  // Registers a template that opens TextDoc documents in a ChildFrame with a RecordingView. The
  // App takes ownership, and the returned pointer is only borrowed. multi picks the subclass that
  // differs in how it treats invisible documents.
  DocTemplate* addTemplate(int id, const char* ext, FrameKind kind, bool multi = false) {
    // arg replaces both %1 marks, so ".src" gives the filter files(*.src) and the extension .src.
    // "Doc" is the stem of the titles given to new documents, such as Doc1.
    const QString ds =
        QStringLiteral("t\nDoc\nDoc\nfiles(*%1)\n%1\nid\nname").arg(QString::fromLatin1(ext));
    auto makeDoc = [] { return std::make_unique<TextDoc>(); };
    // kind is captured by value because this runs when a document is opened, long after
    // addTemplate has returned.
    auto makeFrame = [kind](Document& d) {
      auto* f = new ChildFrame(&d, kind);
      f->setView(new RecordingView);
      return f;
    };
    std::unique_ptr<DocTemplate> t =
        multi ? std::make_unique<CMyMultiDocTemplate>(id, ds, makeDoc, makeFrame)
              : std::make_unique<DocTemplate>(id, ds, makeDoc, makeFrame);
    return app.addTemplate(std::move(t), true);
  }
  // Writes a file into the sandbox folder and returns its full path. The data is flushed when f is
  // destroyed on return, so the caller can open the path at once.
  QString file(const QString& name, const QByteArray& bytes = "data") {
    QFile f(box.path() + "/" + name);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return f.fileName();
  }

  kvtest::Sandbox box;
  App app;
  MainFrame* frame;
};

TEST_F(FrameTest, GatheredFramesStayLeftInOpeningOrder) {
  DocTemplate* acq = addTemplate(350, ".acq", FrameKind::Gathered);
  DocTemplate* src = addTemplate(2000, ".src", FrameKind::Other);
  acq->openDocumentFile(std::nullopt)->setTitle("A1");
  src->openDocumentFile(file("c1.src"));
  acq->openDocumentFile(std::nullopt)->setTitle("A2");
  src->openDocumentFile(file("c2.src"));
  acq->openDocumentFile(std::nullopt)->setTitle("A3");
  QStringList order;
  for (ChildFrame* f : frame->mdi()->children()) order << f->document()->title();
  // The frames were opened as A1, c1, A2, c2, A3. A gathered frame goes in behind the last
  // gathered one, so A2 lands between A1 and c1; the others are appended.
  EXPECT_EQ(order, (QStringList{"A1", "A2", "A3", "c1.src", "c2.src"}));
  frame->mdi()->activate(frame->mdi()->children()[4]);
  EXPECT_EQ(frame->mdi()->activateNext(), frame->mdi()->children()[0]) << "cycling wraps";
  delete frame->mdi()->children()[1];  // a frame that goes by itself leaves the strip
  EXPECT_EQ(frame->mdi()->children().size(), 4u);
  // The flags tell which existing tabs are gathered. A gathered newcomer goes after the leading
  // gathered ones, here at 1 of 3, and any other goes to the end.
  EXPECT_EQ(TabbedMdi::insertPosition({true, false, false}, true), 1);
  EXPECT_EQ(TabbedMdi::insertPosition({true, true}, true), 2);
  EXPECT_EQ(TabbedMdi::insertPosition({true}, false), 1);
}

// New, unnamed documents are numbered by their own kind, and a title given later shows on the
// window's tab at once.
TEST_F(FrameTest, NewDocumentsCountPerKindAndTheirTabsFollowTheTitle) {
  DocTemplate* first = addTemplate(350, ".acq", FrameKind::Other);
  DocTemplate* second = addTemplate(351, ".msr", FrameKind::Other);
  EXPECT_EQ(first->openDocumentFile(std::nullopt)->title(), "Doc1");
  Document* other = second->openDocumentFile(std::nullopt);
  EXPECT_EQ(other->title(), "Doc1") << "another kind starts its own count";
  // The Doc1 opened from the other template in between has not advanced this count.
  EXPECT_EQ(first->openDocumentFile(std::nullopt)->title(), "Doc2");

  auto* tabs = frame->mdi()->findChild<QTabBar*>();
  ASSERT_NE(tabs, nullptr);
  other->setTitle("MZelo1");
  QStringList shown;
  for (int i = 0; i < tabs->count(); ++i) shown << tabs->tabText(i);
  // Tabs stand in opening order here, since neither template gathers its frames, and only the
  // renamed document's tab changes.
  EXPECT_EQ(shown, (QStringList{"Doc1", "MZelo1", "Doc2"}));
}

TEST_F(FrameTest, OpenMapActivationAndClosing) {
  DocTemplate* src = addTemplate(2000, ".src", FrameKind::Other);
  const QString a = file("a.src"), b = file("b.src");
  Document* da = app.openDocumentFile(a);
  Document* db = app.openDocumentFile(b);
  ASSERT_TRUE(da && db);
  // Open files are looked up by canonical path, so a path is converted before it is asked about or
  // closed.
  EXPECT_TRUE(app.isFileOpen(App::canonicalPath(a)));
  EXPECT_EQ(app.openDocumentFile(a), da) << "an open path is only activated";
  EXPECT_EQ(frame->activeChild(), da->frame());
  EXPECT_EQ(src->documents().size(), 2u);

  // A window can be found by path or, with the path left empty, by title, as the next call does.
  EXPECT_TRUE(app.activateDocWindow(b, {}));
  EXPECT_EQ(frame->activeChild(), db->frame());
  EXPECT_TRUE(app.activateDocWindow({}, QStringLiteral("a.src")));
  EXPECT_EQ(frame->activeChild(), da->frame());
  EXPECT_FALSE(app.activateDocWindow(box.path() + "/none.src", {}));
  EXPECT_EQ(frame->activeChild(), da->frame()) << "the start window is active again";

  // The document leaves its template and the tab area within this call; the checks below run
  // before any events are pumped.
  app.closeDocWindow(App::canonicalPath(b));
  EXPECT_FALSE(app.isFileOpen(App::canonicalPath(b)));
  EXPECT_EQ(src->documents().size(), 1u);
  EXPECT_EQ(frame->mdi()->children().size(), 1u);
  kvtest::pump();
  // The content "bad" makes TextDoc::load return false; the open then yields null and leaves no
  // half-made document in the template.
  EXPECT_EQ(app.openDocumentFile(file("c.src", "bad")), nullptr);
  EXPECT_EQ(src->documents().size(), 1u);
}

// Only the pairing of the multi template with an invisible open sends DOCLOADED. A visible open
// from the same template sends none, nor does an invisible one from the plain template.
TEST_F(FrameTest, InvisibleDocumentsTellTheirViewsTheyAreLoaded) {
  DocTemplate* multi = addTemplate(2000, ".src", FrameKind::Other, true);
  DocTemplate* plain = addTemplate(2002, ".msr", FrameKind::Other, false);
  Document* d1 = multi->openDocumentFile(file("x.src"), false);
  Document* d2 = multi->openDocumentFile(file("y.src"), true);
  Document* d3 = plain->openDocumentFile(file("z.msr"), false);
  // The cast holds because addTemplate puts nothing but a RecordingView into its frames.
  auto msgs = [](Document* d) { return static_cast<RecordingView*>(d->views().front())->messages; };
  EXPECT_EQ(msgs(d1), std::vector<Msg>{Msg::DOCLOADED});
  EXPECT_TRUE(msgs(d2).empty());
  EXPECT_TRUE(msgs(d3).empty());
  EXPECT_EQ(frame->mdi()->children().size(), 1u) << "invisible frames stay out of the tab area";
}

TEST_F(FrameTest, CommandsRouteFromTheViewAndUnhandledOnesAreDisabled) {
  DocTemplate* src = addTemplate(2000, ".src", FrameKind::Other);
  Document* d = src->openDocumentFile(file("a.src"));
  auto* view = static_cast<RecordingView*>(d->views().front());
  // Routing starts at the main frame, reaches the active child's view and goes on to its document,
  // so kDocCmd is handled although the view does not know it.
  EXPECT_TRUE(frame->route(kViewCmd));
  EXPECT_EQ(view->commands, 1);
  EXPECT_TRUE(frame->route(kDocCmd));
  EXPECT_EQ(static_cast<TextDoc*>(d)->handled, 1);
  // A query runs the update handler, not the action: the state comes back in ui, and the view's
  // count is still 1 when EditCopy is routed later.
  CmdUi ui = frame->queryCommand(kViewCmd);
  EXPECT_TRUE(ui.enabled);
  EXPECT_EQ(ui.checked, std::optional<bool>(true));
  EXPECT_TRUE(frame->queryCommand(kDocCmd).enabled) << "a handler without update handler enables";
  EXPECT_FALSE(frame->queryCommand(kNobodysCmd).enabled);
  EXPECT_FALSE(frame->route(kNobodysCmd));
  EXPECT_EQ(sendMsg<Msg::SHEETNOP>(view), 7);
  EXPECT_EQ(sendMsg<Msg::SHEETNOP>(static_cast<QObject*>(nullptr)), 0);

  // A chart sees commands first, except those it passes on to its view.
  GreedyChart chart;
  view->chart = &chart;
  EXPECT_TRUE(frame->route(Cmd::ZoomInX));
  EXPECT_TRUE(frame->route(Cmd::EditCopy));
  // ZoomInX stops at the chart. EditCopy gets past it to the view, whose count rises from 1 to 2.
  EXPECT_EQ(chart.taken, std::vector<Cmd>{Cmd::ZoomInX});
  EXPECT_EQ(view->commands, 2);
  // The chart is a local and is gone when this test returns, while the view lives until the
  // fixture deletes the frame; the pointer must not outlast the chart.
  view->chart = nullptr;

  sendMsg<Msg::SHOWFRAMEBAR>(frame, false);
  EXPECT_FALSE(frame->mdi()->tabStripVisible());
  sendMsg<Msg::SHOWFRAMEBAR>(frame, true);
  EXPECT_TRUE(frame->mdi()->tabStripVisible());
}

TEST_F(FrameTest, SaveQuestionsAndCloseAll) {
  DocTemplate* src = addTemplate(2000, ".src", FrameKind::Other);
  auto* d1 = static_cast<TextDoc*>(src->openDocumentFile(file("a.src")));
  auto* d2 = static_cast<TextDoc*>(src->openDocumentFile(file("b.src")));
  d1->setModified();
  d2->setModified();
  d1->bytes = "new";

  box.prompter().push(IDCANCEL);
  // Cancel gives false, which tells the caller not to go on. The document stays modified, so the
  // next call asks again, and Yes writes the file and clears the mark.
  EXPECT_FALSE(d1->saveModified());
  box.prompter().push(IDYES);
  EXPECT_TRUE(d1->saveModified());
  EXPECT_FALSE(d1->isModified());
  QFile f(d1->pathName());
  f.open(QIODevice::ReadOnly);
  EXPECT_EQ(f.readAll(), QByteArray("new"));
  EXPECT_EQ(box.prompter().boxes().back().text, QStringLiteral("是否保存对 a.src 的修改？"));

  // Marked again so that both documents have changes when everything is closed. Two questions
  // would be due, but the cancel answers the first and suppresses the second.
  d1->setModified();
  box.prompter().clear();
  box.prompter().push(IDCANCEL);  // ends the questions, not the closing
  src->closeAllDocuments();
  EXPECT_EQ(box.prompter().boxes().size(), 1u);
  EXPECT_TRUE(src->documents().empty());
  EXPECT_TRUE(frame->mdi()->children().empty());
  kvtest::pump();
}

TEST_F(FrameTest, MenuDataParsesAndPositionsCountSeparators) {
  std::string err;
  // Each menu and popup needs its own end, while a toolbar is a single line. A separator takes a
  // place like any item, so FileOpen is child 2, and in a toolbar it is stored as Cmd::None.
  MenuData d = MenuData::parse(
      "menu 1\npopup menu.file\nitem FileNew\nsep\nitem FileOpen key.x\nend\nend\n"
      "toolbar 5 0 FileNew sep FileOpen\n",
      &err);
  ASSERT_TRUE(err.empty()) << err;
  ASSERT_EQ(d.menus[1].size(), 1u);
  EXPECT_EQ(d.menus[1][0].children[2].textKey, "key.x");
  EXPECT_EQ(d.toolbars[5].buttons, (std::vector<Cmd>{Cmd::FileNew, Cmd::None, Cmd::FileOpen}));
  // The bad inputs are, in turn: an item that names no command, a popup and a menu sharing one
  // end, an item outside a menu, an end with nothing open, and an unknown keyword.
  for (const char* bad : {"menu 1\nitem x\nend\n", "menu 1\npopup a\nitem FileNew\nend\n",
                          "item FileNew\n", "end\n", "menu 1\nfoo\nend\n"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(bad)));
    MenuData::parse(bad, &err);
    EXPECT_FALSE(err.empty()) << bad;
  }
  QMenu qm;
  Menu::fill(&qm, d.menus[1][0].children);
  Menu m(&qm);
  EXPECT_EQ(m.itemCount(), 3);
  EXPECT_EQ(m.itemId(2), Cmd::FileOpen);
  EXPECT_EQ(m.positionOf(Cmd::FileOpen), 2);
  m.insertAt(1, Cmd::FileClose, "x");
  // The items are now FileNew, FileClose, separator, FileOpen. Removing FileNew next moves
  // FileClose to position 0.
  EXPECT_EQ(m.positionOf(Cmd::FileOpen), 3);
  m.removeId(Cmd::FileNew);
  EXPECT_EQ(m.itemId(0), Cmd::FileClose);
}

TEST_F(FrameTest, FiltersRecentFilesPaperAndTimers) {
  // The source alternates labels and patterns. A label that already shows its pattern is kept as
  // it is, while "all" gets its own appended, with the semicolon turned into a space.
  EXPECT_EQ(convertFilter(QStringLiteral("谱图文件(*.src)|*.src|all|*.a;*.b||")),
            (QStringList{"谱图文件(*.src)", "all (*.a *.b)"}));
  EXPECT_EQ(addDefaultExtension("/x/a", ".src"), "/x/a.src");
  EXPECT_EQ(addDefaultExtension("/x/a.txt", ".src"), "/x/a.txt");

  // Twelve files, f0 to f11, go into a list that holds ten with the newest in front, so f0 and f1
  // drop out.
  for (int i = 0; i < 12; ++i) app.addRecentFile(box.path() + QStringLiteral("/f%1.src").arg(i));
  EXPECT_EQ(app.recentFiles().size(), 10);
  EXPECT_TRUE(app.recentFiles().front().endsWith("f11.src"));
  const QStringList before = app.recentFiles();
  app.loadRecentFiles();
  EXPECT_EQ(app.recentFiles(), before) << "the list is kept in the settings";

  // No printer: 201 x 288 mm portrait, and the failure is remembered.
  if (QPrinterInfo::defaultPrinter().isNull()) {
    const PrinterPaper p = app.printerPaper(false);
    EXPECT_EQ(p.widthMm, 201);
    EXPECT_EQ(p.heightMm, 288);
    EXPECT_EQ(app.printerState(), 0);
  }
  app.setPrinterOrientation(2, 9);
  EXPECT_EQ(app.printerPaper(false).orientation, 2);

  // Stops its own timer from inside the second tick, so the timer must tolerate being removed
  // during its own callback.
  struct Host : TimerHost {
    int ticks = 0;
    void onTimer(int id) override {
      if (++ticks == 2) killTimer(id);
    }
  } host;
  host.setTimer(3, 50);
  // Timers are keyed by id: setting 3 again leaves one timer, at 1 ms instead of 50.
  host.setTimer(3, 1);  // replaces the first
  EXPECT_EQ(host.timerInterval(3), 1);
  // The cap of 50 rounds keeps a timer that never stops from hanging the test; normally the loop
  // ends as soon as the timer is gone.
  for (int i = 0; i < 50 && host.hasTimer(3); ++i) kvtest::pump(5);
  EXPECT_FALSE(host.hasTimer(3));
  EXPECT_EQ(host.ticks, 2);
}

}  // namespace
