#pragma once
// The program's language in the windows Qt makes itself: Qt's own translation for the print,
// file and colour dialogs and the edit menus, and the program's texts on every standard button
// (OK, Cancel, Yes, No), whoever makes the button.
#include <QDialogButtonBox>
#include <QString>

#include "plat/core/strings.h"

class QDialog;

namespace plat::ui {

// Loads Qt's translation of `lang` from Qt's translations folder (none is needed for English)
// and puts the program's button texts in front of it. Calling it again replaces both; a
// missing translation file leaves Qt's dialogs in English and the buttons in the program's texts.
void installTranslations(plat::Language lang);
// Whether Qt's own translation of the language in force was found.
bool qtTranslationLoaded();

// The program's text of a standard button: OK, Cancel, Yes and No have one text each for the
// whole program; any other button gives an empty text (Qt's own stays).
QString buttonText(QDialogButtonBox::StandardButton button);
// A row of standard buttons with the program's texts; accepted and rejected go to the dialog's
// accept() and reject().
QDialogButtonBox* dialogButtons(
    QDialog* dialog,
    QDialogButtonBox::StandardButtons buttons = QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
// Gives the standard buttons of a box the program's texts.
void applyButtonTexts(QDialogButtonBox* box);

}  // namespace plat::ui
