// The chromatogram arithmetic window on the running program, offscreen, as a person reaches it:
// a new window from the menu, the inputs each operation shows, computations through the form's
// buttons, the time windows refused when inverted, the inputs kept in the ".osr" document, a
// colour change that keeps a shifted curve where it is, and the exported result curve, which
// opens and integrates as a chromatogram.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QRadioButton>
#include <QTest>
#include <cmath>
#include <cstring>

#include "app/chrom_frame.h"
#include "app/child_frames.h"
#include "app/draw_multi_pic_view.h"
#include "app/main_frame.h"
#include "app/zelo_app.h"
#include "app/zelo_oper_view.h"
#include "data/src_file.h"
#include "display/ui/color_button.h"
#include "plat/core/files.h"
#include "plat/ui/app.h"
#include "plat/ui/common_dialogs.h"
#include "plat/ui/document.h"
#include "plat/ui/file_dialog.h"
#include "results/ui/ana_result_view.h"
#include "tests/app/quiet_link.h"
#include "tests/ui/menu_clicks.h"
#include "tests/ui/qt_test_env.h"

using namespace plat::ui;
using OperForm = kv::CZeloOperView;
using C = kv::CZeloOperView::Control;

namespace {

// One sample every 500 ms is 120 samples a minute. The sample indices used throughout follow from
// this: 2 min is sample 240, 5 min is sample 600, and 960 samples last 8 min.
constexpr int kPeriodMs = 500;
constexpr int kSamples = 960;  // 8 min

// A Gaussian centred on a sample index, with a standard deviation of 8 samples (4 s). It falls to
// nothing within a minute or so, so the peaks at 240 and 600 do not overlap and the baseline near
// sample 0 is exact.
float bump(int i, double centre, double height) {
  const double x = (double(i) - centre) / 8.0;
  return float(height * std::exp(-0.5 * x * x));
}

// Chromatogram 1: a baseline of 1 with peaks at 2 min (sample 240) and 5 min (600).
// Chromatogram 2: a baseline of 0.5 with the same peak at 5 min.
std::vector<float> first() {
  std::vector<float> v(kSamples);
  for (int i = 0; i < kSamples; ++i) v[std::size_t(i)] = 1.0f + bump(i, 240, 50) + bump(i, 600, 30);
  return v;
}
std::vector<float> second() {
  std::vector<float> v(kSamples);
  for (int i = 0; i < kSamples; ++i) v[std::size_t(i)] = 0.5f + bump(i, 600, 30);
  return v;
}

// The axis ranges fit the curves: the highest point of the first chromatogram is 51, below YMax,
// and XMax is its 8 minutes. The export test spells out these same values byte by byte, so a
// change here must be made there too.
kv::SrcFileHeader header(int count) {
  kv::SrcFileHeader h = kv::SrcFileHeader::chromatogram(count, kPeriodMs);
  h.YMax = 60;
  h.YMin = 0;
  h.XMax = 8;
  h.BkColor = 0xFFFFFF;
  h.CurveColor = 0;
  h.BaselineColor = 0xFF0000;
  return h;
}

class ArithmeticWindow : public ::testing::Test {
 protected:
  // The wiring is set before InitInstance so that the main frame gets the quiet link instead of a
  // real instrument connection. The window is shown because isVisible() is true for a control only
  // when its ancestors are visible as well. Checks here are EXPECT, since ASSERT returns from the
  // function and cannot be used in a constructor.
  ArithmeticWindow() {
    CZeloApp::frameWiring() = [](CMainFrame& f) {
      f.setInstrumentLink(std::make_unique<kvtest::QuietLink>());
    };
    EXPECT_TRUE(app.InitInstance({}));
    app.mainWnd()->resize(1400, 950);
    app.mainWnd()->show();
    a = write("a.src", first());
    b = write("b.src", second());
  }
  // The hooks and the frame wiring outlive the fixture, so they are cleared here; otherwise the
  // next test would inherit lambdas that capture objects already destroyed.
  ~ArithmeticWindow() override {
    setFileDialogHook(nullptr);
    setPickColorHook(nullptr);
    app.ExitInstance();
    CZeloApp::frameWiring() = nullptr;
  }

  QString write(const QString& name, const std::vector<float>& samples) {
    const QString path = box.path() + "/" + name;
    // The header is given a count of 0 although the vector holds 960 samples. The tests still get
    // all 960 back, so this argument does not limit what is read.
    EXPECT_EQ(kv::writeSrcFile(path.toStdString(), header(0), samples, kv::AnalysisRecord()),
              kv::SrcStatus::Ok);
    return path;
  }

  // A new window through "谱图处理/谱图拟合".
  CChildFrame5* newWindow() {
    EXPECT_TRUE(kvtest::clickMenuBarItem(app.mainWnd()->menuBar(), Cmd::NewChromatogramArithmetic));
    kvtest::pump();
    return take(dynamic_cast<CChildFrame5*>(app.mainWnd()->activeChild()));
  }
  // Points chart and form at the given frame, so the helpers below act on the window taken last.
  // After opening a saved copy a test must call this again, or it would go on checking the old
  // window. A null frame leaves both pointers as they were, which is why callers assert on the
  // returned value.
  CChildFrame5* take(CChildFrame5* f) {
    if (f) {
      chart = dynamic_cast<kv::CDrawMultiPicView*>(f->GetMultiPicView());
      form = dynamic_cast<OperForm*>(f->GetOperView());
    }
    return f;
  }
  // Sends a real mouse click rather than calling the slot, so a disabled button does not react. A
  // failed ASSERT leaves this helper but not the test that called it.
  void click(C id) {
    auto* b = form->controlAs<QAbstractButton>(id);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isVisible()) << "a hidden button";
    QTest::mouseClick(b, Qt::LeftButton);
  }
  bool shown(C id) const { return form->control(id)->isVisible(); }
  bool enabled(C id) const { return form->control(id)->isEnabled(); }
  // The vertical middle of a control in the form.
  int middle(C id) const {
    QWidget* w = form->control(id);
    return w->mapTo(form, w->rect().center()).y();
  }
  // Index 0 is the first chromatogram, 1 the second and 2 the result. The index is not checked, so
  // a test should assert curveCount() before using these accessors.
  const kv::CurveInfo& info(int i) const { return chart->Chart().m_vCurves[std::size_t(i)].info; }
  const std::vector<float>& samples(int i) const {
    return chart->Chart().m_vCurves[std::size_t(i)].samples;
  }
  QString saveAs(const QString& name) {
    const QString path = box.path() + "/" + name;
    // The lambda holds path by reference, which is sound because the hook is removed before the
    // function returns.
    setFileDialogHook([&](const FileDialogRequest&) { return std::vector<QString>{path}; });
    EXPECT_TRUE(kvtest::clickMenuBarItem(app.mainWnd()->menuBar(), Cmd::FileSaveAs));
    setFileDialogHook(nullptr);
    return path;
  }

  // The sandbox is declared before the application so that it is destroyed after it: the files and
  // the prompter must still exist while the application goes down.
  kvtest::Sandbox box;
  CZeloApp app;
  QString a, b;
  kv::CDrawMultiPicView* chart = nullptr;
  OperForm* form = nullptr;
};

TEST_F(ArithmeticWindow, ANewWindowShowsTheSumWithTheXOffsetBesideTheSecondFile) {
  CChildFrame5* first = newWindow();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(first->document()->title(), QStringLiteral("OZelo1"));
  EXPECT_TRUE(form->controlAs<QRadioButton>(C::Sum)->isChecked());
  for (C op : {C::Difference, C::Segments, C::YShift, C::Flip})
    EXPECT_FALSE(form->controlAs<QRadioButton>(op)->isChecked());
  EXPECT_TRUE(shown(C::XOffset));
  EXPECT_EQ(middle(C::XOffset), middle(C::File2)) << "the X offset stands on the second line";
  EXPECT_FALSE(shown(C::YOffset));
  EXPECT_FALSE(shown(C::Window1Start));
  EXPECT_FALSE(shown(C::Window2End));
  EXPECT_TRUE(enabled(C::File2));
  EXPECT_TRUE(enabled(C::Browse2));
  // The colours carry red in the low byte, so 0xFF0000 is blue and 0x0000FF red: blue for the
  // first curve, green for the second, red for the result.
  EXPECT_EQ(form->swatch(0).color(), 0xFF0000u);
  EXPECT_EQ(form->swatch(1).color(), 0x00FF00u);
  EXPECT_EQ(form->swatch(2).color(), 0x0000FFu);

  // Arithmetic windows count apart from the overlays.
  CChildFrame5* second = newWindow();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->document()->title(), QStringLiteral("OZelo2"));
}

// The operations are clicked in one window without resetting it, so each click must also undo what
// the previous one left. Difference, for example, has to enable the second file again after the Y
// shift disabled it.
TEST_F(ArithmeticWindow, EachOperationShowsOnlyItsInputs) {
  ASSERT_NE(newWindow(), nullptr);
  click(C::YShift);
  EXPECT_FALSE(shown(C::XOffset));
  EXPECT_TRUE(shown(C::YOffset));
  EXPECT_EQ(middle(C::YOffset), middle(C::File1)) << "the Y shift stands on the first line";
  EXPECT_FALSE(enabled(C::File2));
  EXPECT_FALSE(enabled(C::Browse2));
  click(C::Difference);
  EXPECT_TRUE(enabled(C::File2));
  EXPECT_TRUE(shown(C::XOffset));
  EXPECT_FALSE(shown(C::YOffset));
  click(C::Segments);
  EXPECT_FALSE(shown(C::XOffset));
  for (C w : {C::Window1Start, C::Window1End, C::Window2Start, C::Window2End})
    EXPECT_TRUE(shown(w));
  EXPECT_EQ(form->text(C::Window1Start), QStringLiteral("0.0"));
  click(C::Flip);
  EXPECT_FALSE(shown(C::Window1Start));
  EXPECT_FALSE(shown(C::XOffset));
  EXPECT_FALSE(shown(C::YOffset));
  EXPECT_FALSE(enabled(C::File2));
}

TEST_F(ArithmeticWindow, TheFirstFileFlippedAboutTheXAxisIgnoresTheSecond) {
  ASSERT_NE(newWindow(), nullptr);
  setFileDialogHook([&](const FileDialogRequest& r) {
    EXPECT_EQ(r.mode, FileDialogMode::Open);
    return std::vector<QString>{a};
  });
  click(C::Browse1);
  setFileDialogHook(nullptr);
  EXPECT_EQ(form->text(C::File1), a);
  click(C::Flip);
  click(C::Compute);
  ASSERT_EQ(chart->Chart().curveCount(), 3);
  const std::vector<float> src = first();
  ASSERT_EQ(samples(2).size(), src.size());
  // Exact comparison is right here: negating a float loses nothing and the samples are stored as
  // 32-bit floats. The baseline of 1 becomes -1 and the peak of 51 becomes -51.
  for (std::size_t k = 0; k < src.size(); ++k) ASSERT_EQ(samples(2)[k], -src[k]) << k;
  // There are three curves even without a second file. Its slot stays, empty and hidden, so the
  // result keeps index 2.
  EXPECT_TRUE(samples(1).empty()) << "no second curve";
  EXPECT_EQ(info(1).bShow, 0);

  // A second path left in its (disabled) edit changes nothing.
  form->setText(C::File2, b);
  click(C::Compute);
  ASSERT_EQ(samples(2).size(), src.size());
  EXPECT_EQ(samples(2).front(), -src.front());
  EXPECT_TRUE(samples(1).empty());
  EXPECT_TRUE(box.prompter().boxes().empty());
}

TEST_F(ArithmeticWindow, ANewXOffsetWithUnchangedPathsReadsNoFile) {
  ASSERT_NE(newWindow(), nullptr);
  form->setText(C::File1, a);
  form->setText(C::File2, b);
  click(C::Difference);
  click(C::Compute);
  ASSERT_EQ(chart->Chart().curveCount(), 3);
  const std::vector<float> before = samples(2);
  EXPECT_EQ(before.size(), std::size_t(kSamples));

  // Were the files read again, the second computation would find them gone and say so.
  ASSERT_TRUE(QFile::remove(a));
  ASSERT_TRUE(QFile::remove(b));
  // The offset is in seconds: 2 s at 500 ms a sample is 4 samples.
  form->setText(C::XOffset, QStringLiteral("2"));  // 4 samples of chromatogram 1 later
  click(C::Compute);
  EXPECT_TRUE(box.prompter().boxes().empty());
  ASSERT_EQ(chart->Chart().curveCount(), 3);
  EXPECT_EQ(info(1).fXOffset, 2.0f);
  EXPECT_EQ(info(2).fXOffset, 2.0f) << "the result is drawn shifted by the offset";
  const std::vector<float> s1 = first(), s2 = second();
  // Sample k of the result pairs k + 4 of the first with k of the second, so the last 4 have no
  // partner and 956 remain. The 2 min peak, 51 at sample 240, lands at index 236 as 51 - 0.5 =
  // 50.5; drawing the result 2 s later puts it back at 2 min.
  ASSERT_EQ(samples(2).size(), std::size_t(kSamples - 4));
  for (std::size_t k = 0; k < samples(2).size(); ++k)
    ASSERT_EQ(samples(2)[k], s1[k + 4] - s2[k]) << k;

  // A changed path is read: now it is gone, and the window says so.
  form->setText(C::File1, box.path() + "/gone.src");
  click(C::Compute);
  ASSERT_EQ(box.prompter().boxes().size(), 1u);
  EXPECT_TRUE(box.prompter().boxes()[0].text.contains(QStringLiteral("gone.src")));
}

TEST_F(ArithmeticWindow, AnInvertedWindowIsRefusedWithTheFocusOnItsStart) {
  ASSERT_NE(newWindow(), nullptr);
  form->setText(C::File1, a);
  form->setText(C::File2, b);
  click(C::Segments);
  form->setText(C::Window1Start, QStringLiteral("2.0"));
  form->setText(C::Window1End, QStringLiteral("1.0"));
  form->setText(C::Window2Start, QStringLiteral("3.0"));
  form->setText(C::Window2End, QStringLiteral("4.0"));
  click(C::Compute);
  ASSERT_EQ(box.prompter().boxes().size(), 1u);
  EXPECT_EQ(box.prompter().boxes()[0].text, QStringLiteral("起始时段应该小于结束时段!"));
  // The window's own focusWidget() is asked because it remembers the focused child even when the
  // window is not the active one, which offscreen cannot be relied on.
  EXPECT_EQ(form->window()->focusWidget(), form->control(C::Window1Start));
  EXPECT_EQ(chart->Chart().curveCount(), 0) << "nothing is computed";

  // Equal ends are an empty segment: 1-2 min of the first (120 samples) and nothing else.
  form->setText(C::Window1Start, QStringLiteral("1"));
  form->setText(C::Window1End, QStringLiteral("2"));
  form->setText(C::Window2End, QStringLiteral("3"));
  click(C::Compute);
  // The prompter keeps the boxes it has recorded, so a count still at 1 means the second
  // computation raised none.
  EXPECT_EQ(box.prompter().boxes().size(), 1u);
  ASSERT_EQ(chart->Chart().curveCount(), 3);
  const std::vector<float> s1 = first();
  // A window takes its start sample but not its end: 1-2 min is samples 120 to 239, stopping just
  // short of the peak's top at 240.
  EXPECT_EQ(samples(2), std::vector<float>(s1.begin() + 120, s1.begin() + 240));
}

TEST_F(ArithmeticWindow, AnOsrKeepsTheOperationAndTheWindowsInWholeMinutes) {
  ASSERT_NE(newWindow(), nullptr);
  form->setText(C::File1, a);
  form->setText(C::File2, b);
  click(C::Segments);
  const char* windows[] = {"1.5", "3.0", "4.0", "6.5"};
  const C edits[] = {C::Window1Start, C::Window1End, C::Window2Start, C::Window2End};
  for (int k = 0; k < 4; ++k) form->setText(edits[k], QString::fromLatin1(windows[k]));
  click(C::Compute);
  ASSERT_EQ(chart->Chart().curveCount(), 3);
  const QString osr = saveAs(QStringLiteral("segments.osr"));
  ASSERT_TRUE(QFileInfo::exists(osr));

  // A copy opens in a window of its own.
  const QString copy = box.path() + "/segments copy.osr";
  ASSERT_TRUE(QFile::copy(osr, copy));
  Document* doc = app.openDocumentFile(copy);
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(take(dynamic_cast<CChildFrame5*>(doc->frame())), nullptr);
  EXPECT_TRUE(form->controlAs<QRadioButton>(C::Segments)->isChecked());
  EXPECT_FALSE(form->controlAs<QRadioButton>(C::Sum)->isChecked());
  // Minutes are cut, not rounded, when saved: 1.5 comes back as 1.0 and 6.5 as 6.0. The
  // computation after reopening therefore uses 1-3 and 4-6 min.
  const char* restored[] = {"1.0", "3.0", "4.0", "6.0"};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(form->text(edits[k]), QString::fromLatin1(restored[k]));
  EXPECT_TRUE(shown(C::Window1Start));
  EXPECT_EQ(form->text(C::File1), a);
  EXPECT_EQ(form->text(C::File2), b);
  EXPECT_EQ(chart->Chart().curveCount(), 3) << "the stored curves are shown";

  // The stored sources serve until a path changes.
  ASSERT_TRUE(QFile::remove(a));
  click(C::Compute);
  EXPECT_TRUE(box.prompter().boxes().empty());
  const std::vector<float> s1 = first(), s2 = second();
  // The two segments of 240 samples are joined end to end with no gap, 480 in all. Each holds one
  // peak, at source samples 240 and 600, so a swapped source or a wrong bound would show.
  std::vector<float> want(s1.begin() + 120, s1.begin() + 360);  // 1-3 min
  want.insert(want.end(), s2.begin() + 480, s2.begin() + 720);  // 4-6 min
  EXPECT_EQ(samples(2), want);
}

TEST_F(ArithmeticWindow, AColourChangeKeepsTheShiftedSecondCurveWhereItIs) {
  ASSERT_NE(newWindow(), nullptr);
  form->setText(C::File1, a);
  form->setText(C::File2, b);
  click(C::Difference);
  form->setText(C::XOffset, QStringLiteral("3"));
  click(C::Compute);
  ASSERT_EQ(info(1).fXOffset, 3.0f);
  setPickColorHook([](std::uint32_t) { return std::optional<std::uint32_t>(0x808000); });
  click(C::Colour2);
  setPickColorHook(nullptr);
  // The swatch and the curve are checked separately, since the new colour has to reach both the
  // form and the chart.
  EXPECT_EQ(form->swatch(1).color(), 0x808000u);
  EXPECT_EQ(info(1).crColor, 0x808000u);
  EXPECT_EQ(info(1).fXOffset, 3.0f) << "still drawn shifted";

  // And the saved file keeps the offset.
  const QString osr = saveAs(QStringLiteral("shifted.osr"));
  const QString copy = box.path() + "/shifted copy.osr";
  ASSERT_TRUE(QFile::copy(osr, copy));
  Document* doc = app.openDocumentFile(copy);
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(take(dynamic_cast<CChildFrame5*>(doc->frame())), nullptr);
  EXPECT_EQ(info(1).fXOffset, 3.0f);
  // Compared as a number, so the test does not depend on how many decimals the edit shows.
  EXPECT_EQ(form->text(C::XOffset).toFloat(), 3.0f);
  EXPECT_EQ(form->swatch(1).color(), 0x808000u);
}

TEST_F(ArithmeticWindow, TheExportedDifferenceIsAChromatogramThatOpensAndIntegrates) {
  ASSERT_NE(newWindow(), nullptr);
  form->setText(C::File1, a);
  form->setText(C::File2, b);
  click(C::Export);  // nothing to export yet: no dialog
  click(C::Difference);
  click(C::Compute);
  const QString out = box.path() + "/difference.src";
  int dialogs = 0;
  // Installed after the first Export click, so the counter covers the second click alone.
  setFileDialogHook([&](const FileDialogRequest& r) {
    ++dialogs;
    EXPECT_EQ(r.mode, FileDialogMode::Save);
    EXPECT_TRUE(r.flags & FileDialogFlags::OverwritePrompt);
    return std::vector<QString>{out};
  });
  click(C::Export);
  setFileDialogHook(nullptr);
  EXPECT_EQ(dialogs, 1);

  // The header as the first chromatogram has it, with the result's count; the samples the
  // differences, sample by sample; nothing after them (no project gives no record).
  const std::string bytes = plat::fs::readFile(out.toStdString()).value_or("");
  ASSERT_EQ(bytes.size(), 72u + 4u * kSamples);
  // Starting from zeros makes the comparison cover the gaps as well: bytes 10-11 after the version
  // text and 50-67 after the unit must be zero in the exported file.
  std::string want(72, '\0');
  auto put = [&want](std::size_t at, const void* p, std::size_t n) {
    std::memcpy(&want[at], p, n);
  };
  // These repeat what header() wrote into the first file, except the count, which is now the 960
  // samples of the result.
  const std::int32_t count = kSamples, period = kPeriodMs, format = 2, white = 0xFFFFFF, black = 0,
                     blue = 0xFF0000;
  const float yMax = 60, yMin = 0, xMax = 8, xMin = 0;
  put(0, "Version1.0", 10);
  put(12, &count, 4);
  put(16, &yMax, 4);
  put(20, &yMin, 4);
  put(24, &xMax, 4);
  put(28, &xMin, 4);
  put(32, &white, 4);
  put(36, &black, 4);
  put(40, &blue, 4);
  put(44, &period, 4);
  put(48, "mV", 2);
  put(68, &format, 4);
  EXPECT_EQ(bytes.substr(0, 72), want);
  const std::vector<float> s1 = first(), s2 = second();
  for (int k = 0; k < kSamples; ++k) {
    float v;
    // Copied out with memcpy because the byte buffer is not a float array and may not be read
    // through a float pointer.
    std::memcpy(&v, bytes.data() + 72 + 4 * k, 4);
    ASSERT_EQ(v, s1[std::size_t(k)] - s2[std::size_t(k)]) << k;
  }

  // Opened, it integrates: the peak at 2 min is left, the one at 5 min cancelled out.
  Document* doc = app.openDocumentFile(out);
  auto* w = doc ? dynamic_cast<CChildFrame1*>(doc->frame()) : nullptr;
  ASSERT_NE(w, nullptr);
  const auto& peaks = w->GetAnaResultView()->result().m_vPeaks;
  // At 5 min the curves are 31 and 30.5, so the difference there is the flat 0.5 of the baselines
  // and no peak is found. At 2 min the full height of 50 remains.
  ASSERT_EQ(peaks.size(), 1u);
  // Retention times are in minutes; 0.02 min is a little over two samples.
  EXPECT_NEAR(peaks[0].fRetTime, 2.0f, 0.02f);
}

}  // namespace
