// The property dialogs of the report's data objects.
#include <gtest/gtest.h>

#include <QDateTimeEdit>
#include <QLineEdit>
#include <QRadioButton>

#include "plat/core/gbk.h"
#include "plat/ui/message_box.h"
#include "report/ui/object_dialogs.h"
#include "tests/ui/qt_test_env.h"

namespace {

using Control = kv::CSampleInfoDlg::Control;

class ObjectDialogs : public ::testing::Test {
 protected:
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
  dlg.edit(Control::Batch)->setText(QString::fromUtf8("批次批次批次批次批次"));
  static_cast<QDialog&>(dlg).accept();
  const kv::SampleInfoRecord& out = dlg.GetRecord();
  EXPECT_EQ(plat::getField(out.experimenter), std::string(31, 'x'));
  EXPECT_EQ(plat::getField(out.laboratory).size(), 62u);
  EXPECT_EQ(plat::getField(out.batchNo), plat::utf8ToGbk("批次批次批次批"));
  EXPECT_EQ(plat::getField(out.filePath), "D:\\a.src");  // not edited here
  EXPECT_EQ(out.sampleTime.day, 12);
}

TEST_F(ObjectDialogs, PictureAxesTakeUserRangesOnlyWhenSound) {
  auto scripted = plat::ui::setPrompter(std::make_unique<plat::ui::ScriptedPrompter>());
  kv::CPictureAxesDlg dlg;
  dlg.SetAxes({2, 0, 10, -5, 50});
  dlg.show();
  EXPECT_TRUE(dlg.mode(2)->isChecked());
  dlg.range(1)->setText("abc");
  static_cast<QDialog&>(dlg).accept();
  EXPECT_EQ(dlg.result(), 0);  // refused: still open
  dlg.range(1)->setText("-1");
  static_cast<QDialog&>(dlg).accept();
  EXPECT_EQ(dlg.result(), 0);  // X max below X min
  dlg.range(1)->setText("12.5");
  static_cast<QDialog&>(dlg).accept();
  EXPECT_EQ(dlg.result(), plat::ui::IDOK);
  EXPECT_FLOAT_EQ(dlg.GetAxes().xMax, 12.5f);
  plat::ui::setPrompter(std::move(scripted));
}

}  // namespace
