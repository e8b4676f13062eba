/*
 * Caps a line edit at a number of GBK bytes with a validator that trims the text in place, words
 * the reasons for refusing a name, and runs the dialog that asks for one. NameDialog applies its
 * limit once, in onInitDialog, so setMaxBytes has to come before the dialog opens; the check runs
 * on OK.
 */
#include "plat/ui/name_entry.h"

#include <QLineEdit>
#include <QValidator>

#include "plat/core/strings.h"
#include "plat/ui/message_box.h"
#include "plat/ui/text.h"

namespace plat::ui {

namespace {

// Keeps the text within the byte limit by taking back what was just typed or pasted (the
// characters before the cursor), so the rest of the text stays as it was.
class GbkLimit : public QValidator {
 public:
  GbkLimit(std::size_t maxBytes, QObject* parent) : QValidator(parent), maxBytes_(maxBytes) {}
  // With a limit of 4, typing X into "abcd" gives "abXcd" with pos 3: the character at 2 goes, pos
  // becomes 2 and "abcd" is back. With the cursor at 0 the text is trimmed from its end. The
  // result is Acceptable since the input itself has been cut to fit.
  State validate(QString& input, int& pos) const override {
    while (gbkLength(input) > maxBytes_ && !input.isEmpty()) {
      // Surrogate pairs go whole.
      const int at = pos > 0 ? pos - 1 : int(input.size()) - 1;
      const int n = at > 0 && input.at(at).isLowSurrogate() ? 2 : 1;
      input.remove(at - n + 1, n);
      if (pos > at) pos -= n;
    }
    return Acceptable;
  }

 private:
  std::size_t maxBytes_;
};

}  // namespace

void limitGbkBytes(QLineEdit* edit, std::size_t maxBytes) {
  if (!edit) return;
  // A line edit does not own its validator, so the old limit would stay alive as the edit's child
  // until the edit died. It is detached before it is deleted. A validator of another type is left
  // in place when maxBytes is 0.
  if (const auto* old = dynamic_cast<const GbkLimit*>(edit->validator())) {
    edit->setValidator(nullptr);
    delete old;
  }
  if (maxBytes) edit->setValidator(new GbkLimit(maxBytes, edit));
}

QString nameRefusal(plat::NameProblem problem, const QString& name, std::size_t maxBytes) {
  const std::string n = toUtf8(name);
  switch (problem) {
    case plat::NameProblem::None:
      return {};
    case plat::NameProblem::Empty:
      return qtext("name.empty");
    case plat::NameProblem::TooLong:
      return fromUtf8(plat::vformat(plat::strings().text("name.tooLong"),
                                    {std::string_view(n), std::int64_t(maxBytes)}));
    case plat::NameProblem::BadCharacter:
      return fromUtf8(
          plat::vformat(plat::strings().text("name.badCharacter"), {std::string_view(n)}));
    case plat::NameProblem::Reserved:
      return fromUtf8(plat::vformat(plat::strings().text("name.reserved"), {std::string_view(n)}));
  }
  return {};
}

NameDialog::NameDialog(QWidget* parent) : Dialog(parent), caption_(qstr(57344)) {}

void NameDialog::setTexts(const QString& label, const QString& name, const QString& caption) {
  label_ = label;
  name_ = name;
  if (!caption.isEmpty()) caption_ = caption;
}

QLineEdit* NameDialog::edit() const { return controlAs<QLineEdit>(Control::Name); }

FormDescription NameDialog::describe() {
  return {.caption = Text::literal(caption_),
          .rows = {ctl::label(Control::Label).text(Text::literal(label_)),
                   ctl::edit(Control::Name).text(Text::literal(name_))},
          .buttons = ctl::okCancel()};
}

bool NameDialog::onInitDialog() {
  limitGbkBytes(edit(), maxBytes_);
  return true;
}

void NameDialog::onOK() {
  const QString name = text(Control::Name);
  if (name.isEmpty()) {
    control(Control::Name)->setFocus();
    return;
  }
  if (check_) {
    if (const QString refusal = check_(name); !refusal.isEmpty()) {
      msgBox(refusal, MB_OK | MB_ICONWARNING);
      control(Control::Name)->setFocus();
      return;
    }
  }
  // Stored only after the check has passed, so name() still gives the initial name if the user
  // cancels after a refusal.
  name_ = name;
  endDialog(IDOK);
}

}  // namespace plat::ui
