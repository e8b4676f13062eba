// Dialogs built from their descriptions: texts found under the form's key, rows laid out in lines
// of label, control and unit, group boxes, bars, fixed places, the data exchange in row order
// and the standard button row.
#include "plat/ui/form_description.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <functional>

#include "plat/ui/dialog.h"
#include "tests/ui/qt_test_env.h"

using namespace plat::ui;

namespace {

// Builds dialogs from descriptions and checks the widgets that come out: their texts, places, data
// exchange and actions. A test hands a lambda to the fixture's show(), which stores it in the
// dialog and shows it; the dialog then calls describe() to build itself, and the test looks the
// widgets up by the ids below. The values matter as well as the names, because a control's number
// is part of the key under which its text is found. Texts come from the shared string table that
// SetUp fills, and message boxes land in the sandbox's prompter.
enum class C {
  Name = 1000,
  Slope = 1001,
  SlopeLabel = 1002,
  Unit = 1003,
  Find = 1026,
  Mode = 1030,
  Level = 1031,
  A = 1040,
  B = 1041,
  Box = 1050,
  Bit0 = 1060,
  Bit1 = 1061,
  Bit2 = 1062,
  Bit3 = 1063,
  Left = 1070,
  Right = 1071,
  When = 1080,
  Go = 1090,
  Top = 1100,
  Plain = -2,
};

// A dialog whose description the test gives.
class Described : public Dialog {
 public:
  // Must be set before the dialog is first shown: describe() calls it, and calling an empty
  // std::function throws.
  std::function<FormDescription()> description;
  FormDescription describe() override { return description(); }
};

// The sandbox is declared before the dialog, so it is made first and destroyed last, and the
// dialog lives wholly inside it.
class FormDescriptionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Keys are "dlg.", the dialog's number and then a control's number or a name. Two entries lie
    // outside that pattern, for the tests that name a full key or another prefix.
    for (auto [key, text] : std::initializer_list<std::pair<const char*, const char*>>{
             {"dlg.9001", "测试"},
             {"dlg.9001.1026", "检测负峰"},
             {"dlg.9001.slope", "斜率:"},
             {"dlg.9001.1002", "编号的标签"},
             {"dlg.9001.1030", "|甲|乙"},
             {"dlg.9001.1050", "组"},
             {"dlg.9001.1090", "执行"},
             {"dlg.9001.1", "覆盖"},
             {"test.key", "表中的键"},
             {"ptree.dlg.77.1026", "别处的文字"}})
      plat::strings().set(plat::Language::Chinese, key, text);
  }
  // Shows the dialog, so that it builds itself.
  Described& show(std::function<FormDescription()> d) {
    // The description has to be in place before show(), which builds the dialog from it. Pumping
    // the event loop afterwards lets pending layout work finish, so positions can be read.
    dlg_.description = std::move(d);
    dlg_.show();
    kvtest::pump();
    return dlg_;
  }
  // Where a control stands in the grid that holds it: row, column, column span.
  static std::tuple<int, int, int> cell(QWidget* w) {
    // A control outside any grid, for instance one in a button bar, gives -1 three times. The row
    // span is fetched because Qt demands it, but it is not returned.
    auto* grid = qobject_cast<QGridLayout*>(gridOf(w));
    if (!grid) return {-1, -1, -1};
    int r, c, rs, cs;
    grid->getItemPosition(grid->indexOf(w), &r, &c, &rs, &cs);
    return {r, c, cs};
  }
  // Returns whichever layout holds the widget directly, not only a grid. The search covers the
  // layouts under the parent widget, nested ones included, and indexOf gives -1 for those that do
  // not hold it; null means that none does.
  static QLayout* gridOf(QWidget* w) {
    for (QLayout* l : w->parentWidget()->findChildren<QLayout*>())
      if (l->indexOf(w) >= 0) return l;
    return nullptr;
  }
  kvtest::Sandbox box_;
  Described dlg_;
};

TEST_F(FormDescriptionTest, TextsAreFoundUnderTheFormsKeyByNumberOrName) {
  // The rows take their texts in different ways: by the control's own number (Find reads
  // "dlg.9001.1026"), by a name under the form ("slope"), as a literal, by a full key, or borrowed
  // from another control with Text::of.
  Described& d = show([] {
    return FormDescription{
        .dialog = 9001,
        .caption = Text::own(),
        .rows = {
            ctl::check(C::Find),  // its own number
            ctl::edit(C::Slope).label("slope").unit(Text::literal("[uv]"), C::Unit),
            ctl::edit(C::Name).label(C::SlopeLabel),  // a numbered label shows its own
            ctl::combo(C::Mode).text(Text::own()),    // items, an empty first one kept
            ctl::label(C::A).text(Text::key("test.key")),
            ctl::label(C::B).text(Text::of(C::Find)),
            ctl::button(C::Go),
        }};
  });
  EXPECT_EQ(d.windowTitle(), QStringLiteral("测试"));
  EXPECT_EQ(d.controlAs<QCheckBox>(C::Find)->text(), QStringLiteral("检测负峰"));
  EXPECT_EQ(d.labelOf(C::Slope)->text(), QStringLiteral("斜率:"));
  // A unit or label given an id is also a control in its own right, so both lookups return the
  // same widget.
  EXPECT_EQ(d.unitOf(C::Slope), d.control(C::Unit));
  EXPECT_EQ(d.text(C::Unit), QStringLiteral("[uv]"));
  EXPECT_EQ(d.labelOf(C::Name), d.control(C::SlopeLabel));
  EXPECT_EQ(d.text(C::SlopeLabel), QStringLiteral("编号的标签"));
  auto* mode = d.controlAs<QComboBox>(C::Mode);
  // "|甲|乙" has three items: the bar at the front leaves an empty first one, so 乙 stands at index
  // 2.
  ASSERT_EQ(mode->count(), 3);
  EXPECT_EQ(mode->itemText(0), QString());
  EXPECT_EQ(mode->itemText(2), QStringLiteral("乙"));
  EXPECT_EQ(d.text(C::A), QStringLiteral("表中的键"));
  EXPECT_EQ(d.text(C::B), QStringLiteral("检测负峰"));
  EXPECT_EQ(d.text(C::Go), QStringLiteral("执行"));
}

TEST_F(FormDescriptionTest, AFormKeepsItsTextsElsewhereWhenItSaysSo) {
  // The given prefix takes the place of "dlg.77", so Find is looked up as "ptree.dlg.77.1026".
  Described& d = show([] {
    return FormDescription{.dialog = 77, .texts = "ptree.dlg.77", .rows = {ctl::check(C::Find)}};
  });
  EXPECT_EQ(d.text(C::Find), QStringLiteral("别处的文字"));
}

TEST_F(FormDescriptionTest, RowsStandInLinesOfLabelControlAndUnit) {
  Described& d = show([] {
    return FormDescription{
        .dialog = 9001,
        .rows = {
            ctl::check(C::Top).span(-1),  // across every column, though it comes first
            ctl::edit(C::Slope).label("slope").unit(Text::literal("[uv]"), C::Unit),
            ctl::check(C::Find).at(1),                  // under the edits
            ctl::edit(C::A).label(Text::literal("A")),  // two labelled edits on one line
            ctl::edit(C::B).beside().label(Text::literal("B")),
            ctl::check(C::Left).span(-1),  // across the line
            ctl::group(C::Box).columns(3),
            ctl::check(C::Bit0).in(C::Box),
            ctl::check(C::Bit1).in(C::Box),
            ctl::check(C::Bit2).in(C::Box),
            ctl::check(C::Bit3).in(C::Box),  // the next line of the group
            ctl::button(C::Go).bar(),
            ctl::button(C::Right).beside(),
        }};
  });
  using Cell = std::tuple<int, int, int>;
  // The span reaches all four columns although this row comes first: the fourth is only needed by
  // the second labelled edit three lines further down. A span of -1 therefore depends on the whole
  // form, not on the rows before it.
  EXPECT_EQ(cell(d.control(C::Top)), Cell(0, 0, 4));
  EXPECT_EQ(cell(d.labelOf(C::Slope)), Cell(1, 0, 1));
  EXPECT_EQ(cell(d.control(C::Slope)), Cell(1, 1, 1));
  EXPECT_EQ(cell(d.control(C::Unit)), Cell(1, 2, 1));
  EXPECT_EQ(cell(d.control(C::Find)), Cell(2, 1, 1));
  EXPECT_EQ(cell(d.control(C::A)), Cell(3, 1, 1));
  // A second label on a line shares column 2 with the units of other lines, and its edit opens
  // column 3.
  EXPECT_EQ(cell(d.labelOf(C::B)), Cell(3, 2, 1));
  EXPECT_EQ(cell(d.control(C::B)), Cell(3, 3, 1));
  EXPECT_EQ(cell(d.control(C::Left)), Cell(4, 0, 4));  // to the last column used
  auto* group = d.controlAs<QGroupBox>(C::Box);
  EXPECT_EQ(group->title(), QStringLiteral("组"));
  EXPECT_EQ(d.control(C::Bit0)->parentWidget(), group);
  // The group has a grid of its own that counts from (0, 0). With three columns Bit0 to Bit2 fill
  // the first line and Bit3 wraps to the start of the next.
  EXPECT_EQ(cell(d.control(C::Bit2)), Cell(0, 2, 1));
  EXPECT_EQ(cell(d.control(C::Bit3)), Cell(1, 0, 1));
  // The bar: its buttons side by side, then the room left over.
  auto* bar = qobject_cast<QHBoxLayout*>(gridOf(d.control(C::Go)));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->indexOf(d.control(C::Right)), bar->indexOf(d.control(C::Go)) + 1);
  EXPECT_GT(d.control(C::Right)->x(), d.control(C::Go)->x());
  // The right button ends in the left half of the dialog, so the spare width goes behind the
  // buttons and not between them.
  EXPECT_LT(d.control(C::Right)->geometry().right(), d.width() / 2);
}

TEST_F(FormDescriptionTest, HiddenRowsHideTheirLabelsAndStaticTextsAreNotNamed) {
  Described& d = show([] {
    return FormDescription{.dialog = 9001,
                           .rows = {ctl::text(Text::literal("static")),
                                    ctl::edit(C::Slope).label("slope").unit("slope").hidden(),
                                    ctl::edit(C::Name).disabled(), ctl::label(C::Plain).wrap()}};
  });
  EXPECT_TRUE(d.control(C::Slope)->isHidden());
  EXPECT_TRUE(d.labelOf(C::Slope)->isHidden());
  EXPECT_TRUE(d.unitOf(C::Slope)->isHidden());
  EXPECT_FALSE(d.control(C::Name)->isEnabled());
  EXPECT_TRUE(d.controlAs<QLabel>(C::Plain)->wordWrap());
  // A plain text row is not registered under the static id, so it cannot be looked up as a
  // control; the loop below finds it by its words instead.
  EXPECT_FALSE(d.hasControl(StandardControl::Static));
  bool shown = false;
  for (QLabel* l : d.findChildren<QLabel*>()) shown |= l->text() == "static" && l->isVisible();
  EXPECT_TRUE(shown);
}

TEST_F(FormDescriptionTest, BoundMembersExchangeInRowOrderAndBadValuesAreRefusedAsBefore) {
  int number = 5, mode = 2, checked = 1, radio = 1, level = 3;
  float slope = 1.5f;
  // Bit 0x2 has a box and starts set, 0x4 has one and starts clear, and 0x10 has none, to show
  // what happens to bits the form does not know.
  std::uint32_t mask = 0x10 | 0x2;
  char field[8] = "abc";
  plat::SysTime when{2026, 3, 4, 12, 9, 15, 7, 0};
  Described& d = show([&] {
    return FormDescription{
        .dialog = 9001,
        .rows = {ctl::edit(C::Name).bind(number, 0, 10), ctl::edit(C::Slope).bind(slope),
                 ctl::combo(C::Mode).items({"a", "b", "c"}).bind(mode),
                 ctl::check(C::Find).bind(checked), ctl::check(C::Bit1).bindBit(mask, 0x2),
                 ctl::check(C::Bit2).bindBit(mask, 0x4),
                 ctl::radio(C::Left).bindRadio({C::Right, C::Left}, radio),
                 ctl::radio(C::Right).beside(), ctl::spin(C::Level).bind(level, 1, 9),
                 ctl::edit(C::A).bind(field), ctl::dateTime(C::When).bind(when)}};
  });
  // False copies the members into the controls, true copies the controls back into the members.
  d.updateData(false);
  EXPECT_EQ(d.text(C::Name), "5");
  EXPECT_EQ(d.text(C::Slope), "1.5");
  EXPECT_EQ(d.controlAs<QComboBox>(C::Mode)->currentIndex(), 2);
  EXPECT_EQ(d.check(C::Find), 1);
  EXPECT_EQ(d.check(C::Bit1), 1);
  EXPECT_EQ(d.check(C::Bit2), 0);
  // The radio value is an index into the list given to bindRadio, {Right, Left}, and not into the
  // order of the rows, where Left comes first.
  EXPECT_EQ(d.check(C::Left), 1) << "index 1 is Left";
  EXPECT_EQ(d.check(C::Right), 0);
  EXPECT_EQ(d.controlAs<QSpinBox>(C::Level)->maximum(), 9);
  EXPECT_EQ(d.text(C::A), "abc");
  EXPECT_EQ(d.controlAs<QDateTimeEdit>(C::When)->dateTime().time().second(), 7);

  // Both numbers bad: the first row's message, its edit focused.
  d.setText(C::Name, "11");
  d.setText(C::Slope, "x");
  EXPECT_FALSE(d.updateData(true));
  ASSERT_EQ(box_.prompter().boxes().size(), 1u);
  EXPECT_EQ(box_.prompter().boxes()[0].text, QStringLiteral("请输入一个介于 0 和 10 之间的整数。"));
  EXPECT_EQ(QApplication::focusWidget(), d.control(C::Name));

  d.setText(C::Name, "7");
  d.setText(C::Slope, "2.25");
  d.controlAs<QComboBox>(C::Mode)->setCurrentIndex(0);
  d.setCheck(C::Find, 0);
  d.setCheck(C::Bit1, 0);
  d.setCheck(C::Bit2, 1);
  // Checking Right gives index 0 in the bound list, which the radio value must show after the
  // exchange.
  d.setCheck(C::Right, 1);
  d.setText(C::A, "abcdefghij");
  ASSERT_TRUE(d.updateData(true));
  EXPECT_EQ(number, 7);
  EXPECT_FLOAT_EQ(slope, 2.25f);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(checked, 0);
  // The mask went from 0x12 to 0x14: 0x2 was cleared, 0x4 set, and 0x10 came through unchanged.
  EXPECT_EQ(mask, 0x10u | 0x4u) << "bits without a box stay";
  EXPECT_EQ(radio, 0);
  // The array has 8 bytes, so 7 of the 10 characters fit in front of the terminating zero.
  EXPECT_EQ(std::string(field), "abcdefg") << "cut to the field less its terminator";
  EXPECT_EQ(when.day, 12);
}

TEST_F(FormDescriptionTest, TheButtonRowHasTheProgramsTextsAndActs) {
  // `picks` starts at -1, which is no valid index, so a callback that never came cannot pass for a
  // pick.
  int clicks = 0, toggles = 0, picks = -1;
  Described& d = show([&] {
    return FormDescription{
        .dialog = 9001,
        .rows = {ctl::check(C::Find).onToggle([&](bool) { ++toggles; }),
                 ctl::combo(C::Mode).items({"a", "b"}).onPick([&](int i) { picks = i; })},
        .buttons = {ctl::ok().text("1"), ctl::button(C::Go).onClick([&] { ++clicks; }),
                    ctl::cancel()}};
  });
  auto* box = d.findChild<QDialogButtonBox*>();
  ASSERT_NE(box, nullptr);
  // OK was given the name "1" and so reads "dlg.9001.1" from the form's own texts; Cancel names
  // none and shows the program's standard word.
  EXPECT_EQ(box->button(QDialogButtonBox::Ok)->text(), QStringLiteral("覆盖"));
  EXPECT_EQ(box->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
  EXPECT_EQ(d.control(StandardControl::Ok), box->button(QDialogButtonBox::Ok));
  d.controlAs<QPushButton>(C::Go)->click();
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(d.isVisible()) << "an action of its own does not close the dialog";
  d.setCheck(C::Find, 1);
  EXPECT_EQ(toggles, 1);
  // Emits the signal Qt sends when a user picks an item; setting the current index from code does
  // not emit it.
  d.controlAs<QComboBox>(C::Mode)->activated(1);
  EXPECT_EQ(picks, 1);
  box->button(QDialogButtonBox::Ok)->click();
  EXPECT_EQ(d.result(), IDOK);
}

TEST_F(FormDescriptionTest, PlacedRowsStandWhereTheySay) {
  // A place is relative to the parent, so the rows inside the group count from the group's corner.
  // In a labelled row the first rectangle is the control's and the second the label's.
  Described& d = show([] {
    return FormDescription{
        .rows = {ctl::group(C::Box).place({10, 5, 200, 100}),
                 ctl::label(C::A)
                     .in(C::Box)
                     .text(Text::literal("0.00"))
                     .label(Text::literal("A:"))
                     .place({50, 20, 60, 20}, {6, 20, 40, 20}),
                 ctl::button(C::Go).in(C::Box).noFocus().place({120, 20, 60, 24})}};
  });
  EXPECT_EQ(d.control(C::Box)->geometry(), QRect(10, 5, 200, 100));
  EXPECT_EQ(d.control(C::A)->geometry(), QRect(50, 20, 60, 20));
  EXPECT_EQ(d.labelOf(C::A)->geometry(), QRect(6, 20, 40, 20));
  EXPECT_EQ(d.control(C::Go)->focusPolicy(), Qt::NoFocus);
  // The group must have no layout, since a layout would move its children away from the places
  // given.
  EXPECT_EQ(d.control(C::Box)->layout(), nullptr);
}

}  // namespace
