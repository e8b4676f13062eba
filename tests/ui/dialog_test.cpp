// A dialog's data-exchange table: loading, a rejected value that keeps the dialog open, OK.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>

#include "plat/ui/dialog.h"
#include "tests/ui/qt_test_env.h"

using namespace plat::ui;

namespace {

// A small settings dialog as the program's dialogs are written: controls named once, one
// table binding them to the members.
class RateDialog : public Dialog {
 public:
  enum class Control { Rate = 1010, Name = 1011, Filter = 1012 };
  int rate = 50;
  plat::gbk name = "KV";
  int filter = 1;

  RateDialog() {
    rateEdit = add<QLineEdit>(Control::Rate);
    nameEdit = add<QLineEdit>(Control::Name);
    filterBox = add<QCheckBox>(Control::Filter);
    exchange({
        {Control::Rate, rate, 1, 100},
        {Control::Name, name, 8},
        Field::check(Control::Filter, filter),
    });
  }
  using Dialog::accept;  // the OK button
  QLineEdit* rateEdit;
  QLineEdit* nameEdit;
  QCheckBox* filterBox;

 private:
  template <typename W>
  W* add(Control id) {
    auto* w = new W(this);
    addControl(id, w);
    return w;
  }
};

TEST(DialogData, ARejectedValueKeepsTheDialogOpenAndTheMemberUnchanged) {
  kvtest::Sandbox box;
  RateDialog dlg;
  dlg.show();  // loads the members into the controls
  EXPECT_EQ(dlg.rateEdit->text(), QStringLiteral("50"));
  EXPECT_EQ(dlg.nameEdit->text(), QStringLiteral("KV"));
  EXPECT_TRUE(dlg.filterBox->isChecked());

  dlg.rateEdit->setText(QStringLiteral("250"));
  dlg.nameEdit->setText(QStringLiteral("Column"));
  dlg.accept();
  EXPECT_TRUE(dlg.isVisible()) << "OK with a value out of range keeps the dialog";
  EXPECT_EQ(dlg.rate, 50);
  ASSERT_EQ(box.prompter().boxes().size(), 1u);
  EXPECT_EQ(box.prompter().boxes()[0].text, QStringLiteral("请输入一个介于 1 和 100 之间的整数。"));
  EXPECT_EQ(dlg.rateEdit->selectedText(), QStringLiteral("250")) << "the bad text is selected";
  EXPECT_EQ(dlg.name, "KV") << "rows after the rejected one are not taken";

  dlg.rateEdit->setText(QStringLiteral("25"));
  dlg.filterBox->setChecked(false);
  dlg.accept();
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(dlg.result(), IDOK);
  EXPECT_EQ(dlg.rate, 25);
  EXPECT_EQ(dlg.name, "Column");
  EXPECT_EQ(dlg.filter, 0);
}

}  // namespace
