// The instrument tests on recorded curves, through their dialogs as a person reaches them: the
// baseline noise and drift test from the chart's command, and the pump cam test from the
// overlay's commands with its single, mode and list dialogs and the list's text export.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <cmath>
#include <functional>

#include "data/src_file.h"
#include "display/noise_drift.h"
#include "display/ui/cam_test_dlg.h"
#include "display/ui/draw_pic_view.h"
#include "display/ui/multi_draw_pic.h"
#include "display/ui/noise_drift_dlg.h"
#include "plat/core/files.h"
#include "plat/ui/command.h"
#include "plat/ui/file_dialog.h"
#include "plat/ui/grid.h"
#include "tests/display/overlay_fixture.h"
#include "tests/ui/qt_test_env.h"

using namespace kv;
using plat::ui::Cmd;

namespace {

using kvtest::whenModal;

void press(plat::ui::Dialog& dlg, plat::ui::ControlId id) {
  auto* b = qobject_cast<QPushButton*>(dlg.control(id));
  ASSERT_NE(b, nullptr);
  b->click();
}

// ---- noise and drift ---------------------------------------------------------------------

// 20 min at one sample a second: a baseline rising 0.02 mV/min from 5 mV with a square noise
// of +-0.05 mV (0.1 peak to peak, RMS 0.05).
constexpr int kPeriodMs = 1000;
float baseline(int i) { return 5.0f + 0.02f * float(i) / 60.0f + (i % 2 == 0 ? 0.05f : -0.05f); }

class NoiseDriftTest : public kvtest::OverlayTest {
 protected:
  NoiseDriftTest() {
    kvtest::qtApp();
    plat::SettingsKeys::setInstanceSuffix("");
    std::vector<float> v(1200);
    for (int i = 0; i < 1200; ++i) v[std::size_t(i)] = baseline(i);
    path_ = writeSrc("baseline.src", v, kPeriodMs);
    view_.resize(700, 400);
    EXPECT_EQ(view_.Chart().LoadSrcFile(path_, nullptr), 1);
  }
  // The dialog as the chart's command opens it; `script` works it and closes it.
  void run(std::function<void(CNoiseDriftDlg&)> script) {
    bool ran = false;
    whenModal([&](QWidget* w) {
      auto* dlg = dynamic_cast<CNoiseDriftDlg*>(w);
      ASSERT_NE(dlg, nullptr);
      ran = true;
      script(*dlg);
      if (dlg->isVisible()) press(*dlg, plat::ui::StandardControl::Cancel);
    });
    EXPECT_TRUE(plat::ui::sendCommand(&view_, Cmd::NoiseDrift));
    EXPECT_TRUE(ran);
  }
  static void choose(CNoiseDriftDlg& dlg, int method) {
    auto* combo = dlg.controlAs<QComboBox>(CNoiseDriftDlg::Control::Method);
    combo->setCurrentIndex(method);
    emit combo->activated(method);
  }
  static bool intervalShown(CNoiseDriftDlg& dlg) {
    return dlg.control(CNoiseDriftDlg::Control::Interval)->isVisible() &&
           dlg.control(CNoiseDriftDlg::Control::IntervalLabel)->isVisible();
  }

  kvtest::Sandbox box_;
  std::string path_;
  CDrawPicView view_;
};

TEST_F(NoiseDriftTest, EachCalculationAddsARowOfTheDisplaysFigures) {
  using C = CNoiseDriftDlg::Control;
  // What the baseline was made with, over 0-10 min: 0.02 mV/min is 1.2 mV/h; the noise is 0.1
  // peak to peak, 6 x 0.05 RMS, and 0.1 in every half-minute window. The noise tilts the fits a
  // little (601 samples, one more up than down).
  const double drift = 1.2, p2p = 0.1, rms6 = 0.3, astm = 0.1;
  // A figure as the dialog shows it: four decimals, near what the baseline was made with.
  auto near = [](const QString& shown, double truth, double tolerance) {
    const bool fourDecimals = shown.indexOf(QLatin1Char('.')) == shown.size() - 5;
    bool ok = false;
    const double v = shown.toDouble(&ok);
    return fourDecimals && ok && std::abs(v - truth) <= tolerance;
  };

  run([&](CNoiseDriftDlg& dlg) {
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("噪声漂移测试"));
    EXPECT_EQ(dlg.unitOf(C::Noise)->text(), QStringLiteral("mV"));
    EXPECT_EQ(dlg.unitOf(C::Drift)->text(), QStringLiteral("mV/h"));
    EXPECT_EQ(dlg.text(C::Start), QStringLiteral("0"));
    EXPECT_FALSE(intervalShown(dlg)) << "the standard method needs no interval";
    for (int method : {0, 1, 2}) {
      choose(dlg, method);
      if (method == 2) dlg.setText(C::Interval, QStringLiteral("0.5"));
      press(dlg, plat::ui::StandardControl::Ok);
    }
    EXPECT_TRUE(dlg.isVisible()) << "计算 leaves the dialog open";
    plat::ui::Grid& g = dlg.grid();
    ASSERT_EQ(g.rows(), 4);
    EXPECT_EQ(g.text(0, 3), QStringLiteral("方式"));
    const QString methods[] = {QStringLiteral("标准"), QStringLiteral("6-Signal"),
                               QStringLiteral("ASTM(0.50)")};
    const double noise[] = {p2p, rms6, astm};
    for (int r = 1; r <= 3; ++r) {
      SCOPED_TRACE(r);
      EXPECT_EQ(g.text(r, 0), QString::number(r));
      EXPECT_EQ(g.text(r, 1), QStringLiteral("0.0"));
      EXPECT_EQ(g.text(r, 2), QStringLiteral("10.0"));
      EXPECT_EQ(g.text(r, 3), methods[r - 1]);
      EXPECT_TRUE(near(g.text(r, 4), noise[r - 1], 5e-3)) << g.text(r, 4).toStdString();
      EXPECT_TRUE(near(g.text(r, 5), drift, 5e-3)) << g.text(r, 5).toStdString();
    }
    EXPECT_TRUE(near(dlg.text(C::Noise), astm, 5e-3)) << dlg.text(C::Noise).toStdString();
    EXPECT_TRUE(near(dlg.text(C::Drift), drift, 5e-3)) << dlg.text(C::Drift).toStdString();

    // The interval hides with the standard method and comes back as it was.
    choose(dlg, 0);
    EXPECT_FALSE(intervalShown(dlg));
    choose(dlg, 2);
    EXPECT_TRUE(intervalShown(dlg));
    EXPECT_EQ(dlg.text(C::Interval), QStringLiteral("0.5"));
    choose(dlg, 1);
  });

  // Leaving keeps the method and the interval for the next dialog.
  const NoiseDriftSettings kept = loadNoiseDriftSettings();
  EXPECT_EQ(kept.method, 1);
  EXPECT_EQ(kept.interval, 0.5f);
  run([&](CNoiseDriftDlg& dlg) {
    EXPECT_EQ(dlg.controlAs<QComboBox>(C::Method)->currentText(), QStringLiteral("6-Signal"));
    EXPECT_FALSE(intervalShown(dlg));
  });
}

// A range with no samples of the run in it is refused with a message that gives the run's
// length, the figures and rows of the last calculation kept; a range that runs on past the end
// is measured up to the end.
TEST_F(NoiseDriftTest, ARangeOutsideTheRunIsRefusedWithTheRunsLength) {
  using C = CNoiseDriftDlg::Control;
  run([&](CNoiseDriftDlg& dlg) {
    press(dlg, plat::ui::StandardControl::Ok);  // 0 to 10 min
    ASSERT_EQ(dlg.grid().rows(), 2);
    const QString noise = dlg.text(C::Noise), drift = dlg.text(C::Drift);
    const std::pair<const char*, const char*> outside[] = {
        {"20.5", "30"}, {"25", "30"}, {"-5", "-1"}, {"8", "3"}};
    for (const auto& [start, end] : outside) {
      SCOPED_TRACE(std::string(start) + " to " + end);
      box_.prompter().clear();
      dlg.setText(C::Start, QString::fromLatin1(start));
      dlg.setText(C::End, QString::fromLatin1(end));
      press(dlg, plat::ui::StandardControl::Ok);
      ASSERT_EQ(box_.prompter().boxes().size(), 1u);
      // 1200 samples a second apart: the run is 20 min long.
      EXPECT_TRUE(box_.prompter().boxes()[0].text.contains(QStringLiteral("20.00")))
          << box_.prompter().boxes()[0].text.toStdString();
      EXPECT_EQ(dlg.text(C::Noise), noise);
      EXPECT_EQ(dlg.text(C::Drift), drift);
      EXPECT_EQ(dlg.grid().rows(), 2);
      EXPECT_TRUE(dlg.isVisible());
    }
    box_.prompter().clear();
    dlg.setText(C::Start, QStringLiteral("15"));
    dlg.setText(C::End, QStringLiteral("30"));
    press(dlg, plat::ui::StandardControl::Ok);
    EXPECT_TRUE(box_.prompter().boxes().empty());
    ASSERT_EQ(dlg.grid().rows(), 3);
    EXPECT_EQ(dlg.grid().text(2, 2), QStringLiteral("30.0"));
    // The baseline's square noise of 0.1 over the last five minutes.
    EXPECT_NEAR(dlg.text(C::Noise).toDouble(), 0.1, 5e-3);
  });
}

// ---- the cam test ------------------------------------------------------------------------

TEST(CamTestDialogs, TheSingleTestShowsAnglesAtTheSpeedEntered) {
  kvtest::Sandbox box;
  using C = CCamTestDlg::Control;
  CCamTestDlg dlg;
  dlg.SetValues({0.01f, 0.0f, 0.02f, 0.0f});
  dlg.show();
  EXPECT_EQ(dlg.text(C::Speed), QStringLiteral("3.0"));
  EXPECT_EQ(dlg.text(C::LowPoint), QStringLiteral("10.800"));
  EXPECT_EQ(dlg.text(C::HighPoint), QString()) << "no angle for a delay not measured";
  EXPECT_EQ(dlg.text(C::MainCam), QStringLiteral("21.600"));
  dlg.setText(C::Speed, QStringLiteral("6"));
  press(dlg, plat::ui::StandardControl::Ok);
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(dlg.text(C::LowPoint), QStringLiteral("21.600"));
  EXPECT_EQ(dlg.text(C::MainCam), QStringLiteral("43.200"));
  EXPECT_EQ(dlg.text(C::Speed), QStringLiteral("6")) << "the entry stays as typed";
  dlg.setText(C::Speed, QStringLiteral("fast"));
  press(dlg, plat::ui::StandardControl::Ok);
  EXPECT_EQ(dlg.text(C::LowPoint), QStringLiteral("0.000")) << "no number is speed 0";
}

class CamList : public kvtest::OverlayTest {
 protected:
  CamList() { kvtest::qtApp(); }
  std::string read(const std::string& path) { return plat::fs::readFile(path).value_or("?"); }
  kvtest::Sandbox box;
};

TEST_F(CamList, AnEmptyListExportsOnlyTheHeader) {
  CCamTestListDlg dlg;
  dlg.show();
  EXPECT_EQ(dlg.list().topLevelItemCount(), 0);
  const std::string out = home_ / "empty.txt";
  plat::ui::setFileDialogHook([&](const plat::ui::FileDialogRequest& r) {
    EXPECT_EQ(r.mode, plat::ui::FileDialogMode::Save);
    return std::vector<QString>{QString::fromStdString(out)};
  });
  press(dlg, CCamTestListDlg::Control::Export);
  plat::ui::setFileDialogHook(nullptr);
  // "序号|低点夹角|高点夹角|主凸轮|副凸轮|" in GBK, each bar a tab.
  EXPECT_EQ(read(out),
            "\xD0\xF2\xBA\xC5\t\xB5\xCD\xB5\xE3\xBC\xD0\xBD\xC7\t\xB8\xDF\xB5\xE3\xBC\xD0\xBD\xC7\t"
            "\xD6\xF7\xCD\xB9\xC2\xD6\t\xB8\xB1\xCD\xB9\xC2\xD6\t\r\n");
}

TEST_F(CamList, DoubleCamCurvesGiveOneRowPerCycleAndTheExportUsesTheSpeedApplied) {
  // Two cycles recorded at 10 ms a sample (0.01 min is 60 samples), each a main cam and a
  // secondary one: in the first the secondary lags 60 samples, in the second 30.
  CMultiDrawPic overlay;
  overlay.SetOverlayMode(1);
  const int shifts[] = {60, 30};
  for (int k = 0; k < 2; ++k) {
    const std::string n = std::to_string(k);
    ASSERT_EQ(
        overlay.AddMultiCurve(writeSrc("main" + n + ".src", kvtest::cam(800), 10), 0, {}, 0, 0, 1),
        AddCurveResult::Added);
    ASSERT_EQ(overlay.AddMultiCurve(
                  writeSrc("second" + n + ".src", kvtest::cam(350, shifts[k]), 10), 0, {}, 0, 0, 1),
              AddCurveResult::Added);
  }
  // Delays in samples, from the curves' centres (main valleys 279 + 240 k, main peaks 159 +
  // 240 k, the secondary's the same plus its lag): low point = secondary valley to main peak,
  // high point = main valley to secondary peak, each cam = its valley to its peak (120).
  // Lag 60: 60, 180, 120, 120 samples; lag 30: 90, 150, 120, 120. At 3 rpm one sample is 1.08°.
  const QStringList rows[] = {{"1", "10.800", "32.400", "21.600", "21.600"},
                              {"2", "16.200", "27.000", "21.600", "21.600"}};
  const std::string out = home_ / "cams.txt";
  bool listed = false;
  whenModal([&](QWidget* w) {
    auto* mode = dynamic_cast<CCamModeDlg*>(w);
    ASSERT_NE(mode, nullptr);
    EXPECT_TRUE(mode->controlAs<QRadioButton>(CCamModeDlg::Control::Double)->isChecked());
    whenModal([&](QWidget* w2) {
      auto* list = dynamic_cast<CCamTestListDlg*>(w2);
      ASSERT_NE(list, nullptr);
      listed = true;
      QTreeWidget& l = list->list();
      ASSERT_EQ(l.topLevelItemCount(), 2);
      for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 5; ++c) EXPECT_EQ(l.topLevelItem(r)->text(c), rows[r][c]) << r << c;
      // Speed 6 doubles every angle; the export follows.
      list->setText(CCamTestListDlg::Control::Speed, QStringLiteral("6"));
      press(*list, plat::ui::StandardControl::Ok);
      EXPECT_EQ(l.topLevelItem(0)->text(1), QStringLiteral("21.600"));
      EXPECT_EQ(l.topLevelItem(1)->text(2), QStringLiteral("54.000"));
      list->setText(CCamTestListDlg::Control::Speed, QStringLiteral("9"));  // typed, not applied
      EXPECT_TRUE(list->Export(out));
      press(*list, plat::ui::StandardControl::Cancel);
    });
    press(*mode, plat::ui::StandardControl::Ok);
  });
  overlay.OnCamTestList();
  EXPECT_TRUE(listed);
  const std::string text = read(out);
  const std::size_t body = text.find("\r\n") + 2;
  EXPECT_EQ(text.substr(body),
            "1\t21.600\t64.800\t43.200\t43.200\r\n"
            "2\t32.400\t54.000\t43.200\t43.200\r\n");

  // A file that cannot be written is said.
  CCamTestListDlg dlg;
  dlg.show();
  EXPECT_FALSE(dlg.Export(home_ / "no folder/cams.txt"));
  EXPECT_EQ(box.prompter().boxes().size(), 1u);
}

TEST_F(CamList, TheSingleTestOpensForOneCurveAndInvalidDataAreSaid) {
  CMultiDrawPic overlay;
  ASSERT_EQ(overlay.AddMultiCurve(writeSrc("main.src", kvtest::cam(800), 10), 0, {}, 0, 0, 1),
            AddCurveResult::Added);
  bool shown = false;
  whenModal([&](QWidget* w) {
    auto* dlg = dynamic_cast<CCamTestDlg*>(w);
    ASSERT_NE(dlg, nullptr);
    shown = true;
    EXPECT_EQ(dlg->text(CCamTestDlg::Control::MainCam), QStringLiteral("21.600"));
    EXPECT_EQ(dlg->text(CCamTestDlg::Control::LowPoint), QString());
    press(*dlg, plat::ui::StandardControl::Cancel);
  });
  overlay.OnCamTest();
  EXPECT_TRUE(shown);

  overlay.ClearCurves();
  ASSERT_EQ(overlay.AddMultiCurve(writeSrc("flat.src", kvtest::cam(500), 10), 0, {}, 0, 0, 1),
            AddCurveResult::Added);
  overlay.OnCamTest();
  ASSERT_EQ(box.prompter().boxes().size(), 1u);
  EXPECT_EQ(box.prompter().boxes()[0].text, QStringLiteral("无效的凸轮数据!"));
}

}  // namespace
