// The display's option dialogs as the analyst uses them: the colour dialog (141) and the
// user-axis page (169) alone, in defaults mode and inside a sheet.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "display/ui/color_set_dlg.h"
#include "display/ui/user_axis_page.h"
#include "plat/core/settings.h"
#include "plat/ui/message_box.h"
#include "plat/ui/property_sheet.h"
#include "plat/ui/text.h"
#include "tests/ui/qt_test_env.h"

namespace {

using kv::CColorSetDlg;
using kv::CUserAxisPage;
using Axis = CUserAxisPage::Control;

// Runs the colour dialog and the axis page as live Qt widgets and checks the text they show, their
// result code and what ends up under the settings key. The colour tests show the dialog and call
// accept or reject directly. The page tests block in runAlone() or doModal(), so they queue their
// steps with whenModal() first. Those steps must also close the dialog, or the blocking call does
// not return.
class DisplayOptions : public ::testing::Test {
 protected:
  // Opens with Create so that a test can store values before a dialog has run, and can look for
  // missing ones afterwards.
  std::optional<plat::reg::Key> settings() {
    return plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Create);
  }
  // Runs `act` on the modal dialog once it is up.
  static void whenModal(std::function<void(QDialog&)> act) {
    // The zero timer fires only once an event loop runs, which here is the modal call made after
    // whenModal(). `act` is copied into the timer, but what it captured by reference stays valid
    // because the test body is still blocked in that call.
    QTimer::singleShot(0, [act] {
      auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dlg, nullptr) << "no dialog opened";
      act(*dlg);
    });
  }
  static void clickOk(QDialog& dlg) {
    auto* box = dlg.findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    // Going through the button keeps the dialog's own checks in play, so it may still be open
    // after this returns.
    box->button(QDialogButtonBox::Ok)->click();
  }

  kvtest::Sandbox box;
};

TEST_F(DisplayOptions, ColoursStartWhiteRedBlueAndAreWrittenOnOk) {
  CColorSetDlg dlg;
  dlg.show();
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("颜色设置"));
  EXPECT_EQ(dlg.picker(CColorSetDlg::Control::Back)->color(), 0x00FFFFFFu);
  // Red sits in the low byte: 0x000000FF is red and 0x00FF0000 is blue.
  EXPECT_EQ(dlg.picker(CColorSetDlg::Control::Line)->color(), 0x000000FFu);
  EXPECT_EQ(dlg.picker(CColorSetDlg::Control::Base)->color(), 0x00FF0000u);
  // Called through QDialog, where accept() is public and virtual, so an override in the dialog
  // still runs.
  static_cast<QDialog&>(dlg).accept();
  ASSERT_EQ(dlg.result(), plat::ui::IDOK);
  auto key = settings();
  EXPECT_EQ(key->getDword("BackColor"), 0x00FFFFFFu);
  EXPECT_EQ(key->getDword("LineColor"), 0x000000FFu);
  EXPECT_EQ(key->getDword("BaseColor"), 0x00FF0000u);
}

TEST_F(DisplayOptions, ColoursShowWhatIsStoredAndCancelWritesNothing) {
  // Only one of the three colours is stored, so stored and default values are seen side by side.
  settings()->setDword("LineColor", 0x00008000);
  CColorSetDlg dlg;
  dlg.show();
  EXPECT_EQ(dlg.picker(CColorSetDlg::Control::Line)->color(), 0x00008000u);
  EXPECT_EQ(dlg.picker(CColorSetDlg::Control::Back)->color(), 0x00FFFFFFu) << "missing: default";
  // A colour picked with the button is what OK writes.
  plat::ui::setPickColorHook(
      [](std::uint32_t) { return std::optional<std::uint32_t>(0x00123456); });
  // The hook answers in place of the colour picker. It is cleared straight after the click so that
  // later clicks do not get its colour.
  dlg.picker(CColorSetDlg::Control::Base)->click();
  plat::ui::setPickColorHook(nullptr);
  static_cast<QDialog&>(dlg).reject();
  // The picked colour lived only in the dialog: the value is still absent, not stored as the
  // default.
  EXPECT_FALSE(settings()->getDword("BaseColor"));
  CColorSetDlg again;
  again.show();
  plat::ui::setPickColorHook(
      [](std::uint32_t) { return std::optional<std::uint32_t>(0x00123456); });
  again.picker(CColorSetDlg::Control::Base)->click();
  plat::ui::setPickColorHook(nullptr);
  static_cast<QDialog&>(again).accept();
  EXPECT_EQ(settings()->getDword("BaseColor"), 0x00123456u);
  EXPECT_EQ(settings()->getDword("LineColor"), 0x00008000u);
}

TEST_F(DisplayOptions, DefaultRangesAreRoundedStoredAndHandedBack) {
  settings()->setSz("XMinValue", "1.000");
  settings()->setSz("YMinValue", "abc");  // not a number: 0
  CUserAxisPage page(false);
  page.SetDefaultsMode(true);
  QString title;
  whenModal([&](QDialog& dlg) {
    title = dlg.windowTitle();
    EXPECT_EQ(page.text(Axis::XMin), QStringLiteral("1"));
    EXPECT_EQ(page.text(Axis::YMin), QStringLiteral("0"));
    // X values are rounded to two decimals and Y values to three: 12.345 becomes 12.35 and 1.23456
    // becomes 1.235.
    page.setText(Axis::XMax, QStringLiteral("12.345"));
    page.setText(Axis::YMax, QStringLiteral("1.23456"));
    clickOk(dlg);
  });
  ASSERT_EQ(page.runAlone(), plat::ui::IDOK);
  EXPECT_EQ(title, QStringLiteral("设置用户缺省坐标"));
  EXPECT_FLOAT_EQ(page.m_fXMax, 12.35f);
  EXPECT_FLOAT_EQ(page.m_fYMax, 1.235f);
  EXPECT_FLOAT_EQ(page.m_fXMin, 1.0f);
  auto key = settings();
  EXPECT_EQ(key->getSz("YMaxValue"), "1.235");
  // The stored text has three decimals on both axes, so the X value 12.35 is written as 12.350.
  // The unreadable "abc" is replaced by 0.000.
  EXPECT_EQ(key->getSz("XMaxValue"), "12.350");
  EXPECT_EQ(key->getSz("XMinValue"), "1.000");
  EXPECT_EQ(key->getSz("YMinValue"), "0.000");
}

TEST_F(DisplayOptions, AMaximumBelowItsMinimumIsRefusedXFirstAndEqualEndsPass) {
  // setPrompter() hands back the previous prompter, which the last line restores. `boxes` refers
  // to the one installed here, so it must be read before that.
  auto scripted = plat::ui::setPrompter(std::make_unique<plat::ui::ScriptedPrompter>());
  auto& boxes = static_cast<plat::ui::ScriptedPrompter&>(plat::ui::prompter());
  CUserAxisPage page(true);
  page.SetRanges(0, 10, -5, 50);
  std::vector<bool> stillOpen;
  whenModal([&](QDialog& dlg) {
    EXPECT_FALSE(page.control(Axis::Mode)->isEnabled()) << "locked";
    EXPECT_TRUE(page.control(Axis::XMax)->isEnabled()) << "mode 2";
    // Both maxima are wrong, yet each OK reports one fault. The first stops at X (-1 < 0), the
    // second passes X (0 = 0) and stops at Y (-9 < -5), the third passes both. That makes two
    // boxes and two entries in stillOpen.
    page.setText(Axis::XMax, QStringLiteral("-1"));
    page.setText(Axis::YMax, QStringLiteral("-9"));
    clickOk(dlg);
    stillOpen.push_back(dlg.isVisible());
    // focusWidget() is null when no window of the application has the focus, so that case is let
    // through.
    EXPECT_TRUE(page.control(Axis::XMax)->hasFocus() || !QApplication::focusWidget());
    page.setText(Axis::XMax, QStringLiteral("0"));  // equal to the minimum: accepted
    clickOk(dlg);
    stillOpen.push_back(dlg.isVisible());
    page.setText(Axis::YMax, QStringLiteral("-5"));
    clickOk(dlg);
  });
  ASSERT_EQ(page.runAlone(), plat::ui::IDOK);
  EXPECT_EQ(stillOpen, (std::vector<bool>{true, true}));
  ASSERT_EQ(boxes.boxes().size(), 2u);
  EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("最大量程不可小于最小量程！"));
  EXPECT_FLOAT_EQ(page.m_fXMax, 0.0f);
  EXPECT_FLOAT_EQ(page.m_fYMax, -5.0f);
  EXPECT_FALSE(settings()->getSz("XMaxValue")) << "only defaults mode writes";
  plat::ui::setPrompter(std::move(scripted));
}

TEST_F(DisplayOptions, InASheetThePageHasNoButtonsOfItsOwnAndTheModeIsFree) {
  plat::ui::PropertySheet sheet(QStringLiteral("sheet"));
  CUserAxisPage page(false);
  page.SetEmbedded();
  page.SetRanges(0.004f, 6.006f, 0, 40.0004f);
  sheet.addPage(&page);
  whenModal([&](QDialog&) {
    EXPECT_TRUE(page.findChildren<QPushButton*>().isEmpty());
    EXPECT_EQ(page.text(Axis::XMax), QStringLiteral("6.01"));
    EXPECT_EQ(page.text(Axis::YMax), QStringLiteral("40"));
    auto* mode = page.controlAs<QComboBox>(Axis::Mode);
    ASSERT_TRUE(mode->isEnabled());
    EXPECT_EQ(mode->count(), 3);
    EXPECT_EQ(mode->currentIndex(), 2);
    // Chosen as the analyst does: the range edits follow the mode.
    mode->setCurrentIndex(1);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so the test sends it by hand.
    emit mode->activated(1);
    EXPECT_FALSE(page.control(Axis::YMax)->isEnabled());
    sheet.okButton()->click();
  });
  ASSERT_EQ(sheet.doModal(), plat::ui::IDOK);
  EXPECT_EQ(page.GetAxisMode(), 1);
}

}  // namespace
