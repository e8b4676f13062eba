// The program's language in the windows Qt makes: standard buttons with the program's texts,
// whoever makes them, and Qt's own dialogs (print, file) in Chinese.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>

#include "plat/ui/message_box.h"
#include "plat/ui/translations.h"
#include "tests/ui/qt_test_env.h"

using namespace plat::ui;

namespace {

// Switches the language at run time and checks the texts on buttons that Qt or the program
// creates. use() changes the program's strings and the installed translations together, and
// TearDown goes back to Chinese so that a test ending in English does not affect the next one. The
// tests move from plain button boxes to a live modal message box and then to the print dialog,
// which is checked only where Qt's Chinese translation is loaded.
class TranslationsTest : public ::testing::Test {
 protected:
  void use(plat::Language lang) {
    plat::strings().setLanguage(lang);
    installTranslations(lang);
  }
  void TearDown() override { use(plat::Language::Chinese); }
  kvtest::Sandbox box;
};

// The expected texts are UTF-8 bytes, hence fromUtf8 at each comparison. The '&' of a shortcut is
// part of the compared text.
struct ButtonCase {
  plat::Language lang;
  const char* ok;
  const char* cancel;
  const char* yes;
  const char* no;
};

TEST_F(TranslationsTest, EveryStandardButtonCarriesTheProgramsText) {
  const ButtonCase cases[] = {
      {plat::Language::Chinese, "确定", "取消", "是(&Y)", "否(&N)"},
      {plat::Language::English, "OK", "Cancel", "&Yes", "&No"},
  };
  for (const ButtonCase& c : cases) {
    SCOPED_TRACE(c.ok);
    // The switch comes before the boxes are built, so each round checks the texts given at
    // creation, not the retranslation of a box already open.
    use(c.lang);
    // A box made the plain Qt way, as Qt's own dialogs make theirs.
    QDialogButtonBox plain(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes |
                           QDialogButtonBox::No);
    EXPECT_EQ(plain.button(QDialogButtonBox::Ok)->text(), QString::fromUtf8(c.ok));
    EXPECT_EQ(plain.button(QDialogButtonBox::Cancel)->text(), QString::fromUtf8(c.cancel));
    EXPECT_EQ(plain.button(QDialogButtonBox::Yes)->text(), QString::fromUtf8(c.yes));
    EXPECT_EQ(plain.button(QDialogButtonBox::No)->text(), QString::fromUtf8(c.no));
    QMessageBox message(QMessageBox::Question, {}, {}, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(message.button(QMessageBox::Yes)->text(), QString::fromUtf8(c.yes));
    // The program's own rows.
    QDialog dlg;
    QDialogButtonBox* own = dialogButtons(&dlg);
    EXPECT_EQ(own->button(QDialogButtonBox::Ok)->text(), QString::fromUtf8(c.ok));
    EXPECT_EQ(own->button(QDialogButtonBox::Cancel)->text(), QString::fromUtf8(c.cancel));
  }
}

TEST_F(TranslationsTest, AConfirmationBoxOnScreenSpeaksChinese) {
  use(plat::Language::Chinese);
  // Puts a prompter that shows real boxes in place of the Sandbox's one; the old one is kept and
  // handed back below.
  auto scripted = setPrompter(std::make_unique<InteractivePrompter>());
  QStringList seen;
  // msgBox blocks until it is answered, so the click is queued first and runs inside the box's own
  // event loop. Clicking No yields the IDNO expected below.
  QTimer::singleShot(0, [&] {
    auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(shown, nullptr);
    for (QAbstractButton* b : shown->buttons()) seen << b->text();
    shown->button(QMessageBox::No)->click();
  });
  EXPECT_EQ(msgBox(QStringLiteral("你确认要删除分析方法[A]吗?"), MB_YESNO | MB_ICONQUESTION), IDNO);
  setPrompter(std::move(scripted));
  // The order of buttons depends on the platform's style, so both lists are compared sorted.
  seen.sort();
  EXPECT_EQ(seen, (QStringList{QStringLiteral("否(&N)"), QStringLiteral("是(&Y)")}));
}

TEST_F(TranslationsTest, QtsOwnDialogsFollowTheLanguage) {
  use(plat::Language::Chinese);
  if (!qtTranslationLoaded())
    GTEST_SKIP() << "Qt's Chinese translation is not installed (qt6-translations-l10n)";
  EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "Print"), QStringLiteral("打印"));
  QPrinter printer;
  QPrintDialog print(&printer);
  auto* buttons = print.findChild<QDialogButtonBox*>();
  ASSERT_NE(buttons, nullptr);
  for (QAbstractButton* b : buttons->buttons()) {
    SCOPED_TRACE(b->text().toStdString());
    bool latin = true;
    // One character from 0x80 up is enough: "打印(P)" passes, while "Print" or an empty text fails.
    for (QChar ch : b->text()) latin = latin && ch.unicode() < 0x80;
    EXPECT_FALSE(latin) << "every button of the print dialog in Chinese";
  }
  use(plat::Language::English);
  EXPECT_FALSE(qtTranslationLoaded());
  EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "Print"), QStringLiteral("Print"));
}

}  // namespace
