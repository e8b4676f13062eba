// The condition sheet and its pages, driven through their controls: ranges of the condition
// page, the name check, the gradient editor and its program file, the detector grid's edit
// rules, the combos, and the sheet's round trip of a stored condition.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <array>
#include <cstring>

#include "instcond/condition_library.h"
#include "instcond/ui/inst_sheet.h"
#include "methods/ui/method_name_dialogs.h"
#include "plat/core/files.h"
#include "plat/ui/file_dialog.h"
#include "plat/ui/text.h"
#include "tests/instcond/page_input.h"
#include "tests/instcond/sim_rig.h"
#include "tests/ui/list_rows.h"
#include "tests/ui/qt_test_env.h"

using namespace plat::ui;
using kvtest::click;
using kvtest::typeCell;
using P = CPumpWnd::Control;
using C = CVuInstPage::Control;
using D = CVuInstPage2::Control;

namespace {

class ConditionPages : public ::testing::Test {
 protected:
  void SetUp() override {
    kv::conditionHost().library = [this] { return &library_; };
  }
  QString lastBox() {
    return box.prompter().boxes().empty() ? QString() : box.prompter().boxes().back().text;
  }

  kvtest::Sandbox box;
  kvtest::SimRig rig;
  kv::ConditionLibrary library_{box.path().toStdString()};
};

TEST_F(ConditionPages, OvenAndFlowRangesAndTheFlowText) {
  CInstSheet sheet(qstr(62052), false);
  sheet.show();
  CVuInstPage& page = sheet.conditionPage();
  struct Case {
    C control;
    const char* text;
    bool accepted;
  };
  for (const Case& c : {Case{C::OvenTemp, "80.1", false}, Case{C::OvenTemp, "80", true},
                        Case{C::FlowA, "10", false}, Case{C::FlowA, "9.999", true}}) {
    SCOPED_TRACE(c.text);
    box.prompter().clear();
    page.setText(c.control, QString::fromLatin1(c.text));
    EXPECT_EQ(page.SaveControls(), c.accepted);
    EXPECT_EQ(box.prompter().boxes().empty(), c.accepted);
  }
  EXPECT_FLOAT_EQ(sheet.BuildRecord().FlowA, 9.999f);
  EXPECT_FLOAT_EQ(sheet.BuildRecord().OvenTemp, 80.0f);

  // 9.96 as "%.1f" would be "10.0", which the page refuses: it shows "9.960" and can be left.
  kv::InstCondRecord r;
  r.FlowA = 9.96f;
  r.FlowB = 1.26f;
  sheet.LoadPages(r);
  EXPECT_EQ(page.text(C::FlowA), QStringLiteral("9.960"));
  EXPECT_EQ(page.text(C::FlowB), QStringLiteral("1.3"));
  box.prompter().clear();
  sheet.pressOk();
  EXPECT_TRUE(box.prompter().boxes().empty());
  EXPECT_EQ(sheet.result(), IDOK);
  EXPECT_FLOAT_EQ(sheet.BuildRecord().FlowB, 1.3f);
}

TEST_F(ConditionPages, PumpBFlowShowsOnlyWhilePumpBReports) {
  for (bool alive : {false, true}) {
    rig.pumpBAlive = alive;
    CInstSheet sheet(qstr(62052), false);
    sheet.show();
    EXPECT_EQ(sheet.conditionPage().control(C::FlowB)->isVisible(), alive);
  }
}

TEST_F(ConditionPages, ANewConditionNeedsAFreeNameAndAStoredOneKeepsItsName) {
  kv::InstCondRecord stored;
  stored.setCondName(plat::ui::toGbk(QStringLiteral("甲醇")));
  ASSERT_TRUE(library_.AddInstCond(stored).written);

  CInstSheet sheet(qstr(62052), true);
  sheet.show();
  CVuInstPage& page = sheet.conditionPage();
  sheet.pressOk();
  EXPECT_TRUE(sheet.isVisible());
  EXPECT_EQ(lastBox(), qstr(62061));
  page.setText(C::Name, QStringLiteral("甲醇"));
  sheet.pressOk();
  EXPECT_TRUE(sheet.isVisible());
  EXPECT_EQ(lastBox(), qstr(62035));
  EXPECT_TRUE(page.control(C::Name)->hasFocus() || !sheet.isActiveWindow());
  page.setText(C::Name, QStringLiteral("乙醇"));
  sheet.pressOk();
  EXPECT_EQ(sheet.result(), IDOK);

  // The properties of a stored condition: no name test, and its name greyed.
  CInstSheet props(qstr(62052), false);
  props.LoadPages(stored);
  props.show();
  EXPECT_FALSE(props.conditionPage().control(C::Name)->isEnabled());
  EXPECT_EQ(props.conditionPage().text(C::Name), QStringLiteral("甲醇"));
  props.pressOk();
  EXPECT_EQ(props.result(), IDOK);
}

// A ".pgr" file as the layout table gives it: int32 count, then 28-byte steps of float time,
// float flow, int16 function, int16 reserved, four float proportions.
std::string gradientFile() {
  auto f32 = [](float v) {
    std::string b(4, '\0');
    std::memcpy(b.data(), &v, 4);
    return b;
  };
  auto i16 = [](std::int16_t v) {
    std::string b(2, '\0');
    std::memcpy(b.data(), &v, 2);
    return b;
  };
  std::string out = {'\x02', '\0', '\0', '\0'};
  out += f32(0) + f32(1.5f) + i16(0) + i16(0) + f32(70) + f32(30) + f32(0) + f32(0);
  out += f32(10) + f32(1.5f) + i16(1) + i16(0) + f32(0) + f32(0) + f32(0) + f32(0);
  return out;
}

TEST_F(ConditionPages, TheGradientIsEditedThroughTheControlsAndSavedAsAPgrFile) {
  rig.pumpType = 2;  // pumps A and B
  CInstSheet sheet(qstr(62052), false);
  sheet.SetPumpConfig(2);
  sheet.show();
  CVuInstPage& page = sheet.conditionPage();
  EXPECT_FALSE(page.control(P::Add)->isEnabled()) << "isocratic: no program";
  click(page, P::Binary);
  EXPECT_TRUE(page.control(P::Add)->isEnabled());
  EXPECT_EQ(page.text(P::PctA), QStringLiteral("0"));
  EXPECT_EQ(page.text(P::PctB), QStringLiteral("100"));
  EXPECT_FALSE(page.control(P::PctC)->isEnabled());
  page.setText(P::PctB, QStringLiteral("30"));
  EXPECT_EQ(page.text(P::PctA), QStringLiteral("70"));
  page.setText(P::TotalFlow, QStringLiteral("1.5"));
  click(page, P::Add);
  page.setText(P::StepTime, QStringLiteral("10"));
  page.setText(P::Function, qstr(62244));
  click(page, P::Add);
  ASSERT_EQ(page.stepList()->rowCount(), 2);
  EXPECT_EQ(page.stepList()->text(1, 1), qstr(62244));
  EXPECT_EQ(page.stepList()->text(1, 2), QStringLiteral("0.00")) << "a function step carries 0";
  EXPECT_EQ(page.plot()->program().size(), 2u);

  const std::string path = box.path().toStdString() + "/binary.pgr";
  setFileDialogHook([&](const FileDialogRequest&) { return std::vector<QString>{fromUtf8(path)}; });
  click(page, P::Save);
  EXPECT_EQ(plat::fs::readFile(path).value_or(""), gradientFile());

  // An unreadable file keeps the program being edited, and says so.
  click(page, P::Clear);
  EXPECT_EQ(page.stepList()->rowCount(), 0);
  ASSERT_TRUE(plat::fs::writeFileAtomic(box.path().toStdString() + "/bad.pgr",
                                        std::string("\xff\xff\xff\xff", 4)));
  page.setText(P::StepTime, QStringLiteral("3"));
  click(page, P::Add);
  setFileDialogHook([&](const FileDialogRequest&) {
    return std::vector<QString>{box.path() + QStringLiteral("/bad.pgr")};
  });
  box.prompter().clear();
  click(page, P::Load);
  EXPECT_EQ(page.stepList()->rowCount(), 1);
  EXPECT_EQ(box.prompter().boxes().size(), 1u);

  setFileDialogHook([&](const FileDialogRequest&) { return std::vector<QString>{fromUtf8(path)}; });
  click(page, P::Load);
  EXPECT_EQ(page.stepList()->rowCount(), 2);
  EXPECT_EQ(page.text(P::TotalFlow), QStringLiteral("1.5"));
  setFileDialogHook({});

  // Deleting the selected row removes its step, whatever its time shows as text.
  page.stepList()->setCurrentItem(page.stepList()->topLevelItem(0));
  click(page, P::Delete);
  EXPECT_EQ(page.stepList()->rowCount(), 1);
  sheet.pressOk();
  const kv::InstCondRecord r = sheet.BuildRecord();
  ASSERT_EQ(r.GradSteps.size(), 1u);
  EXPECT_FLOAT_EQ(r.GradSteps[0].StepTime, 10.0f);
  EXPECT_EQ(r.PumpMode, 1);
}

// A ".pgr" of one flow step whose values a page would never have taken.
std::string absurdGradient(float time, float flow, std::array<float, 4> pct) {
  std::string out(4 + 28, '\0');
  const std::int32_t one = 1;
  std::memcpy(out.data(), &one, 4);
  std::memcpy(out.data() + 4, &time, 4);
  std::memcpy(out.data() + 8, &flow, 4);
  std::memcpy(out.data() + 16, pct.data(), 16);
  return out;
}

TEST_F(ConditionPages, AGradientFileWithAbsurdValuesIsRefusedAndTheProgramKept) {
  rig.pumpType = 2;  // pumps A and B
  CInstSheet sheet(qstr(62052), false);
  sheet.SetPumpConfig(2);
  sheet.show();
  CVuInstPage& page = sheet.conditionPage();
  click(page, P::Binary);
  page.setText(P::TotalFlow, QStringLiteral("1.5"));
  page.setText(P::StepTime, QStringLiteral("2"));
  click(page, P::Add);
  ASSERT_EQ(page.stepList()->rowCount(), 1);

  struct Row {
    const char* what;
    std::string bytes;
  } rows[] = {
      {"flow 1e30", absurdGradient(0, 1e30f, {100, 0, 0, 0})},
      {"A 500 B -400", absurdGradient(0, 1, {500, -400, 0, 0})},
      {"C 1e9", absurdGradient(0, 1, {0, 0, 1e9f, 0})},
      {"at -1 min", absurdGradient(-1, 1, {100, 0, 0, 0})},
      {"A and B 100 each", absurdGradient(0, 1, {100, 100, 0, 0})},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const QString path = box.path() + QStringLiteral("/absurd.pgr");
    ASSERT_TRUE(plat::fs::writeFileAtomic(toUtf8(path), r.bytes));
    setFileDialogHook([&](const FileDialogRequest&) { return std::vector<QString>{path}; });
    box.prompter().clear();
    click(page, P::Load);
    ASSERT_EQ(box.prompter().boxes().size(), 1u);
    EXPECT_EQ(lastBox(), QStringLiteral("文件[") + path +
                             QStringLiteral("]不是可用的程序文件, 程序未被改变。"));
    ASSERT_EQ(page.stepList()->rowCount(), 1);
    EXPECT_EQ(page.stepList()->text(0, 0), QStringLiteral("2.00"));
    EXPECT_EQ(page.text(P::TotalFlow), QStringLiteral("1.5"));
  }
  setFileDialogHook({});
  // What the page's edits take is what a file may hold: 9.999 mL/min at 546 min loads.
  const std::string most = absurdGradient(546, 9.999f, {0, 0, 0, 100});
  const QString path = box.path() + QStringLiteral("/most.pgr");
  ASSERT_TRUE(plat::fs::writeFileAtomic(toUtf8(path), most));
  setFileDialogHook([&](const FileDialogRequest&) { return std::vector<QString>{path}; });
  box.prompter().clear();
  click(page, P::Load);
  setFileDialogHook({});
  EXPECT_TRUE(box.prompter().boxes().empty());
  EXPECT_EQ(page.stepList()->text(0, 0), QStringLiteral("546.00"));
  // And the editor refuses what the file may not hold.
  page.setText(P::StepTime, QStringLiteral("-1"));
  click(page, P::Add);
  EXPECT_EQ(box.prompter().boxes().size(), 1u);
  EXPECT_EQ(page.stepList()->rowCount(), 1);
  sheet.pressCancel();
}

TEST_F(ConditionPages, ADetectorProgramLongerThanTheGridIsAnnouncedBeforeItIsCut) {
  kv::InstCondRecord r;
  r.DetMode = 1;
  r.Wavelength = 254;
  r.ScanStart = 700;
  r.ScanEnd = 190;
  for (int i = 0; i < 12; ++i) r.WaveSteps.push_back({float(10 * (i + 1)), float(200 + i), 0});
  // The detector page never shown: nothing is cut, nothing said.
  {
    CInstSheet sheet(qstr(62052), false);
    sheet.LoadPages(r);
    sheet.show();
    sheet.pressOk();
    EXPECT_TRUE(box.prompter().boxes().empty());
    EXPECT_EQ(sheet.BuildRecord().WaveSteps.size(), 12u);
  }
  CInstSheet sheet(qstr(62052), false);
  sheet.LoadPages(r);
  sheet.show();
  ASSERT_TRUE(sheet.setActivePage(1));
  ASSERT_EQ(box.prompter().boxes().size(), 1u);
  EXPECT_EQ(lastBox(), QStringLiteral("此仪器条件的时间波长程序有12步, 检测器页只能容纳10步。"
                                      "确定后只保留前10步; 要保留原来的程序, 请按取消。"));
  sheet.pressOk();
  const kv::InstCondRecord out = sheet.BuildRecord();
  ASSERT_EQ(out.WaveSteps.size(), 10u);
  EXPECT_EQ(out.WaveSteps[9].StepWavelength, 209.0f);
}

// The step picked with the mouse, to change or delete it, is readable on the selection colour.
TEST_F(ConditionPages, AGradientStepPickedWithTheMouseStaysReadable) {
  rig.pumpType = 2;
  CInstSheet sheet(qstr(62052), false);
  sheet.SetPumpConfig(2);
  sheet.show();
  CVuInstPage& page = sheet.conditionPage();
  click(page, P::Binary);
  page.setText(P::PctB, QStringLiteral("30"));
  click(page, P::Add);
  page.setText(P::StepTime, QStringLiteral("10"));
  page.setText(P::PctB, QStringLiteral("80"));
  click(page, P::Add);
  ASSERT_EQ(page.stepList()->rowCount(), 2);
  kvtest::clickRow(page.stepList(), 1);
  EXPECT_TRUE(kvtest::selectedRowIsReadable(page.stepList(), 1));
  EXPECT_TRUE(kvtest::cellLinesShown(page.stepList(), 0));
  sheet.pressCancel();
}

TEST_F(ConditionPages, TheDetectorGridKeepsItsEditRules) {
  CInstSheet sheet(qstr(62052), false);
  sheet.show();
  ASSERT_TRUE(sheet.setActivePage(1));
  CVuInstPage2& page = sheet.detectorPage();
  Grid* g = page.grid();
  ASSERT_NE(g, nullptr);
  struct Entry {
    int column;
    const char* text;
    std::uint32_t refusal;
  };
  typeCell(g, 1, 2, QStringLiteral("60"));  // a duration to refuse 0 for
  for (const Entry& e : {Entry{3, "189", 62341}, Entry{3, "701", 62341}, Entry{2, "0", 62342},
                         Entry{2, "3601", 62342}}) {
    SCOPED_TRACE(e.text);
    box.prompter().clear();
    typeCell(g, 1, e.column, QString::fromLatin1(e.text));
    EXPECT_EQ(lastBox(), qstr(e.refusal));
    EXPECT_EQ(g->text(1, e.column), QString::fromLatin1(e.column == 2 ? "60" : "0"))
        << "the refused text is not taken";
  }
  // Letters never reach the editor; the blank column is never edited.
  int key = 'a';
  g->KeyPressEdit(1, 2, key);
  EXPECT_EQ(key, 0);
  bool cancel = false;
  g->BeforeEdit(1, 1, cancel);
  EXPECT_TRUE(cancel);

  // Five rows, then row 3 deleted.
  for (int r = 1; r <= 5; ++r) {
    typeCell(g, r, 2, QString::number(10 * r));
    typeCell(g, r, 3, QString::number(200 + r));
  }
  g->setCurrent(3, 2);
  click(page, D::DeleteStep);
  const int kept[] = {1, 2, 4, 5};
  for (int r = 1; r <= 4; ++r) EXPECT_EQ(g->text(r, 3), QString::number(200 + kept[r - 1]));
  for (int r = 5; r <= 10; ++r)
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(g->text(r, c), QStringLiteral("0")) << r << "," << c;

  // A blank value stays while the wavelength stays, and is reset when it changes.
  kv::InstCondRecord r;
  r.DetMode = 1;
  r.WaveSteps = {{100, 254, 1.5f}, {100, 254, 2.5f}};
  sheet.LoadPages(r);
  EXPECT_EQ(g->text(2, 1), QStringLiteral("2.500"));
  typeCell(g, 2, 3, QStringLiteral("254"));
  EXPECT_EQ(g->text(2, 1), QStringLiteral("2.500"));
  typeCell(g, 2, 3, QStringLiteral("280"));
  EXPECT_EQ(g->text(2, 1), QStringLiteral("0"));

  // Refreshing twice (the wizard's reload) keeps the response combo's seven items.
  page.UpdateControls();
  page.UpdateControls();
  EXPECT_EQ(page.controlAs<QComboBox>(D::Response)->count(), 7);
  sheet.pressCancel();
}

// A refused wavelength is cancelled: the cell keeps its value, the editor opens on it again with
// the text selected, so the next try types over it; leaving the cell then asks nothing more.
// Ctrl+A selects the editor's text.
TEST_F(ConditionPages, TheDetectorGridCancelsARefusedEntryAndOffersTheNextTry) {
  CInstSheet sheet(qstr(62052), false);
  sheet.show();
  ASSERT_TRUE(sheet.setActivePage(1));
  Grid* g = sheet.detectorPage().grid();
  ASSERT_NE(g, nullptr);
  auto cellCentre = [g](int r, int c) { return g->visualRect(g->model()->index(r, c)).center(); };
  auto openByMouse = [&](int r, int c) -> QLineEdit* {
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cellCentre(r, c));
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cellCentre(r, c));
    kvtest::pump();
    return qobject_cast<QLineEdit*>(g->currentEditor());
  };
  box.prompter().clear();

  QLineEdit* e = openByMouse(1, 3);
  ASSERT_NE(e, nullptr);
  QTest::keyClicks(e, QStringLiteral("701"));
  QTest::keyClick(e, Qt::Key_Return);
  kvtest::pump();
  ASSERT_EQ(box.prompter().boxes().size(), 1u);
  EXPECT_EQ(lastBox(), qstr(62341));
  EXPECT_EQ(g->text(1, 3), QStringLiteral("0")) << "the refused text is not taken";
  ASSERT_TRUE(
      kvtest::pumpUntil([g] { return g->currentEditor() != nullptr; }, std::chrono::seconds(5)))
      << "the cell is offered for the next try";
  e = qobject_cast<QLineEdit*>(g->currentEditor());
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(g->row(), 1);
  EXPECT_EQ(g->col(), 3);
  EXPECT_EQ(e->text(), QStringLiteral("0"));
  EXPECT_EQ(e->selectedText(), QStringLiteral("0"));
  QTest::keyClicks(e, QStringLiteral("280"));
  QTest::keyClick(e, Qt::Key_Return);
  kvtest::pump();
  EXPECT_EQ(g->text(1, 3), QStringLiteral("280"));
  EXPECT_EQ(box.prompter().boxes().size(), 1u);

  // Refused by leaving the cell with the mouse: one message, and the clicks after it ask nothing.
  e = openByMouse(2, 3);
  ASSERT_NE(e, nullptr);
  QTest::keyClicks(e, QStringLiteral("189"));
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cellCentre(4, 2));
  kvtest::pump();
  EXPECT_EQ(box.prompter().boxes().size(), 2u);
  for (int r : {5, 6}) {
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cellCentre(r, 2));
    kvtest::pump();
  }
  EXPECT_EQ(box.prompter().boxes().size(), 2u) << "a cancelled entry is not refused again";
  EXPECT_EQ(g->text(2, 3), QStringLiteral("0"));

  // Ctrl+A selects what was typed; the next keys replace it.
  e = openByMouse(3, 2);
  ASSERT_NE(e, nullptr);
  QTest::keyClicks(e, QStringLiteral("12"));
  QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(e, QStringLiteral("30"));
  QTest::keyClick(e, Qt::Key_Return);
  kvtest::pump();
  EXPECT_EQ(g->text(3, 2), QStringLiteral("30"));
  EXPECT_EQ(box.prompter().boxes().size(), 2u);
  sheet.pressCancel();
}

TEST_F(ConditionPages, AStoredConditionComesBackUnchanged) {
  kv::InstCondRecord r;
  r.setCondName("Gradient");
  r.PumpMode = 1;
  r.PumpSetting = 2;  // what the pump part's editor always gives it
  r.TotalFlow = 1.0f;
  r.Wavelength = 254;
  r.ScanStart = 700;
  r.ScanEnd = 190;
  r.ScanStep = 1;
  r.ResponseTime = 1;
  r.GradSteps = {{0, 1.0f, 0, 0, {30, 70, 0, 0}},
                 {5, 1.0f, 1, 0, {0, 0, 0, 0}},
                 {10, 1.0f, 0, 0, {80, 20, 0, 0}}};
  r.DetMode = 1;
  r.WaveSteps = {{100, 254, 1.5f}, {200, 280, 2.0f}};
  CInstSheet sheet(qstr(62052), false);
  sheet.SetPumpConfig(2);
  sheet.LoadPages(r);
  sheet.show();
  ASSERT_TRUE(sheet.setActivePage(1));
  ASSERT_TRUE(sheet.setActivePage(0));
  sheet.pressOk();
  ASSERT_EQ(sheet.result(), IDOK);
  const kv::InstCondRecord out = sheet.BuildRecord();
  EXPECT_EQ(kv::conditionLibraryEntry(out), kv::conditionLibraryEntry(r));
}

}  // namespace

namespace {

// The CMC page: a valve step takes INJECT or LOAD from the combo in the value's place, a pump
// step its flow from the edit; the rows are numbered without gaps.
TEST_F(ConditionPages, TheCmcPageSwapsItsValueControl) {
  CInstSheet sheet(qstr(62052), false);
  sheet.AddCmcPages(true);
  sheet.show();
  ASSERT_TRUE(sheet.setActivePage(2));
  CCmcPage& page = *sheet.cmcPage();
  using Q = CProgramPage::Control;
  click(page, Q::Mode1);
  auto* op = page.controlAs<QComboBox>(Q::Operation);
  auto pick = [&](int i) {
    op->setCurrentIndex(i);
    emit op->activated(i);
  };
  pick(0);
  EXPECT_TRUE(page.control(CCmcPage::Control::ValveState)->isVisible());
  EXPECT_FALSE(page.control(Q::StepValue)->isVisible());
  page.controlAs<QComboBox>(CCmcPage::Control::ValveState)->setCurrentIndex(1);
  page.setText(Q::StepTime, QStringLiteral("2"));
  click(page, Q::Add);
  pick(2);
  EXPECT_FALSE(page.control(CCmcPage::Control::ValveState)->isVisible());
  EXPECT_TRUE(page.control(Q::StepValue)->isVisible());
  page.setText(Q::StepValue, QStringLiteral("1.5"));
  page.setText(Q::StepTime, QStringLiteral("1"));
  click(page, Q::Add);
  ASSERT_EQ(page.stepList()->rowCount(), 2);
  EXPECT_EQ(page.stepList()->text(0, 0), QStringLiteral("1"));
  EXPECT_EQ(page.stepList()->text(0, 3), QStringLiteral("1.50"));
  EXPECT_EQ(page.stepList()->text(1, 0), QStringLiteral("2"));
  EXPECT_EQ(page.stepList()->text(1, 3), QStringLiteral("LOAD"));
  sheet.pressOk();
  const kv::InstCondRecord r = sheet.BuildRecord();
  ASSERT_EQ(r.CmcSteps.size(), 2u);
  EXPECT_FLOAT_EQ(r.CmcSteps[1].StepValue, 1.0f);
  EXPECT_EQ(r.CmcWorkMode, 1);
}

}  // namespace

namespace {

// "..." in the project wizard: a stored condition chosen by name goes to the wizard sheet.
TEST_F(ConditionPages, TheWizardsChoiceOfAStoredConditionReachesItsSheet) {
  kv::InstCondRecord stored;
  stored.setCondName("Methanol");
  stored.FlowA = 0.8f;
  ASSERT_TRUE(library_.AddInstCond(stored).written);
  kv::ConditionSheetModel model;
  CVuInstPage page(model.condition);
  page.EnableCondChoice();
  PropertySheet wizard(QStringLiteral("wizard"));
  wizard.setWizardMode(true);
  wizard.addPage(&page);
  float loaded = 0;
  wizard.messages().on<Msg::LOADINSTCOND>([&](const kv::InstCondRecord* r) { loaded = r->FlowA; });
  wizard.show();
  EXPECT_EQ(page.onWizardBack(), CVuInstPage::kWizardBack);
  ASSERT_TRUE(page.control(C::ChooseCondition)->isVisible());
  QTimer::singleShot(0, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* dlg = dynamic_cast<CChooseMethodDlg*>(w); dlg && dlg->isVisible())
        QMetaObject::invokeMethod(dlg, "accept");
  });
  click(page, C::ChooseCondition);
  EXPECT_FLOAT_EQ(loaded, 0.8f);
  wizard.removePage(&page);
}

}  // namespace

namespace {

// With the quaternary unit A takes up the difference, and an entry that would push B + C + D
// above 100 is cut back.
TEST_F(ConditionPages, QuaternaryProportionsBalanceAsTyped) {
  rig.pumpType = 3;
  CInstSheet sheet(qstr(62052), false);
  sheet.SetPumpConfig(3);
  sheet.show();
  CVuInstPage& page = sheet.conditionPage();
  click(page, P::Quaternary);
  EXPECT_FALSE(page.control(P::TotalFlow)->isEnabled());
  EXPECT_TRUE(page.control(P::RatioB)->isEnabled());
  EXPECT_EQ(page.text(P::PctA), QStringLiteral("50"));
  page.setText(P::PctC, QStringLiteral("30"));
  page.setText(P::PctB, QStringLiteral("60"));
  EXPECT_EQ(page.text(P::PctA), QStringLiteral("10"));
  page.setText(P::PctC, QStringLiteral("50"));
  EXPECT_EQ(page.text(P::PctC), QStringLiteral("40"));
  EXPECT_EQ(page.text(P::PctA), QStringLiteral("0"));
  // The initial proportions balance the same way and are stored in tenths.
  page.setText(P::RatioB, QStringLiteral("33.5"));
  EXPECT_EQ(page.text(P::RatioA), QStringLiteral("66.5"));
  sheet.pressOk();
  EXPECT_EQ(sheet.BuildRecord().QuatRatio[1], 335);
}

}  // namespace
