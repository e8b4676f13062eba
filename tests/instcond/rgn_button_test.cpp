// The region button as the mouse reaches it: toggling in check mode, the Ctrl lock, hover only
// inside its outline, a checked face that waits until the button is released unchecked, and its
// faces and edges as drawn.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include "instcond/ui/rgn_button.h"
#include "tests/support/render_check.h"
#include "tests/ui/qt_test_env.h"

namespace {

const QColor kNormal(200, 200, 200), kChecked(0, 0, 255), kHover(0, 255, 0), kOff(120, 120, 120);

class RgnButtonTest : public ::testing::Test {
 protected:
  RgnButtonTest() {
    parent.resize(100, 100);
    button = new CRgnButton(QString(), QPoint(10, 10), QRegion(0, 0, 30, 30, QRegion::Ellipse),
                            &parent, 1, {kNormal, kChecked, kHover, kOff});
    QObject::connect(button, &QAbstractButton::clicked, [this] { ++clicks; });
    parent.show();
  }
  void click(Qt::KeyboardModifiers keys = {}) {
    QTest::mouseClick(button, Qt::LeftButton, keys, QPoint(15, 15));
  }
  void moveTo(QPoint p) {
    QMouseEvent e(QEvent::MouseMove, QPointF(p), button->mapToGlobal(QPointF(p)), Qt::NoButton,
                  Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(button, &e);
  }

  kvtest::Sandbox box;
  QWidget parent;
  CRgnButton* button = nullptr;
  int clicks = 0;
};

TEST_F(RgnButtonTest, InCheckModeAClickTogglesAndTheParentHearsEveryClick) {
  button->SetCheckMode(true);
  click();
  EXPECT_TRUE(button->GetCheck());
  click();
  EXPECT_FALSE(button->GetCheck());
  EXPECT_EQ(clicks, 2);
}

TEST_F(RgnButtonTest, CtrlClickOnACheckedButtonLocksItUntilItIsUnchecked) {
  button->SetCheckMode(true);
  click();
  click(Qt::ControlModifier);
  EXPECT_TRUE(button->GetCheck());
  EXPECT_TRUE(button->locked());
  EXPECT_TRUE(button->ctrlHeld());
  click();
  EXPECT_TRUE(button->GetCheck()) << "a locked button ignores plain clicks";
  EXPECT_FALSE(button->ctrlHeld());
  EXPECT_EQ(clicks, 3) << "the parent still hears them";
  button->SetCheck(false);
  EXPECT_FALSE(button->locked());
  click();
  EXPECT_TRUE(button->GetCheck());
}

TEST_F(RgnButtonTest, HoversOnlyInsideItsOutline) {
  moveTo(QPoint(2, 2));  // inside the box, outside the circle
  EXPECT_FALSE(button->hovering());
  moveTo(QPoint(15, 15));
  EXPECT_TRUE(button->hovering());
  EXPECT_EQ(button->shownFace(), kHover);
  moveTo(QPoint(28, 1));
  EXPECT_FALSE(button->hovering());
  // A checked button in check mode never hovers.
  button->SetCheckMode(true);
  button->SetCheck(true);
  moveTo(QPoint(15, 15));
  EXPECT_FALSE(button->hovering());
}

TEST_F(RgnButtonTest, ANewCheckedFaceWaitsUntilTheButtonIsReleasedUnchecked) {
  button->SetCheckMode(true);
  click();
  const QColor red(255, 0, 0);
  button->SetFaceColour(red, false);
  EXPECT_EQ(button->shownFace(), kChecked);
  click();  // unchecked and released: the face it waited with
  EXPECT_EQ(button->checkedFace(), red);
  button->SetCheck(true);
  button->SetFaceColour(kChecked, true);  // forced: at once
  EXPECT_EQ(button->shownFace(), kChecked);
}

TEST_F(RgnButtonTest, DrawsItsFaceAndEdgesInsideTheCircleOnly) {
  // Text-free, so the pictures are exact.
  button->SetCheckMode(true);
  const QImage normal = button->grab().toImage();
  EXPECT_TRUE(kv::test::matchesReference(normal, "rgn_button_normal"));
  button->SetCheck(true);
  const QImage checked = button->grab().toImage();
  EXPECT_TRUE(kv::test::matchesReference(checked, "rgn_button_checked"));
  EXPECT_EQ(checked.pixelColor(15, 15), kChecked);
  EXPECT_NE(checked.pixelColor(15, 0), kChecked) << "the sunken edge follows the circle";
}

}  // namespace
