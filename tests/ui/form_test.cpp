// Data exchange between controls and members, with its messages.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include "plat/ui/dialog.h"
#include "tests/ui/qt_test_env.h"

using namespace plat::ui;

namespace {

// Drives a Dialog's data exchange both ways, and the message box function, without a person at the
// screen. Controls are registered under an id, exchange ties those ids to local variables, and
// updateData(false) fills the controls while updateData(true) reads them back and reports bad
// input. The Sandbox's prompter takes the user's place: it hands out queued answers and records
// the boxes that were asked.
enum class Ctl { Value = 1, Float = 2, Name = 3, Check = 4, Combo = 5, Radio = 10 };

class FormTest : public ::testing::Test {
 protected:
  kvtest::Sandbox box;
  Dialog dlg;
  // The dialog is the Qt parent and so deletes the edit; callers only borrow the pointer while dlg
  // lives.
  QLineEdit* edit(Ctl id) {
    auto* e = new QLineEdit(&dlg);
    dlg.addControl(id, e);
    return e;
  }
};

TEST_F(FormTest, NumbersAndTextsConvertOrSayWhy) {
  struct Case {
    const char* kind;
    const char* typed;
    const char* message;  // empty: accepted
  };
  const Case cases[] = {
      {"int", " 42 ", ""},
      {"int", "4x", "请输入一个整数。"},
      {"int", "99999999999", "请输入一个整数。"},
      {"int", "101", "请输入一个介于 -5 和 100 之间的整数。"},
      {"uint", "-1", "请填入一个正整数。"},
      {"double", "1e1", ""},
      {"double", "1,5", "请键入一个数。"},
      {"double", "20.5", "请填入一个在0和20之间的数字。"},
      {"gbk", "色谱", "请输入不超过 3 个字符。"},
      {"gbk", "abc", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " \"" + c.typed + "\"");
    Dialog d;
    auto* e = new QLineEdit(&d);
    d.addControl(Ctl::Value, e);
    int i = 0;
    unsigned u = 0;
    double x = 0;
    // The limit of 3 counts GBK bytes: "色谱" is two characters but four bytes and is refused, while
    // "abc" just fits.
    plat::gbk s;
    const std::string kind = c.kind;
    if (kind == "int")
      d.exchange({{Ctl::Value, i, -5, 100}});
    else if (kind == "uint")
      d.exchange({{Ctl::Value, u}});
    else if (kind == "double")
      d.exchange({{Ctl::Value, x, 0.0, 20.0}});
    else
      d.exchange({{Ctl::Value, s, 3}});
    e->setText(QString::fromUtf8(c.typed));
    // Emptied before the exchange, so that the count of one below belongs to this case alone.
    box.prompter().clear();
    const bool ok = d.updateData(true);
    // An empty message means the input must be accepted. "101" breaks the range -5 to 100 and must
    // fail, as must "99999999999", which does not fit an int and gets the same text as "4x".
    EXPECT_EQ(ok, *c.message == 0) << c.kind << " " << c.typed;
    if (!ok) {
      ASSERT_EQ(box.prompter().boxes().size(), 1u);
      EXPECT_EQ(box.prompter().boxes()[0].text, QString::fromUtf8(c.message));
      // The refused entry is left selected, so the next typing replaces it.
      EXPECT_TRUE(e->hasSelectedText() || e->text().isEmpty());
    }
  }
}

TEST_F(FormTest, LoadingShowsSixSignificantDigitsAndSavingKeepsOrder) {
  double x = 1234567.0;
  float f = 0.1f;
  int check = 1, radio = 2, combo = 1;
  plat::gbk name = plat::utf8ToGbk("柱箱");
  auto* ex = edit(Ctl::Value);
  auto* ef = edit(Ctl::Float);
  auto* en = edit(Ctl::Name);
  auto* cb = new QCheckBox(&dlg);
  dlg.addControl(Ctl::Check, cb);
  QRadioButton* r[3];
  // The group uses ids 10, 11 and 12, though only 10 has an enumerator; the casts are valid
  // because a scoped enum has int beneath it.
  const ControlId radios[] = {Ctl::Radio, Ctl(int(Ctl::Radio) + 1), Ctl(int(Ctl::Radio) + 2)};
  for (int i = 0; i < 3; ++i) {
    r[i] = new QRadioButton(&dlg);
    dlg.addControl(radios[i], r[i]);
  }
  auto* combo1 = new QComboBox(&dlg);
  combo1->addItems({"a", "b", "c"});
  dlg.addControl(Ctl::Combo, combo1);
  dlg.exchange({
      {Ctl::Value, x},
      {Ctl::Float, f},
      {Ctl::Name, name, 31},
      Field::check(Ctl::Check, check),
      Field::radio({radios[0], radios[1], radios[2]}, radio),
      Field::comboIndex(Ctl::Combo, combo),
  });
  ASSERT_TRUE(dlg.updateData(false));
  // Six significant digits turn 1234567 into 1.23457e+06, and keep the float's 0.1 free of binary
  // rounding digits.
  EXPECT_EQ(ex->text(), QStringLiteral("1.23457e+06"));
  EXPECT_EQ(ef->text(), QStringLiteral("0.1"));
  EXPECT_EQ(en->text(), QStringLiteral("柱箱"));
  EXPECT_TRUE(cb->isChecked());
  EXPECT_TRUE(r[2]->isChecked());
  EXPECT_EQ(combo1->currentIndex(), 1);

  ex->setText(QStringLiteral("2.5"));
  // Buttons with the same parent exclude each other, so this also unchecks r[2] and the saved
  // index goes from 2 to 0.
  r[0]->setChecked(true);
  cb->setChecked(false);
  combo1->setCurrentIndex(2);
  en->setText(QStringLiteral("泵"));
  ASSERT_TRUE(dlg.updateData(true));
  EXPECT_EQ(x, 2.5);
  EXPECT_EQ(radio, 0);
  EXPECT_EQ(check, 0);
  EXPECT_EQ(combo, 2);
  EXPECT_EQ(name, plat::utf8ToGbk("泵"));
}

TEST_F(FormTest, MessageBoxesAreScriptedAndUnattendedBoxesDoNotAsk) {
  box.prompter().push(IDNO);
  EXPECT_EQ(msgBox(QStringLiteral("保存?"), MB_YESNOCANCEL), IDNO);
  EXPECT_EQ(box.prompter().boxes().back().caption, QStringLiteral("色谱工作站"));
  QStringList logged;
  setUnattendedLog([&](const QString& t) { logged << t; });
  {
    // While this object lives, msgBox returns its fourth argument and sends the text to the log;
    // the prompter still holds only the first box.
    Unattended quiet;
    EXPECT_EQ(msgBox(QStringLiteral("无纸"), MB_OKCANCEL, {}, IDCANCEL), IDCANCEL);
  }
  // The handler refers to the local list, so it has to be removed before this test returns.
  setUnattendedLog(nullptr);
  EXPECT_EQ(logged, QStringList{QStringLiteral("无纸")});
  EXPECT_EQ(box.prompter().boxes().size(), 1u);
}

}  // namespace
