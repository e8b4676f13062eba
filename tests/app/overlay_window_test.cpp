// The overlay window on the running program, offscreen, as a person reaches it: a new overlay
// from the menu, files added through the add button and its file dialog, colours by list
// position, a removed row, the limit of twelve, check marks, the alignment options, the printed
// repeatability report (pages counted in the PDF), saving and reopening through the document,
// and the chromatogram-open command with its preview dialog.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMenuBar>
#include <QProcess>
#include <QHeaderView>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <memory>

#include "app/child_frames.h"
#include "app/draw_multi_pic_view.h"
#include "app/main_frame.h"
#include "app/open_multi_zelo_view.h"
#include "app/zelo_app.h"
#include "app/zelo_doc.h"
#include "data/src_file.h"
#include "display/multi_chrom_file.h"
#include "display/ui/color_button.h"
#include "display/ui/file_dialogs.h"
#include "display/ui/open_multi_zelo_page.h"
#include "display/ui/repeat_panel.h"
#include "plat/ui/app.h"
#include "plat/ui/file_dialog.h"
#include "plat/ui/grid.h"
#include "plat/ui/printing.h"
#include "plat/ui/text.h"
#include "tests/app/quiet_link.h"
#include "tests/ui/menu_clicks.h"
#include "tests/ui/qt_test_env.h"

using namespace plat::ui;
using Page = kv::COpenMultiZeloPage;

namespace {

// Named peaks "P1".."Pn", one every 0.1 min from 0.5 min, with areas that differ per run.
std::vector<kv::PeakResult> namedPeaks(int n, float areaBase) {
  // Consecutive peaks lie 0.1 min and one area unit apart, so n = 3 with areaBase 100 gives P1 at
  // 0.5 min with area 100, P2 at 0.6 with 101 and P3 at 0.7 with 102. Even n = 70, the largest the
  // print test asks for, ends at 7.4 min, inside the 8 min run.
  std::vector<kv::PeakResult> out;
  for (int i = 0; i < n; ++i) {
    kv::PeakResult p;
    p.setName(("P" + std::to_string(i + 1)).c_str());
    p.fRetTime = 0.5f + 0.1f * float(i);
    p.fArea = areaBase + float(i);
    p.fHeight = 1.0f;
    out.push_back(p);
  }
  return out;
}

// Fixture that runs the real program for one test. The pointers chart, list and page belong to the
// overlay made last by newOverlay(), so a test calls that before add(), click() or the colour
// helpers.
class OverlayWindow : public ::testing::Test {
 protected:
  OverlayWindow() {
    // The hook is static and outlives the fixture, so it is set before InitInstance brings up the
    // main frame and taken back in the destructor.
    CZeloApp::frameWiring() = [](CMainFrame& f) {
      f.setInstrumentLink(std::make_unique<kvtest::QuietLink>());
    };
    // EXPECT rather than ASSERT, because a fatal assertion returns from the function and cannot be
    // used in a constructor.
    EXPECT_TRUE(app.InitInstance({}));
    app.mainWnd()->resize(1400, 950);
    // The window has to be shown: click() asserts on isVisible(), which is false for any child of
    // a hidden window.
    app.mainWnd()->show();
  }
  ~OverlayWindow() override {
    // Hook lambdas capture locals of the test by reference, so none may stay installed after the
    // test body has ended.
    setFileDialogHook(nullptr);
    app.ExitInstance();
    CZeloApp::frameWiring() = nullptr;
  }

  // A run of 0.5 .. 8 min at 500 ms with a bump of `height` at 2 min and its stored peaks.
  QString writeRun(const QString& name, float height, const std::vector<kv::PeakResult>& peaks) {
    const QString path = box.path() + "/" + name;
    // 960 samples at 500 ms make 480 s, which is the 8 min set as XMax below.
    std::vector<float> samples(960, 1.0f);
    // Samples 230 to 249 cover 115 s to 124.5 s, about 1.92 to 2.08 min, so the bump straddles the
    // 2 min mark at sample 240. The rest of the trace stays at 1.
    for (int i = 230; i < 250; ++i) samples[std::size_t(i)] = height;
    kv::ResultSections r;
    r.peaks = peaks;
    kv::AnalysisRecord rec;
    kv::SrcFileHeader h = kv::SrcFileHeader::chromatogram(0, 500);
    // Above the tallest bump any test writes, which is 50.
    h.YMax = 60;
    h.XMax = 8;
    h.BkColor = 0xFFFFFF;
    h.CurveColor = 0;
    h.BaselineColor = 0xFF0000;
    // The peaks go into the file as stored results, so the statistics tests know their areas and
    // times beforehand. A failed write is reported, yet the path is still returned, since ASSERT
    // cannot be used in a function that returns a value.
    EXPECT_EQ(kv::writeSrcFile(path.toStdString(), h, samples, rec, &r), kv::SrcStatus::Ok);
    return path;
  }
  std::vector<QString> runs(int n, int peaks = 1) {
    // The numbering starts at run1.src on each call, so a second call writes over the files of the
    // first. Height and area grow with the run: runs(3) gives bumps of 10, 11 and 12 and P1 areas
    // of 100, 101 and 102, which lets the statistics tell the runs apart.
    std::vector<QString> out;
    for (int i = 0; i < n; ++i)
      out.push_back(writeRun(QStringLiteral("run%1.src").arg(i + 1), 10.0f + float(i),
                             namedPeaks(peaks, 100.0f + float(i))));
    return out;
  }

  // A new overlay through "谱图处理/多重谱图".
  CChildFrame4* newOverlay() {
    EXPECT_TRUE(kvtest::clickMenuBarItem(app.mainWnd()->menuBar(), Cmd::NewMultiChromatogram));
    kvtest::pump();
    // The new window is taken to be the active child once pending events have run. If it is of
    // another type, null is returned and the three pointers keep their former values, which is why
    // tests assert on the result before going on.
    auto* f = dynamic_cast<CChildFrame4*>(app.mainWnd()->activeChild());
    if (f) {
      chart = dynamic_cast<kv::CDrawMultiPicView*>(f->GetMultiPicView());
      list = dynamic_cast<kv::COpenMultiZeloView*>(f->GetOpenMultiView());
      page = list ? list->listPage() : nullptr;
    }
    return f;
  }
  // The add button with the file dialog answering `files`; the number of dialogs shown.
  int add(const std::vector<QString>& files) {
    // The count lets a test tell a refused click from an answered one: it stays 0 when the program
    // never gets as far as asking for files.
    int dialogs = 0;
    setFileDialogHook([&](const FileDialogRequest& r) {
      ++dialogs;
      EXPECT_TRUE(r.flags & FileDialogFlags::MultiSelect);
      EXPECT_EQ(r.extraButtonFolder, kv::dataFolderPath()) << "the data-folder button";
      return files;
    });
    // The dialog is answered inside this click, so the lambda may refer to the locals here; the
    // hook is removed before they go.
    click(Page::Control::Add);
    setFileDialogHook(nullptr);
    return dialogs;
  }
  void click(Page::Control id) {
    auto* b = page->controlAs<QAbstractButton>(id);
    // An ASSERT in a helper leaves the helper alone; the test carries on after it with a failure
    // recorded.
    ASSERT_NE(b, nullptr);
    // A button hidden on a visible page fails, as nobody could press it. While the page itself is
    // not visible, the check lets the click through.
    ASSERT_TRUE(b->isVisible() || !page->isVisible()) << "a hidden button";
    QTest::mouseClick(b, Qt::LeftButton);
  }
  kv::COLORREF swatch(int i) const { return page->swatch(i).color(); }
  // Curves and swatches count from 0 while the grid has its title in row 0, so curve i belongs to
  // grid row i + 1.
  kv::COLORREF curveColour(int i) const {
    return chart->Chart().m_vCurves[std::size_t(i)].info.crColor;
  }
  QTreeWidget& statistics() const { return list->repeatPanel()->statistics().list(); }
  // Pixels of a colour in the chart as it paints.
  int inkOf(kv::COLORREF c) {
    // The chart is rendered afresh on each call, so the count reflects its present state. The
    // colour goes through toQColor because COLORREF keeps red in the low byte and QRgb keeps blue
    // there: 0x8080FF is red 255, green 128, blue 128.
    const QImage img = chart->Chart().renderImage();
    const QRgb want = toQColor(c).rgb();
    int n = 0;
    // The mask drops the alpha byte, and the match is exact: pixels blended with the background at
    // a curve's edge do not count.
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) == (want & 0xFFFFFF);
    return n;
  }

  kvtest::Sandbox box;
  CZeloApp app;
  kv::CDrawMultiPicView* chart = nullptr;
  kv::COpenMultiZeloView* list = nullptr;
  Page* page = nullptr;
};

TEST_F(OverlayWindow, NewOverlaysAreNumberedFromOne) {
  CChildFrame4* first = newOverlay();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->document()->title(), QStringLiteral("MZelo1"));
  EXPECT_EQ(list->tabs()->count(), 2);
  EXPECT_EQ(list->tabs()->tabText(0), QStringLiteral("文件列表"));
  EXPECT_EQ(list->tabs()->tabText(1), QStringLiteral("重复性"));
  // The first overlay is still open here, so the number moves on to 2. From this call on, list and
  // page refer to the second window.
  CChildFrame4* second = newOverlay();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->document()->title(), QStringLiteral("MZelo2"));
}

TEST_F(OverlayWindow, FiveFilesTakeTheFirstFiveColoursAndRowsBelowARemovedOneAreRecoloured) {
  ASSERT_NE(newOverlay(), nullptr);
  EXPECT_EQ(add(runs(5)), 1);
  Grid& g = page->grid();
  // The title row plus five files.
  ASSERT_EQ(g.rows(), 6);
  // Colours go by position in the list, not by file, and the same values must turn up in the
  // chart, in the swatches and in the painted picture.
  const kv::COLORREF first[] = {0x8080FF, 0x404080, 0x00FF00, 0xFF00FF, 0x408000};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(curveColour(i), first[i]);
    EXPECT_EQ(swatch(i), first[i]);
    EXPECT_EQ(g.text(i + 1, 0), QString::number(i + 1));
    EXPECT_EQ(g.text(i + 1, 1), QStringLiteral("run%1.src").arg(i + 1));
    EXPECT_EQ(g.cellChecked(i + 1, 1), 1);
    EXPECT_GT(inkOf(first[i]), 0) << "every curve is drawn in its colour";
  }
  EXPECT_TRUE(chart->document()->isModified());

  // Grid row 2 is curve 1, run2.src. Once it is gone run3.src moves up from the third position to
  // the second and changes from 0x00FF00 to 0x404080, and the rows are renumbered without a gap.
  g.setCurrent(2, 1);
  click(Page::Control::Remove);
  ASSERT_EQ(g.rows(), 5);
  const kv::COLORREF after[] = {0x8080FF, 0x404080, 0x00FF00, 0xFF00FF};
  const char* names[] = {"run1.src", "run3.src", "run4.src", "run5.src"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(g.text(i + 1, 0), QString::number(i + 1));
    EXPECT_EQ(g.text(i + 1, 1), QString::fromLatin1(names[i]));
    EXPECT_EQ(curveColour(i), after[i]);
  }
  EXPECT_EQ(inkOf(0x408000), 0) << "the fifth colour is no longer used";

  // The title row is no row to remove.
  g.setCurrent(0, 1);
  // With the title row current the click must change nothing, so the five rows counted before are
  // still there.
  click(Page::Control::Remove);
  EXPECT_EQ(g.rows(), 5);
}

// Noise and drift measure one chromatogram: an overlay holds none of its own, however many it
// shows, so the command is greyed in its menu and choosing it opens nothing.
TEST_F(OverlayWindow, NoiseAndDriftIsGreyedForTheOverlaidCurves) {
  ASSERT_NE(newOverlay(), nullptr);
  ASSERT_EQ(add(runs(3)), 1);
  // This opens the menu and leaves it open, so that the item's state is read as a person would see
  // it; the popups are closed before the next step uses the menu bar.
  QAction* item = kvtest::openMenuBarItem(app.mainWnd()->menuBar(), Cmd::NoiseDrift);
  ASSERT_NE(item, nullptr) << "the processing menu offers it";
  EXPECT_FALSE(item->isEnabled());
  kvtest::closePopups();
  // Were it offered, its dialog would measure the overlay's own empty curve (it runs modally
  // inside the click).
  auto opened = std::make_shared<bool>(false);
  // The callback shares ownership of the flag, so it may still run after the test body has
  // returned. Rejecting the dialog ends its modal loop; otherwise the click below would never come
  // back.
  kvtest::whenModal(
      [opened](QWidget* w) {
        *opened = true;
        if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
      },
      10);
  // False is the expected answer, as a greyed item cannot be chosen.
  EXPECT_FALSE(kvtest::clickMenuBarItem(app.mainWnd()->menuBar(), Cmd::NoiseDrift));
  EXPECT_FALSE(*opened);
}

TEST_F(OverlayWindow, FifteenChosenFilesAddTwelveAndAFurtherAddSaysSo) {
  ASSERT_NE(newOverlay(), nullptr);
  // Twelve of the fifteen fit, which makes 13 grid rows with the title and 12 curves. The surplus
  // three are dropped without a message.
  EXPECT_EQ(add(runs(15)), 1);
  EXPECT_EQ(page->grid().rows(), 13);
  EXPECT_EQ(chart->Chart().curveCount(), 12);
  EXPECT_TRUE(box.prompter().boxes().empty()) << "the files that fit are added silently";

  // The full list is noticed before files are asked for: the dialog count stays 0, one message
  // appears and the curve count does not move.
  EXPECT_EQ(add(runs(1)), 0) << "no file dialog once the list is full";
  ASSERT_EQ(box.prompter().boxes().size(), 1u);
  EXPECT_EQ(box.prompter().boxes()[0].text, QStringLiteral("最多同时显示十二张谱图!"));
  EXPECT_EQ(chart->Chart().curveCount(), 12);
}

// On a laptop's window the grid shows some of the twelve rows: each swatch stands beside its
// row while the row is in view, also once the options below the grid take some of its height
// and as the rows scroll.
TEST_F(OverlayWindow, EachSwatchStandsBesideItsRowWhileTheRowIsInView) {
  // Lower than the fixture's 950 pixels, so that twelve rows no longer fit and the grid has to
  // scroll.
  app.mainWnd()->resize(1366, 740);
  ASSERT_NE(newOverlay(), nullptr);
  add(runs(12));
  Grid& g = page->grid();
  QWidget* view = g.viewport();
  const auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    // Layout and scroll changes are settled by pending events, so positions are measured after
    // these have run.
    kvtest::pump();
    int shown = 0;
    for (int i = 0; i < 12; ++i) {
      SCOPED_TRACE(i);
      const QHeaderView& rows = *g.verticalHeader();
      // Positions are relative to the viewport and shift with scrolling, so a row scrolled off the
      // top has a top above the title row's lower edge.
      const int top = g.rowViewportPosition(i + 1), bottom = top + rows.sectionSize(i + 1);
      // The title row covers the upper strip of the viewport, so a row counts as in view once it
      // starts below that strip and ends within the viewport. A row cut off at either edge counts
      // as out of view.
      const bool inView = top >= rows.sectionSize(0) && bottom <= view->height();
      const kv::CColorButton& s = page->swatch(i);
      // isHidden() reports the swatch's own state, whereas isVisible() would also depend on its
      // parents.
      ASSERT_EQ(!s.isHidden(), inView);
      if (!inView) continue;
      ++shown;
      // Swatch and viewport have different origins. Mapping both to the page and subtracting gives
      // the swatch's middle in viewport coordinates, the same ones as top and bottom.
      const int middle = s.mapTo(page, s.rect().center()).y() - view->mapTo(page, QPoint()).y();
      EXPECT_GE(middle, top);
      EXPECT_LT(middle, bottom);
    }
    // Two guards on the loop itself: with no row in view it would have compared nothing, and with
    // all twelve in view scrolling would not have been tried.
    EXPECT_GE(shown, 4);
    EXPECT_LT(shown, 12) << "the window is low enough for the rows to scroll";
  };
  check("as opened");
  // Opening the options takes height from the grid, so the swatches have to be placed again
  // without any scrolling.
  click(Page::Control::More);
  check("with the options shown");
  g.verticalScrollBar()->setValue(g.verticalScrollBar()->maximum());
  check("scrolled to the end");
}

TEST_F(OverlayWindow, AnUncheckedRowHidesItsCurveAndLeavesTheStatistics) {
  ASSERT_NE(newOverlay(), nullptr);
  add(runs(3));
  // The three runs share the peak name P1, so they make one statistics row, and column 10 counts
  // the runs that went into it.
  ASSERT_EQ(statistics().topLevelItemCount(), 1);
  EXPECT_EQ(statistics().topLevelItem(0)->text(1), QStringLiteral("P1"));
  EXPECT_EQ(statistics().topLevelItem(0)->text(10), QStringLiteral("3"));
  EXPECT_GT(inkOf(0x404080), 0);

  // The check mark of row 2 clicked off.
  Grid& g = page->grid();
  // The cast reaches the item() of the Qt base class. Changing the check state there sends the
  // same item change as a click on the mark.
  static_cast<QTableWidget&>(g).item(2, 1)->setCheckState(Qt::Unchecked);
  EXPECT_EQ(chart->Chart().m_vCurves[1].info.bShow, 0);
  EXPECT_EQ(inkOf(0x404080), 0) << "the unchecked curve is not drawn";
  // Run 2 leaves with its area of 101, and 100 and 102 remain. Their mean is 101, listed as
  // 6060000.0, a factor of 60000. The mean of all three runs is 101 too, so it is the count in
  // column 10 that shows the run has gone.
  EXPECT_EQ(statistics().topLevelItem(0)->text(10), QStringLiteral("2"));
  // Mean area of 100 and 102 (the third run's), in the list's units.
  EXPECT_EQ(statistics().topLevelItem(0)->text(4), QStringLiteral("6060000.0"));

  static_cast<QTableWidget&>(g).item(2, 1)->setCheckState(Qt::Checked);
  EXPECT_EQ(statistics().topLevelItem(0)->text(10), QStringLiteral("3"));
}

TEST_F(OverlayWindow, ALetterTypedIntoAnOffsetCellIsDiscarded) {
  ASSERT_NE(newOverlay(), nullptr);
  add(runs(2));
  Grid& g = page->grid();
  int key = 'a';
  // The key is passed by reference, and setting it to 0 swallows the keystroke. Column 3 holds the
  // offset, so the letter is dropped while the digit passes unchanged.
  g.KeyPressEdit(1, 3, key);
  EXPECT_EQ(key, 0);
  key = '5';
  g.KeyPressEdit(1, 3, key);
  EXPECT_EQ(key, '5');
  // The handler receives the flag by reference, so it is set back to false before each call; a
  // leftover true would hide a handler that did nothing.
  bool cancel = false;
  g.BeforeEdit(1, 2, cancel);
  EXPECT_TRUE(cancel) << "the injection time is the file's";
  cancel = false;
  g.BeforeEdit(1, 1, cancel);
  EXPECT_TRUE(cancel) << "the name cell takes only its check mark";
  cancel = false;
  g.BeforeEdit(1, 4, cancel);
  EXPECT_FALSE(cancel);

  // Text followed by AfterEdit stands for a finished edit. The value must reach curve 0, which
  // belongs to row 1, and the cell is rewritten with one decimal, so 6 becomes 6.0.
  g.setText(1, 3, QStringLiteral("6"));
  g.AfterEdit(1, 3);
  EXPECT_FLOAT_EQ(chart->Chart().m_vCurves[0].info.fXOffset, 6.0f);
  EXPECT_EQ(g.text(1, 3), QStringLiteral("6.0"));
}

TEST_F(OverlayWindow, CheckingTheAutomaticOffsetClearsTheRetentionOffset) {
  ASSERT_NE(newOverlay(), nullptr);
  add(runs(2));
  // This mark can be set while the options are folded away; the automatic offset cannot, as its
  // control is not visible before the More button is pressed.
  click(Page::Control::RtUseXOffset);
  EXPECT_EQ(page->check(Page::Control::RtUseXOffset), 1);
  EXPECT_FALSE(page->control(Page::Control::AutoOffset)->isVisible());
  click(Page::Control::More);
  ASSERT_TRUE(page->control(Page::Control::AutoOffset)->isVisible());
  EXPECT_EQ(page->text(Page::Control::More), QStringLiteral("<<"));
  click(Page::Control::AutoOffset);
  // The two marks exclude each other. Checking one clears the other on the page and in the chart's
  // flags, and the last step tries the opposite direction.
  EXPECT_EQ(page->check(Page::Control::AutoOffset), 1);
  EXPECT_EQ(page->check(Page::Control::RtUseXOffset), 0);
  EXPECT_EQ(chart->Chart().m_bRtUseXOffset, 0);
  EXPECT_EQ(chart->Chart().m_bAutoOffset, 1);
  click(Page::Control::RtUseXOffset);
  EXPECT_EQ(page->check(Page::Control::AutoOffset), 0);
}

// Rows of the repeatability table -> pages of the printed report.
class OverlayPrint : public OverlayWindow,
                     public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(OverlayPrint, RowsSpreadOverPagesWithTheDefaultHeader) {
  const auto [rows, pages] = GetParam();
  ASSERT_NE(newOverlay(), nullptr);
  // Both runs hold the same peak names, so each name gives one row in the report: the number of
  // peaks per run is the number of table rows.
  add(runs(2, rows));
  ASSERT_EQ(int(list->GetRepeatRows().size()), rows);
  // No heading has been set, so the report has to supply its default one, which the first page is
  // searched for below.
  EXPECT_EQ(chart->m_strHead, "");
  const QString pdf = box.path() + "/report.pdf";
  ASSERT_TRUE(printViewToPdf(*chart, pdf));

  QProcess info;
  // Needs the Poppler tools on the path; if pdfinfo cannot start, waitForFinished returns false
  // and the test fails here.
  info.start(QStringLiteral("pdfinfo"), {pdf});
  ASSERT_TRUE(info.waitForFinished());
  const QString out = QString::fromUtf8(info.readAllStandardOutput());
  // The line end in the pattern keeps an expected 2 from matching a count such as 20.
  EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages))))
      << out.toStdString();

  QProcess text;
  // The options -f 1 and -l 1 restrict the text to the first page, and the final dash sends it to
  // standard output.
  text.start(QStringLiteral("pdftotext"),
             {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
              pdf, QStringLiteral("-")});
  ASSERT_TRUE(text.waitForFinished());
  // Radical forms some fonts map their glyphs to read as the characters; lines are joined.
  const QString first = QString::fromUtf8(text.readAllStandardOutput())
                            .normalized(QString::NormalizationForm_KC)
                            .remove(QRegularExpression(QStringLiteral("\\s")));
  // The text extractor loses the digits this font draws in a run of Chinese text.
  EXPECT_TRUE(first.contains(QRegularExpression(QStringLiteral("^色谱KV(6610)?数据工作站"))))
      << first.left(300).toStdString();
  EXPECT_TRUE(first.contains(QStringLiteral("重复性报告")));
  EXPECT_TRUE(first.contains(QStringLiteral("1-%1").arg(pages)));
}

// The pairs 69 and 70 stand on both sides of a page break: the seventieth row is the first to need
// a third page. The generator gives names such as Rows23, because a test name may hold just
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Pages, OverlayPrint,
                         ::testing::Values(std::pair{23, 2}, std::pair{69, 2}, std::pair{70, 3}),
                         [](const auto& p) { return "Rows" + std::to_string(p.param.first); });

TEST_F(OverlayWindow, SavedThroughTheDocumentAndReopened) {
  CChildFrame4* f = newOverlay();
  ASSERT_NE(f, nullptr);
  add(runs(3));
  const QString msr = box.path() + "/three.msr";
  setFileDialogHook([&](const FileDialogRequest& r) {
    EXPECT_EQ(r.mode, FileDialogMode::Save);
    EXPECT_TRUE(r.filters.join(QLatin1Char(';')).contains(QStringLiteral("*.msr")))
        << r.filters.join(QLatin1Char(';')).toStdString();
    return std::vector<QString>{msr};
  });
  // The overlay has no file yet, so Save has to ask for a name, and the hook answers it.
  EXPECT_TRUE(kvtest::clickMenuBarItem(app.mainWnd()->menuBar(), Cmd::FileSave));
  setFileDialogHook(nullptr);
  ASSERT_TRUE(QFileInfo::exists(msr));
  EXPECT_FALSE(f->document()->isModified());

  Document* doc = app.openDocumentFile(msr);
  ASSERT_NE(doc, nullptr);
  auto* again = dynamic_cast<CChildFrame4*>(doc->frame());
  ASSERT_NE(again, nullptr);
  // Views are taken from the frame of the returned document, since list and page were set by
  // newOverlay() and are not updated by opening a file.
  auto* view = dynamic_cast<kv::COpenMultiZeloView*>(again->GetOpenMultiView());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->listPage()->grid().rows(), 4);
  EXPECT_EQ(view->listPage()->grid().text(3, 1), QStringLiteral("run3.src"));
  // The third position again has the third colour of the list.
  EXPECT_EQ(view->listPage()->swatch(2).color(), 0x00FF00u);
  EXPECT_EQ(view->repeatPanel()->statistics().list().topLevelItemCount(), 1);
}

TEST_F(OverlayWindow, RepeatabilityResultsExportedFromTheFileMenu) {
  ASSERT_NE(newOverlay(), nullptr);
  add(runs(3));
  const QString txt = box.path() + "/stats.txt";
  setFileDialogHook([&](const FileDialogRequest&) { return std::vector<QString>{txt}; });
  EXPECT_TRUE(kvtest::clickMenuBarItem(app.mainWnd()->menuBar(), Cmd::ExportRepeatResults));
  setFileDialogHook(nullptr);
  QFile f(txt);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = f.readAll().split('\n');
  ASSERT_GE(lines.size(), 2);
  // The first line is skipped. The next one holds row number, peak name and retention time,
  // separated by tabs: P1 was written at 0.5 min and appears as 0.500.
  EXPECT_TRUE(lines[1].startsWith("1\tP1\t0.500\t"));

  // A file that cannot be written is said, not passed over.
  const QString nowhere = box.path() + "/no such folder/stats.txt";
  setFileDialogHook([&](const FileDialogRequest&) { return std::vector<QString>{nowhere}; });
  EXPECT_TRUE(kvtest::clickMenuBarItem(app.mainWnd()->menuBar(), Cmd::ExportRepeatResults));
  setFileDialogHook(nullptr);
  // The one box belongs to the second export, so the first one, which succeeded, reported nothing.
  ASSERT_EQ(box.prompter().boxes().size(), 1u);
  EXPECT_TRUE(box.prompter().boxes()[0].text.contains(nowhere));
}

TEST_F(OverlayWindow, TheOpenCommandPreviewsAndOpensAChromatogram) {
  const QString run = writeRun(QStringLiteral("one.src"), 50.0f, namedPeaks(1, 10.0f));
  bool previewed = false;
  setFileDialogHook([&](const FileDialogRequest& r) {
    EXPECT_NE(r.sideWidget, nullptr);
    // Selecting the file is what makes the preview draw, so the hook does this before it looks at
    // the panel, and it looks while the side widget is still at hand.
    if (r.onSelection) r.onSelection(run);
    auto* panel = dynamic_cast<kv::ChromPreviewPanel*>(r.sideWidget);
    previewed = panel && panel->hasPicture();
    return std::vector<QString>{run};
  });
  EXPECT_TRUE(kvtest::clickMenuBarItem(app.mainWnd()->menuBar(), Cmd::OpenChromatogram));
  setFileDialogHook(nullptr);
  EXPECT_TRUE(previewed);
  EXPECT_NE(app.findDocument(run), nullptr);
}

}  // namespace

namespace {

TEST_F(OverlayWindow, ClosingAChangedOverlayAsksToSave) {
  CChildFrame4* f = newOverlay();
  ASSERT_NE(f, nullptr);
  // An overlay without files is unmodified and closes without a question; adding one file changes
  // that.
  EXPECT_TRUE(f->canClose()) << "nothing to save yet";
  EXPECT_TRUE(box.prompter().boxes().empty());
  add(runs(1));
  // Answers are queued before the call that asks, as the question is answered inside canClose().
  // Cancel means the window must stay open.
  box.prompter().push(IDCANCEL);
  EXPECT_FALSE(f->canClose());
  ASSERT_EQ(box.prompter().boxes().size(), 1u);
  EXPECT_TRUE(box.prompter().boxes()[0].text.contains(QStringLiteral("MZelo")))
      << box.prompter().boxes()[0].text.toStdString();
}

}  // namespace

namespace {

using Panel = kv::CRepeatPanel;

TEST_F(OverlayWindow, RepeatabilityOptionsRecomputeAndTravelWithTheFile) {
  CChildFrame4* f = newOverlay();
  ASSERT_NE(f, nullptr);
  std::vector<QString> files;
  for (int i = 0; i < 2; ++i) {
    std::vector<kv::PeakResult> peaks = namedPeaks(1, 100.0f);
    // The copy keeps the area but has no name and lies at 4 min, far from P1 at 0.5 min, so the
    // two files yield two statistics rows: P1 and one unnamed peak.
    kv::PeakResult unnamed = peaks[0];
    unnamed.setName("");
    unnamed.fRetTime = 4.0f;
    peaks.push_back(unnamed);
    files.push_back(writeRun(QStringLiteral("u%1.src").arg(i), 20.0f, peaks));
  }
  add(files);
  Panel& panel = *list->repeatPanel();
  ASSERT_EQ(statistics().topLevelItemCount(), 2);
  EXPECT_EQ(statistics().topLevelItem(1)->text(1), QString()) << "a generated name is not shown";
  // Cleared so that the modified state checked below can come from the option alone and not from
  // adding the files.
  f->document()->setModified(false);

  // Leaving out peaks without a name removes the 4 min row, so the count falls from 2 to 1 at
  // once.
  qobject_cast<QAbstractButton*>(panel.control(Panel::Control::NamedOnly))->click();
  EXPECT_EQ(statistics().topLevelItemCount(), 1);
  EXPECT_TRUE(f->document()->isModified());
  qobject_cast<QAbstractButton*>(panel.control(Panel::Control::TitleOn))->click();
  panel.setText(Panel::Control::Title, QStringLiteral("批次A"));

  // The choice of a statistics row shows each file's peak below.
  statistics().setCurrentItem(statistics().topLevelItem(0));
  QTreeWidget& detail = panel.detail().list();
  // One line for each of the two files, in list order, which puts u1.src at index 1.
  ASSERT_EQ(detail.topLevelItemCount(), 2);
  EXPECT_EQ(detail.topLevelItem(1)->text(0), QStringLiteral("u1.src"));
  EXPECT_EQ(detail.topLevelItem(1)->text(1), QStringLiteral("0.500"));

  const QString pdf = box.path() + "/titled.pdf";
  ASSERT_TRUE(printViewToPdf(*chart, pdf));
  QProcess text;
  text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
  ASSERT_TRUE(text.waitForFinished());
  const QString printed =
      QString::fromUtf8(text.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
  EXPECT_TRUE(printed.contains(QStringLiteral("批次A")));
  // The title typed into the panel takes the place of the default heading, so both must not appear
  // together.
  EXPECT_FALSE(printed.contains(QStringLiteral("重复性报告")));

  const QString msr = box.path() + "/opts.msr";
  setFileDialogHook([&](const FileDialogRequest&) { return std::vector<QString>{msr}; });
  EXPECT_TRUE(kvtest::clickMenuBarItem(app.mainWnd()->menuBar(), Cmd::FileSaveAs));
  setFileDialogHook(nullptr);
  Document* doc = app.openDocumentFile(msr);
  ASSERT_NE(doc, nullptr);
  auto* view = dynamic_cast<kv::COpenMultiZeloView*>(
      dynamic_cast<CChildFrame4*>(doc->frame())->GetOpenMultiView());
  ASSERT_NE(view, nullptr);
  Panel& again = *view->repeatPanel();
  EXPECT_EQ(again.check(Panel::Control::NamedOnly), 1);
  EXPECT_EQ(again.check(Panel::Control::TitleOn), 1);
  EXPECT_EQ(again.text(Panel::Control::Title), QStringLiteral("批次A"));
  EXPECT_EQ(again.statistics().list().topLevelItemCount(), 1);
  EXPECT_FALSE(doc->isModified()) << "showing the stored options changes nothing";
}

}  // namespace

namespace {

QByteArray bytesOf(const QString& path) {
  QFile f(path);
  // A file that cannot be opened reads as empty, so a comparison with known contents fails instead
  // of stopping the test.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
  // Truncation matters where the new contents are shorter than the old: without it the tail of the
  // former file would remain behind the cut.
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

// Adds the saving, damaging and reopening of overlay files. The tests compare bytes on disk and
// the questions asked.
class OverlayFile : public OverlayWindow {
 protected:
  // A three-curve overlay saved as `name` through File > Save; its window closed again.
  QString savedOverlay(const QString& name) {
    CChildFrame4* f = newOverlay();
    EXPECT_NE(f, nullptr);
    add(runs(3));
    const QString msr = box.path() + "/" + name;
    setFileDialogHook([&](const FileDialogRequest&) { return std::vector<QString>{msr}; });
    EXPECT_TRUE(kvtest::clickMenuBarItem(app.mainWnd()->menuBar(), Cmd::FileSave));
    setFileDialogHook(nullptr);
    // After the close, chart, list and page still point at the window that is gone, so tests on a
    // saved overlay take their views from the document they open. The questions are cleared so
    // that counting starts at zero.
    if (f) f->closeFrame();
    kvtest::pump();
    box.prompter().clear();
    return msr;
  }
  // File > Open with the dialog answering `path`.
  void openThroughMenu(const QString& path) {
    setFileDialogHook([&](const FileDialogRequest&) { return std::vector<QString>{path}; });
    EXPECT_TRUE(kvtest::clickMenuBarItem(app.mainWnd()->menuBar(), Cmd::FileOpen));
    setFileDialogHook(nullptr);
    kvtest::pump();
  }
  void save() { EXPECT_TRUE(kvtest::clickMenuBarItem(app.mainWnd()->menuBar(), Cmd::FileSave)); }
  QStringList boxTexts() {
    QStringList out;
    for (const auto& b : box.prompter().boxes()) out << b.text;
    return out;
  }
};

// A file that is no overlay or arithmetic file is said so and opens no window: there is nothing
// to save over it.
TEST_F(OverlayFile, AFileThatIsNoMultiChromatogramFileOpensNoWindow) {
  const QString msr = savedOverlay(QStringLiteral("three.msr"));
  QByteArray versionChanged = bytesOf(msr);
  // Makes sure the four bytes replaced below lie well inside a real file.
  ASSERT_GT(versionChanged.size(), 1000);
  const char onePointFive[] = {0x00, 0x00, char(0xC0), 0x3F};  // 1.5f, little-endian
  versionChanged.replace(4, 4, QByteArray(onePointFive, 4));
  writeBytes(msr, versionChanged);
  const QString osr = box.path() + "/cut.osr";
  // The length is given because the head contains zero bytes; read as a plain C string it would
  // end after its first byte.
  const QByteArray cutHead("\x01\x00\x00\x00\x33\x33\xB3\x3F", 8);  // a head cut after 1.4
  writeBytes(osr, cutHead);

  for (const auto& [path, bytes] : {std::pair{msr, versionChanged}, std::pair{osr, cutHead}}) {
    SCOPED_TRACE(path.toStdString());
    box.prompter().clear();
    openThroughMenu(path);
    const Document* doc = app.findDocument(path);
    EXPECT_EQ(doc, nullptr) << "a window was opened over the refused file";
    if (doc) save();  // what that window's Save did to the file
    ASSERT_GE(box.prompter().boxes().size(), 1u);
    EXPECT_TRUE(box.prompter().boxes()[0].text.contains(QStringLiteral("不是多谱图文件")))
        << box.prompter().boxes()[0].text.toStdString();
    EXPECT_TRUE(box.prompter().boxes()[0].text.contains(path));
    // The refused file must be left byte for byte as it was.
    EXPECT_EQ(bytesOf(path), bytes);
  }
  EXPECT_TRUE(
      QDir(box.path()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden).isEmpty());
}

// An incomplete file shows what could be read; saving it over the file asks first, and the
// answer No offers another name. The file is only replaced when the person says so.
TEST_F(OverlayFile, AnIncompleteFileIsReplacedOnlyWhenThePersonAgrees) {
  const QString msr = savedOverlay(QStringLiteral("three.msr"));
  // savedOverlay writes more than 1000 bytes, so this is a true cut. It falls late enough for the
  // three curves to be listed, and unlike a wrong version it still opens a window.
  const QByteArray cut = bytesOf(msr).left(1000);
  writeBytes(msr, cut);
  openThroughMenu(msr);
  Document* doc = app.findDocument(msr);
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(boxTexts().size(), 1);
  EXPECT_TRUE(boxTexts()[0].contains(QStringLiteral("不完整"))) << boxTexts()[0].toStdString();
  auto* frame = dynamic_cast<CChildFrame4*>(doc->frame());
  ASSERT_NE(frame, nullptr);
  auto* shown = dynamic_cast<kv::CDrawMultiPicView*>(frame->GetMultiPicView());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->Chart().curveCount(), 3) << "the curves that could be read are shown";

  // Cancel: nothing written.
  box.prompter().clear();
  box.prompter().push(IDCANCEL);
  save();
  ASSERT_EQ(boxTexts().size(), 1) << "Save asks before it replaces an incomplete file";
  EXPECT_TRUE(boxTexts()[0].contains(msr)) << boxTexts()[0].toStdString();
  EXPECT_EQ(bytesOf(msr), cut);

  // Closing the window offers to save; the question still guards the file.
  doc->setModified(true);
  box.prompter().clear();
  // Answers are used up in the order they are pushed: the first belongs to the question about
  // saving, the second to the one about replacing. Cancelling the second also stops the close.
  box.prompter().push(IDYES);     // save the changes
  box.prompter().push(IDCANCEL);  // but do not replace the file
  EXPECT_FALSE(frame->canClose());
  EXPECT_EQ(boxTexts().size(), 2);
  EXPECT_EQ(bytesOf(msr), cut);

  // No: saved under another name; the window now shows that file, which is whole.
  const QString other = box.path() + "/three again.msr";
  box.prompter().clear();
  // No refuses the replacement but not the saving, so a Save dialog must follow, exactly once.
  box.prompter().push(IDNO);
  int dialogs = 0;
  setFileDialogHook([&](const FileDialogRequest& r) {
    ++dialogs;
    EXPECT_EQ(r.mode, FileDialogMode::Save);
    return std::vector<QString>{other};
  });
  save();
  setFileDialogHook(nullptr);
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(bytesOf(msr), cut);
  ASSERT_TRUE(QFileInfo::exists(other));
  // Both sides go through the same canonical form, as the document may hold the path spelled
  // differently from the test.
  EXPECT_EQ(doc->pathName(), App::canonicalPath(other));
  kv::MultiChromFile again;
  // Read straight from disk, independent of what the window shows, to prove that the new file is
  // whole.
  ASSERT_EQ(kv::readMultiChromFile(other.toStdString(), again), kv::MultiFileStatus::Ok);
  EXPECT_TRUE(again.complete);
  EXPECT_EQ(again.curves.size(), 3u);
  box.prompter().clear();
  // No answer is queued, as none should be needed: the document now belongs to the complete file.
  save();
  EXPECT_TRUE(boxTexts().isEmpty()) << "the window's own whole file is saved without a question";

  // Yes replaces the incomplete file.
  writeBytes(msr, cut);
  // The first window has moved on to the other name, so a document found under msr comes from this
  // second opening.
  openThroughMenu(msr);
  ASSERT_NE(app.findDocument(msr), nullptr);
  // Drops the message that opening the incomplete file produced, then queues the agreement.
  box.prompter().clear();
  box.prompter().push(IDYES);
  save();
  EXPECT_NE(bytesOf(msr), cut);
  ASSERT_EQ(kv::readMultiChromFile(msr.toStdString(), again), kv::MultiFileStatus::Ok);
  EXPECT_TRUE(again.complete);
  // Temporary files start with a dot beside their target: none is left.
  EXPECT_TRUE(
      QDir(box.path()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden).isEmpty());
}

}  // namespace
