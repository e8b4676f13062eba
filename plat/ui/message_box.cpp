/*
 * Answers each message box through the current Prompter or, while an Unattended scope lives, by
 * logging the text and returning a ready answer. The id overloads look up their string and end in
 * the QString msgBox, so the unattended check sits in one place. Prompter, log sink and scope
 * depth are process-wide state. InteractivePrompter turns the flag bits into a QMessageBox and the
 * pressed button back into an ID code.
 */
#include "plat/ui/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "plat/ui/app.h"
#include "plat/ui/main_frame.h"
#include "plat/ui/text.h"
#include "plat/ui/translations.h"

namespace plat::ui {

namespace {
std::unique_ptr<Prompter>& current() {
  static std::unique_ptr<Prompter> p = std::make_unique<InteractivePrompter>();
  return p;
}
// A depth, not a flag: when an inner Unattended scope ends, the outer one still keeps boxes
// hidden.
int unattendedDepth = 0;
std::function<void(const QString&)>& unattendedSink() {
  static std::function<void(const QString&)> f;
  return f;
}
}  // namespace

int defaultAnswer(unsigned flags) {
  // The low four bits hold the button set, the next four the icon: MB_YESNO | MB_ICONQUESTION is
  // 0x24, and 0x24 & 0xF is 4, so the answer is IDYES.
  switch (flags & 0xF) {
    case MB_YESNO:
    case MB_YESNOCANCEL:
      return IDYES;
    default:
      return IDOK;
  }
}

int InteractivePrompter::ask(const QString& text, unsigned flags, const QString& caption) {
  // Over the window the analyst works in (Qt centres a box on its parent).
  QWidget* owner = QApplication::activeModalWidget();
  if (!owner) owner = QApplication::activeWindow();
  if (!owner && App::instance()) owner = App::instance()->mainFrame();
  QMessageBox box(owner);
  box.setWindowTitle(caption);
  box.setText(text);
  switch (flags & 0xF0) {
    case MB_ICONERROR:
      box.setIcon(QMessageBox::Critical);
      break;
    case MB_ICONQUESTION:
      box.setIcon(QMessageBox::Question);
      break;
    case MB_ICONWARNING:
      box.setIcon(QMessageBox::Warning);
      break;
    case MB_ICONINFORMATION:
      box.setIcon(QMessageBox::Information);
      break;
    default:
      break;
  }
  struct B {
    QMessageBox::StandardButton button;
    int result;
  };
  std::vector<B> buttons;
  switch (flags & 0xF) {
    case MB_OKCANCEL:
      buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
      break;
    case MB_YESNOCANCEL:
      buttons = {
          {QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
      break;
    case MB_YESNO:
      buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
      break;
    default:
      buttons = {{QMessageBox::Ok, IDOK}};
      break;
  }
  QMessageBox::StandardButtons set;
  for (auto& b : buttons) set |= b.button;
  box.setStandardButtons(set);
  for (auto& b : buttons)
    box.button(b.button)->setText(
        buttonText(static_cast<QDialogButtonBox::StandardButton>(b.button)));
  box.setDefaultButton(buttons.front().button);
  const bool hasCancel = (flags & 0xF) == MB_OKCANCEL || (flags & 0xF) == MB_YESNOCANCEL;
  // Escape or closing the box counts as Cancel where there is one, else as the last button: IDNO
  // for MB_YESNO, IDOK for a lone OK.
  box.setEscapeButton(hasCancel ? QMessageBox::Cancel : buttons.back().button);
  const int r = box.exec();
  for (auto& b : buttons)
    if (r == b.button) return b.result;
  return hasCancel ? IDCANCEL : buttons.back().result;
}

int ScriptedPrompter::ask(const QString& text, unsigned flags, const QString& caption) {
  boxes_.push_back({text, flags, caption});
  if (answers_.empty()) return defaultAnswer(flags);
  const int a = answers_.front();
  answers_.pop_front();
  return a;
}

Prompter& prompter() { return *current(); }

std::unique_ptr<Prompter> setPrompter(std::unique_ptr<Prompter> p) {
  // Null puts back an interactive prompter, so prompter() can dereference without a check. After
  // the swap p holds the former one, which the caller now owns.
  if (!p) p = std::make_unique<InteractivePrompter>();
  std::swap(p, current());
  return p;
}

Unattended::Unattended() { ++unattendedDepth; }
Unattended::~Unattended() { --unattendedDepth; }
bool Unattended::active() { return unattendedDepth > 0; }
void setUnattendedLog(std::function<void(const QString&)> sink) {
  unattendedSink() = std::move(sink);
}

int msgBox(const QString& text, unsigned flags, const QString& caption, int unattendedAnswer) {
  if (Unattended::active()) {
    if (unattendedSink()) unattendedSink()(text);
    // An answer of 0 or more is returned as given; a negative one, the default argument, picks the
    // default of the button set.
    return unattendedAnswer >= 0 ? unattendedAnswer : defaultAnswer(flags);
  }
  return prompter().ask(text, flags, caption.isEmpty() ? qstr(57344) : caption);
}

int msgBox(plat::TextId text, unsigned flags, const QString& caption, int unattendedAnswer) {
  return msgBox(qtext(text), flags, caption, unattendedAnswer);
}

int msgBoxId(std::uint32_t id, unsigned flags, const QString& caption, int unattendedAnswer) {
  return msgBox(qstr(id), flags, caption, unattendedAnswer);
}

}  // namespace plat::ui
