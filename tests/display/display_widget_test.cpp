// The display widget over its model, and the channel-function and moving-average dialogs.
#include <gtest/gtest.h>

#include <QComboBox>

#include "data/src_file.h"
#include "display/ui/chl_func_dlg.h"
#include "display/ui/draw_pic_view.h"
#include "display/ui/draw_base_pic.h"
#include "display/ui/draw_pic.h"
#include "display/ui/moving_avg_dlg.h"
#include "plat/ui/message_box.h"
#include "tests/display/display_fixture.h"
#include "tests/display/pixel_probe.h"
#include "tests/ui/qt_test_env.h"

using namespace kv;

namespace {

// Exercises the chart widget, its view's commands and two dialogs through their public calls,
// without mouse events. The chart is checked by comparing rendered pixels with the positions its
// own mapping methods give. The dialogs are filled, accepted and then read back through their
// getters, and the channel functions are also read from the settings key.
class WidgetTest : public kvtest::DisplayTest {
 protected:
  // Qt needs a QApplication before the first widget is built, so qtApp() comes first.
  void SetUp() override {
    kvtest::qtApp();
    DisplayTest::SetUp();
  }
};

TEST_F(WidgetTest, WidgetKeepsItsMarginsAndDrawsALoadedFile) {
  std::vector<float> samples(2400);
  // The plateau covers samples 1101 to 1299, so sample 1200 has the same value for many samples on
  // both sides and the check does not depend on where a pixel column begins.
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = i > 1100 && i < 1300 ? 60.0f : 5.0f;
  const std::string path = dir_ / "run.src";
  ASSERT_EQ(writeSrcFile(path, SrcFileHeader::chromatogram(2400, 50), samples, AnalysisRecord{}),
            SrcStatus::Ok);
  CDrawPic w;
  // The margins take 80 pixels across and 47 down, which leaves the 500 x 300 plot expected below.
  w.resize(580, 347);
  w.show();
  ASSERT_EQ(w.LoadSrcFile(path, nullptr), 1);
  w.OnZoom(cmd::FullView);
  EXPECT_EQ(w.plotWidth(), 500);
  EXPECT_EQ(w.plotHeight(), 300);
  const QImage img = w.renderImage();
  // Rounds down to the first sample of the pixel column: with 7 samples per pixel, 1200 would
  // become 1197.
  const int x = CDrawPic::kMarginLeft + w.SampleToX(1200 - 1200 % w.m_nSamplesPerPixel);
  // ValueToY() counts from the plot's bottom edge and is negative upwards, hence the added 300.
  const int y = CDrawPic::kMarginTop + 300 + w.ValueToY(60.0f);
  EXPECT_TRUE(kvtest::colourNear(img, x, y, kvtest::rgbOf(w.m_crLine), 1));
  const QImage copy = w.CopyPicture(false);
  // The copy has its own size and does not follow the widget's 580 x 347.
  EXPECT_EQ(copy.size(), QSize(560, 350));
}

// The menus and toolbar reach the chart through the view's command table.
TEST_F(WidgetTest, ViewCommandsZoomAndStepBack) {
  using plat::ui::Cmd;
  CDrawPicView view;
  view.resize(580, 347);
  view.show();
  CDrawPic& c = view.Chart();
  c.m_fXMin = 0;
  c.m_fXMax = 10;
  // Asks the command table to update a CmdUi and reads its enabled flag, so the test sees the
  // state the command reports, not a member of the chart.
  const auto canStepBack = [&] {
    plat::ui::CmdUi ui;
    ui.id = Cmd::ZoomPrevious;
    EXPECT_TRUE(view.commands().update(Cmd::ZoomPrevious, ui));
    return ui.enabled;
  };
  EXPECT_FALSE(canStepBack());
  ASSERT_TRUE(view.commands().run(Cmd::ZoomInX));
  EXPECT_LT(c.m_fXMax - c.m_fXMin, 10.0f);
  EXPECT_TRUE(canStepBack());
  ASSERT_TRUE(view.commands().run(Cmd::ZoomPrevious));
  EXPECT_FLOAT_EQ(c.m_fXMax - c.m_fXMin, 10.0f);
  // Checks only that these commands have a handler; none of them is run.
  for (Cmd id : {Cmd::NextPage, Cmd::TimeToZero, Cmd::BaselinePos20, Cmd::EditCopy, Cmd::ExportText,
                 Cmd::MovingAverage})
    EXPECT_TRUE(view.commands().handles(id));
}

TEST_F(WidgetTest, MovingAverageDialog) {
  struct Row {
    const char* name;
    bool whole;
    QString time, start, end;
    bool closes;
    // Expected time after OK; not looked at in rows where the dialog refuses to close. The first
    // row's 50 comes back as 100.
    int timeOut;
  };
  const Row rows[] = {{"short time", true, "50", "0", "1", true, 100},
                      {"range backwards", false, "1000", "5", "3", false, 1000},
                      {"whole with backwards leftovers", true, "1000", "5", "3", false, 1000},
                      {"range", false, "500", "1", "3", true, 500}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    CMovingAvgDlg dlg;
    dlg.show();
    dlg.setCheck(r.whole ? CMovingAvgDlg::Control::Whole : CMovingAvgDlg::Control::Range, 1);
    dlg.setText(CMovingAvgDlg::Control::Time, r.time);
    dlg.setText(CMovingAvgDlg::Control::Start, r.start);  // left in the disabled edits for "whole"
    dlg.setText(CMovingAvgDlg::Control::End, r.end);
    static_cast<QDialog&>(dlg).accept();
    EXPECT_EQ(dlg.result() == plat::ui::IDOK, r.closes);
    if (!r.closes) continue;
    int use = 0, whole = -1, ms = 0;
    // -7 is typed in no row, so finding it again proves that GetParams() did not write the range.
    float start = -7, end = -7;
    dlg.GetParams(use, whole, ms, start, end);
    EXPECT_EQ(use, 1);
    EXPECT_EQ(whole, r.whole ? 1 : 0);
    EXPECT_EQ(ms, r.timeOut);
    EXPECT_FLOAT_EQ(start, r.whole ? -7.0f : 1.0f);  // untouched for the whole chromatogram
  }
}

TEST_F(WidgetTest, ChannelFunctionDialogStoresItsText) {
  ChlFuncPair in;
  plat::setField(in[1].unit, "uV");
  CChlFuncDlg dlg;
  dlg.SetFuncs(in.data(), 2);
  dlg.show();
  auto* combo = dlg.controlAs<QComboBox>(CChlFuncDlg::kUnit[1]);
  ASSERT_EQ(combo->count(), 5);
  EXPECT_EQ(combo->currentText(), "uV");
  dlg.setCheck(CChlFuncDlg::kEnabled[0], 1);
  dlg.setText(CChlFuncDlg::kA[0], "2");
  dlg.setText(CChlFuncDlg::kB[0], "-0.5");
  dlg.controlAs<QComboBox>(CChlFuncDlg::kUnit[0])->setEditText("mAU/min2");
  static_cast<QDialog&>(dlg).accept();
  ASSERT_EQ(dlg.result(), plat::ui::IDOK);
  ChlFuncPair out;
  dlg.GetFuncs(out.data(), 2);
  EXPECT_EQ(out[0].enabled, 1);
  EXPECT_STREQ(out[0].unit, "mAU/min");  // cut to 7 characters
  // With Existing the open does not create the key, so the next check fails if nobody has stored
  // anything.
  auto key = plat::reg::openKey(plat::SettingsKeys::function(), plat::reg::Open::Existing);
  ASSERT_TRUE(key);
  // Records count from 0 but the stored names from 1, so out[0] is FuncPara1 and in[1] gives
  // YUnit2. The two coefficients left alone are written as zeros.
  EXPECT_EQ(key->getSz("FuncPara1"), "2.000,-0.500,0.000,0.000,");
  EXPECT_EQ(key->getSz("YUnit2"), "uV");
  EXPECT_EQ(key->getDword("UseFunc1"), 1u);
  ChlFuncPair back;
  LoadChlFuncs(back);
  EXPECT_FLOAT_EQ(back[0].b, -0.5f);
  // The stored precision is three decimals.
  ChlFuncRecord tiny;
  // Rounds to 0.000 in the text, so a coefficient this small is lost once stored.
  tiny.a = 0.0004f;
  EXPECT_EQ(FuncParaText(tiny), "0.000,0.000,0.000,0.000,");
}

}  // namespace

namespace {

TEST_F(WidgetTest, ChartBaseLayoutTicksAndLabels) {
  CDrawBasePic chart(1);
  // Pixels per division are whole, so 555 and 562 both give 50. A width of 5 still gives 1 and not
  // 0.
  for (const auto& [width, perDiv] : {std::pair{555, 50}, std::pair{562, 50}, std::pair{5, 1}}) {
    SCOPED_TRACE(width);
    chart.layout(QSize(width, 200));
    EXPECT_EQ(chart.m_nXPixDiv, perDiv);
  }
  // 52 is 5 x 10 with 2 left over, and the spare pixels go to the first two gaps: 11, 11, 10, 10,
  // 10.
  EXPECT_EQ(CDrawBasePic::minorTickOffsets(52), (std::array<int, 4>{11, 22, 32, 42}));
  EXPECT_EQ(CDrawBasePic::tickLabel(2.7f, false), "2");
  // The fraction is cut off towards zero; rounding down would give -3.
  EXPECT_EQ(CDrawBasePic::tickLabel(-2.7f, false), "-2");
  EXPECT_EQ(CDrawBasePic::tickLabel(150.0f, true), "150.00");
  EXPECT_EQ(chart.curveColour(0), 0u);
  EXPECT_EQ(CDrawBasePic(0).curveColour(0), 0u);  // no colours: black, not a read past the end
  // The default plot paints its light-yellow area and labels in the margins.
  const QImage img = chart.Redraw(QSize(555, 225));
  // With red in the low byte, 0xDDFFFF is full red and green with a little less blue. The limit is
  // far below the 60000 pixels of the area, leaving room for what is drawn over it.
  EXPECT_GT(kvtest::countColour(img, QRect(40, 10, 400, 150), kvtest::rgbOf(0xDDFFFF)), 1000);
  EXPECT_GT(kvtest::countDark(img, QRect(0, 0, 35, 225)), 20);     // y labels
  EXPECT_GT(kvtest::countDark(img, QRect(35, 205, 520, 20)), 20);  // x labels
}

}  // namespace
