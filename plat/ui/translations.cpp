/*
 * Installs up to two translators in the application and supplies the texts of standard buttons.
 * Both the translator that answers platform themes and the helpers that fill button boxes get
 * their words from buttonText, so the two routes agree. The application doesn't own translators,
 * so a static holder keeps them alive while they are installed.
 */
#include "plat/ui/translations.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTranslator>
#include <cstring>
#include <memory>

#include "plat/ui/text.h"
#include "plat/ui/texts.h"

namespace plat::ui {

namespace {

// Answers the platform themes' questions for the standard buttons' texts with the program's
// own, so that message boxes and Qt's dialogs show the same words as the program's windows.
class ButtonTexts : public QTranslator {
 public:
  QString translate(const char* context, const char* source, const char* disambiguation,
                    int n) const override {
    (void)disambiguation;
    (void)n;
    // A null result means no answer here, and Qt goes on to the translator installed before this
    // one.
    if (!context || !source) return {};
    // The generic theme and the GNOME one (which adds mnemonics) ask under their own names.
    if (std::strcmp(context, "QPlatformTheme") != 0 && std::strcmp(context, "QGnomeTheme") != 0)
      return {};
    // Themes ask with or without a mnemonic mark; both spellings lead to the same text.
    static constexpr struct {
      const char* source;
      QDialogButtonBox::StandardButton button;
    } kSources[] = {{"OK", QDialogButtonBox::Ok},         {"&OK", QDialogButtonBox::Ok},
                    {"Cancel", QDialogButtonBox::Cancel}, {"&Cancel", QDialogButtonBox::Cancel},
                    {"&Yes", QDialogButtonBox::Yes},      {"&No", QDialogButtonBox::No}};
    for (const auto& s : kSources)
      if (std::strcmp(source, s.source) == 0) return buttonText(s.button);
    return {};
  }
  // No file is loaded into this translator, so the base class would call it empty although it has
  // answers.
  bool isEmpty() const override { return false; }
};

struct Installed {
  std::unique_ptr<QTranslator> qt;
  std::unique_ptr<ButtonTexts> buttons;
  bool qtLoaded = false;
};

Installed& installed() {
  static Installed i;
  return i;
}

}  // namespace

void installTranslations(plat::Language lang) {
  // Translators need an application object; before it exists the call changes nothing, and has to
  // be repeated later.
  if (!QCoreApplication::instance()) return;
  Installed& i = installed();
  // Both are taken out first: the old Qt translator is destroyed below, and the button texts must
  // go back in last to keep their precedence.
  if (i.buttons) QCoreApplication::removeTranslator(i.buttons.get());
  if (i.qt) QCoreApplication::removeTranslator(i.qt.get());
  i.qt.reset();
  i.qtLoaded = false;
  if (lang == plat::Language::Chinese) {
    auto qt = std::make_unique<QTranslator>();
    // The translator is kept only if its file loads; otherwise it is discarded here without ever
    // being installed.
    if (qt->load(QStringLiteral("qtbase_zh_CN"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
      QCoreApplication::installTranslator(qt.get());
      i.qt = std::move(qt);
      i.qtLoaded = true;
    }
  }
  // Installed last, so asked first.
  if (!i.buttons) i.buttons = std::make_unique<ButtonTexts>();
  QCoreApplication::installTranslator(i.buttons.get());
}

// This is false for every language but Chinese too, since no file is loaded for them.
bool qtTranslationLoaded() { return installed().qtLoaded; }

QString buttonText(QDialogButtonBox::StandardButton button) {
  switch (button) {
    case QDialogButtonBox::Ok:
      return qtext(txt::ui::ok);
    case QDialogButtonBox::Cancel:
      return qtext(txt::ui::cancel);
    case QDialogButtonBox::Yes:
      return qtext(txt::ui::yes);
    case QDialogButtonBox::No:
      return qtext(txt::ui::no);
    default:
      return {};
  }
}

void applyButtonTexts(QDialogButtonBox* box) {
  if (!box) return;
  for (QAbstractButton* b : box->buttons()) {
    // A button the box doesn't know as standard yields NoButton, hence an empty text, and keeps
    // its own label.
    const QString text = buttonText(box->standardButton(b));
    if (!text.isEmpty()) b->setText(text);
  }
}

QDialogButtonBox* dialogButtons(QDialog* dialog, QDialogButtonBox::StandardButtons buttons) {
  // The dialog owns the box, but the caller still has to place it in a layout.
  auto* box = new QDialogButtonBox(buttons, dialog);
  applyButtonTexts(box);
  QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return box;
}

}  // namespace plat::ui
