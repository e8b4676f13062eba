#pragma once
// Conversions between the GBK texts of records and the QStrings of widgets, and the
// user-interface texts of the string tables as QStrings.
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

#include "plat/core/gbk.h"
#include "plat/core/text_id.h"

namespace plat::ui {

// Never fails: invalid bytes and a lone lead byte at the end become U+FFFD.
QString fromGbk(std::string_view s);
// A character GBK lacks becomes '?'; `lossless` tells whether every character fitted.
gbk toGbk(const QString& s, bool* lossless = nullptr);

inline QString fromUtf8(std::string_view s) {
  return QString::fromUtf8(s.data(), qsizetype(s.size()));
}
inline std::string toUtf8(const QString& s) { return s.toStdString(); }

// A named text (text_id.h) in the current language.
QString qtext(plat::TextId id);
// The text of a key the program composes (a form's "dlg.<number>.<control>", a command's
// "cmd.<name>"). Code names a fixed text with a TextId instead.
QString qtext(std::string_view key);
// The text of string number `id`: the old form, left for tests and the folders still to move
// onto TextId (the text-name check refuses it elsewhere).
QString qstr(std::uint32_t id);

// GBK byte length of a text, as record fields count it.
std::size_t gbkLength(const QString& s);

}  // namespace plat::ui
