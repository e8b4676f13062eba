/*
 * Carries texts between GBK, the string tables and QString, with UTF-8 as the step between.
 */
#include "plat/ui/text.h"

#include "plat/core/strings.h"

namespace plat::ui {

QString fromGbk(std::string_view s) { return fromUtf8(gbkToUtf8(s)); }

gbk toGbk(const QString& s, bool* lossless) { return utf8ToGbk(s.toStdString(), lossless); }

QString qstr(std::uint32_t id) { return fromUtf8(plat::str(id)); }

QString qtext(plat::TextId id) { return fromUtf8(plat::text(id)); }

QString qtext(std::string_view key) { return fromUtf8(plat::strings().text(key)); }

// Counts after conversion, so a character GBK lacks counts as the one byte of its '?'.
std::size_t gbkLength(const QString& s) { return toGbk(s).size(); }

}  // namespace plat::ui
