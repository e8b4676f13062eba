#pragma once
// The program's user-interface texts: one table per language, loaded as data.
// Keys are numeric string ids ("62068") or dialog keys ("dlg.409", "dlg.409.2274").
// Texts are UTF-8 in the tables; callers that store them in records convert to GBK.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "plat/core/format.h"

namespace plat {

enum class Language { Chinese, English };

// The language the environment asks for: KV7400_LANG (zh/en) if set, else the first non-empty
// of LC_ALL, LC_MESSAGES, LANG; unset, "C", "POSIX" and "zh*" give Chinese, anything else English.
Language languageFromEnvironment();
// 936 for Chinese, 1252 otherwise (the value the program calls its ANSI code page).
int codePageOf(Language lang);

class StringTable {
 public:
  // Parses "key<TAB>text" lines (UTF-8; escapes \t \n \r \\). Lines without a tab and lines
  // starting with '#' are skipped.
  static StringTable parse(std::string_view tsv);

  // Loads <folder>/zh.tsv and <folder>/en.tsv, falling back to the tables compiled into the
  // program. English texts whose printf conversions differ from the Chinese ones are dropped.
  void loadLanguage(Language lang, const std::string& folder);

  // The text of a key in the current language, Chinese when English lacks it, empty (and one
  // warning) when both lack it.
  std::string text(std::string_view key) const;
  std::string str(std::uint32_t id) const { return text(std::to_string(id)); }
  bool has(std::string_view key) const;
  Language language() const { return lang_; }

  // Uses the text of `id` as a printf format, checked against the argument types.
  template <typename... A> std::string fmtId(std::uint32_t id, const A&... args) const {
    return vformat(str(id), std::vector<FormatArg>{detail::toArg(args)...});
  }
  // %1 / %2 insertion.
  std::string insertId(std::uint32_t id, std::string_view a1, std::string_view a2 = {}) const;

  const std::map<std::string, std::string, std::less<>>& chinese() const { return zh_; }
  const std::map<std::string, std::string, std::less<>>& english() const { return en_; }
  void set(Language lang, std::string key, std::string text);

 private:
  Language lang_ = Language::Chinese;
  std::map<std::string, std::string, std::less<>> zh_;
  std::map<std::string, std::string, std::less<>> en_;
  mutable std::map<std::string, bool, std::less<>> warned_;
};

// The program-wide table (Chinese built-in texts until loadLanguage is called).
StringTable& strings();
inline std::string str(std::uint32_t id) { return strings().str(id); }

// Splits at '|': an empty middle field is kept, a trailing bar adds nothing.
std::vector<std::string> splitBar(std::string_view text);
// Replaces %1 and %2.
std::string insertArgs(std::string_view text, std::string_view a1, std::string_view a2 = {});
// The printf conversions of a format, e.g. "%d %.2f %s" -> "dfs" (used to compare languages).
std::string conversionsOf(std::string_view format);

}  // namespace plat
