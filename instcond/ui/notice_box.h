#pragma once
// Shows what a condition model reported (kv::Notice): its text with the arguments put in, in a
// message box, then the control it names takes the focus with its text selected.
#include "instcond/condition_notice.h"
#include "plat/ui/form.h"

namespace kv {

// The notice's text (UTF-8): "%s" conversions, or "%1" and "%2" of the framework's messages.
std::string noticeText(const Notice& n);
// A box with OK; the focus goes to `n.focus` of `form` when it has one.
void showNotice(plat::ui::Form& form, const Notice& n);

}  // namespace kv
