// The report window: editing with the mouse and in place, saving and reopening, deleting a
// page, printing to PDF, and the settings sheet and dialogs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <algorithm>
#include <cstdio>

#include "plat/core/files.h"
#include "plat/ui/file_dialog.h"
#include "plat/ui/printing.h"
#include "plat/ui/text.h"
#include "report/draw_shapes.h"
#include "report/ui/draw_rpt_view.h"
#include "report/ui/report_dialogs.h"
#include "report/ui/report_document.h"
#include "report/ui/report_sheet.h"
#include "tests/support/scoped_env.h"
#include "tests/ui/qt_test_env.h"

namespace {

using kv::CDrawEdit;
using kv::CDrawRect;
using kv::RptPoint;
using kv::RptRect;

class ReportView : public ::testing::Test {
 protected:
  void SetUp() override {
    kv::setPrinterPaperSource({});
    doc_ = std::make_unique<kv::ReportDocument>();
    view_ = std::make_unique<kv::CDrawRptView>();
    view_->attach(doc_.get());
    view_->resize(900, 700);
  }
  void open(const std::string& bytes) {
    doc_ = std::make_unique<kv::ReportDocument>();
    view_ = std::make_unique<kv::CDrawRptView>();
    view_->attach(doc_.get());
    view_->resize(900, 700);
    ASSERT_TRUE(doc_->onOpenDocument(save(bytes)));
    view_->onInitialUpdate();
  }
  QString save(const std::string& bytes) {
    const QString path = box_.path() + "/r.rpt";
    EXPECT_TRUE(plat::fs::writeFileAtomic(path.toStdString(), bytes));
    return path;
  }
  kv::CDrawRptDoc& report() { return doc_->report(); }
  // A mouse event at a point in page units.
  void mouse(QEvent::Type type, RptPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const RptPoint c = view_->PageToClient(p);
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent e(type, QPointF(c.x, c.y), view_->canvas()->mapToGlobal(QPointF(c.x, c.y)),
                  Qt::LeftButton, buttons, mods);
    QApplication::sendEvent(view_->canvas(), &e);
  }
  void drag(RptPoint from, RptPoint to) {
    mouse(QEvent::MouseButtonPress, from);
    mouse(QEvent::MouseMove, to);
    mouse(QEvent::MouseButtonRelease, to);
  }
  // A report of two lines, a rectangle and a free text.
  std::string sample() {
    kv::CDrawRptDoc d;
    auto line = std::make_unique<CDrawRect>(RptRect{100, 150, 700, 150});
    line->setShape(CDrawRect::Line);
    d.AddObject(std::move(line));
    d.AddObject(std::make_unique<CDrawRect>(RptRect{100, 200, 400, 300}));
    auto text = std::make_unique<CDrawEdit>(RptRect{450, 200, 700, 260});
    text->SetContent(plat::utf8ToGbk("样品 A\r\n第二行"));
    d.AddObject(std::move(text));
    auto rounded = std::make_unique<CDrawRect>(RptRect{100, 400, 300, 500});
    rounded->SetShape(2);
    d.AddObject(std::move(rounded));
    return d.saveBytes();
  }

  kvtest::Sandbox box_;
  std::unique_ptr<kv::ReportDocument> doc_;
  std::unique_ptr<kv::CDrawRptView> view_;
};

TEST_F(ReportView, ReportIsEditedSavedAndReopenedUnchanged) {
  open(sample());
  view_->onActivateView(true);
  auto& objs = report().objects();
  ASSERT_EQ(objs.size(), 4u);
  kv::CDrawObj* rect = objs[1].get();
  auto* text = dynamic_cast<CDrawEdit*>(objs[2].get());

  // Move: press inside the rectangle and drag it.
  drag({200, 250}, {250, 290});
  EXPECT_EQ(rect->GetPosition(), (RptRect{150, 240, 450, 340}));
  EXPECT_TRUE(doc_->isModified());
  // Resize: its bottom-right handle.
  drag({450, 340}, {500, 380});
  EXPECT_EQ(rect->GetPosition(), (RptRect{150, 240, 500, 380}));
  // Type: a double click opens the editor over the text; a click on the empty page commits.
  drag({500, 230}, {500, 230});  // a double click's first click selects the text
  mouse(QEvent::MouseButtonDblClick, {500, 230});
  mouse(QEvent::MouseButtonRelease, {500, 230});
  ASSERT_TRUE(view_->inPlaceEditing());
  auto* editor = view_->canvas()->findChild<QPlainTextEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->setPlainText(QString::fromUtf8("新的文字\n第二行"));
  drag({600, 700}, {600, 700});
  EXPECT_FALSE(view_->inPlaceEditing());
  EXPECT_EQ(text->GetContent(), plat::utf8ToGbk("新的文字\r\n第二行"));
  // Delete: select the rounded rectangle by a rubber band and delete it.
  drag({90, 390}, {310, 510});
  ASSERT_EQ(view_->selection().size(), 1u);
  plat::ui::sendCommand(view_.get(), plat::ui::Cmd::ID_EDIT_CLEAR);
  EXPECT_EQ(objs.size(), 3u);
  EXPECT_TRUE(view_->selection().empty());

  const QString path = box_.path() + "/edited.rpt";
  ASSERT_TRUE(doc_->onSaveDocument(path));
  EXPECT_FALSE(doc_->isModified());
  const std::string saved = *plat::fs::readFile(path.toStdString());
  kv::ReportDocument again;
  ASSERT_TRUE(again.onOpenDocument(path));
  ASSERT_EQ(again.report().objects().size(), 3u);
  EXPECT_EQ(again.report().objects()[1]->GetPosition(), (RptRect{150, 240, 500, 380}));
  EXPECT_EQ(again.report().saveBytes(), saved);
}

TEST_F(ReportView, DamagedFileDoesNotOpen) {
  std::string bytes = sample();
  bytes[0] = 3;
  kv::ReportDocument d;
  EXPECT_FALSE(d.onOpenDocument(save(bytes)));
  ASSERT_EQ(box_.prompter().boxes().size(), 1u);
  // The reason, then the file on its own line.
  EXPECT_TRUE(box_.prompter().boxes()[0].text.startsWith(plat::ui::qstr(61697) + u'\n'));
}

TEST_F(ReportView, DeletingAPageAsksFirst) {
  open(sample());
  view_->AddPage();
  view_->AddPage();
  const int h = report().GetPageSize().cy;
  kv::CDrawObj* onTwo =
      report().AddObject(std::make_unique<CDrawRect>(RptRect{10, h + 10, 50, h + 50}));
  kv::CDrawObj* onThree =
      report().AddObject(std::make_unique<CDrawRect>(RptRect{10, 2 * h + 10, 50, 2 * h + 50}));
  view_->setContextPoint({100, h + 300});
  box_.prompter().push(plat::ui::IDCANCEL);
  EXPECT_FALSE(view_->OnDeletePage());
  EXPECT_EQ(view_->pageCount(), 3);
  EXPECT_TRUE(view_->IsSelected(onTwo));

  box_.prompter().push(plat::ui::IDOK);
  EXPECT_TRUE(view_->OnDeletePage());
  EXPECT_EQ(view_->pageCount(), 2);
  EXPECT_EQ(report().GetPageCount(), 2);
  EXPECT_EQ(report().objects().size(), 5u);
  EXPECT_EQ(onThree->GetPosition().top, h + 10);
}

TEST_F(ReportView, PrintsEveryPageToPdf) {
  open(sample());
  view_->AddPage();
  view_->AddPage();
  const QString pdf = box_.path() + "/report.pdf";
  ASSERT_TRUE(plat::ui::printViewToPdf(*view_, pdf));
  QFile f(pdf);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  EXPECT_EQ(
      bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 3);
}

// The printer's paper turns with the report: a landscape report (1134 x 791 units) printed by
// the print command (into the file a station without a printer prints to) comes out on
// landscape A4, a portrait one on portrait A4, as an independent reader of the file sees it.
TEST_F(ReportView, PrintedPagesTakeTheReportsOrientation) {
  struct Case {
    const char* what;
    kv::PaperMm paper;
    bool landscape;
  } cases[] = {{"landscape", {288, 201, 2}, true}, {"portrait", {201, 288, 1}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kv::setPrinterPaperSource([&c] { return c.paper; });
    open(sample());
    kv::setPrinterPaperSource({});
    ASSERT_EQ(report().GetPageSize().cx > report().GetPageSize().cy, c.landscape);
    const QString pdf = box_.path() + "/" + c.what + ".pdf";
    {
      kv::test::ScopedEnv printer("KV7400_PRINT_FILE", pdf.toLocal8Bit().constData());
      ASSERT_TRUE(view_->OnFilePrint(plat::ui::PrintMode::Direct));
    }
    std::string info;
    if (std::FILE* p = ::popen(("pdfinfo '" + pdf.toStdString() + "' 2>&1").c_str(), "r")) {
      char buf[256];
      while (std::fgets(buf, sizeof buf, p)) info += buf;
      ::pclose(p);
    }
    double w = 0, h = 0;
    const auto at = info.find("Page size:");
    ASSERT_NE(at, std::string::npos) << "pdfinfo (poppler-utils) says: " << info;
    ASSERT_EQ(std::sscanf(info.c_str() + at, "Page size: %lf x %lf", &w, &h), 2) << info;
    EXPECT_NEAR(std::max(w, h), 841.89, 1.0) << "A4";
    EXPECT_NEAR(std::min(w, h), 595.28, 1.0) << "A4";
    EXPECT_EQ(w > h, c.landscape) << info;
    EXPECT_NE(info.find("Page rot:        0"), std::string::npos) << info;
  }
}

// What pdftotext (poppler-utils) reads from a file; none when it is not installed.
std::optional<QString> pdfText(const QString& pdf) {
  if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) return std::nullopt;
  std::string out;
  if (std::FILE* p =
          ::popen(("pdftotext '" + pdf.toStdString() + "' - 2>/dev/null").c_str(), "r")) {
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    ::pclose(p);
  }
  return QString::fromStdString(out);
}

// The printed file's text layer holds the digits and Latin letters as written: the page
// header's fallback text and a path whose folder names hold digits.
TEST_F(ReportView, PrintedTextReadsBackWithItsDigitsAndLatinLetters) {
  kv::CDrawRptDoc d;
  auto text = std::make_unique<CDrawEdit>(RptRect{100, 200, 700, 260});
  text->SetContent(plat::utf8ToGbk("谱图路径: D:/数据2024/run01/S1-0615.src"));
  d.AddObject(std::move(text));
  open(d.saveBytes());
  const QString pdf = box_.path() + "/printed.pdf";
  {
    kv::test::ScopedEnv printer("KV7400_PRINT_FILE", pdf.toLocal8Bit().constData());
    ASSERT_TRUE(view_->OnFilePrint(plat::ui::PrintMode::Direct));
  }
  std::optional<QString> read = pdfText(pdf);
  if (!read) GTEST_SKIP() << "pdftotext (poppler-utils) not installed: the file is not read";
  // Qt's writer names a glyph that two characters share by the lower one, the Kangxi radical
  // ("⾊" for "色"); those read as the ideograph they stand for.
  QString t;
  for (const QChar c : *read)
    t += c.unicode() >= 0x2F00 && c.unicode() <= 0x2FDF
             ? QString(c).normalized(QString::NormalizationForm_KC)
             : QString(c);
  EXPECT_TRUE(t.contains(QStringLiteral("色谱KV6610数据工作站"))) << t.toStdString();
  EXPECT_TRUE(t.contains(QStringLiteral("D:/数据2024/run01/S1-0615.src"))) << t.toStdString();
}

// A person who prints learns in a message when nothing was printed.
TEST_F(ReportView, AFailedPrintIsSaidInAMessage) {
  open(sample());
  box_.prompter().clear();
  kv::test::ScopedEnv printer("KV7400_PRINT_FILE",
                              (box_.path() + "/missing/report.pdf").toLocal8Bit().constData());
  EXPECT_FALSE(view_->OnFilePrint(plat::ui::PrintMode::Dialog));
  ASSERT_EQ(box_.prompter().boxes().size(), 1u);
  EXPECT_TRUE(box_.prompter().boxes()[0].text.startsWith(QStringLiteral("打印失败：打印机“")))
      << box_.prompter().boxes()[0].text.toStdString();
  EXPECT_TRUE(box_.prompter().boxes()[0].text.contains(QStringLiteral("missing/report.pdf")));
}

TEST_F(ReportView, RenderedPageShowsTheObjects) {
  open(sample());
  const QImage page = view_->RenderPage(0);
  ASSERT_EQ(page.size(), QSize(791, 1134));
  // The rectangle is a black one-unit frame, not filled.
  EXPECT_EQ(page.pixelColor(100, 250), QColor(Qt::black));
  EXPECT_EQ(page.pixelColor(250, 250), QColor(Qt::white));
  // The rounded rectangle is filled with its light grey brush.
  EXPECT_EQ(page.pixelColor(200, 450), QColor(0xC0, 0xC0, 0xC0));
  // The line.
  EXPECT_EQ(page.pixelColor(400, 150), QColor(Qt::black));
}

TEST_F(ReportView, HeaderFooterDialogSetsItsBits) {
  kv::CHeadFootDlg dlg;
  dlg.SetShowFlags(true, true);
  dlg.show();  // builds the boxes' state
  auto* foot = dlg.findChildren<QCheckBox*>().at(1);
  foot->click();
  EXPECT_EQ(dlg.IsFootShown(), 0);
  EXPECT_EQ(dlg.IsHeadShown(), 0x200);
  dlg.hide();
}

TEST_F(ReportView, SettingsSheetStartsWithDefaultsAndWritesVisitedPages) {
  using Page1 = kv::CReportPage1::Control;
  kv::CReportSheet sheet(QStringLiteral("settings"));
  sheet.page1().ensureCreated();
  EXPECT_EQ(sheet.page1().check(Page1::Blocks), 1);
  EXPECT_EQ(sheet.page1().check(Page1(static_cast<int>(Page1::Blocks) + 4)), 0);
  EXPECT_EQ(sheet.page1().check(Page1::ShowHead), 1);
  EXPECT_EQ(sheet.page1().check(Page1::UserTextAtTop), 1);
  ASSERT_TRUE(sheet.page1().onApply());
  auto key = plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Existing);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->getDword("ReportShow"), 1551u);
  EXPECT_FALSE(key->getDword("ReportARShow"));  // page 401 was never shown
  EXPECT_FALSE(key->getDword("ReportFontSize"));
}

TEST_F(ReportView, SettingsPagesKeepWhatTheyDoNotShow) {
  auto key = *plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Create);
  key.setDword("ReportShow", 1551 | 0x800);
  key.setDword("ReportUDShow", 5);
  key.setDword("ReportARShow", 0x1FF);
  key.setDword("ReportFontSize", 0x1C0C);
  key.setSz("ReportFont", "Wingdings");
  kv::CReportSheet sheet(QStringLiteral("settings"));
  for (plat::ui::PropertyPage* p : {static_cast<plat::ui::PropertyPage*>(&sheet.page1()),
                                    static_cast<plat::ui::PropertyPage*>(&sheet.page2()),
                                    static_cast<plat::ui::PropertyPage*>(&sheet.page3())}) {
    p->ensureCreated();
    ASSERT_TRUE(p->onApply());
  }
  EXPECT_EQ(key.getDword("ReportShow"), (1551u | 0x800));
  EXPECT_EQ(key.getDword("ReportUDShow"), 5u);
  EXPECT_EQ(key.getDword("ReportARShow"), 0xFFu);
  EXPECT_EQ(key.getDword("ReportFontSize"), 0x1C0Cu);
  EXPECT_EQ(key.getSz("ReportFont"), "Wingdings");  // no item: the stored face stays
}

}  // namespace

namespace {

TEST_F(ReportView, PagesExportAsPictureFiles) {
  open(sample());
  const QString dir = box_.path();
  EXPECT_TRUE(view_->ExportPictures(dir + "/one.jpg").isEmpty());
  EXPECT_TRUE(QFile::exists(dir + "/one.jpg"));
  view_->AddPage();
  EXPECT_TRUE(view_->ExportPictures(dir + "/a.jpg").isEmpty());
  EXPECT_TRUE(QFile::exists(dir + "/a_1.jpg"));
  EXPECT_TRUE(QFile::exists(dir + "/a_2.jpg"));
  EXPECT_FALSE(QFile::exists(dir + "/a.jpg"));
  QImage first(dir + "/a_1.jpg");
  EXPECT_EQ(first.size(), QSize(791, 1134));
  // The file holds the page's picture (JPEG at quality 100 changes colours a little at edges).
  const QImage page = view_->RenderPage(0).convertToFormat(QImage::Format_RGB32);
  first = first.convertToFormat(QImage::Format_RGB32);
  int far = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      const QColor a = page.pixelColor(x, y), b = first.pixelColor(x, y);
      if (std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                    std::abs(a.blue() - b.blue())}) > 40)
        ++far;
    }
  EXPECT_LT(far, 50);
  // The extension test is exact: upper-case names get bitmap files.
  EXPECT_TRUE(view_->ExportPictures(dir + "/b.JPG").isEmpty());
  const std::string bmp = *plat::fs::readFile((dir + "/b_2.JPG").toStdString());
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(bmp.size(), 54u + std::size_t((791 * 3 + 3) & ~3) * 1134u);
  // Every page that cannot be written is reported.
  EXPECT_EQ(view_->ExportPictures(dir + "/missing/c.jpg").size(), 2);
}

TEST_F(ReportView, UnattendedReportsSaveWithoutAskingAndNeverStickOpen) {
  open(sample());
  report().SetSaveWithoutAsking();
  report().AddObject(std::make_unique<CDrawRect>(RptRect{0, 0, 10, 10}));
  const QString path = box_.path() + "/auto.rpt";
  doc_->setPathName(path, false);
  ASSERT_TRUE(doc_->saveModified());
  EXPECT_TRUE(box_.prompter().boxes().empty());
  kv::ReportDocument back;
  ASSERT_TRUE(back.onOpenDocument(path));
  EXPECT_EQ(back.report().objects().size(), 5u);

  report().AddObject(std::make_unique<CDrawRect>(RptRect{0, 0, 10, 10}));
  doc_->setPathName(box_.path() + "/gone/auto.rpt", false);
  EXPECT_TRUE(doc_->saveModified());  // the failure is told, the document still closes
  EXPECT_EQ(box_.prompter().boxes().size(), 1u);
}

TEST_F(ReportView, ExistingReportSaveAsKeepsTheOldFile) {
  const QString old = save(sample());
  QString answer = old;
  plat::ui::setFileDialogHook([&](const plat::ui::FileDialogRequest& r) {
    EXPECT_TRUE(r.flags & plat::ui::FileDialogFlags::OverwritePrompt);
    return std::vector<QString>{answer};
  });
  kv::CRptExistDlg dlg;
  dlg.SetPath(old);
  dlg.saveAs();  // the same name: the dialog stays
  EXPECT_EQ(dlg.GetPath(), old);
  answer = box_.path() + "/other.rpt";
  dlg.saveAs();
  EXPECT_EQ(dlg.result(), kv::CRptExistDlg::kSaveAs);
  EXPECT_EQ(dlg.GetPath(), answer);
  EXPECT_TRUE(QFile::exists(old));
  plat::ui::setFileDialogHook({});
}

TEST_F(ReportView, ExperimentTextLoadsRtfAsTextOnly) {
  const QString rtf = box_.path() + "/intro.rtf";
  ASSERT_TRUE(plat::fs::writeFileAtomic(
      rtf.toStdString(),
      "{\\rtf1{\\fonttbl{\\f0 x;}}{\\pict\\pngblip 89504e47}\\b Bold\\b0  line\\par "
      "next{\\object\\objemb data}}"));
  kv::CExpIntroDlg dlg;
  dlg.SetText("old");
  dlg.show();
  ASSERT_TRUE(dlg.loadRtf(rtf));
  static_cast<QDialog&>(dlg).accept();
  EXPECT_EQ(dlg.GetText(), "Bold line\r\nnext");
  const QString out = box_.path() + "/out.rtf";
  ASSERT_TRUE(dlg.saveRtf(out));
  kv::CExpIntroDlg again;
  again.show();
  ASSERT_TRUE(again.loadRtf(out));
  static_cast<QDialog&>(again).accept();
  EXPECT_EQ(again.GetText(), "Bold line\r\nnext");
  EXPECT_FALSE(again.loadRtf(box_.path() + "/none.rtf"));
}

}  // namespace
