// Combo helpers, the window registry, folder and colour choosers, scroll views.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>

#include "plat/ui/common_dialogs.h"
#include "plat/ui/dc.h"
#include "plat/ui/scroll_view.h"
#include "plat/ui/window_registry.h"
#include "tests/ui/qt_test_env.h"

using namespace plat::ui;

namespace {

// Drives combo boxes, the window registry, the choosers, the scroll view, the tree and the file
// dialog with real widgets and without a user. Each test begins with qtApp() or a Sandbox, because
// a widget cannot be built before the application exists. Hooks, callbacks and a timer take the
// user's part and record what they were given. The chooser hooks are set outside any widget, so
// the test that sets them also clears them.
TEST(Controls, ComboSearchWrapsAndFoldsOnlyAscii) {
  kvtest::qtApp();
  QComboBox c;
  c.addItems({"Alpha", "beta", "ALPHA2", "苯", "Ab"});
  // The search starts after the given index, and -1 starts at the top. "al" matches items 0 and 2,
  // so starting from 2 it passes 3 and 4 and comes round to 0.
  EXPECT_EQ(selectString(&c, -1, "al"), 0);
  EXPECT_EQ(selectString(&c, 0, "al"), 2);
  EXPECT_EQ(selectString(&c, 2, "al"), 0) << "wraps";
  EXPECT_EQ(selectString(&c, 2, "苯"), 3);
  EXPECT_EQ(selectString(&c, 0, "x"), -1);
  EXPECT_EQ(findExact(&c, "Ab"), 4);
  EXPECT_EQ(findExact(&c, "ab"), -1);
}

TEST(Controls, RegistryForgetsClosedWindows) {
  kvtest::qtApp();
  auto* w = new QWidget;
  // A window is known by name and number together: 2 is open while 1 of the same name is not.
  WindowRegistry::instance().add("pumpParam", 2, w);
  EXPECT_TRUE(WindowRegistry::instance().isOpen("pumpParam", 2));
  EXPECT_FALSE(WindowRegistry::instance().isOpen("pumpParam", 1));
  delete w;
  EXPECT_FALSE(WindowRegistry::instance().isOpen("pumpParam", 2));
}

TEST(Controls, ChoosersCanBeScripted) {
  kvtest::qtApp();
  // Red is the low byte of a colour value, so flipping the low eight bits turns black, 0, into
  // RGB(255, 0, 0).
  setPickColorHook([](std::uint32_t c) { return std::optional<std::uint32_t>(c ^ 0xFF); });
  ColorButton b;
  std::uint32_t got = 1;
  b.onColorChanged = [&](std::uint32_t c) { got = c; };
  b.setColor(RGB(0, 0, 0));
  b.click();
  EXPECT_EQ(got, RGB(255, 0, 0));
  EXPECT_EQ(b.color(), RGB(255, 0, 0));
  setPickColorHook(nullptr);
  setBrowseForFolderHook([](const QString& t) { return "/data/" + t; });
  EXPECT_EQ(BrowseForFolder(nullptr, "x"), "/data/x");
  setBrowseForFolderHook(nullptr);
}

TEST(Controls, ComboFilledFromABarSeparatedString) {
  kvtest::qtApp();
  // The empty text between two bars stays as an item, but the closing bar does not start a fourth
  // one.
  plat::strings().set(plat::Language::Chinese, "99901", "甲||乙|");
  QComboBox combo;
  FillComboFromResString(&combo, plat::TextId(99901));
  ASSERT_EQ(combo.count(), 3);
  EXPECT_EQ(combo.itemText(0), QString::fromUtf8("甲"));
  EXPECT_EQ(combo.itemText(1), QString());
  EXPECT_EQ(combo.itemText(2), QString::fromUtf8("乙"));
}

TEST(Controls, ScrollViewScrollsWithinItsSize) {
  kvtest::qtApp();
  ScrollView v;
  v.resize(200, 100);
  v.setScrollSizes({1000, 800});
  v.show();
  // y = 5000 lies far past the content and is held back; x = 300 is within reach. The exact end
  // depends on the height left to the viewport, so y is only checked against a range.
  v.scrollToPosition({300, 5000});
  EXPECT_EQ(v.scrollPosition().x(), 300);
  EXPECT_LE(v.scrollPosition().y(), 800);
  EXPECT_GT(v.scrollPosition().y(), 0);
}

}  // namespace

#include <QLineEdit>
#include <QTest>

#include "plat/ui/tree.h"

namespace {

TEST(Controls, TreeLabelEditsAreOfferedAndLimited) {
  kvtest::qtApp();
  Tree t;
  QTreeWidgetItem* root = t.insertItem("项目");
  QTreeWidgetItem* a = t.insertItem("a", root);
  QTreeWidgetItem* b = t.insertItem("b", root);
  t.setLabelLimit(4);
  QStringList offered;
  bool accept = true;
  t.onEndLabelEdit = [&](QTreeWidgetItem*, const QString& s) {
    offered << s;
    return accept;
  };
  t.editLabel(a);
  // Once editLabel has begun, a new text counts as the end of the edit: it is offered to
  // onEndLabelEdit and stays only if that returns true.
  a->setText(0, "ok");
  EXPECT_EQ(a->text(0), "ok");
  accept = false;
  t.editLabel(b);
  b->setText(0, "c");
  EXPECT_EQ(b->text(0), "b") << "the handler refused";
  EXPECT_EQ(offered, (QStringList{"ok", "c"}));

  b->setSelected(true);
  root->setSelected(true);
  // The result follows the tree from the top, not the order of selecting, in which `b` came first.
  EXPECT_EQ(t.selectedInOrder(), (std::vector<QTreeWidgetItem*>{root, b}));
  t.setItemColor(a, RGB(255, 0, 0));
  EXPECT_EQ(a->foreground(0).color(), QColor(255, 0, 0));
  // Colour 0 removes the item's own colour instead of painting it black.
  t.setItemColor(a, 0);
  EXPECT_FALSE(a->data(0, Qt::ForegroundRole).isValid());
}

TEST(Controls, TreeLabelEditorTakesNoMoreBytesThanTheLimit) {
  kvtest::qtApp();
  Tree t;
  QTreeWidgetItem* item = t.insertItem("c");
  t.setLabelLimit(4);
  QStringList offered;
  t.onEndLabelEdit = [&](QTreeWidgetItem*, const QString& s) {
    offered << s;
    return true;
  };
  t.show();
  t.editLabel(item);
  auto* editor = t.viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  // With the old "c" selected, the first insert replaces it. A Chinese character counts as two
  // bytes here, so two of them fill the limit of 4.
  editor->selectAll();
  // The third character would pass the 4 bytes: typing it does nothing.
  for (const QString ch : {"色", "谱", "柱"}) editor->insert(ch);
  EXPECT_EQ(editor->text(), "色谱");
  // A pasted text goes in as far as it fits.
  editor->setText("a");
  // The cursor goes behind the "a" with nothing selected; three more bytes fit, so "bcd" goes in
  // and "ef" is dropped.
  editor->end(false);
  editor->insert("bcdef");
  EXPECT_EQ(editor->text(), "abcd");
  editor->setText("色谱");
  QTest::keyClick(editor, Qt::Key_Return);
  kvtest::pump();  // the editor commits from the event loop
  EXPECT_EQ(item->text(0), "色谱");
  EXPECT_EQ(offered, QStringList{"色谱"});
}

}  // namespace

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "plat/ui/file_dialog.h"

namespace {

TEST(Controls, FileDialogCarriesThePreviewAndTheExtraButton) {
  kvtest::Sandbox box;
  QLabel preview("preview");
  bool sawPreview = false, sawButton = false;
  // fileDialog blocks until the dialog closes, so the checks are queued beforehand and run from
  // the dialog's own event loop; reject() then lets the call return, with an empty result.
  QTimer::singleShot(50, [&] {
    auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dlg) return;
    sawPreview = preview.window() == dlg;
    for (auto* b : dlg->findChildren<QPushButton*>())
      if (b->text() == "Import") sawButton = true;
    dlg->reject();
  });
  FileDialogRequest r;
  r.sideWidget = &preview;
  r.extraButton = "Import";
  r.folder = box.path();
  EXPECT_TRUE(fileDialog(r).empty());
  EXPECT_TRUE(sawPreview);
  EXPECT_TRUE(sawButton);
  // The preview is a local variable: if it were still a child of the dialog, the dialog's
  // destructor would try to delete it.
  EXPECT_EQ(preview.parentWidget(), nullptr) << "the preview goes back to its owner";
}

}  // namespace
