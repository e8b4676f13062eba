// The oven's image button: its colours, its check-box mode and the icon it shows by state.
#include <gtest/gtest.h>

#include <QEnterEvent>

#include "instcond/ui/image_button.h"
#include "tests/ui/qt_test_env.h"

namespace {

TEST(ImageButton, OffsetColourStaysInsideEveryPart) {
  // Largest part 240: +30 would leave 0..255, so each part gains 15.
  EXPECT_EQ(kv::offsetColour(0x00F0A010, 30), 0x00FFAF1Fu);
  // Smallest part 0x10 = 16: -40 would take it below 0, so each part loses only 16, giving 0x00,
  // 0x10 and 0x20.
  EXPECT_EQ(kv::offsetColour(0x00102030, -40), 0x00001020u);
  kvtest::Sandbox box;
  kv::CImageButton b;
  // The result is a code: 3 for an index of 6, 5 for a shift of 256, 0 when the shift was applied.
  EXPECT_EQ(b.OffsetColor(6, 30), 3);
  EXPECT_EQ(b.OffsetColor(0, 256), 5);
  const plat::ui::COLORREF before = b.colour(0);
  EXPECT_EQ(b.OffsetColor(0, 30), 0);
  EXPECT_EQ(b.colour(0), kv::offsetColour(before, 30));
  EXPECT_EQ(b.colour(2), before) << "only the in background";
}

TEST(ImageButton, ACheckBoxShowsItsStateAndAClickTogglesIt) {
  kvtest::Sandbox box;
  kv::CImageButton plain;
  plain.SetCheck(1);
  EXPECT_FALSE(plain.isChecked()) << "not a check box: nothing changes";

  kv::CImageButton b;
  b.setCheckBoxMode(true);
  EXPECT_EQ(b.SetIcon(305, 306), 0);
  EXPECT_EQ(b.SetIcon(999, 306), 1) << "an unknown icon";
  // The pair is set again after the refused call, so the checks below don't rest on what a refusal
  // leaves behind.
  ASSERT_EQ(b.SetIcon(305, 306), 0);
  b.SetCheck(0);
  // Unchecked shows the second icon of the pair, checked the first.
  EXPECT_EQ(b.shownIcon(), 306);
  bool seen = false;
  QObject::connect(&b, &QAbstractButton::clicked, [&] { seen = b.isChecked(); });
  b.click();
  EXPECT_TRUE(seen) << "the parent reads the new state";
  EXPECT_EQ(b.shownIcon(), 305);

  // Hovered: the lightened background, the edge raised.
  b.SetCheck(0);
  b.OffsetColor(0, 30);
  b.resize(40, 40);
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(&b, &enter);
  EXPECT_TRUE(b.hovering());
  QImage img(b.size(), QImage::Format_RGB32);
  b.render(&img);
  const plat::ui::COLORREF in = b.colour(0);
  // COLORREF keeps red in its low byte and qRgb takes red first, so the parts are taken out one by
  // one.
  EXPECT_EQ(img.pixel(3, 20), qRgb(int(in & 0xFF), int((in >> 8) & 0xFF), int((in >> 16) & 0xFF)));
}

}  // namespace
