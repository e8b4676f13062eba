// The method library tree: adding, editing, renaming and deleting methods, the library file
// following every change, and its context menu as the workspace tree shows it.
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "data/project_files.h"
#include "methods/method_library.h"
#include "methods/ui/analysis_sheet.h"
#include "methods/ui/analysis_view.h"
#include "methods/ui/protection_check.h"
#include "plat/ui/text.h"
#include "plat/core/files.h"
#include "tests/ui/popup_watch.h"
#include "tests/ui/qt_test_env.h"

using namespace plat::ui;
using kv::AnalysisParam;
using P1 = CAnalysisPage1::Control;

namespace {

AnalysisParam method(const char* name, float slope) {
  AnalysisParam m;
  m.SetDefaults();
  m.setMethodName(name);
  m.Slope = slope;
  return m;
}

class AnalysisViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = box.path().toStdString() + "/data_vu";
    kv::MethodLibrary lib(folder_);
    ASSERT_TRUE(lib.AddMethod(method("B", 2)));
    ASSERT_TRUE(lib.AddMethod(method("A", 1)));
    view_ = std::make_unique<CAnalysisView>(folder_);
    view_->permission = [this] { return allowed_; };
  }
  // Names in the tree, in item order.
  std::vector<QString> items() const {
    std::vector<QString> out;
    for (int i = 0; i < view_->topLevelItemCount(); ++i)
      out.push_back(view_->topLevelItem(i)->text(0));
    return out;
  }
  // Names and slopes of the library file as it is on disk.
  std::vector<std::pair<std::string, float>> file() const {
    const auto bytes = plat::fs::readFile(folder_ + "/analysis.pty").value_or("");
    std::vector<std::pair<std::string, float>> out;
    for (const AnalysisParam& m : kv::parseMethodLibrary(bytes).methods)
      out.emplace_back(m.MethodName, m.Slope);
    return out;
  }
  using File = std::vector<std::pair<std::string, float>>;

  kvtest::Sandbox box;
  std::string folder_;
  std::unique_ptr<CAnalysisView> view_;
  bool allowed_ = true;
};

TEST_F(AnalysisViewTest, LoadsInNameOrderAndAddsThroughTheSheet) {
  EXPECT_EQ(items(), (std::vector<QString>{"A", "B"}));
  view_->runSheet = [](CAnalysisSheet& sheet) {
    sheet.show();
    sheet.page1().setText(P1::Name, QStringLiteral("C"));
    sheet.page1().setText(P1::Slope, QStringLiteral("3"));
    sheet.pressOk();
    return sheet.result();
  };
  view_->OnAddMethod();
  EXPECT_EQ(items(), (std::vector<QString>{"A", "B", "C"}));
  EXPECT_EQ(file(), (File{{"B", 2}, {"A", 1}, {"C", 3}})) << "adding appends a record";

  // A name the library holds is refused on the page and nothing is stored.
  view_->runSheet = [this](CAnalysisSheet& sheet) {
    sheet.show();
    sheet.page1().setText(P1::Name, QStringLiteral("A"));
    sheet.pressOk();
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(box.prompter().boxes().back().text, QStringLiteral("重复的分析方法!"));
    sheet.pressCancel();
    return sheet.result();
  };
  view_->OnAddMethod();
  EXPECT_EQ(items().size(), 3u);
  EXPECT_EQ(file().size(), 3u);

  // The service replaces an entry, appends a record and adds no second item.
  const AnalysisParam a2 = method("A", 9);
  view_->AddMethod(&a2);
  EXPECT_EQ(items().size(), 3u);
  EXPECT_EQ(file().back(), (std::pair<std::string, float>{"A", 9}));
}

TEST_F(AnalysisViewTest, PropertiesRewriteTheFileOnlyWhenAllowed) {
  view_->setCurrentItem(view_->itemOf("B"));
  auto edit = [](CAnalysisSheet& sheet) {
    sheet.show();
    EXPECT_EQ(sheet.page1().text(P1::Slope), QStringLiteral("2"));
    sheet.page1().setText(P1::Slope, QStringLiteral("7"));
    sheet.pressOk();
    return sheet.result();
  };
  view_->runSheet = edit;
  allowed_ = false;
  view_->OnProperties();
  EXPECT_EQ(box.prompter().boxes().back().text, QStringLiteral("你只能查看属性, 无权修改！"));
  EXPECT_EQ(file(), (File{{"B", 2}, {"A", 1}}));
  allowed_ = true;
  view_->OnProperties();
  EXPECT_EQ(file(), (File{{"A", 1}, {"B", 7}})) << "rewritten in name order";
}

TEST_F(AnalysisViewTest, RenameChecksProtectionAndRefusesEmptyOrTakenNames) {
  QTreeWidgetItem* a = view_->itemOf("A");
  view_->setCurrentItem(a);
  a->setSelected(true);
  allowed_ = false;
  view_->OnRename();
  EXPECT_EQ(box.prompter().boxes().back().text,
            QStringLiteral("密码验证不通过，不可以执行此操作！"));
  EXPECT_EQ(view_->findChild<QLineEdit*>(), nullptr) << "no label editor";

  // The label editor of the tree renames the method.
  allowed_ = true;
  view_->show();
  view_->OnRename();
  auto* editor = view_->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  // Twelve Chinese characters are 24 bytes: the editor stops at nine (18 bytes).
  editor->selectAll();
  editor->insert(QString(12, QChar(0x7532)));
  EXPECT_EQ(editor->text(), QString(9, QChar(0x7532)));
  editor->selectAll();
  editor->insert(QStringLiteral("甲醇"));  // typed, as the editor takes keys
  QTest::keyClick(editor, Qt::Key_Return);
  kvtest::pump();  // the editor hands its text over after the key
  EXPECT_EQ(a->text(0), QStringLiteral("甲醇"));
  EXPECT_TRUE(view_->FindMethod(toGbk(QStringLiteral("甲醇")), nullptr));

  box.prompter().clear();
  EXPECT_FALSE(view_->renameItem(a, QString()));
  EXPECT_TRUE(box.prompter().boxes().empty()) << "an emptied label is a cancelled edit";
  EXPECT_FALSE(view_->renameItem(a, QStringLiteral("B")));
  ASSERT_EQ(box.prompter().boxes().size(), 1u);
  EXPECT_EQ(box.prompter().boxes()[0].text, QStringLiteral("重复的分析方法!"));
  // Never cut silently: a name longer than the record holds is refused and says so.
  EXPECT_FALSE(view_->renameItem(a, QString(12, QChar(0x7532))));
  ASSERT_EQ(box.prompter().boxes().size(), 2u);
  EXPECT_TRUE(box.prompter().boxes()[1].text.contains(QStringLiteral("太长: 最多18个字节")));
  EXPECT_EQ(a->text(0), QStringLiteral("甲醇"));
  EXPECT_TRUE(view_->renameItem(a, QStringLiteral("甲醇方法")));
  EXPECT_EQ(a->text(0), QStringLiteral("甲醇方法"));
  const File f = file();
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0].first, "B");
  EXPECT_EQ(plat::ui::fromGbk(f[1].first), QStringLiteral("甲醇方法"));
  EXPECT_FALSE(view_->FindMethod("A", nullptr));
}

// The tree's context menu, opened with the right button as a person opens it: menu 142 with its
// separators; with several methods selected only deleting them, or all, is offered.
TEST_F(AnalysisViewTest, TheContextMenuKeepsOnlyDeletingForSeveralMethods) {
  const AnalysisParam c = method("C", 3);
  view_->AddMethod(&c);
  view_->resize(300, 400);
  view_->show();
  QWidget* vp = view_->viewport();
  const auto at = [&](const char* name) {
    return view_->visualItemRect(view_->itemOf(name)).center();
  };
  const auto rightClick = [&](QPoint p, std::optional<Cmd> choose = std::nullopt) {
    auto watch = std::make_unique<kvtest::PopupWatch>(choose);
    QContextMenuEvent e(QContextMenuEvent::Mouse, p, vp->mapToGlobal(p));
    QApplication::sendEvent(vp, &e);
    EXPECT_TRUE(watch->seen());
    return watch;
  };
  const auto enabled = [](const kvtest::PopupWatch& w) {
    std::vector<Cmd> out;
    for (const kvtest::PopupItem& it : w.items())
      if (it.enabled && !it.separator) out.push_back(it.id);
    return out;
  };
  const std::vector<Cmd> menu142 = {
      Cmd::AddMethod, Cmd::DeleteMethod, Cmd::None, Cmd::DeleteAllMethods,
      Cmd::None,      Cmd::RenameItem,   Cmd::None, Cmd::MethodProperties};

  // One method: everything is offered, under the texts of the menu.
  QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, at("A"));
  auto one = rightClick(at("A"));
  EXPECT_EQ(one->ids(), menu142);
  for (std::size_t i : {2u, 4u, 6u}) EXPECT_TRUE(one->items()[i].separator) << i;
  EXPECT_EQ(one->items()[0].text, QStringLiteral("增加分析方法"));
  EXPECT_EQ(enabled(*one),
            (std::vector<Cmd>{Cmd::AddMethod, Cmd::DeleteMethod, Cmd::DeleteAllMethods,
                              Cmd::RenameItem, Cmd::MethodProperties}));

  // Several: add, rename and properties are greyed.
  QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, at("C"));
  ASSERT_EQ(view_->selectedItems().size(), 2);
  auto several = rightClick(at("C"));
  EXPECT_EQ(several->ids(), menu142);
  EXPECT_EQ(enabled(*several), (std::vector<Cmd>{Cmd::DeleteMethod, Cmd::DeleteAllMethods}));

  // A right click on a method outside the selection makes it the selection.
  auto other = rightClick(at("B"));
  EXPECT_EQ(view_->selectedItems().size(), 1);
  EXPECT_EQ(enabled(*other).size(), 5u);

  // Deleting the two selected through the menu asks for each.
  QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, at("A"));
  QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, at("C"));
  box.prompter().push(IDYES);
  box.prompter().push(IDYES);
  auto chosen = rightClick(at("A"), Cmd::DeleteMethod);
  EXPECT_TRUE(chosen->chose());
  EXPECT_EQ(items(), (std::vector<QString>{"B"}));

  // Nothing selected: only what needs no method is offered.
  view_->clearSelection();
  auto none = rightClick(QPoint(5, vp->height() - 5));
  EXPECT_EQ(enabled(*none), (std::vector<Cmd>{Cmd::AddMethod, Cmd::DeleteAllMethods}));
}

TEST_F(AnalysisViewTest, DeleteAsksForEachMethodAndTheFileFollows) {
  const AnalysisParam c = method("C", 3);
  view_->AddMethod(&c);
  for (const char* n : {"A", "B", "C"}) view_->itemOf(n)->setSelected(true);
  box.prompter().push(IDYES);
  box.prompter().push(IDNO);
  box.prompter().push(IDYES);
  view_->OnDeleteMethod();
  EXPECT_EQ(box.prompter().boxes().size(), 3u);
  EXPECT_EQ(items(), (std::vector<QString>{"B"}));
  EXPECT_EQ(file(), (File{{"B", 2}}));

  allowed_ = false;
  view_->OnDeleteAllMethods();
  EXPECT_EQ(items().size(), 1u);
  allowed_ = true;
  box.prompter().push(IDYES);
  view_->OnDeleteAllMethods();
  EXPECT_TRUE(items().empty());
  EXPECT_EQ(plat::fs::readFile(folder_ + "/analysis.pty").value_or("x"), "");
}

// A change the file did not take is reported and shown nowhere: the tree and the library stay
// what the file holds.
TEST_F(AnalysisViewTest, AFailedWriteIsReportedAndChangesNothing) {
  const File before = file();
  box.prompter().clear();
  plat::fs::failWritesAfter(1);
  EXPECT_FALSE(view_->renameItem(view_->itemOf("A"), QStringLiteral("Z")));
  plat::fs::failWritesAfter(0);
  ASSERT_EQ(box.prompter().boxes().size(), 1u);
  EXPECT_TRUE(box.prompter().boxes()[0].text.contains(QStringLiteral("保存失败")));
  EXPECT_EQ(items(), (std::vector<QString>{"A", "B"}));
  EXPECT_TRUE(view_->FindMethod("A", nullptr));
  EXPECT_FALSE(view_->FindMethod("Z", nullptr));

  const AnalysisParam c = method("C", 3);
  plat::fs::failWritesAfter(1);
  view_->AddMethod(&c);
  plat::fs::failWritesAfter(0);
  EXPECT_EQ(items(), (std::vector<QString>{"A", "B"}));
  EXPECT_FALSE(view_->FindMethod("C", nullptr));
  EXPECT_EQ(file(), before);

  // The next add that succeeds is all the next start finds besides the old ones.
  const AnalysisParam d = method("D", 4);
  view_->AddMethod(&d);
  EXPECT_EQ(items(), (std::vector<QString>{"A", "B", "D"}));
  view_ = std::make_unique<CAnalysisView>(folder_);
  EXPECT_EQ(items(), (std::vector<QString>{"A", "B", "D"}));
}

TEST_F(AnalysisViewTest, ProtectionIsCheckedAgainstTheStoredPassword) {
  ASSERT_TRUE(kv::StoreProjectProtect("admin", "pw"));
  for (const auto& [user, password, expected] :
       {std::tuple{"admin", "pw", true}, std::tuple{"admin", "no", false}}) {
    SCOPED_TRACE(password);
    QTimer::singleShot(0, [&, user = user, password = password] {
      auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dlg, nullptr);
      auto edits = dlg->findChildren<QLineEdit*>();
      ASSERT_EQ(edits.size(), 2);
      edits[0]->setText(QString::fromUtf8(user));
      edits[1]->setText(QString::fromUtf8(password));
      dlg->accept();
    });
    EXPECT_EQ(protectionAllows(nullptr), expected);
  }
}

}  // namespace
