// The audit windows: the live window with what the running workstation logs, and stored day
// files opened as documents.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <cstring>
#include <functional>

#include "audit/audit_file.h"
#include "audit/audit_log.h"
#include "app/audit_doc.h"
#include "app/audit_view.h"
#include "app/main_frame.h"
#include "app/templates.h"
#include "app/zelo_app.h"
#include "plat/core/gbk.h"
#include "plat/ui/child_frame.h"
#include "plat/ui/doc_template.h"
#include "plat/ui/document.h"
#include "plat/ui/grid.h"
#include "plat/ui/tabbed_mdi.h"
#include "tests/ui/qt_test_env.h"

using namespace plat::ui;

namespace {

class AuditViewTest : public ::testing::Test {
 protected:
  AuditViewTest() {
    kv::auditLog().setSink(nullptr);  // records go to the day file and the socket
    EXPECT_TRUE(app.InitInstance({"hide"}));
  }
  ~AuditViewTest() override { kvtest::pump(); }

  std::vector<Document*> auditDocs() const { return app.templateById(kTemplateAudit)->documents(); }
  static CAudit_TrailView* viewOf(Document* d) {
    return d && !d->views().empty() ? dynamic_cast<CAudit_TrailView*>(d->views().front()) : nullptr;
  }
  // Runs the event loop until `done` or the deadline.
  static bool waitFor(const std::function<bool()>& done, int ms) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) kvtest::pump(20);
    return done();
  }
  // The six cells of a grid row.
  static QStringList row(Grid* g, int r) {
    QStringList cells;
    for (int c = 0; c < g->cols(); ++c) cells << g->text(r, c);
    return cells;
  }

  kvtest::Sandbox box;
  CZeloApp app;
};

TEST_F(AuditViewTest, LiveWindowShowsTodayAndThenWhatTheWorkstationLogs) {
  CMainFrame* frame = app.mainWnd();
  ASSERT_TRUE(frame->route(Cmd::ShowLogWindow));
  ASSERT_EQ(auditDocs().size(), 1u);
  Document* live = auditDocs().front();
  CAudit_TrailView* view = viewOf(live);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(live->title(), QStringLiteral("日志"));
  EXPECT_EQ(frame->mdi()->activeChild(), live->frame());
  EXPECT_EQ(frame->mdi()->activeChild()->tabText(), QStringLiteral("日志"));
  EXPECT_TRUE(app.IsFileOpen(QStringLiteral("日志")));
  EXPECT_FALSE(view->isFileMode());
  EXPECT_TRUE(view->GetDocPath().isEmpty());
  EXPECT_TRUE(view->model().server().isRunning());

  // The header row, then today's file: the start entry the main frame wrote and the opening
  // of the first acquisition window.
  Grid* g = view->grid();
  ASSERT_EQ(g->rows(), 3);
  EXPECT_EQ(row(g, 0), (QStringList{"序号", "状态", "时间", "类型", "来源", "描述"}));
  EXPECT_EQ(row(g, 1)[5], "检测器窗口，lKey=1112, lSize=0");
  QStringList start = row(g, 2);
  EXPECT_EQ(start[0], "1");
  EXPECT_EQ(start[1], "0");
  EXPECT_EQ(start[3], "0");
  EXPECT_EQ(start[4], "系统");
  EXPECT_EQ(start[5], "启动工作站");

  // The writer connects as the main frame's reconnect timer would; records it sends show
  // within the display period, the newest on top.
  kv::auditLog().reconnect();
  ASSERT_TRUE(kv::auditLog().isConnected());
  kv::auditLog().LogText(0, "Begin JY[a.src]");
  kv::auditLog().write(plat::utf8ToGbk("打开文件：b.src"), 6, 1);
  kv::auditLog().write("pump", 4, 2);
  ASSERT_TRUE(waitFor([&] { return g->rows() == 6; }, 1500));
  EXPECT_EQ(row(g, 1).mid(3), (QStringList{"4", "仪器", "pump"}));
  EXPECT_EQ(row(g, 2).mid(3), (QStringList{"6", "文件", "打开文件：b.src"}));
  EXPECT_EQ(row(g, 3).mid(3), (QStringList{"0", "系统", "Begin JY[a.src]"}));
  EXPECT_EQ(g->text(1, 0), "5");
  EXPECT_EQ(g->text(5, 0), "1");

  // The command again brings the same window forward.
  frame->mdi()->activate(frame->mdi()->children().front() == live->frame()
                             ? frame->mdi()->children().back()
                             : frame->mdi()->children().front());
  ASSERT_TRUE(frame->route(Cmd::ShowLogWindow));
  EXPECT_EQ(auditDocs().size(), 1u);
  EXPECT_EQ(frame->mdi()->activeChild(), live->frame());

  // Closed, it stops serving: the writer's next record fails to go out and is filed all the
  // same; the command then opens a new live window showing the whole day.
  closeFrame(live->frame());
  kvtest::pump();
  EXPECT_TRUE(auditDocs().empty());
  EXPECT_FALSE(app.IsFileOpen(QStringLiteral("日志")));
  kv::auditLog().LogText(0, "after the window closed");
  EXPECT_FALSE(kv::auditLog().isConnected());
  ASSERT_TRUE(frame->route(Cmd::ShowLogWindow));
  ASSERT_EQ(auditDocs().size(), 1u);
  view = viewOf(auditDocs().front());
  ASSERT_EQ(view->grid()->rows(), 7);
  EXPECT_EQ(view->grid()->text(1, 5), "after the window closed");
  EXPECT_TRUE(view->model().server().isRunning());
}

kv::AuditRecord record(int second, int code, int source, const char* text) {
  kv::AuditRecord r;
  r.time = plat::SysTime{2026, 12, 1, 14, 9, 30, std::uint16_t(second), 0};
  r.eventCode = std::uint8_t(code);
  r.source = std::uint8_t(source);
  r.setEntryText(text);
  return r;
}

TEST_F(AuditViewTest, StoredDayFilesOpenAsDocumentsWithTheirWholeRecords) {
  struct Case {
    const char* name;
    int records;
    std::string tail;  // bytes after the records
    bool badMarker;
    int rows;  // grid rows, header included
  };
  const Case cases[] = {
      {"2026_12_14.aud", 3, "", false, 4},
      {"damaged.aud", 3, std::string(100, '\x7f'), false, 4},  // a torn fourth record
      {"header_only.aud", 0, "", false, 1},
      {"other_program.aud", 2, "", true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = box.path().toStdString() + "/" + c.name;
    ASSERT_TRUE(kv::CreateAuditFile(path));
    for (int i = 0; i < c.records; ++i)
      ASSERT_TRUE(kv::AppendAuditRecord(
          path, record(i, i == 2 ? 6 : 0, i, i == 2 ? "Write file[a.src]" : "entry")));
    {
      QFile f(QString::fromStdString(path));
      ASSERT_TRUE(f.open(QIODevice::ReadWrite));
      if (c.badMarker) f.write("\0\0\0\x40", 4);  // 2.0
      f.seek(f.size());
      f.write(c.tail.data(), qint64(c.tail.size()));
    }

    Document* doc = app.openDocumentFile(QString::fromStdString(path));
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(dynamic_cast<CAudit_TrailDoc*>(doc), nullptr);
    EXPECT_EQ(doc->title(), c.name);
    CAudit_TrailView* view = viewOf(doc);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isFileMode());
    EXPECT_EQ(view->GetDocPath(), QString::fromStdString(path));
    EXPECT_FALSE(view->model().server().isRunning());
    Grid* g = view->grid();
    ASSERT_EQ(g->rows(), c.rows);
    if (c.rows == 4) {
      EXPECT_EQ(row(g, 1),
                (QStringList{"3", "0", "2026-12-14 09:30:02", "6", "仪器", "Write file[a.src]"}));
      EXPECT_EQ(row(g, 3), (QStringList{"1", "0", "2026-12-14 09:30:00", "0", "系统", "entry"}));
    }

    // A file window reads its file once: records appended later do not show.
    ASSERT_TRUE(kv::AppendAuditRecord(path, record(9, 0, 0, "later")));
    view->onTimer(CAudit_TrailView::kDisplayTimer);
    EXPECT_EQ(g->rows(), c.rows);
    closeFrame(doc->frame());
    kvtest::pump();
  }
}

TEST_F(AuditViewTest, AFileThatCannotBeReadIsNotOpened) {
  EXPECT_EQ(app.openDocumentFile(box.path() + "/missing.aud"), nullptr);
  EXPECT_TRUE(auditDocs().empty());
  // Started hidden, so the message went to the day file instead of a box.
  EXPECT_TRUE(box.prompter().boxes().empty());
  const auto day = kv::ReadAuditFile(kv::auditDayFilePath(plat::now()));
  ASSERT_FALSE(day.records.empty());
  EXPECT_EQ(plat::gbkToUtf8(day.records.back().entryText()),
            "文件不存在。 " + (box.path() + "/missing.aud").toStdString());
}

}  // namespace
