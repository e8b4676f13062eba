// The condition windows against the simulated instrument, driven through their controls as a
// person drives them: what reaches the simulator, byte for byte, and what its answers fill in.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "instcond/ui/blank_correct_dlg.h"
#include "instcond/ui/cmc_oven_page.h"
#include "instcond/ui/extract_pump_page.h"
#include "instcond/ui/inst_sheet.h"
#include "instcond/ui/vu_inst_page2.h"
#include "plat/ui/text.h"
#include "tests/instcond/page_input.h"
#include "tests/instcond/sim_rig.h"
#include "tests/ui/qt_test_env.h"

using namespace plat::ui;
using kvtest::click;
using kvtest::typeCell;
using P = CPumpWnd::Control;
using D = CVuInstPage2::Control;

namespace {

// Runs `steps` once the modal loop of a stand-alone page has started, then presses OK or
// Cancel of its button row.
void whileAlone(QWidget& page, std::function<void()> steps, bool ok) {
  QTimer::singleShot(0, [&page, steps = std::move(steps), ok] {
    steps();
    auto* box = page.window()->findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    box->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
  });
}

class ConditionsAgainstSimulator : public ::testing::Test {
 protected:
  kvtest::Sandbox box;
  kvtest::SimRig rig;
};

TEST_F(ConditionsAgainstSimulator, SetOnTheConditionPageSendsPumpALimitsInIsocraticMode) {
  rig.pumpType = 2;  // pumps A and B: the isocratic mode still addresses pump A alone
  CInstSheet sheet(qstr(62052), false);
  sheet.show();
  CVuInstPage& page = sheet.conditionPage();
  page.setText(P::LowLimit, QStringLiteral("0.5"));
  page.setText(P::HighLimit, QStringLiteral("40.0"));
  page.setText(P::Unit, QStringLiteral("bar"));
  click(page, P::SetLimits);
  EXPECT_EQ(rig.capture(),
            (std::vector<std::string>{"20 C0 20 1B 03 00 00 00 32 00 00 00 A0 0F 00 00"}));

  // Inverted limits are refused with the page's own warning; nothing is sent.
  rig.clearCapture();
  page.setText(P::LowLimit, QStringLiteral("45"));
  click(page, P::SetLimits);
  EXPECT_TRUE(rig.capture().empty());
  EXPECT_EQ(box.prompter().boxes().back().text, qstr(62242));
  // While a channel acquires nothing goes to the instrument.
  page.setText(P::LowLimit, QStringLiteral("0.5"));
  rig.acquiring = true;
  click(page, P::SetLimits);
  EXPECT_TRUE(rig.capture().empty());
  EXPECT_EQ(box.prompter().boxes().back().text, qstr(62433));
  sheet.pressCancel();
}

TEST_F(ConditionsAgainstSimulator, StandAloneDetectorPageSendsItsWavelengthOnOk) {
  kv::DetectorModel model;
  CVuInstPage2 page(model);
  page.SetStandalone();
  whileAlone(
      page, [&] { page.setText(D::Wavelength, QStringLiteral("280")); }, true);
  EXPECT_EQ(page.runAlone(), IDOK);
  EXPECT_EQ(rig.capture(),
            (std::vector<std::string>{"20 70 22 34 18 01 00 00 00 00 00 00 00 00 00 00"}));
  EXPECT_FLOAT_EQ(model.wavelength, 280);
}

TEST_F(ConditionsAgainstSimulator, TimeProgramBlankCorrectionFillsTheBlankColumn) {
  kv::DetectorModel model;
  CVuInstPage2 page(model);
  page.SetStandalone();
  whileAlone(
      page,
      [&] {
        click(page, D::Program);
        Grid* g = page.grid();
        typeCell(g, 1, 2, QStringLiteral("100"));
        typeCell(g, 1, 3, QStringLiteral("254"));
        typeCell(g, 2, 2, QStringLiteral("200"));
        typeCell(g, 2, 3, QStringLiteral("280"));
        click(page, D::ProgramBlank);
        ASSERT_FALSE(rig.capture().empty());
        EXPECT_EQ(rig.capture().back(), "20 70 81 C9 25 00 00 00 00 00 00 00 00 00 00 00");
        // The page polls the frame's values every five seconds; one poll takes them now.
        EXPECT_TRUE(page.hasTimer(CVuInstPage2::kProgramBlankTimer));
        page.pollProgramBlanks();
        EXPECT_FALSE(page.hasTimer(CVuInstPage2::kProgramBlankTimer));
        // 5 + 0.1 x (700 - nm) mAU in the simulated mobile phase.
        EXPECT_EQ(g->text(1, 1), QStringLiteral("49.600"));
        EXPECT_EQ(g->text(2, 1), QStringLiteral("47.000"));
      },
      true);
  EXPECT_EQ(page.runAlone(), IDOK) << "every step has its blank value";
  ASSERT_EQ(model.steps.size(), 2u);
  EXPECT_FLOAT_EQ(model.steps[1].StepBlank, 47.0f);
}

TEST_F(ConditionsAgainstSimulator, ScanBlankCorrectionCompletesAndGuardsTheOk) {
  kv::DetectorModel model;
  CVuInstPage2 page(model);
  page.SetStandalone();
  int progressHigh = 0, progressLow = 0;
  bool sawDialog = false;
  whileAlone(
      page,
      [&] {
        click(page, D::Scan);
        page.setText(D::ScanStep, QStringLiteral("0.5"));
        auto* step = page.controlAs<QComboBox>(D::ScanStep);
        step->activated(step->currentIndex());  // as a person's choice in the list
        // The progress dialog runs modally and ends by itself once the values are in.
        QTimer::singleShot(0, [&] {
          for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dlg = dynamic_cast<CBlankCorrectDlg*>(w); dlg && dlg->isVisible()) {
              sawDialog = true;
              progressLow = dlg->bar()->minimum();
              progressHigh = dlg->bar()->maximum();
              EXPECT_EQ(dlg->progress().expected(), 1021);
            }
        });
        click(page, D::ScanBlank);
        EXPECT_EQ(rig.dispatcher().blankValues().size(), 1021u);
        EXPECT_EQ(rig.capture().back(), "20 70 81 C9 25 00 00 00 00 00 00 00 00 00 00 00");
      },
      true);
  EXPECT_EQ(page.runAlone(), IDOK);
  EXPECT_TRUE(sawDialog);
  EXPECT_EQ(progressLow, 380);
  EXPECT_EQ(progressHigh, 1400);

  // The step changed after the correction: OK is refused until a new one.
  box.prompter().clear();
  whileAlone(
      page,
      [&] {
        page.setText(D::ScanStep, QStringLiteral("1"));
        auto* step = page.controlAs<QComboBox>(D::ScanStep);
        step->activated(step->currentIndex());
        auto* ok = page.window()->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        ok->click();
        ASSERT_FALSE(box.prompter().boxes().empty());
        EXPECT_EQ(box.prompter().boxes().back().text, qstr(62343));
      },
      false);
  EXPECT_EQ(page.runAlone(), IDCANCEL);
}

TEST_F(ConditionsAgainstSimulator, OvenButtonSendsTheStateItShows) {
  kv::CmcOvenModel model;
  CCmcOvenPage page(model);
  page.SetOvenState(false);
  whileAlone(
      page,
      [&] {
        page.ovenButton()->click();
        page.ovenButton()->click();
      },
      false);
  EXPECT_EQ(page.runAlone(), IDCANCEL);
  EXPECT_EQ(rig.capture(),
            (std::vector<std::string>{"20 E0 81 75 08 00 01 00 00 00 00 00 00 00 00 00",
                                      "20 E0 81 76 08 00 00 00 00 00 00 00 00 00 00 00"}));
}

TEST_F(ConditionsAgainstSimulator, ConfirmingASheetWithTheCmcPagesSendsNothing) {
  CInstSheet sheet(qstr(62052), false);
  sheet.AddExtractPumpPage(true);
  sheet.AddCmcPages(true);
  sheet.show();
  for (int i = 0; i < sheet.pageCount(); ++i) ASSERT_TRUE(sheet.setActivePage(i));
  sheet.cmcOvenPage()->ovenButton();  // the pages have been opened
  sheet.pressOk();
  EXPECT_EQ(sheet.result(), IDOK);
  EXPECT_TRUE(rig.capture().empty());
}

}  // namespace

namespace {

// Alone from the status panel the extraction page's OK sends, warning above 5 mL/min; while a
// channel acquires nothing is sent and the dialog still closes.
TEST_F(ConditionsAgainstSimulator, StandAloneExtractionPageSendsOnOk) {
  using Q = CProgramPage::Control;
  kv::ExtractPumpModel model;
  CExtractPumpPage page(model);
  whileAlone(
      page, [&] { page.setText(Q::Flow, QStringLiteral("6")); }, true);
  EXPECT_EQ(page.runAlone(), IDOK);
  EXPECT_FALSE(rig.capture().empty());
  EXPECT_EQ(box.prompter().boxes().front().text, qstr(62351));
  EXPECT_FLOAT_EQ(model.pumpFlow, 6.0f);

  rig.clearCapture();
  rig.acquiring = true;
  whileAlone(
      page, [] {}, true);
  EXPECT_EQ(page.runAlone(), IDOK);
  EXPECT_TRUE(rig.capture().empty());
  EXPECT_EQ(box.prompter().boxes().back().text, qstr(62433));
}

}  // namespace
