/*
 * Holds the user-visible texts in two languages and hands them out by key. Tab-separated tables,
 * read from a folder or compiled in, are parsed into one map per language, and lookup tries
 * English first when that is the current language, then falls back to Chinese. Loading compares
 * printf conversions and drops English entries that disagree, so a caller's format arguments fit
 * whichever text comes back. The tables have no lock of their own, so load or change them before
 * other threads look up texts; a mutex covers only the record of missing keys.
 */
#include "plat/core/strings.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

// The joined tables compiled into the program (library kv_res_embedded).
extern const unsigned char kvTable_zh[];
extern const std::size_t kvTableSize_zh;
extern const unsigned char kvTable_en[];
extern const std::size_t kvTableSize_en;

namespace plat {

namespace {

void warn(const std::string& text) {
  std::string line = "warning: " + text + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

// The length comes from the size constant, so the table needs no terminating zero.
std::string_view builtIn(Language lang) {
  return lang == Language::Chinese
             ? std::string_view(reinterpret_cast<const char*>(kvTable_zh), kvTableSize_zh)
             : std::string_view(reinterpret_cast<const char*>(kvTable_en), kvTableSize_en);
}

std::string unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    switch (s[i + 1]) {
      case 't':
        out += '\t';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case '\\':
        out += '\\';
        break;
      default:
        out += s[i];
        // Skips the ++i below, so the character after the backslash is copied on the next round:
        // \q stays \q.
        continue;  // not an escape: keep the backslash as it stands
    }
    ++i;
  }
  return out;
}

// The table of one language: <folder>/<code>.tsv, or the compiled-in one.
TextMap loadTable(Language lang, const std::string& folder) {
  if (folder.empty()) return StringTable::parse(builtIn(lang));
  std::string path = folder + (lang == Language::Chinese ? "/zh.tsv" : "/en.tsv");
  if (!std::filesystem::path(folder).is_absolute()) {
    warn("string table folder \"" + folder +
         "\" is not an absolute path; using the built-in texts");
    return StringTable::parse(builtIn(lang));
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  // An empty file passes this test, because the failed insertion marks text and not in; it gives
  // an empty table, not the built-in one.
  if (!in || in.bad()) {
    warn("string table " + path + " cannot be read; using the built-in texts");
    return StringTable::parse(builtIn(lang));
  }
  return StringTable::parse(text.str());
}

// One mutex shared by all StringTable objects.
std::mutex& warnedMutex() {
  static std::mutex m;
  return m;
}

bool isConversion(char c) {
  return std::string_view("diuxXocsfeEgGp").find(c) != std::string_view::npos;
}

// Folds conversions that take the same kind of argument into one letter, so %x in one language
// matches %d in the other.
char kindOf(char c) {
  switch (c) {
    case 'i':
    case 'u':
    case 'x':
    case 'X':
    case 'o':
      return 'd';
    case 'e':
    case 'E':
    case 'g':
    case 'G':
      return 'f';
    default:
      return c;
  }
}

bool isLocaleC(std::string_view v) { return v == "C" || v == "POSIX" || v.substr(0, 2) == "C."; }

}  // namespace

std::string defaultLangFolder() {
  std::error_code ec;
  std::string installed = std::string(KV_SHARE_DIR) + "/lang";
  if (std::filesystem::is_directory(installed, ec)) return installed;
  return std::string(KV_BUILD_SHARE_DIR) + "/lang";
}

// KV7400_LANG wins only if it starts with zh or en; other values are ignored. After that the first
// non-empty locale variable decides alone: de_DE gives English, while C, POSIX or C.UTF-8 gives
// Chinese, as does having none set.
Language languageFromEnvironment() {
  auto value = [](const char* name) -> std::string_view {
    const char* v = std::getenv(name);
    return v ? std::string_view(v) : std::string_view();
  };
  std::string_view forced = value("KV7400_LANG");
  if (forced.substr(0, 2) == "zh") return Language::Chinese;
  if (forced.substr(0, 2) == "en") return Language::English;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    std::string_view v = value(name);
    if (v.empty()) continue;
    return (isLocaleC(v) || v.substr(0, 2) == "zh") ? Language::Chinese : Language::English;
  }
  return Language::Chinese;
}

int codePageOf(Language lang) { return lang == Language::Chinese ? 936 : 1252; }

TextMap StringTable::parse(std::string_view tsv) {
  TextMap map;
  if (tsv.substr(0, 3) == "\xEF\xBB\xBF") tsv.remove_prefix(3);
  while (!tsv.empty()) {
    std::size_t nl = tsv.find('\n');
    std::string_view line = tsv.substr(0, nl);
    tsv.remove_prefix(nl == std::string_view::npos ? tsv.size() : nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::size_t tab = line.find('\t');
    // Only the first tab separates key from text, so later tabs belong to the text. A repeated key
    // keeps its last text.
    if (line.empty() || line[0] == '#' || tab == std::string_view::npos || tab == 0) continue;
    map.insert_or_assign(std::string(line.substr(0, tab)), unescape(line.substr(tab + 1)));
  }
  return map;
}

// Loads both tables whichever language is chosen, since English lookups need the Chinese fallback.
// Texts put in by set() are lost here.
void StringTable::loadLanguage(Language lang, const std::string& folder) {
  zh_ = loadTable(Language::Chinese, folder);
  en_ = loadTable(Language::English, folder);
  for (auto it = en_.begin(); it != en_.end();) {
    auto zh = zh_.find(it->first);
    // An English text with no Chinese counterpart is kept unchecked.
    if (zh != zh_.end() && conversionsOf(zh->second) != conversionsOf(it->second)) {
      warn("English text of " + it->first +
           " does not take the arguments of the Chinese one; using the Chinese text");
      it = en_.erase(it);
    } else {
      ++it;
    }
  }
  lang_ = lang;
  std::lock_guard lock(warnedMutex());
  warned_.clear();
}

std::string StringTable::text(std::string_view key) const { return textIn(lang_, key); }

std::string StringTable::textIn(Language lang, std::string_view key) const {
  if (lang == Language::English) {
    if (auto it = en_.find(key); it != en_.end()) return it->second;
  }
  if (auto it = zh_.find(key); it != zh_.end()) return it->second;
  std::lock_guard lock(warnedMutex());
  // insert reports true only for a new key, so each missing key is warned about once until the
  // next loadLanguage.
  if (warned_.insert(std::string(key)).second) warn("no text for string " + std::string(key));
  return {};
}

std::vector<std::string> StringTable::missing() const {
  std::lock_guard lock(warnedMutex());
  return {warned_.begin(), warned_.end()};
}

bool StringTable::has(std::string_view key) const {
  return zh_.find(key) != zh_.end() || (lang_ == Language::English && en_.find(key) != en_.end());
}

std::string StringTable::insertId(std::uint32_t id, std::string_view a1,
                                  std::string_view a2) const {
  return insertArgs(str(id), a1, a2);
}

std::string insertArgs(TextId id, std::string_view a1, std::string_view a2) {
  return insertArgs(text(id), a1, a2);
}

void StringTable::set(Language lang, std::string key, std::string text) {
  (lang == Language::Chinese ? zh_ : en_).insert_or_assign(std::move(key), std::move(text));
}

// Built on the first call from the compiled-in tables, with Chinese current until loadLanguage is
// called again.
StringTable& strings() {
  static StringTable table = [] {
    StringTable t;
    t.loadLanguage(Language::Chinese, {});
    return t;
  }();
  return table;
}

// Empty fields in the middle are kept but a trailing bar adds none: "a||b" gives three parts,
// "a|b|" gives two, and empty text gives none.
std::vector<std::string> splitBar(std::string_view text) {
  std::vector<std::string> out;
  while (!text.empty()) {
    std::size_t bar = text.find('|');
    out.emplace_back(text.substr(0, bar));
    if (bar == std::string_view::npos) break;
    text.remove_prefix(bar + 1);
  }
  return out;
}

// Makes a single pass over text, so a %1 inside an argument is not expanded again. Only one digit
// is read: "%10" becomes a1 followed by 0.
std::string insertArgs(std::string_view text, std::string_view a1, std::string_view a2) {
  std::string out;
  out.reserve(text.size() + a1.size() + a2.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == '1' || text[i + 1] == '2')) {
      out += text[i + 1] == '1' ? a1 : a2;
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Reduces a format to its argument kinds in order, for comparing two translations. "%5d%% %-*.2lf"
// gives "d*f": width 5 and the %% take no argument, while the star takes one of its own.
std::string conversionsOf(std::string_view format) {
  std::string kinds;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    std::size_t j = i + 1;
    if (j < format.size() && format[j] == '%') {
      i = j;
      continue;
    }
    std::string stars;
    while (j < format.size() && std::string_view("-+ #0").find(format[j]) != std::string_view::npos)
      ++j;
    auto widthOrPrecision = [&] {
      if (j < format.size() && format[j] == '*') {
        stars += '*';
        ++j;
      }
      while (j < format.size() && format[j] >= '0' && format[j] <= '9') ++j;
    };
    widthOrPrecision();
    if (j < format.size() && format[j] == '.') {
      ++j;
      widthOrPrecision();
    }
    while (j < format.size() &&
           std::string_view("hlLqjztI").find(format[j]) != std::string_view::npos)
      ++j;
    if (format.substr(j, 2) == "64" || format.substr(j, 2) == "32") j += 2;
    if (j < format.size() && isConversion(format[j])) {
      // Stars go first because printf takes width and precision arguments before the value.
      // Without a valid conversion they are dropped and scanning resumes just after the percent
      // sign.
      kinds += stars;
      kinds += kindOf(format[j]);
      i = j;
    }
  }
  return kinds;
}

}  // namespace plat
