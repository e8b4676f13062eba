// The condition summary of the result panel: what it shows of a chromatogram's conditions and
// its save into the condition library.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "instcond/condition_library.h"
#include "instcond/ui/vu_inst_cond.h"
#include "methods/ui/method_name_dialogs.h"
#include "plat/ui/text.h"
#include "tests/instcond/sim_rig.h"
#include "tests/ui/qt_test_env.h"

using namespace plat::ui;
using C = CVuInstCond::Control;

namespace {

// Each test hands a condition record to the panel through SetInstCond and reads back what its
// controls show. The save test also points the condition host at a library kept in the sandbox,
// queues the answers to the name dialog and the prompt, and then reads that library to see which
// record it holds.
class SummaryTab : public ::testing::Test {
 protected:
  kvtest::Sandbox box;
  kvtest::SimRig rig;
  CVuInstCond tab;
};

TEST_F(SummaryTab, FlowFollowsThePumpModeAndPumpB) {
  tab.show();
  kv::InstCondRecord c;
  c.PumpMode = 1;
  c.FlowA = 1.5f;
  tab.SetInstCond(c);
  EXPECT_FALSE(tab.control(C::Flow)->isVisible()) << "a high-pressure gradient shows no flow";
  EXPECT_FALSE(tab.labelOf(C::Flow)->isVisible());

  c.PumpMode = 0;
  c.FlowB = 0.5f;
  // FlowB is already 0.5 here, yet a silent pump B keeps it out of the text; the same record shows
  // "1.50,0.50" once the pump answers.
  rig.pumpBAlive = false;  // silent for 5001 ms
  tab.SetInstCond(c);
  EXPECT_TRUE(tab.control(C::Flow)->isVisible());
  EXPECT_EQ(tab.text(C::Flow), QStringLiteral("1.50"));
  rig.pumpBAlive = true;
  tab.SetInstCond(c);
  EXPECT_EQ(tab.text(C::Flow), QStringLiteral("1.50,0.50"));
}

TEST_F(SummaryTab, WavelengthRangeOfATimeProgram) {
  kv::InstCondRecord c;
  c.DetMode = 1;
  // The text runs from the first step to the last, not from lowest to highest: 254, 280, 220 gives
  // 254-220 and the 280 stays out.
  c.WaveSteps = {{60, 254, 0}, {60, 280, 0}, {60, 220, 0}};
  tab.SetInstCond(c);
  EXPECT_EQ(tab.text(C::Wavelength), QStringLiteral("254-220 nm"));
  c.WaveSteps = {{60, 230, 0}};
  tab.SetInstCond(c);
  EXPECT_EQ(tab.text(C::Wavelength), QStringLiteral("230-230 nm"));
  EXPECT_EQ(tab.text(C::DetectorMode), qstr(62258));
}

TEST_F(SummaryTab, SavingUnderAStoredNameAsksFirstThenReplacesIt) {
  kv::ConditionLibrary library(box.path().toStdString());
  kv::InstCondRecord stored;
  stored.setCondName("Methanol");
  stored.FlowA = 1;
  ASSERT_TRUE(library.AddInstCond(stored).written);
  kv::conditionHost().library = [&] { return &library; };
  kv::conditionHost().addInstCond = [&](const kv::InstCondRecord& c) { library.AddInstCond(c); };

  kv::InstCondRecord c;
  c.setCondName("Run 7");
  c.FlowA = 2;
  tab.SetInstCond(c);
  // Must be called before the click: the assertions right after click() need the dialog finished,
  // so the zero timer waits for the event loop that runs inside click() and accepts the dialog
  // there.
  auto nameIt = [](const QString& name) {
    QTimer::singleShot(0, [name] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dlg = dynamic_cast<CMethodNameDlg*>(w); dlg && dlg->isVisible()) {
          dlg->setText(CMethodNameDlg::Control::Name, name);
          QMetaObject::invokeMethod(dlg, "accept");
        }
    });
  };
  // No: the library keeps its condition.
  nameIt(QStringLiteral("Methanol"));
  box.prompter().push(IDNO);
  tab.controlAs<QAbstractButton>(C::Save)->click();
  EXPECT_EQ(box.prompter().boxes().back().text,
            qtext("cond.replace_ask").replace("%s", "Methanol"));
  kv::InstCondRecord got;
  ASSERT_TRUE(library.FindInstCond("Methanol", &got));
  EXPECT_FLOAT_EQ(got.FlowA, 1);
  // Yes: replaced.
  nameIt(QStringLiteral("Methanol"));
  box.prompter().push(IDYES);
  tab.controlAs<QAbstractButton>(C::Save)->click();
  ASSERT_TRUE(library.FindInstCond("Methanol", &got));
  EXPECT_FLOAT_EQ(got.FlowA, 2);
  // Still one record: the replacement took the place of the old one instead of joining it.
  EXPECT_EQ(library.LoadInstCondLibrary(true).size(), 1u);
}

}  // namespace
