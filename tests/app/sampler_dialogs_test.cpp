// The autosampler's dialogs as a person reaches them from the status panel of an acquisition
// window, against the simulated instrument: what their buttons send is read from the
// simulator's capture, byte for byte.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <functional>

#include "app/main_frame.h"
#include "app/templates.h"
#include "app/zelo_app.h"
#include "instcond/ui/rgn_button.h"
#include "instcond/ui/sample_select_dlg.h"
#include "instcond/ui/sampler_method_dlg.h"
#include "instcond/ui/sampler_move_dlg.h"
#include "instcond/ui/sampler_para_dlg.h"
#include "instrument/ui/admin_pwd_dlg.h"
#include "instrument/ui/set_vu_main_view.h"
#include "plat/core/files.h"
#include "plat/core/settings.h"
#include "plat/ui/doc_template.h"
#include "plat/ui/grid.h"
#include "sim/instrument_model.h"
#include "tests/app/pty_instrument.h"
#include "tests/ui/qt_test_env.h"

namespace {

using namespace std::chrono_literals;
using kvtest::pumpUntil;
using Bytes = std::vector<std::uint8_t>;
using P = CSetVuMainView::Control;

// Runs `step` on the next modal dialog of type D once it shows (from inside its modal loop).
template <typename D>
void whenModal(std::function<void(D&)> step) {
  QTimer::singleShot(0, [step] {
    D* dlg = nullptr;
    if (!pumpUntil(
            [&] {
              dlg = dynamic_cast<D*>(QApplication::activeModalWidget());
              return dlg && dlg->isVisible();
            },
            5s)) {
      ADD_FAILURE() << "no dialog";
      return;
    }
    step(*dlg);
  });
}

void cancel(plat::ui::Dialog& d) {
  d.controlAs<QPushButton>(plat::ui::StandardControl::Cancel)->click();
}
// "确认"; a dialog that stays open fails the test with what it said, and is cancelled.
void ok(plat::ui::Dialog& d, kvtest::Sandbox* box = nullptr) {
  d.controlAs<QPushButton>(plat::ui::StandardControl::Ok)->click();
  if (!d.isVisible() || !box) return;
  ADD_FAILURE() << "the dialog stayed open: "
                << (box->prompter().boxes().empty()
                        ? std::string()
                        : box->prompter().boxes().back().text.toStdString());
  cancel(d);
}

class SamplerDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Create)
        ->setDword("InstallVarnekAS", 1);
    ASSERT_TRUE(instrument.ok());
    instrument.wireProgram();
    ASSERT_TRUE(app.InitInstance({}));
    main = app.mainWnd();
    // The autosampler's controls are enabled once it has been heard.
    ASSERT_TRUE(pumpUntil(
        [&] {
          QPushButton* b = panel() ? button(P::SamplerSettings) : nullptr;
          return b && b->isEnabled();
        },
        15s));
  }
  void TearDown() override {
    if (main) main->close();
    app.ExitInstance();
  }
  // The status panel of the acquisition window (windows may be made again as the link comes up).
  CSetVuMainView* panel() const {
    for (QWidget* w : main->findChildren<QWidget*>())
      if (auto* p = dynamic_cast<CSetVuMainView*>(w)) return p;
    return nullptr;
  }
  QPushButton* button(P id) const { return dynamic_cast<QPushButton*>(panel()->control(id)); }
  void pressPanel(P id) { QTest::mouseClick(button(id), Qt::LeftButton); }
  std::string dataFolder() const { return main->dataFolderPath(); }
  // The payloads to the autosampler with this command byte, in order.
  // (The questions the program asks once it hears the autosampler, all zero, left out.)
  std::vector<Bytes> heardBy(std::uint8_t command) const {
    std::vector<Bytes> out;
    for (const Bytes& p : instrument.heard())
      if (p.size() == 16 && p[1] == 0xA0 && p[2] == command &&
          std::any_of(p.begin() + 4, p.end(), [](std::uint8_t b) { return b != 0; }))
        out.push_back(p);
    return out;
  }

  kvtest::Sandbox box;
  kvtest::PtyInstrument instrument{sim::InstrumentModel::Options{}, sim::Scenario::standard()};
  CZeloApp app;
  CMainFrame* main = nullptr;
};

TEST_F(SamplerDialogsTest, ASequenceComposedInTheDialogReachesTheAutosamplerByteForByte) {
  // A start without a sequence says so and sends nothing.
  pressPanel(P::SamplerStart);
  ASSERT_FALSE(box.prompter().boxes().empty());
  EXPECT_TRUE(box.prompter().boxes().back().text.contains(QStringLiteral("进样序列")));
  pumpUntil([] { return false; }, 100ms);
  EXPECT_TRUE(heardBy(0x81).empty());

  // A01 and A02 with 10 uL, then B01 twice with 20 uL and method 2.
  whenModal<CSampleSelectDlg>([this](CSampleSelectDlg& dlg) {
    dlg.controlAs<QPushButton>(CSampleSelectDlg::Control::Expand)->click();
    dlg.setText(CSampleSelectDlg::Control::Volume, "10");
    for (int p : {0, 1, 96}) QTest::mouseClick(dlg.position(p), Qt::LeftButton, {}, QPoint(15, 15));
    plat::ui::Grid& g = *dlg.grid();
    auto type = [&](int c, const QString& text) {
      g.setCurrent(3, c);
      g.editCell();
      if (auto* e = qobject_cast<QLineEdit*>(g.currentEditor())) e->setText(text);
      if (auto* box = qobject_cast<QComboBox*>(g.currentEditor()))
        box->setCurrentIndex(text.toInt());
      g.finishEditing();
    };
    type(int(kv::SequenceColumn::Injections), "2");
    type(int(kv::SequenceColumn::Volume), "20");
    type(int(kv::SequenceColumn::Method), "1");
    EXPECT_EQ(g.displayText(3, int(kv::SequenceColumn::Method)), QStringLiteral("进样方法2"));
    ok(dlg, &box);
  });
  pressPanel(P::SamplerSettings);

  const Bytes end = {0x20, 0xA0, 0x81, 0x99, 0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_TRUE(pumpUntil([&] { return instrument.count(end) == 1; }, 5s));
  const std::vector<Bytes> rows = heardBy(0x27);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (Bytes{0x20, 0xA0, 0x27, 0x07, 0x01, 0x03, 0x01, 0x01, 0x0A, 0x00, 0x01, 0x00,
                            0x00, 0x00, 0x00, 0x00}));
  EXPECT_EQ(rows[1], (Bytes{0x20, 0xA0, 0x27, 0x05, 0x02, 0x03, 0x02, 0x01, 0x0A, 0x00, 0x01, 0x00,
                            0x00, 0x00, 0x00, 0x00}));
  EXPECT_EQ(rows[2], (Bytes{0x20, 0xA0, 0x27, 0x99, 0x03, 0x03, 0x61, 0x02, 0x14, 0x00, 0x02, 0x00,
                            0x00, 0x00, 0x00, 0x00}));
  // (That the queue paces them 10 ms apart is shown where the sender's own times are known: the
  // simulator's stamps bunch up whenever a loaded machine delays its reads.)
  EXPECT_TRUE(plat::fs::exists(dataFolder() + "/sampler.pty"));
  EXPECT_TRUE(plat::fs::exists(dataFolder() + "/samplerud.pty"));

  // The queue went out with the dialog: the start sends only the start.
  pressPanel(P::SamplerStart);
  ASSERT_TRUE(pumpUntil([&] { return heardBy(0x81).size() == 2; }, 5s));
  EXPECT_EQ(heardBy(0x81).back()[4], 0x21);
  EXPECT_EQ(heardBy(0x27).size(), 3u);
  // Its status reaches the panel: the first vial, and the button now stops it.
  ASSERT_TRUE(pumpUntil(
      [&] {
        auto* vial = dynamic_cast<QLabel*>(panel()->control(P::SampleNumber));
        return vial && vial->text() == "A01";
      },
      10s));
  EXPECT_EQ(button(P::SamplerStart)->text(), QStringLiteral("停止"));
}

TEST_F(SamplerDialogsTest, TheMethodDialogSendsAllTenMethodsAndRefusesValuesOutOfRange) {
  whenModal<CSamplerMethodDlg>([this](CSamplerMethodDlg& dlg) {
    using C = kv::MethodControl;
    for (auto [control, text] :
         {std::pair{C::AirGap, "11"}, {C::Depth, "44.5"}, {C::PreElutionVolume, "101"}}) {
      SCOPED_TRACE(text);
      const QString old = dlg.text(control);
      dlg.setText(control, text);
      box.prompter().clear();
      ok(dlg);
      ASSERT_EQ(box.prompter().boxes().size(), 1u);
      EXPECT_TRUE(box.prompter().boxes()[0].text.startsWith(QStringLiteral("取值范围")));
      EXPECT_TRUE(dlg.isVisible());
      EXPECT_EQ(dlg.focusWidget(), dlg.control(control));
      dlg.setText(control, old);
    }
    dlg.setText(C::Depth, "44.0");
    ok(dlg, &box);
  });
  pressPanel(P::SamplerMethod);
  ASSERT_TRUE(pumpUntil([&] { return heardBy(0x22).size() == 10; }, 5s));
  const std::vector<Bytes> first = heardBy(0x21), second = heardBy(0x22);
  ASSERT_EQ(first.size(), 10u);
  // Method 1 with the defaults but the depth of 44.0 mm (440 = 0x01B8).
  EXPECT_EQ(first[0], (Bytes{0x20, 0xA0, 0x21, 0xA5, 0x01, 0x00, 0x2D, 0x00, 0x02, 0x00, 0xB8, 0x01,
                             0xC8, 0x00, 0xC8, 0x00}));
  EXPECT_EQ(second[0], (Bytes{0x20, 0xA0, 0x22, 0xE6, 0x01, 0x00, 0x00, 0x00, 0x64, 0x00, 0x0A,
                              0x00, 0x64, 0x00, 0x64, 0x00}));
  EXPECT_TRUE(plat::fs::exists(dataFolder() + "/asmethod.pty"));
}

TEST_F(SamplerDialogsTest, TheMethodDialogConfirmedUnchangedSendsTwentyCommandsAndWritesNoFile) {
  whenModal<CSamplerMethodDlg>([this](CSamplerMethodDlg& dlg) { ok(dlg, &box); });
  pressPanel(P::SamplerMethod);
  ASSERT_TRUE(pumpUntil([&] { return heardBy(0x22).size() == 10; }, 5s));
  EXPECT_EQ(heardBy(0x21).size(), 10u);
  EXPECT_EQ(heardBy(0x21)[0], (Bytes{0x20, 0xA0, 0x21, 0x31, 0x01, 0x00, 0x2D, 0x00, 0x02, 0x00,
                                     0x2C, 0x01, 0xC8, 0x00, 0xC8, 0x00}));
  EXPECT_FALSE(plat::fs::exists(dataFolder() + "/asmethod.pty"));
}

TEST_F(SamplerDialogsTest, TheParameterDialogShowsValvesAndAxisResultsAndMovesAnAxis) {
  // The parameters the autosampler echoes when it is first heard reach the program.
  ASSERT_TRUE(pumpUntil([&] { return main->sampler().params().loopVolume == 20; }, 5s));
  bool done = false;
  whenModal<CSamplerParaDlg>([&](CSamplerParaDlg& dlg) {
    auto label = [&](plat::ui::ControlId id) { return dlg.controlAs<QLabel>(id)->text(); };
    // The valve states the simulator reports, asked for as the dialog opens.
    const Bytes ask = {0x20, 0xA0, 0x84, 0xBB, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(pumpUntil([&] { return instrument.count(ask) >= 1; }, 5s));
    // The parameters the autosampler echoed: a 250 uL syringe and a 20 uL loop.
    EXPECT_EQ(dlg.controlAs<QComboBox>(kv::ParaControl::Syringe)->currentText(), "250");
    EXPECT_EQ(dlg.text(kv::ParaControl::LoopVolume), "20");
    dlg.controlAs<QPushButton>(CSamplerParaDlg::checkButton(2))->click();
    EXPECT_TRUE(pumpUntil([&] { return label(CSamplerParaDlg::axisResult(2)) == "正确"; }, 5s));
    EXPECT_EQ(label(CSamplerParaDlg::valveText(0)), "LOAD");
    // An axis number the dialog does not have changes nothing.
    main->sampler().onAxisCheck(4, 1);
    for (int a : {0, 1, 3}) EXPECT_TRUE(label(CSamplerParaDlg::axisResult(a)).isEmpty()) << a;

    // A valve switch asks for the administrator's password; cancelled, it sends nothing.
    box.prompter().clear();
    bool asked = false;
    QTimer::singleShot(0, [&] {
      if (auto* pwd = dynamic_cast<CAdminPwdDlg*>(QApplication::activeModalWidget())) {
        asked = true;
        cancel(*pwd);
      }
    });
    dlg.controlAs<QPushButton>(CSamplerParaDlg::switchButton(1))->click();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(box.prompter().boxes().empty());

    // Move Z by 2.55 mm.
    whenModal<CSamplerMoveDlg>([](CSamplerMoveDlg& move) {
      EXPECT_EQ(move.windowTitle(), QStringLiteral("移动Z轴"));
      EXPECT_EQ(move.text(CSamplerMoveDlg::Control::Distance), "1.0");
      move.setText(CSamplerMoveDlg::Control::Distance, "2.55");
      ok(move);
    });
    dlg.controlAs<QPushButton>(CSamplerParaDlg::moveButton(2))->click();
    cancel(dlg);
    done = true;
  });
  pressPanel(P::SamplerParams);
  ASSERT_TRUE(pumpUntil([&] { return done; }, 10s));
  const Bytes move = {0x20, 0xA0, 0x23, 0xFC, 0x07, 0x00, 0x19, 0x00, 0, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_TRUE(pumpUntil([&] { return instrument.count(move) == 1; }, 5s));
  EXPECT_TRUE(heardBy(0x83).empty());
  EXPECT_TRUE(heardBy(0x20).size() <= 1u) << "cancelled: no parameters beyond the start-up query";
}

}  // namespace
