#pragma once
// The program's user-interface texts: one table per language, loaded as data.
// Keys are numeric string ids ("62068") or dialog keys ("dlg.409", "dlg.409.2274").
// Texts are UTF-8 in the tables; callers that store them in records convert to GBK.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "plat/core/format.h"
#include "plat/core/text_id.h"

namespace plat {

enum class Language { Chinese, English };

// The language the environment asks for: KV7400_LANG (zh/en) if set, else the first non-empty
// of LC_ALL, LC_MESSAGES, LANG; unset, "C" (also "C.<codeset>"), "POSIX" and "zh*" give
// Chinese, anything else English.
Language languageFromEnvironment();
// 936 for Chinese, 1252 otherwise (the value the program calls its ANSI code page).
int codePageOf(Language lang);

// The folder of the installed tables: <share>/kv7400/lang of the installation when it exists,
// else the one in the build tree.
std::string defaultLangFolder();

using TextMap = std::map<std::string, std::string, std::less<>>;

class StringTable {
 public:
  // Parses "key<TAB>text" lines (UTF-8; escapes \t \n \r \\). Lines without a tab, with an
  // empty key or starting with '#' are skipped; a later line wins over an earlier one.
  static TextMap parse(std::string_view tsv);

  // Loads <folder>/zh.tsv and <folder>/en.tsv (folder an absolute path), falling back per file
  // to the tables compiled into the program (with a warning unless folder is empty), and
  // selects `lang`. English texts whose printf conversions differ from the Chinese ones are
  // dropped, so those keys show the Chinese text.
  void loadLanguage(Language lang, const std::string& folder);
  void setLanguage(Language lang) { lang_ = lang; }

  // The text of a key in the current language, Chinese when English lacks it, empty (and one
  // warning) when both lack it.
  std::string text(std::string_view key) const;
  std::string text(TextId id) const { return text(id.key()); }
  // The same in a given language, whichever is current (for reading what either wrote).
  std::string textIn(Language lang, std::string_view key) const;
  std::string textIn(Language lang, TextId id) const { return textIn(lang, id.key()); }
  std::string str(std::uint32_t id) const { return text(std::to_string(id)); }
  bool has(std::string_view key) const;
  // The keys asked for that neither table holds, since the tables were loaded.
  std::vector<std::string> missing() const;
  Language language() const { return lang_; }

  // Uses the text of `id` as a printf format, checked against the argument types. The result is
  // UTF-8 like the tables, so %s arguments are UTF-8 too.
  template <typename... A>
  std::string fmtId(std::uint32_t id, const A&... args) const {
    return vformat(str(id), std::vector<FormatArg>{detail::toArg(args)...});
  }
  // %1 / %2 insertion.
  std::string insertId(std::uint32_t id, std::string_view a1, std::string_view a2 = {}) const;

  const TextMap& chinese() const { return zh_; }
  const TextMap& english() const { return en_; }
  void set(Language lang, std::string key, std::string text);

 private:
  Language lang_ = Language::Chinese;
  TextMap zh_;
  TextMap en_;
  mutable std::set<std::string, std::less<>> warned_;  // keys missing in both, reported once
};

// The program-wide table (Chinese built-in texts until loadLanguage is called). Load it at
// start-up, before other threads read it.
StringTable& strings();
inline std::string str(std::uint32_t id) { return strings().str(id); }

// A named text of the program-wide table (text_id.h), as it stands, as a printf format checked
// against the argument types (the result is UTF-8 like the tables, so %s arguments are UTF-8
// too), and with %1 / %2 inserted.
inline std::string text(TextId id) { return strings().text(id); }
template <typename... A>
std::string fmt(TextId id, const A&... args) {
  return vformat(text(id), std::vector<FormatArg>{detail::toArg(args)...});
}
std::string insertArgs(TextId id, std::string_view a1, std::string_view a2 = {});

// Splits at '|': an empty middle field is kept, a trailing bar adds nothing.
std::vector<std::string> splitBar(std::string_view text);
// Replaces %1 and %2.
std::string insertArgs(std::string_view text, std::string_view a1, std::string_view a2 = {});
// The argument kinds of a format's printf conversions, e.g. "%d %.2f %s" -> "dfs": 'd' for
// d i u x X o, 'f' for f e E g G, 'c', 's', 'p', and '*' for a width or precision taken from an
// argument. "%%" and %1..%9 insertion marks are not conversions. Used to compare languages.
std::string conversionsOf(std::string_view format);

}  // namespace plat
