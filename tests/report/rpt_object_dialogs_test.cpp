// The property dialogs of the report's data objects.
#include <gtest/gtest.h>

#include <QDateTimeEdit>
#include <QLineEdit>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

#include "plat/core/gbk.h"
#include "display/ui/user_axis_page.h"
#include "plat/ui/message_box.h"
#include "plat/ui/property_sheet.h"
#include "report/ui/object_dialogs.h"
#include "tests/ui/qt_test_env.h"

namespace {

// The page a dialog shows (the page class has no meta-object of its own: found by its type).
kv::CUserAxisPage* userAxisPageIn(QWidget& w) {
  // The search covers the whole tree below w, so it does not matter how deep the sheet nests the
  // page; w itself is not tested.
  for (QWidget* c : w.findChildren<QWidget*>())
    if (auto* page = dynamic_cast<kv::CUserAxisPage*>(c)) return page;
  return nullptr;
}

using Control = kv::CSampleInfoDlg::Control;

class ObjectDialogs : public ::testing::Test {
 protected:
  // Widgets can only be created once a QApplication exists.
  void SetUp() override { kvtest::qtApp(); }
};

TEST_F(ObjectDialogs, SampleInfoCutsTextsAtCharacterBoundaries) {
  kv::SampleInfoRecord r;
  plat::setField(r.sampleName, "S1");
  plat::setField(r.filePath, "D:\\a.src");
  r.sampleTime = {2026, 3, 4, 12, 9, 15, 7, 250};
  kv::CSampleInfoDlg dlg;
  dlg.SetRecord(r);
  dlg.show();
  EXPECT_EQ(dlg.edit(Control::Name)->text(), "S1");
  EXPECT_EQ(dlg.timeEdit()->dateTime().time().second(), 7);
  dlg.edit(Control::Experimenter)->setText(QString(40, QChar('x')));
  // 16 two-byte characters: 31 bytes hold only 15 of them.
  dlg.edit(Control::Laboratory)->setText(QString::fromUtf8("实验") + QString(30, QChar(0x5BA4)));
  // Ten two-byte characters are 20 bytes in GBK; the seven that come back take 14, so the cut
  // falls between characters.
  dlg.edit(Control::Batch)->setText(QString::fromUtf8("批次批次批次批次批次"));
  // QDialog::accept is public and virtual, so calling it through the base still runs the dialog's
  // own override.
  static_cast<QDialog&>(dlg).accept();
  const kv::SampleInfoRecord& out = dlg.GetRecord();
  EXPECT_EQ(plat::getField(out.experimenter), std::string(31, 'x'));
  // The 32 characters typed need 64 bytes; 31 whole ones remain.
  EXPECT_EQ(plat::getField(out.laboratory).size(), 62u);
  EXPECT_EQ(plat::getField(out.batchNo), plat::utf8ToGbk("批次批次批次批"));
  EXPECT_EQ(plat::getField(out.filePath), "D:\\a.src");  // not edited here
  EXPECT_EQ(out.sampleTime.day, 12);
}

// The picture's properties sheet holds the user-axis page: the ranges come back rounded, the
// mode as chosen; Cancel changes nothing.
TEST_F(ObjectDialogs, PictureAxesAreEditedOnTheUserAxisPageOfASheet) {
  using Axis = kv::CUserAxisPage::Control;
  // Must be called before editPictureAxes, which blocks in a modal loop: the queued timer fires
  // inside that loop, when the sheet is the active modal widget. The action is captured by value
  // because the parameter is gone by then, and it has to close the sheet for the blocked call to
  // return.
  auto answer = [](std::function<void(plat::ui::PropertySheet&, kv::CUserAxisPage&)> act) {
    QTimer::singleShot(0, [act] {
      auto* sheet = dynamic_cast<plat::ui::PropertySheet*>(QApplication::activeModalWidget());
      ASSERT_NE(sheet, nullptr);
      auto* page = userAxisPageIn(*sheet);
      ASSERT_NE(page, nullptr);
      act(*sheet, *page);
    });
  };
  // Mode, then X min and max, then Y min and max. The same variable goes through all three runs
  // below, so each starts from the previous result.
  kv::AxisChoice axes{2, 0, 10, -5, 50};
  answer([](plat::ui::PropertySheet& sheet, kv::CUserAxisPage& page) {
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("属性"));
    EXPECT_TRUE(page.findChildren<QPushButton*>().isEmpty());
    EXPECT_TRUE(page.control(Axis::Mode)->isEnabled());
    page.setText(Axis::XMax, QStringLiteral("12.345"));
    page.setText(Axis::YMin, QStringLiteral("-5.0004"));
    sheet.okButton()->click();
  });
  ASSERT_TRUE(kv::editPictureAxes(nullptr, axes));
  EXPECT_EQ(axes.mode, 2);
  // Two decimals are kept: 12.345 becomes 12.35 and -5.0004 becomes -5.00.
  EXPECT_FLOAT_EQ(axes.xMax, 12.35f);
  EXPECT_FLOAT_EQ(axes.yMin, -5.0f);
  EXPECT_FLOAT_EQ(axes.yMax, 50.0f);

  answer([](plat::ui::PropertySheet& sheet, kv::CUserAxisPage& page) {
    auto* mode = page.controlAs<QComboBox>(Axis::Mode);
    mode->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, which Qt reserves for a choice by the user, so it
    // is emitted by hand.
    emit mode->activated(0);
    EXPECT_FALSE(page.control(Axis::XMax)->isEnabled());
    sheet.okButton()->click();
  });
  ASSERT_TRUE(kv::editPictureAxes(nullptr, axes));
  EXPECT_EQ(axes.mode, 0);

  answer([](plat::ui::PropertySheet& sheet, kv::CUserAxisPage& page) {
    page.setText(Axis::XMax, QStringLiteral("99"));
    static_cast<QDialog&>(sheet).reject();
  });
  EXPECT_FALSE(kv::editPictureAxes(nullptr, axes));
  // Still the value from the first run, not the 99 typed before the cancel.
  EXPECT_FLOAT_EQ(axes.xMax, 12.35f);
}

}  // namespace
