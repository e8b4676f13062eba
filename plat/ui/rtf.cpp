/*
 * Reads RTF into plain text and writes plain text back as RTF, for a text box that holds plain
 * text only. The reader makes one pass with a stack of groups, gathering text bytes in a buffer
 * that is converted from GBK before anything else is appended to the result. The writer emits a
 * fixed header and then only constructs the reader understands. Control words without a meaning
 * here are dropped and their surrounding text stays.
 */
#include "plat/ui/rtf.h"

#include <cctype>
#include <vector>

#include "plat/core/gbk.h"
#include "plat/ui/text.h"

namespace plat::ui {

namespace {

// Destinations whose text is not part of the document.
bool skippedDestination(std::string_view word) {
  static const char* words[] = {"fonttbl",      "colortbl",
                                "stylesheet",   "info",
                                "pict",         "object",
                                "header",       "footer",
                                "headerl",      "headerr",
                                "footerl",      "footerr",
                                "listtable",    "listoverridetable",
                                "rsidtbl",      "generator",
                                "xmlnstbl",     "themedata",
                                "latentstyles", "datastore"};
  for (const char* w : words)
    if (word == w) return true;
  return false;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<QString> rtfToText(std::string_view rtf) {
  if (rtf.size() > kRtfLimit || rtf.substr(0, 5) != "{\\rtf") return std::nullopt;
  struct Group {
    bool skip;
    int uc;
  };
  // The bottom entry belongs to no brace and is never popped, so groups.back() stays valid even
  // when the input has more closing than opening braces.
  std::vector<Group> groups{{false, 1}};
  QString out;
  std::string bytes;  // pending GBK bytes from \'hh
  // A GBK character can span two \'hh escapes, or an escape and a plain character, so bytes are
  // converted as a run. Converting them one at a time would turn each half into U+FFFD. Call this
  // before appending to out directly, or the order of the text changes.
  auto flush = [&] {
    if (!bytes.empty()) {
      out += fromGbk(bytes);
      bytes.clear();
    }
  };
  int skipChars = 0;  // replacement characters after \uN
  std::size_t i = 0;
  bool starNext = false;
  while (i < rtf.size()) {
    const char c = rtf[i];
    Group& g = groups.back();
    if (c == '{') {
      flush();
      // An inner group inherits both settings; changes made inside it end with its closing brace.
      groups.push_back({g.skip, g.uc});
      ++i;
      continue;
    }
    if (c == '}') {
      flush();
      if (groups.size() > 1) groups.pop_back();
      ++i;
      continue;
    }
    if (c == '\\' && i + 1 < rtf.size()) {
      const char n = rtf[i + 1];
      if (n == '\'' && i + 3 < rtf.size()) {
        const int h = hexValue(rtf[i + 2]), l = hexValue(rtf[i + 3]);
        i += 4;
        if (skipChars > 0) {
          --skipChars;
          continue;
        }
        if (h >= 0 && l >= 0 && !g.skip) bytes.push_back(char(h * 16 + l));
        continue;
      }
      if (n == '*') {
        starNext = true;
        i += 2;
        continue;
      }
      if (!std::isalpha(static_cast<unsigned char>(n))) {
        // Escaped symbol: \\ \{ \} and a few others.
        i += 2;
        if (!g.skip && (n == '\\' || n == '{' || n == '}')) {
          flush();
          out += QLatin1Char(n);
        } else if (!g.skip && n == '~') {
          flush();
          out += QChar(0xA0);
        }
        continue;
      }
      std::size_t j = i + 1;
      while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j]))) ++j;
      const std::string_view word = rtf.substr(i + 1, j - i - 1);
      bool hasNum = false;
      long num = 0;
      bool neg = false;
      if (j < rtf.size() && rtf[j] == '-') {
        neg = true;
        ++j;
      }
      while (j < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[j]))) {
        hasNum = true;
        // The cap keeps a long run of digits from overflowing: at 1000000 a further digit gives at
        // most 10000009, which is cut back to 1000000.
        num = std::min(num * 10 + (rtf[j] - '0'), 1000000L);
        ++j;
      }
      if (neg) num = -num;
      if (j < rtf.size() && rtf[j] == ' ') ++j;  // the delimiter belongs to the word
      i = j;
      // The word after \* marks its group as skipped whatever it is; the listed words do so
      // without the star. The mark reaches nested groups through the copy made at the opening
      // brace.
      if (starNext || skippedDestination(word)) {
        g.skip = true;
        starNext = false;
        continue;
      }
      if (g.skip) continue;
      if (word == "par" || word == "line") {
        flush();
        out += QLatin1Char('\n');
      } else if (word == "tab") {
        flush();
        out += QLatin1Char('\t');
      } else if (word == "uc" && hasNum) {
        g.uc = int(num);
      } else if (word == "u" && hasNum) {
        flush();
        // The number is a signed 16-bit value, so units from 0x8000 up arrive negative: -3913 +
        // 65536 = 61623, which is 0xF0B7.
        out += QChar(char16_t(num < 0 ? num + 65536 : num));
        skipChars = g.uc;
      }
      continue;
    }
    ++i;
    // Raw line breaks only lay out the source. They are dropped before the replacement count is
    // looked at, so they don't use it up.
    if (c == '\r' || c == '\n') continue;
    if (skipChars > 0) {
      --skipChars;
      continue;
    }
    if (!g.skip) bytes.push_back(c);
  }
  flush();
  // A final paragraph mark adds no empty line.
  if (out.endsWith(QLatin1Char('\n'))) out.chop(1);
  return out;
}

std::string textToRtf(const QString& text) {
  std::string out =
      "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 "
      "\\'cb\\'ce\\'cc\\'e5;}}\\uc1\\f0 ";
  static const char hex[] = "0123456789abcdef";
  for (const QChar ch : text) {
    const char16_t u = ch.unicode();
    if (u == '\n')
      out += "\\par\n";
    else if (u == '\t')
      out += "\\tab ";
    else if (u == '\\' || u == '{' || u == '}') {
      out += '\\';
      out += char(u);
    } else if (u < 0x80) {
      // Control characters other than newline and tab are left out.
      if (u >= 0x20) out += char(u);
    } else {
      bool lossless = true;
      const std::string g = toGbk(QString(ch), &lossless);
      if (lossless) {
        for (unsigned char b : g) {
          out += "\\'";
          out += hex[b >> 4];
          out += hex[b & 15];
        }
      } else {
        out += "\\u" + std::to_string(int(std::int16_t(u))) + "?";
      }
    }
  }
  // This closing mark is the one newline rtfToText chops off, so a text ending in a newline keeps
  // it on the way back.
  out += "\\par\n}";
  return out;
}

RichTextBox::RichTextBox(QWidget* parent) : QTextEdit(parent) { setAcceptRichText(false); }

bool RichTextBox::setRtf(std::string_view rtf) {
  auto t = rtfToText(rtf);
  // Refused input leaves the box's present text as it was.
  if (!t) return false;
  setPlainText(*t);
  return true;
}

std::string RichTextBox::rtf() const { return textToRtf(toPlainText()); }

}  // namespace plat::ui
