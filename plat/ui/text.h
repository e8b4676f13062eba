#pragma once
// Conversions between the GBK texts of records and the QStrings of widgets, and the
// user-interface texts of the string tables as QStrings.
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

#include "plat/core/gbk.h"

namespace plat::ui {

// Never fails: invalid bytes and a lone lead byte at the end become U+FFFD.
QString fromGbk(std::string_view s);
// A character GBK lacks becomes '?'; `lossless` tells whether every character fitted.
gbk toGbk(const QString& s, bool* lossless = nullptr);

inline QString fromUtf8(std::string_view s) {
  return QString::fromUtf8(s.data(), qsizetype(s.size()));
}
inline std::string toUtf8(const QString& s) { return s.toStdString(); }

// The text of string id `id` in the current language.
QString qstr(std::uint32_t id);
// The text of a table key ("dlg.100", "menu.file").
QString qtext(std::string_view key);

// GBK byte length of a text, as record fields count it.
std::size_t gbkLength(const QString& s);

}  // namespace plat::ui
