// The four method pages in the method sheet and on their own: loading, showing, refusing bad
// entries with the data-exchange messages and gathering the method back unchanged.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "methods/component_file.h"
#include "methods/method_library.h"
#include "methods/ui/analysis_sheet.h"
#include "methods/ui/method_name_dialogs.h"
#include "plat/ui/file_dialog.h"
#include "plat/ui/grid.h"
#include "plat/ui/text.h"
#include "tests/ui/qt_test_env.h"

using namespace plat::ui;
using kv::AnalysisParam;
using P1 = CAnalysisPage1::Control;
using P2 = CAnalysisPage2::Control;

namespace {

// A non-zero `istd` sets both the flag and the amount, so the two cannot disagree in a test row.
// The window of 7 equals the default window used in `sampleMethod`.
kv::ComponentRow component(const char* name, float time, float f1, float f2, float istd = 0) {
  kv::ComponentRow r = kv::ComponentRow::newRow(name, 7);
  r.RetTime = time;
  r.Factor1 = f1;
  r.Factor2 = f2;
  r.IsIstd = istd != 0 ? 1.0f : 0.0f;
  r.IstdAmount = istd;
  return r;
}

// A method that sets every field the pages show or keep hidden to a value other than its
// default, in steps the page formats show exactly.
AnalysisParam sampleMethod() {
  AnalysisParam m;
  m.SetDefaults();
  m.setMethodName("M1");
  m.Slope = 50;
  m.Drift = 1.5f;
  m.MinWidth = 2;
  m.MinArea = 20;
  m.MinHeight = 5;
  m.HeightRatio = 77;
  m.Separation = 33;
  m.Resolution = 1.25f;
  m.LockTime = 0.5f;
  m.StopTime = 30;
  m.VarParamTime = 12;
  m.UseHandEvents = 1;
  m.UseZero = 1;
  m.ZeroValue = 0.25f;
  m.FindNegPeaks = 1;
  m.MinNegHeight = 500;
  m.TailMode = 2;
  m.QuantBasis = 1;
  m.PpmToMgm3 = 1;
  m.SampleType = 2;
  m.ResetUnit = 1;
  m.QuantMethod = 3;
  m.setAdjustName("Std1");  // not listed: stays linked
  m.IstdAmount = 12.5f;
  // With the fields below this makes the unit conversion part complete, so pages that validate or
  // hide an entry still have a value to return.
  m.SampleAmount = 50;
  m.CurUnit = 4;
  m.RealUnit = 5;
  m.Dilution = 2;
  // Zero is shown as an empty entry; gathering has to turn the empty text back into 0.
  m.ConvFactor = 0;
  m.Volume = 25;
  m.SampleUnit = 1;
  m.VolumeUnit = 2;
  m.AdjustBasis = 1;
  m.DefTimeWindow = 7;
  m.AllowSameComponent = 1;
  m.Components = {component("a", 1.25f, 2.5f, -0.125f), component("b", 3.5f, 1, 0, 4.5f)};
  // The second event is disabled and has a negative value, so the grid has to carry both the check
  // state and the sign.
  m.HandEvents = {{9, 1.25f, 1.5f, 0, 1}, {18, 2, 2.5f, -1.5f, 0}};
  return m;
}

// "Std10" would match the stored "Std1" by a prefix search.
std::vector<kv::CalibrationEntry> catalog() {
  kv::CalibrationEntry e;
  e.name = "std10";
  e.quantMethod = 3;
  e.concUnit = 2;
  return {e};
}

// Comparing whole serialised records also covers fields that no page shows, without a list of
// fields to keep up to date.
std::string bytesOf(const AnalysisParam& m) { return kv::methodLibraryRecord(m); }

// Each test gets its own sandbox. Its prompter records message boxes, so a test reads what the
// user would have been told without anyone closing a box.
class MethodPagesTest : public ::testing::Test {
 protected:
  kvtest::Sandbox box;
  const std::vector<ScriptedPrompter::Box>& boxes() { return box.prompter().boxes(); }
};

TEST_F(MethodPagesTest, SheetShowsEveryPageAndGathersTheMethodUnchanged) {
  CAnalysisSheet sheet(QStringLiteral("属性"), false);
  sheet.page2().setCalibrations(catalog());
  const AnalysisParam m = sampleMethod();
  sheet.LoadMethod(m);
  // Three pages are permanent; the fourth depends on the method loaded, so the count is taken
  // after `LoadMethod`.
  ASSERT_EQ(sheet.pageCount(), 4) << "the manual-event page comes with UseHandEvents";
  sheet.show();
  // Visiting each page puts it through showing and leaving, so the comparison at the end also
  // covers the conversion to text and back.
  for (int i = 0; i < sheet.pageCount(); ++i) ASSERT_TRUE(sheet.setActivePage(i));

  CAnalysisPage1& p1 = sheet.page1();
  EXPECT_EQ(p1.text(P1::Name), QStringLiteral("M1"));
  EXPECT_FALSE(p1.control(P1::Name)->isEnabled()) << "a stored method keeps its name";
  EXPECT_EQ(p1.text(P1::Slope), QStringLiteral("50"));
  EXPECT_EQ(p1.text(P1::ZeroValue), QStringLiteral("250")) << "shown in uV";
  EXPECT_EQ(p1.controlAs<QComboBox>(P1::TailMode)->currentIndex(), 2);
  // Finding no "uv" would also be true of a page without labels; the flag demands that at least
  // one label really took the new unit.
  bool relabelled = false;
  for (QLabel* l : p1.findChildren<QLabel*>()) {
    EXPECT_FALSE(l->text().contains(QLatin1String("uv"))) << l->text().toStdString();
    relabelled |= l->text() == QLatin1String("[uAU/min]");
  }
  EXPECT_TRUE(relabelled);

  CAnalysisPage2& p2 = sheet.page2();
  EXPECT_EQ(p2.check(P2::Height), 1);
  EXPECT_EQ(p2.check(P2::ExternalStandard), 1);
  EXPECT_EQ(p2.controlAs<QComboBox>(P2::Calibration)->currentIndex(), -1)
      << "Std1 is not std10: nothing is selected";
  EXPECT_EQ(p2.text(P2::Dilution), QStringLiteral("2.0000"));
  EXPECT_EQ(p2.text(P2::ConvFactor), QString()) << "0 shows empty";
  EXPECT_EQ(p2.controlAs<QComboBox>(P2::RealUnit)->currentIndex(), 5);

  Grid* g3 = sheet.page3().grid();
  // Row 0 is the heading, so two components make three rows and data starts at row 1.
  ASSERT_EQ(g3->rows(), 3);
  EXPECT_EQ(g3->text(1, CAnalysisPage3::Factor2), QStringLiteral("-1.250000e-01"));
  EXPECT_EQ(g3->text(2, CAnalysisPage3::IstdAmount), QStringLiteral("4.5"));
  // An amount of 0 is displayed as an empty cell, as with the conversion factor.
  EXPECT_EQ(g3->text(1, CAnalysisPage3::IstdAmount), QString());
  Grid* g4 = sheet.page4().grid();
  ASSERT_EQ(g4->rows(), 3);
  EXPECT_EQ(g4->text(2, CAnalysisPage4::Value), QStringLiteral("-1.5000"));
  // The check cell uses 2 for off and 1 for on, not 0 and 1; the second sample event is disabled.
  EXPECT_EQ(g4->cellChecked(2, CAnalysisPage4::Enabled), 2);

  sheet.setActivePage(0);
  sheet.pressOk();
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(bytesOf(sheet.GatherMethod()), bytesOf(m));
}

TEST_F(MethodPagesTest, CalibrationIsSelectedByExactNameAndChoosingOneFillsTheTable) {
  std::vector<kv::CalibrationEntry> cat = catalog();
  // "x" matches neither "a" nor "b" of the sample method, so choosing this calibration must
  // replace the rows rather than update them.
  cat.front().components.emplace("x", kv::CalibratedComponent{"x", 4.0f, 0.5f, 1, 1.0f, 0});
  kv::CalibrationEntry exact;
  exact.name = "Std1";
  exact.quantMethod = 3;
  // With the exact name in front of "std10" the test can tell a correct choice from one that finds
  // nothing, the case covered by the previous test.
  cat.insert(cat.begin(), exact);
  CAnalysisSheet sheet(QStringLiteral("属性"), false);
  sheet.page2().setCalibrations(cat);
  sheet.LoadMethod(sampleMethod());
  sheet.show();
  // The component page is shown before the calibration changes, so its grid already holds the old
  // rows and has to be refreshed.
  sheet.setActivePage(2);
  sheet.setActivePage(1);
  CAnalysisPage2& p2 = sheet.page2();
  auto* combo = p2.controlAs<QComboBox>(P2::Calibration);
  EXPECT_EQ(combo->currentText(), QStringLiteral("Std1"));

  // The position is looked up by text because the list also holds an empty entry, so catalog
  // indexes and combo indexes differ.
  p2.chooseCalibration(combo->findText(QStringLiteral("std10")));
  EXPECT_EQ(p2.controlAs<QComboBox>(P2::RealUnit)->currentIndex(), 2) << "the calibration's unit";
  Grid* g3 = sheet.page3().grid();
  ASSERT_EQ(g3->rows(), 2) << "the table becomes the calibration's components";
  EXPECT_EQ(g3->text(1, CAnalysisPage3::Factor1), QStringLiteral("4.000000e+00"));

  // Normalization drops the link and its units but leaves the component rows: "x" is still in the
  // gathered method below.
  p2.controlAs<QRadioButton>(P2::Normalization)->click();
  EXPECT_FALSE(combo->isEnabled());
  sheet.pressOk();
  const AnalysisParam& m = sheet.GatherMethod();
  EXPECT_EQ(m.QuantMethod, 0);
  EXPECT_EQ(std::string(m.AdjustName), "");
  EXPECT_EQ(m.CurUnit, 0);
  ASSERT_EQ(m.Components.size(), 1u);
  EXPECT_EQ(std::string(m.Components[0].CompName), "x");
}

TEST_F(MethodPagesTest, ManualEventSwitchAddsAndRemovesTheEventPageKeepingItsEvents) {
  CAnalysisSheet sheet(QStringLiteral("属性"), false);
  sheet.LoadMethod(sampleMethod());
  sheet.show();
  // Opening the event page first fills its grid, so removing the page has to keep data that is
  // already on screen.
  sheet.setActivePage(3);
  sheet.setActivePage(0);
  auto* box = sheet.page1().controlAs<QCheckBox>(P1::UseHandEvents);
  // The sample method has the switch on, so this click turns it off and the count falls from 4 to
  // 3.
  box->click();
  EXPECT_EQ(sheet.pageCount(), 3);
  sheet.pressOk();
  EXPECT_EQ(sheet.GatherMethod().UseHandEvents, 0);
  // The events stay stored while unused, so switching them on again later would not start from an
  // empty list.
  EXPECT_EQ(sheet.GatherMethod().HandEvents.size(), 2u);
}

// The same page behaves the same alone and in the sheet.
enum class Host { Alone, Sheet };
class PageHostTest : public MethodPagesTest, public ::testing::WithParamInterface<Host> {};

TEST_P(PageHostTest, BadNumbersAreRefusedWithTheDataExchangeMessage) {
  CAnalysisSheet sheet(QStringLiteral("属性"), false);
  sheet.LoadMethod(sampleMethod());
  CAnalysisPage1& p1 = sheet.page1();
  CAnalysisPage2& p2 = sheet.page2();
  // Boxes are counted against this start value, so the final difference of 2 means one message for
  // each bad entry and none for the good ones.
  const int lengthAtStart = int(boxes().size());
  std::vector<QString> seen;
  // Types a bad value, confirms, records the message, puts a good value and confirms again.
  auto edit = [&](auto& page, auto id, const QString& bad, const QString& good) {
    page.setText(id, bad);
    // The two hosts confirm in different ways, yet either path has to run the same checks and
    // leave the same message.
    if (GetParam() == Host::Sheet) {
      sheet.pressOk();
      EXPECT_TRUE(sheet.isVisible()) << "the sheet stays open";
    } else {
      page.onOK();
    }
    seen.push_back(boxes().empty() ? QString() : boxes().back().text);
    // The good texts equal the values of `sampleMethod`, which is what allows the byte comparison
    // at the end of the test.
    page.setText(id, good);
  };
  for (PropertyPage* page : {static_cast<PropertyPage*>(&p1), static_cast<PropertyPage*>(&p2)}) {
    // Starts at a value other than IDOK, so a page that was not confirmed cannot pass.
    int result = -1;
    if (GetParam() == Host::Sheet) {
      sheet.show();
      sheet.setActivePage(page);
      if (page == &p1)
        edit(p1, P1::Slope, QStringLiteral("abc"), QStringLiteral("50"));
      else
        edit(p2, P2::IstdAmount, QStringLiteral("1,5"), QStringLiteral("12.5"));
      // The entry is valid again at this point, so this confirmation succeeds and ends the sheet
      // with IDOK.
      sheet.pressOk();
      result = sheet.result();
      sheet.hide();
    } else {
      // `runAlone` does not return until the page is closed, so the edits are queued beforehand
      // and run inside its event loop. The captured locals are still alive then, because this
      // block is waiting.
      QTimer::singleShot(0, [&] {
        if (page == &p1)
          edit(p1, P1::Slope, QStringLiteral("abc"), QStringLiteral("50"));
        else
          edit(p2, P2::IstdAmount, QStringLiteral("1,5"), QStringLiteral("12.5"));
        // Ends the modal loop after the bad entry has been refused and corrected; without it
        // `runAlone` would keep waiting.
        page->onOK();
      });
      result = page->runAlone();
    }
    EXPECT_EQ(result, IDOK);
  }
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], QStringLiteral("请键入一个数。"));
  // "1,5" is refused as a whole; it is not read as 1 up to the comma.
  EXPECT_EQ(seen[1], QStringLiteral("请键入一个数。"));
  EXPECT_EQ(int(boxes().size()) - lengthAtStart, 2);
  EXPECT_EQ(bytesOf(sheet.GatherMethod()), bytesOf(sampleMethod()));
}

INSTANTIATE_TEST_SUITE_P(Hosts, PageHostTest, ::testing::Values(Host::Alone, Host::Sheet),
                         [](const auto& info) {
                           return std::string(info.param == Host::Alone ? "Alone" : "Sheet");
                         });

TEST_F(MethodPagesTest, NewMethodNameMustBeGivenAndNew) {
  kv::MethodLibrary library(box.path().toStdString() + "/data");
  AnalysisParam stored = sampleMethod();
  // Puts "M1" into the library, which makes that name a duplicate for the second case.
  ASSERT_TRUE(library.AddMethod(stored));
  // The flag is true for a new method, which leaves the name open to entry; the other tests pass
  // false for a stored one.
  CAnalysisSheet sheet(QStringLiteral("属性"), true);
  sheet.page1().setLibrary(&library);
  sheet.show();
  // The accepted name has to come last, since it closes the sheet that the other cases still need
  // open.
  const struct {
    const char* name;
    const char* message;  // empty: accepted
  } rows[] = {{"", "请输入分析方法名!"}, {"M1", "重复的分析方法!"}, {"M2", ""}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Emptied for each case, so a box from the case before is not counted again.
    box.prompter().clear();
    sheet.page1().setText(P1::Name, QString::fromUtf8(row.name));
    sheet.pressOk();
    if (*row.message) {
      ASSERT_EQ(boxes().size(), 1u);
      EXPECT_EQ(boxes()[0].text, QString::fromUtf8(row.message));
      EXPECT_TRUE(sheet.isVisible());
    } else {
      EXPECT_TRUE(boxes().empty());
      EXPECT_EQ(sheet.result(), IDOK);
    }
  }
  EXPECT_EQ(std::string(sheet.GatherMethod().MethodName), "M2");
}

TEST_F(MethodPagesTest, DefaultsResetBothPagesAndKeepTheName) {
  CAnalysisSheet sheet(QStringLiteral("属性"), false);
  // The period feeds the default separation: 100 gives the 10 expected below instead of the
  // sample's 33.
  sheet.setSamplingPeriod(100);
  sheet.LoadMethod(sampleMethod());
  sheet.show();
  // The quantitation page is opened once before the button on the first page is pressed, so its
  // controls already show old values that the reset must replace.
  sheet.setActivePage(1);
  sheet.setActivePage(0);
  sheet.page1().controlAs<QPushButton>(P1::Defaults)->click();
  EXPECT_EQ(sheet.page1().text(P1::Slope), QStringLiteral("100"));
  sheet.setActivePage(1);
  EXPECT_EQ(sheet.page2().check(P2::Normalization), 1);
  EXPECT_EQ(sheet.page2().check(P2::Area), 1);
  sheet.pressOk();
  const AnalysisParam& m = sheet.GatherMethod();
  EXPECT_EQ(std::string(m.MethodName), "M1");
  EXPECT_EQ(m.Separation, 10);
  EXPECT_EQ(m.QuantMethod, 0);
  // The zero adjustment is not part of the defaults and keeps the value it was loaded with.
  EXPECT_EQ(m.UseZero, 1);
}

TEST_F(MethodPagesTest, ComponentGridDropsUnnamedRowsReformatsAndRoundTripsZf) {
  CAnalysisSheet sheet(QStringLiteral("属性"), false);
  sheet.LoadMethod(sampleMethod());
  sheet.show();
  sheet.setActivePage(2);
  CAnalysisPage3& p3 = sheet.page3();
  Grid* g = p3.grid();
  p3.addRow();
  // Adding a row can leave a cell editor open; finishing it commits the cell before the next row
  // is added or text is set.
  g->finishEditing();
  p3.addRow();
  g->finishEditing();
  // Row 0 is the heading, 1 and 2 are "a" and "b", 3 is the new row left without a name, and 4
  // becomes "c".
  g->setText(4, CAnalysisPage3::Name, QStringLiteral("c"));
  g->setText(4, CAnalysisPage3::RetTime, QStringLiteral("2"));
  g->setText(4, CAnalysisPage3::Factor1, QStringLiteral("1"));
  // Saving drops row 3 and moves "c" up into its place. It also rewrites the typed "2" and "1" in
  // the column formats.
  p3.SaveControls();
  ASSERT_EQ(g->rows(), 4) << "the unnamed row went";
  EXPECT_EQ(g->text(3, CAnalysisPage3::RetTime), QStringLiteral("2.000"));
  EXPECT_EQ(g->text(3, CAnalysisPage3::Factor1), QStringLiteral("1.000000e+00"));
  EXPECT_EQ(g->text(3, CAnalysisPage3::Window), QStringLiteral("7.000")) << "default window";

  const QString path = box.path() + QStringLiteral("/c.zf");
  ASSERT_TRUE(p3.exportFile(path));
  // The rows are still in the exported file, so clearing the grid makes the later load prove that
  // they come from there.
  p3.clearRows();
  p3.SaveControls();
  EXPECT_FALSE(p3.exportFile(box.path() + QStringLiteral("/empty.zf")));
  ASSERT_FALSE(boxes().empty());
  EXPECT_EQ(boxes().back().text, qtext("methods.component_table_empty"));
  EXPECT_FALSE(QFile::exists(box.path() + QStringLiteral("/empty.zf")));
  // Through the button and its file dialog.
  setFileDialogHook([&](const FileDialogRequest&) { return std::vector<QString>{path}; });
  p3.controlAs<QPushButton>(CAnalysisPage3::Control::Load)->click();
  // The hook outlives this click if it is left set, so it is cleared straight after use.
  setFileDialogHook({});
  EXPECT_EQ(g->rows(), 4);
  EXPECT_EQ(g->text(3, CAnalysisPage3::Name), QStringLiteral("c"));

  // A file that cannot be read (here a folder of that name) keeps the grid and says why.
  g->setText(3, CAnalysisPage3::Name, QStringLiteral("typed"));
  const QString unreadable = box.path() + QStringLiteral("/folder.zf");
  // A folder exists under the chosen name but cannot be read as a file, which gives a read error
  // without touching permissions.
  ASSERT_TRUE(QDir().mkpath(unreadable));
  box.prompter().clear();
  setFileDialogHook([&](const FileDialogRequest&) { return std::vector<QString>{unreadable}; });
  p3.controlAs<QPushButton>(CAnalysisPage3::Control::Load)->click();
  setFileDialogHook({});
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text,
            QStringLiteral("组分文件“") + unreadable + QStringLiteral("”无法读取，组分表未改变。"));
  EXPECT_EQ(g->rows(), 4);
  EXPECT_EQ(g->text(3, CAnalysisPage3::Name), QStringLiteral("typed"));
  // Takes the screen over into the method, which then has the three rows seen in the grid.
  p3.SaveControls();
  EXPECT_EQ(sheet.GatherMethod().ComponentCount(), 3) << "the rows on screen stay the method's";
}

TEST_F(MethodPagesTest, EventGridDropsRowsWithoutAType) {
  CAnalysisSheet sheet(QStringLiteral("属性"), false);
  sheet.LoadMethod(sampleMethod());
  sheet.show();
  sheet.setActivePage(3);
  CAnalysisPage4& p4 = sheet.page4();
  p4.addRow();
  p4.grid()->finishEditing();
  // A new event starts enabled (1) but has no type, and a row without a type is dropped on saving:
  // the heading and two events remain.
  EXPECT_EQ(p4.grid()->cellChecked(3, CAnalysisPage4::Enabled), 1);
  p4.SaveControls();
  EXPECT_EQ(p4.grid()->rows(), 3);
  // Applied after the typeless row is gone, so the last event is the second of the loaded ones.
  p4.DisableLastEvent();
  sheet.pressOk();
  ASSERT_EQ(sheet.GatherMethod().HandEvents.size(), 2u);
  EXPECT_EQ(sheet.GatherMethod().HandEvents[1].Enabled, 0);
}

TEST_F(MethodPagesTest, NameDialogs) {
  CMethodNameDlg name;
  name.SetTexts(QStringLiteral("名称:"), QStringLiteral("old"), QString());
  // `doModal` blocks like `runAlone`, so the dialog is operated from a queued call.
  QTimer::singleShot(0, [&] {
    name.setText(CMethodNameDlg::Control::Name, QString());
    // `accept` is virtual, so the call through the base class still runs the dialog's own name
    // check.
    static_cast<QDialog&>(name).accept();
    EXPECT_TRUE(name.isVisible()) << "an empty name keeps the dialog";
    name.setText(CMethodNameDlg::Control::Name, QStringLiteral("new"));
    static_cast<QDialog&>(name).accept();
  });
  EXPECT_EQ(name.doModal(), IDOK);
  EXPECT_EQ(name.GetName(), QStringLiteral("new"));
  // The title passed to `SetTexts` was empty, and a standard text takes its place.
  EXPECT_EQ(name.windowTitle(), qstr(57344));

  // The first entry is preselected when there is one; an empty list can still be confirmed and
  // gives an empty name, which callers have to expect.
  for (const std::vector<QString>& names :
       {std::vector<QString>{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
        std::vector<QString>{}}) {
    CChooseMethodDlg choose;
    choose.SetChoices(QStringLiteral("方法:"), names, QStringLiteral("选择"));
    QTimer::singleShot(0, [&] { static_cast<QDialog&>(choose).accept(); });
    EXPECT_EQ(choose.doModal(), IDOK);
    EXPECT_EQ(choose.GetName(), names.empty() ? QString() : names.front());
    EXPECT_EQ(choose.windowTitle(), QStringLiteral("选择"));
  }
}

}  // namespace
