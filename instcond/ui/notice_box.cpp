/*
 * Turns a notice into text and shows it, then moves the focus to the control concerned. The text's
 * own placeholders decide how the arguments are put in: numbered ones go through insertArgs,
 * otherwise each "%s" takes the next argument.
 */
#include "instcond/ui/notice_box.h"

#include <QLineEdit>

#include "plat/core/format.h"
#include "plat/core/strings.h"
#include "plat/ui/message_box.h"
#include "plat/ui/text.h"

namespace kv {

namespace {
// Any control of the form, by the number a notice carries.
enum class NoticeFocus : int {};
}  // namespace

std::string noticeText(const Notice& n) {
  const std::string text = plat::strings().text(n.key);
  if (text.find("%1") != std::string::npos)
    return plat::insertArgs(text, n.args.size() > 0 ? n.args[0] : std::string(),
                            n.args.size() > 1 ? n.args[1] : std::string());
  std::string out;
  std::size_t next = 0;
  // With one argument "5", the text "%s to %s" becomes "5 to ": a conversion without an argument
  // leaves nothing. Any other percent sign is copied as it stands.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 's') {
      if (next < n.args.size()) out += n.args[next];
      ++next;
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

void showNotice(plat::ui::Form& form, const Notice& n) {
  plat::ui::msgBox(plat::ui::fromUtf8(noticeText(n)), plat::ui::MB_OK | plat::ui::MB_ICONWARNING);
  // Zero means no control.
  if (n.focus == 0) return;
  if (QWidget* w = form.control(plat::ui::ControlId(static_cast<NoticeFocus>(n.focus)))) {
    w->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
  }
}

}  // namespace kv
