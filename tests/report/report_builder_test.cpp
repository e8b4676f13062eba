// Making the report of a chromatogram: automatic builds saved beside the ".src" and closed,
// reports already open or on disk, unusable templates and empty reports.
#include "report/ui/report_builder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "audit/audit_log.h"
#include "plat/core/files.h"
#include "plat/ui/app.h"
#include "plat/ui/doc_template.h"
#include "plat/ui/main_frame.h"
#include "plat/ui/text.h"
#include "report/default_layout.h"
#include "report/draw_shapes.h"
#include "report/report_doc.h"
#include "report/ui/draw_rpt_view.h"
#include "report/ui/report_dialogs.h"
#include "report/ui/report_document.h"
#include "tests/support/scoped_env.h"
#include "tests/ui/qt_test_env.h"

namespace kv {
namespace {

using plat::ui::App;
using plat::ui::DocTemplate;
using plat::ui::IDCANCEL;
using plat::ui::IDNO;
using plat::ui::IDOK;
using plat::ui::IDYES;

class ReportBuilder : public ::testing::Test {
 protected:
  ReportBuilder() {
    // An empty source means no printer paper, so page sizes do not depend on the machine running
    // the tests.
    setPrinterPaperSource({});
    frame_ = new plat::ui::MainFrame;
    app_.setMainFrame(frame_);
    // Reports made by makeReport appear among this template's documents, which is how the tests
    // see whether one is still open.
    tmpl_ = app_.addTemplate(
        std::make_unique<plat::ui::CMyMultiDocTemplate>(
            2001, QStringLiteral("r\nReport\nReport\nfiles(*.rpt)\n.rpt\nid\nname"),
            &ReportDocument::create, &makeReportFrame),
        true);
    // The chromatogram itself is never created: its path only yields the report's name, and the
    // data come from the request's gather callback.
    chrom_ = box_.path() + "/S1.src";
    report_ = box_.path() + "/S1.rpt";
  }
  // The order matters: documents close while application and main frame still exist, pump() lets
  // the closing finish, and the application forgets the frame before it is deleted.
  ~ReportBuilder() override {
    tmpl_->closeAllDocuments();
    kvtest::pump();
    app_.setMainFrame(nullptr);
    delete frame_;
  }

  // The default switches ask for the user text alone, so a default build holds exactly one object,
  // a CDrawUD. Passing 0 asks for no block at all and gives an empty report.
  ReportRequest request(bool automatic, std::uint32_t show = show_bit::UserText) {
    ReportRequest r;
    r.chromatogramPath = chrom_;
    r.automatic = automatic;
    r.settings.show = show;
    r.gather = [](ReportData& data, ReportOptions& options) {
      data.peaks.resize(5);
      options.unit = "mV";
    };
    // Counts the question and declines, so a test can prove through asked_ that nothing was asked.
    // The callback captures the fixture and must not outlive it.
    r.askExisting = [this](QString&) {
      ++asked_;
      return IDCANCEL;
    };
    return r;
  }
  // A failed ASSERT leaves only this helper, not the calling test, which runs on with the failure
  // recorded.
  void write(const QString& path, const std::string& bytes) {
    ASSERT_TRUE(plat::fs::writeFileAtomic(path.toStdString(), bytes));
  }
  // The marker text keeps a missing file apart from an empty one when contents are compared.
  std::string read(const QString& path) {
    return plat::fs::readFile(path.toStdString()).value_or("<missing>");
  }
  // The objects of a saved report, by class.
  std::vector<std::string> classesIn(const QString& path) {
    CDrawRptDoc d;
    d.loadBytes(read(path));
    std::vector<std::string> out;
    for (const auto& o : d.objects()) out.push_back(o->className());
    return out;
  }
  std::vector<std::string> auditTexts() {
    std::vector<std::string> out;
    for (const auto& e : audit_.entries()) out.push_back(e.text);
    return out;
  }
  // Holds one plain CDrawObj, a class the builds here do not produce. Finding CDrawObj means the
  // earlier report is still there; finding CDrawUD means it was rebuilt.
  std::string oldReport() {
    CDrawRptDoc d;
    d.AddObject(std::make_unique<CDrawObj>(RptRect{1, 2, 3, 4}, 0));
    return d.saveBytes();
  }

  // Members are destroyed in reverse order, so the folder declared first outlives the application
  // and everything that may still use its files.
  kvtest::Sandbox box_;
  App app_;
  // Created and deleted by the fixture; tmpl_ below is only borrowed from the application.
  plat::ui::MainFrame* frame_;
  DocTemplate* tmpl_;
  QString chrom_, report_;
  int asked_ = 0;
  AuditCapture audit_;
  // Declared after audit_ so that it is destroyed first and the sink is detached before the
  // capture goes away.
  ScopedAuditSink auditScope_{audit_};
};

TEST_F(ReportBuilder, ReportPathReplacesTheExtension) {
  EXPECT_EQ(reportPathFor("C:/d/A.src"), "C:/d/A.rpt");
  // The extension is matched without regard to case, and the new one is in lower case.
  EXPECT_EQ(reportPathFor("/d/B.SRC"), "/d/B.rpt");
}

TEST_F(ReportBuilder, AutomaticReportIsSavedBesideTheChromatogramAndClosed) {
  write(report_, oldReport());  // an earlier report is replaced without a question
  EXPECT_EQ(makeReport(request(true)), ReportOutcome::Built);
  kvtest::pump();
  EXPECT_EQ(asked_, 0);
  EXPECT_EQ(classesIn(report_), (std::vector<std::string>{"CDrawUD"}));
  EXPECT_TRUE(tmpl_->documents().empty());
  // Open files are looked up by canonical path, so the plain path must be converted first. A
  // leftover entry would make a later request find the report open.
  EXPECT_FALSE(app_.isFileOpen(App::canonicalPath(report_)));
  EXPECT_FALSE(QFile::exists(report_ + ".part"));
  EXPECT_TRUE(auditTexts().empty());
}

TEST_F(ReportBuilder, FailedAutomaticSaveIsLoggedAndTheReportClosesAnyway) {
  // A directory of that name makes the save fail without relying on file permissions.
  ASSERT_TRUE(QDir(box_.path()).mkdir("S1.rpt"));  // nothing can be saved under that name
  QStringList logged;
  plat::ui::setUnattendedLog([&](const QString& t) { logged << t; });
  // The outcome tells that the report was built, not that it was saved; the failed save shows up
  // only in the log.
  EXPECT_EQ(makeReport(request(true)), ReportOutcome::Built);
  kvtest::pump();
  // The handler refers to the local list, so it must be removed before the test returns.
  plat::ui::setUnattendedLog({});
  EXPECT_TRUE(QFileInfo(report_).isDir());
  EXPECT_TRUE(tmpl_->documents().empty());
  EXPECT_FALSE(app_.isFileOpen(App::canonicalPath(report_)));
  ASSERT_EQ(logged.size(), 1);
  EXPECT_TRUE(logged[0].contains(App::canonicalPath(report_))) << logged[0].toStdString();
  EXPECT_TRUE(box_.prompter().boxes().empty()) << "nobody is asked";
}

TEST_F(ReportBuilder, EmptyAutomaticReportLeavesTheEarlierReport) {
  const std::string old = oldReport();
  write(report_, old);
  // With no switches set the build yields no objects. The outcome is still Built, but nothing is
  // written over the old file and one audit entry tells why.
  EXPECT_EQ(makeReport(request(true, 0)), ReportOutcome::Built);
  kvtest::pump();
  EXPECT_EQ(read(report_), old);
  EXPECT_TRUE(tmpl_->documents().empty());
  ASSERT_EQ(auditTexts().size(), 1u);
  EXPECT_NE(auditTexts()[0].find("Empty report"), std::string::npos);
}

TEST_F(ReportBuilder, TemplateThatCannotBeLoadedFallsBackToTheDefaultLayout) {
  const QString bad = box_.path() + "/bad.pan";
  write(bad, "not a report template");
  ReportRequest r = request(true);
  r.templatePath = bad.toStdString();
  EXPECT_EQ(makeReport(r), ReportOutcome::Built);
  kvtest::pump();
  // One CDrawUD is what the default layout gives for these switches, so the damaged template
  // contributed nothing and did not stop the build.
  EXPECT_EQ(classesIn(report_), (std::vector<std::string>{"CDrawUD"}));
  ASSERT_EQ(auditTexts().size(), 1u);
  EXPECT_NE(auditTexts()[0].find("default layout"), std::string::npos);
}

TEST_F(ReportBuilder, MissingTemplateGivesTheDefaultLayout) {
  ReportRequest r = request(true);
  r.templatePath = (box_.path() + "/gone.pan").toStdString();
  EXPECT_EQ(makeReport(r), ReportOutcome::Built);
  kvtest::pump();
  EXPECT_EQ(classesIn(report_), (std::vector<std::string>{"CDrawUD"}));
  ASSERT_EQ(auditTexts().size(), 1u);
  // The audit entry names the template that was not found, so the fallback can be traced to its
  // setting.
  EXPECT_NE(auditTexts()[0].find("gone.pan"), std::string::npos);
}

TEST_F(ReportBuilder, TemplateGivesTheBlocksHeaderAndFooter) {
  CDrawRptDoc tpl;
  tpl.SetHeadTail("Template head", "Template foot");
  // Both rectangles have their edges swapped on purpose. The build puts them in order: {300, 200,
  // 20, 100} becomes {20, 100, 300, 200}, and the text block's top becomes 250.
  tpl.AddObject(std::make_unique<CDrawRect>(RptRect{300, 200, 20, 100}));
  auto ud = std::make_unique<CDrawUD>(RptRect{300, 300, 20, 250});
  ud->SetContent("from the template");
  tpl.AddObject(std::move(ud));
  const QString pan = box_.path() + "/t.pan";
  write(pan, tpl.saveBytes());
  // These switches name a sample block that the template lacks and no rectangle, so the two
  // objects found later can only come from the template. The head and foot set below must likewise
  // lose to the template's.
  ReportRequest r = request(true, show_bit::UserText | show_bit::SampleInfo);
  r.settings.head = "Settings head";
  r.settings.tail = "Settings foot";
  r.templatePath = pan.toStdString();
  EXPECT_EQ(makeReport(r), ReportOutcome::Built);
  kvtest::pump();
  EXPECT_TRUE(auditTexts().empty());
  CDrawRptDoc d;
  d.loadBytes(read(report_));
  EXPECT_EQ(d.head(), "Template head");
  EXPECT_EQ(d.tail(), "Template foot");
  ASSERT_EQ(d.objects().size(), 2u) << "every template object, whatever ReportShow says";
  EXPECT_EQ(d.objects()[0]->GetPosition(), (RptRect{20, 100, 300, 200}));
  EXPECT_EQ(dynamic_cast<CDrawUD*>(d.objects()[1].get())->GetContent(), "from the template");
  EXPECT_EQ(d.objects()[1]->GetPosition().top, 250);
}

// The answer codes carry the decision: IDCANCEL opens the file as it is, IDOK rebuilds it, and
// kSaveAs rebuilds it under the path the callback has put into its argument.
TEST_F(ReportBuilder, ExistingReportOnDemandGoesAsTheAnalystSays) {
  struct Case {
    const char* what;
    int answer;
    ReportOutcome outcome;
    bool rebuilt;
    bool renamed;
  } cases[] = {
      {"No opens it unchanged", IDCANCEL, ReportOutcome::Opened, false, false},
      {"Yes builds it anew under the same name", IDOK, ReportOutcome::Built, true, false},
      {"Save as builds it under the chosen name", CRptExistDlg::kSaveAs, ReportOutcome::Built, true,
       true},
  };
  const std::string old = oldReport();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write(report_, old);
    const QString other = box_.path() + "/Other.rpt";
    ReportRequest r = request(false);
    r.askExisting = [&](QString& path) {
      if (c.renamed) path = other;
      return c.answer;
    };
    EXPECT_EQ(makeReport(r), c.outcome);
    ASSERT_EQ(tmpl_->documents().size(), 1u);
    auto* doc = dynamic_cast<ReportDocument*>(tmpl_->documents()[0]);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->pathName(), App::canonicalPath(c.renamed ? other : report_));
    // Old and new report both hold one object, so the count alone proves nothing; the class name
    // checked next tells them apart.
    EXPECT_EQ(doc->report().objects().size(), 1u);
    EXPECT_EQ(std::string(doc->report().objects()[0]->className()),
              c.rebuilt ? "CDrawUD" : "CDrawObj");
    EXPECT_EQ(read(report_), old) << "the earlier report stays until the new one is saved";
    EXPECT_TRUE(doc->frame()->isVisible() || !frame_->isVisible());
    // Cleared so that closing an unsaved report raises no question.
    doc->setModified(false);
    tmpl_->closeAllDocuments();
    kvtest::pump();
  }
}

TEST_F(ReportBuilder, EmptyReportFileCountsAsMissing) {
  write(report_, "");
  EXPECT_EQ(makeReport(request(false)), ReportOutcome::Built);
  EXPECT_EQ(asked_, 0);
  // The empty file is gone and the new report, built on demand, is not saved yet, so nothing
  // exists under that name.
  EXPECT_FALSE(QFile::exists(report_));
  ASSERT_EQ(tmpl_->documents().size(), 1u);
}

// An open report is brought to the front, not rebuilt; asked to print, it prints, and a print
// that fails is said (into the log, as nobody waits at an automatic report) and answered.
TEST_F(ReportBuilder, OpenReportIsOnlyBroughtToTheFrontAndPrintedWhenAsked) {
  ASSERT_EQ(makeReport(request(false)), ReportOutcome::Built);
  // Differs from the first request in being automatic and in asking for one more block, so a
  // rebuild would show in the object count checked at the end.
  ReportRequest again = request(true, show_bit::UserText | show_bit::SampleInfo);
  again.print = true;
  box_.prompter().clear();
  std::vector<QString> logged;
  plat::ui::setUnattendedLog([&](const QString& text) { logged.push_back(text); });
  {
    const QString pdf = box_.path() + "/printed.pdf";
    // Sends the print to a file for this scope only; the next scope names a file in a folder that
    // does not exist, which makes printing fail.
    kv::test::ScopedEnv printer("KV7400_PRINT_FILE", pdf.toLocal8Bit().constData());
    EXPECT_EQ(makeReport(again), ReportOutcome::Activated);
    EXPECT_GT(QFileInfo(pdf).size(), 0);
  }
  {
    kv::test::ScopedEnv printer("KV7400_PRINT_FILE",
                                (box_.path() + "/missing/printed.pdf").toLocal8Bit().constData());
    EXPECT_EQ(makeReport(again), ReportOutcome::PrintFailed);
  }
  plat::ui::setUnattendedLog(nullptr);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_TRUE(logged[0].startsWith(QStringLiteral("打印失败"))) << logged[0].toStdString();
  EXPECT_TRUE(box_.prompter().boxes().empty()) << "nobody is asked";
  ASSERT_EQ(tmpl_->documents().size(), 1u);
  auto* doc = dynamic_cast<ReportDocument*>(tmpl_->documents()[0]);
  EXPECT_EQ(doc->report().objects().size(), 1u) << "not rebuilt";
  doc->setModified(false);
}

TEST_F(ReportBuilder, ChangedSettingsRebuildAReportNotYetSavedWhenTheAnalystAgrees) {
  struct Case {
    const char* what;
    bool saved;
    int answer;
    std::size_t objects;
    std::size_t questions;
    bool infoOnly = false;  // only "ReportInfoShow" changes
  } cases[] = {
      {"yes rebuilds", false, IDYES, 2, 1},
      {"no keeps it", false, IDNO, 1, 1},
      {"a saved report is not rebuilt", true, IDYES, 1, 0},
      {"the information switches alone offer it too", false, IDNO, 1, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case that saves leaves S1.rpt behind. Without this removal the next makeReport would ask
    // about it, get the default refusal and return Opened instead of Built.
    QFile::remove(report_);
    ASSERT_EQ(makeReport(request(false)), ReportOutcome::Built);
    auto* doc = dynamic_cast<ReportDocument*>(tmpl_->documents().at(0));
    if (c.saved) {
      ASSERT_TRUE(doc->onSaveDocument(doc->pathName()));
    }
    auto* view = dynamic_cast<CDrawRptView*>(doc->views().at(0));
    ReportSettings before = request(false).settings, after = before;
    // The font changes in all cases and must take effect whatever the answer; only the contents
    // wait for consent.
    after.font = "Serif";
    if (c.infoOnly)
      after.infoShow ^= 1;
    else
      after.show |= show_bit::Chromatogram;
    box_.prompter().clear();
    // The answer is queued before the call that may ask. In the saved case it stays unused, and
    // the count of 0 boxes proves that no question came.
    box_.prompter().push(c.answer);
    applyReportSettings(*view, before, after);
    EXPECT_EQ(box_.prompter().boxes().size(), c.questions);
    // A rebuild adds the chromatogram to the user text, giving 2 objects; a refused or unoffered
    // one leaves 1.
    EXPECT_EQ(doc->report().objects().size(), c.objects);
    EXPECT_EQ(doc->report().bodyFont(), "Serif") << "fonts apply at once";
    doc->setModified(false);
    tmpl_->closeAllDocuments();
    kvtest::pump();
  }
}

}  // namespace
}  // namespace kv
