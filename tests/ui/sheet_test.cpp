// Property sheets and wizards: navigation, refusals, which pages apply, stand-alone pages.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "plat/ui/wizard_page.h"
#include "tests/ui/qt_test_env.h"

using namespace plat::ui;

namespace {

// Drives CMyPropertySheet with small pages and checks which page stays active, which values are
// committed and what the sheet returns. NumberPage has one field limited to 0..100 and flags that
// make it refuse apply, next or finish; VetoPage refuses through CanCommit instead. The tests flip
// those flags between button presses on one sheet, so each step builds on the state the step
// before left. Complaints about bad input are read back from the prompter in the fixture's
// Sandbox. The last test checks scroll arithmetic and needs no sheet.
enum class Control { Edit = 1001, Missing = 4711 };
constexpr Control kEdit = Control::Edit;

// A page with one number field; counts its applies and can refuse to move on.
class NumberPage : public CWizardPage {
 public:
  NumberPage(int id, int initial) : CWizardPage(id), value(initial) {
    setCaption(QString::number(id));
  }
  bool onInitDialog() override {
    auto* lay = new QVBoxLayout(this);
    edit = new QLineEdit(this);
    lay->addWidget(edit);
    addControl(kEdit, edit);
    // Ties the field to value with the limits 0 and 100: the tests read value after a commit, and
    // type 500 to provoke a refusal.
    exchange({{kEdit, value, 0, 100}});
    ++inits;
    return CWizardPage::onInitDialog();
  }
  bool onApply() override {
    ++applies;
    return !refuseApply;
  }
  int onWizardNext() override {
    if (refuseNext) return -1;
    return CWizardPage::onWizardNext();
  }
  bool onWizardFinish() override { return !refuseFinish; }
  // Answers only to its own dialog id and gives 0 otherwise. With pages 1 and 2 in a sheet, a
  // query for 2 gets 0 from the first and 2 from the second; a query for 9 gets 0 from both.
  std::intptr_t onQuerySiblings(std::intptr_t w, std::intptr_t) override {
    return w == dialogId() ? dialogId() : 0;
  }

  int value;
  // Null until onInitDialog has run, so a test may type into it only after the page was shown or
  // created.
  QLineEdit* edit = nullptr;
  int inits = 0, applies = 0;
  bool refuseApply = false, refuseNext = false, refuseFinish = false;
};

class SheetTest : public ::testing::Test {
 protected:
  kvtest::Sandbox box;
};

TEST_F(SheetTest, WizardStepsByDialogIdsAndHonoursRefusals) {
  // The pages are declared before the sheet, so the sheet is destroyed first, while they still
  // exist.
  NumberPage p1(120, 1), p2(121, 2), p3(122, 3);
  CMyPropertySheet sheet(QStringLiteral("wizard"));
  sheet.setWizardMode();
  for (auto* p : {&p1, &p2, &p3}) sheet.addPage(p);
  sheet.show();
  ASSERT_EQ(sheet.activePage(), &p1);
  EXPECT_EQ(sheet.wizardButtons(), PSWIZB_BACK | PSWIZB_NEXT);

  sheet.pressNext();
  EXPECT_EQ(sheet.activePage(), &p2);
  p2.refuseNext = true;
  sheet.pressNext();
  EXPECT_EQ(sheet.activePage(), &p2) << "a page returning -1 stays";
  p2.refuseNext = false;

  // A field that does not convert keeps the page and says why.
  p2.edit->setText(QStringLiteral("abc"));
  sheet.pressNext();
  EXPECT_EQ(sheet.activePage(), &p2);
  ASSERT_FALSE(box.prompter().boxes().empty());
  EXPECT_EQ(box.prompter().boxes().back().text, QStringLiteral("请输入一个整数。"));
  p2.edit->setText(QStringLiteral("42"));
  sheet.pressNext();
  EXPECT_EQ(sheet.activePage(), &p3);
  EXPECT_EQ(p2.value, 42);

  sheet.pressBack();
  EXPECT_EQ(sheet.activePage(), &p2);
  sheet.pressNext();
  sheet.setWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
  p3.refuseFinish = true;
  sheet.pressFinish();
  EXPECT_TRUE(sheet.isVisible()) << "a refused finish keeps the wizard open";
  p3.refuseFinish = false;
  p3.edit->setText(QStringLiteral("7"));
  sheet.pressFinish();
  EXPECT_FALSE(sheet.isVisible());
  EXPECT_EQ(sheet.result(), 12325);
  EXPECT_EQ(p3.value, 7) << "pages commit their controls when the sheet closes";
  EXPECT_EQ(p1.inits, 1);
}

TEST_F(SheetTest, OkAppliesOnlyVisitedPagesAndStopsAtARefusal) {
  NumberPage p1(1, 10), p2(2, 20), p3(3, 30);
  CMyPropertySheet sheet(QStringLiteral("sheet"));
  for (auto* p : {&p1, &p2, &p3}) sheet.addPage(p);
  sheet.show();
  // The index counts from 0, so 2 jumps from p1 straight to p3 and p2 is never shown.
  ASSERT_TRUE(sheet.setActivePage(2));
  EXPECT_EQ(p2.inits, 0) << "a page is built when first shown";

  p3.refuseApply = true;
  sheet.pressOk();
  EXPECT_TRUE(sheet.isVisible());
  EXPECT_EQ(sheet.activePage(), &p3);
  // p1 was applied before p3 refused; a refusal stops the closing but does not undo the applies
  // already made.
  EXPECT_EQ(p1.applies, 1);

  p3.refuseApply = false;
  p3.edit->setText(QStringLiteral("33"));
  sheet.pressOk();
  EXPECT_FALSE(sheet.isVisible());
  EXPECT_EQ(sheet.result(), IDOK);
  EXPECT_EQ(p2.applies, 0);
  EXPECT_EQ(p2.value, 20) << "a page never shown keeps what its owner set";
  EXPECT_EQ(p3.value, 33);
}

TEST_F(SheetTest, LeavingAPageWithABadFieldIsRefused) {
  NumberPage p1(1, 5), p2(2, 6);
  CMyPropertySheet sheet(QStringLiteral("sheet"));
  sheet.addPage(&p1);
  sheet.addPage(&p2);
  sheet.show();
  p1.edit->setText(QStringLiteral("500"));  // above 100
  EXPECT_FALSE(sheet.setActivePage(1));
  EXPECT_EQ(sheet.activePage(), &p1);
  EXPECT_EQ(box.prompter().boxes().back().text,
            QStringLiteral("请输入一个介于 0 和 100 之间的整数。"));
  EXPECT_EQ(sheet.querySiblings(2, 0), 2);
  EXPECT_EQ(sheet.querySiblings(9, 0), 0);
  EXPECT_EQ(sendMsg<Msg::PSM_QUERYSIBLINGS>(&sheet, {1, 0}), 1);
}

TEST_F(SheetTest, PagesComeAndGoWhileShown) {
  NumberPage p1(1, 1), p2(2, 2), p3(3, 3);
  CMyPropertySheet sheet(QStringLiteral("sheet"));
  sheet.addPage(&p1);
  sheet.addPage(&p2);
  sheet.show();
  sheet.setActivePage(1);
  sheet.removePage(&p1);
  EXPECT_EQ(sheet.pageCount(), 1);
  // Removing p1 moves p2 from index 1 to 0 and leaves it active, which is why p3, added next,
  // lands at index 1.
  EXPECT_EQ(sheet.activePage(), &p2);
  sheet.addPage(&p3);
  EXPECT_EQ(sheet.pageIndex(&p3), 1);
  sheet.pressCancel();
  EXPECT_EQ(sheet.result(), IDCANCEL);
}

class VetoPage : public CWizardDlgPage {
 public:
  VetoPage() : CWizardDlgPage(400) {}
  bool CanCommit() override { return allow; }
  void onOK() override {
    ++oks;
    CWizardDlgPage::onOK();
  }
  bool allow = false;
  int oks = 0;
};

TEST_F(SheetTest, DlgPageVetoesTheSheetAndRunsAlone) {
  VetoPage page;
  page.SetEmbedded();
  CMyPropertySheet sheet(QStringLiteral("sheet"));
  sheet.addPage(&page);
  sheet.show();
  sheet.pressOk();
  EXPECT_TRUE(sheet.isVisible());
  // With CanCommit false the sheet must not get as far as the page's onOK.
  EXPECT_EQ(page.oks, 0);
  page.allow = true;
  sheet.pressOk();
  EXPECT_FALSE(sheet.isVisible());
  EXPECT_EQ(page.oks, 1);

  VetoPage alone;
  alone.setCaption(QStringLiteral("泵"));
  QString title;
  // Queued before runAlone blocks, the call runs once its event loop turns. It calls onOK
  // directly, and IDOK is expected although allow is still false.
  QTimer::singleShot(0, [&] {
    title = alone.window()->windowTitle();
    alone.onOK();
  });
  EXPECT_EQ(alone.runAlone(), IDOK);
  EXPECT_EQ(title, QStringLiteral("设置泵"));
}

TEST_F(SheetTest, ScrollStepsStayInsideTheRange) {
  struct Case {
    int code, pos, range, thumb, step;
  };
  // Steps are cut at the ends of the range. Code 0 at 100 moves -10, but at 5 only -5; code 3 at 0
  // moves 100, but at 350 of 400 only 50. Code 4 goes to the thumb: 250 - 100 = 150.
  const Case cases[] = {
      {0, 0, 400, 0, 0},       {0, 5, 400, 0, -5},  {0, 100, 400, 0, -10}, {2, 50, 400, 0, -50},
      {1, 400, 400, 0, 0},     {1, 395, 400, 0, 5}, {3, 0, 400, 0, 100},   {3, 350, 400, 0, 50},
      {4, 100, 400, 250, 150}, {7, 100, 400, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << " at " << c.pos << " of " << c.range
                                    << ", thumb " << c.thumb);
    EXPECT_EQ(CWizardPage::scrollStep(c.code, c.pos, c.range, c.thumb), c.step)
        << c.code << " " << c.pos;
  }
  NumberPage p(1, 0);
  p.ensureCreated();
  EXPECT_TRUE(p.GetItemRect(Control::Missing).isNull());
  // isNull looks only at the size; this comparison pins the position to 0,0 as well.
  EXPECT_EQ(p.GetItemRect(Control::Missing), QRect(0, 0, 0, 0));
}

}  // namespace
