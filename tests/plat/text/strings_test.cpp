/*
 * Checks a text table keyed by string or number that holds Chinese and English texts, together
 * with the choice of language from the environment and the helpers that split, fill in and inspect
 * texts. Small tables are parsed, set by hand or loaded from a temporary folder; then lookups are
 * compared and the warning lines on stderr counted. The built-in tables serve as the reference for
 * folders that cannot be read. Two things are shared by the whole process: the table behind
 * plat::strings(), expected here in its initial Chinese state, and the environment variables,
 * which are restored after use.
 */
#include "plat/core/strings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "tests/support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using plat::Language;
using plat::StringTable;

using kv::test::TempHome;

// The temporary stream closes at the end of the statement, so the file is complete when the caller
// loads it. Binary mode keeps line ends as given.
void writeText(const TempHome& dir, const std::string& name, const std::string& text) {
  std::ofstream(dir / name, std::ios::binary) << text;
}

// Counts line ends, so a last line without one is not counted; the tests take one line per
// warning.
std::size_t lines(const std::string& s) {
  return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n'));
}

TEST(StringTable, ParsesLinesAndEscapes) {
  // The byte order mark, the comment, the line without a tab and the line with an empty key give
  // no entry. Key 1 keeps its last text. In key 2 the doubled backslash is consumed as a pair, so
  // the n after it stays a letter. Key 3 keeps its escaped carriage return but loses the real one
  // of its CR LF, and the unknown escape in key 4 stays as written.
  auto map = StringTable::parse(
      "\xEF\xBB\xBF# comment\n1\ta\\tb\n2\tx\\\\n\nno tab\n\tno "
      "key\n3\tline\\nbreak\\r\r\n4\t\\q\n1\tlater");
  EXPECT_EQ(map,
            (plat::TextMap{{"1", "later"}, {"2", "x\\n"}, {"3", "line\nbreak\r"}, {"4", "\\q"}}));
}

TEST(StringTable, EnglishFallsBackToChinesePerKey) {
  StringTable t;
  t.set(Language::Chinese, "1", "中");
  t.set(Language::Chinese, "2", "二");
  t.set(Language::English, "2", "two");
  EXPECT_EQ(t.text("2"), "二");  // Chinese is selected by default
  t.setLanguage(Language::English);
  EXPECT_EQ(t.text("1"), "中");
  EXPECT_EQ(t.text("2"), "two");
  EXPECT_TRUE(t.has("1"));
  EXPECT_FALSE(t.has("3"));

  testing::internal::CaptureStderr();
  EXPECT_EQ(t.text("3"), "");
  // The number 3 asks for the same key as the text "3", so three lookups name two missing keys.
  EXPECT_EQ(t.str(3), "");
  EXPECT_EQ(t.text("dlg.9"), "");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(lines(err), 2u) << err;  // one warning per missing key
}

TEST(StringTable, LoadsFolderAndDropsEnglishWithOtherConversions) {
  TempHome dir;
  writeText(dir, "zh.tsv", "10\t共 %d 个\n11\t%s：%.2f\n12\t只有中文\n14\t第 %1 行\n");
  // Against zh.tsv, 10 agrees, 11 takes an integer and a string where the Chinese takes a string
  // and a number, 13 has no Chinese text, and the %1 of 14 is no printf conversion. Hence a single
  // warning, for 11.
  writeText(dir, "en.tsv", "10\t%d items\n11\t%d: %s\n13\tEnglish only\n14\tline %1\n");
  StringTable t;
  testing::internal::CaptureStderr();
  t.loadLanguage(Language::English, dir.path());
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(lines(err), 1u) << err;
  EXPECT_NE(err.find("11"), std::string::npos);

  EXPECT_EQ(t.language(), Language::English);
  EXPECT_EQ(t.text("10"), "%d items");
  EXPECT_EQ(t.text("11"), "%s：%.2f");  // the mismatched English text is not used
  EXPECT_EQ(t.text("12"), "只有中文");
  EXPECT_EQ(t.text("13"), "English only");
  EXPECT_EQ(t.fmtId(10, 5), "5 items");
  // 1.125 is exact in binary and lies halfway between 1.12 and 1.13. The expected text rounds it
  // away from zero; rounding halves to even would give 1.12.
  EXPECT_EQ(t.fmtId(11, "峰", 1.125), "峰：1.13");
  EXPECT_EQ(t.insertId(14, "7"), "line 7");
  testing::internal::CaptureStderr();
  EXPECT_EQ(t.fmtId(10, "five"), "<bad format>");
  // Ends the capture even though its text is not needed: GoogleTest allows one stderr capture at a
  // time.
  testing::internal::GetCapturedStderr();

  testing::internal::CaptureStderr();
  t.loadLanguage(Language::Chinese, dir.path());
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(t.fmtId(10, 5), "共 5 个");
}

TEST(StringTable, UnreadableOrRelativeFolderFallsBackToBuiltIn) {
  StringTable builtIn;
  builtIn.loadLanguage(Language::English, "");
  // Without this, the comparisons below could pass on two empty tables.
  ASSERT_FALSE(builtIn.chinese().empty());
  for (const std::string folder : {"/nonexistent/kv7400-lang", "relative/lang"}) {
    SCOPED_TRACE(folder);
    StringTable t;
    testing::internal::CaptureStderr();
    t.loadLanguage(Language::English, folder);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lines(err), 2u) << err;  // one per language file
    EXPECT_EQ(t.chinese(), builtIn.chinese());
    EXPECT_EQ(t.english(), builtIn.english());
  }
  TempHome onlyZh;
  writeText(onlyZh, "zh.tsv", "57344\t别的名字\n");
  StringTable t;
  testing::internal::CaptureStderr();
  // The two files fall back separately: the Chinese table comes from the folder, the English one
  // from the built-in copy.
  t.loadLanguage(Language::Chinese, onlyZh.path());
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(t.str(57344), "别的名字");
  EXPECT_EQ(t.english(), builtIn.english());
}

// The shipped tables: every English text takes the arguments of its Chinese text.
TEST(StringTable, ShippedTablesAgree) {
  StringTable t;
  testing::internal::CaptureStderr();
  t.loadLanguage(Language::English, "");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "");
  EXPECT_EQ(t.str(57344), "Chromatography Workstation");
  // Holds as long as nothing earlier in the process has switched the shared table; t above is a
  // separate object.
  EXPECT_EQ(plat::strings().language(), Language::Chinese);
  EXPECT_EQ(plat::str(57344), "色谱工作站");
  EXPECT_EQ(plat::str(61715), "请填入一个在%1和%2之间的数字。");

  // The data files beside the build hold the same texts as the compiled-in copy.
  std::string folder = plat::defaultLangFolder();
  // filename() would be empty after a trailing slash, so this also fixes the form that the
  // "/zh.tsv" below is appended to.
  EXPECT_EQ(fs::path(folder).filename(), "lang");
  if (fs::exists(folder + "/zh.tsv")) {
    StringTable fromFiles;
    fromFiles.loadLanguage(Language::English, folder);
    EXPECT_EQ(fromFiles.chinese(), t.chinese());
    EXPECT_EQ(fromFiles.english(), t.english());
  }
}

// Saves the language variables on construction and puts them back on destruction, also when a test
// returns early. Entries of saved_ match kNames by index, and an empty optional records a variable
// that was unset.
class Environment {
 public:
  Environment() {
    for (const char* n : kNames) {
      const char* v = std::getenv(n);
      saved_.emplace_back(v ? std::optional<std::string>(v) : std::nullopt);
    }
  }
  ~Environment() {
    for (std::size_t i = 0; i < saved_.size(); ++i)
      set(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
  }
  // A null value unsets the variable while "" sets it to empty; the cases below need both states.
  static void set(const char* name, const char* value) {
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  static constexpr const char* kNames[] = {"KV7400_LANG", "LC_ALL", "LC_MESSAGES", "LANG"};

 private:
  std::vector<std::optional<std::string>> saved_;
};

TEST(Language, FromEnvironment) {
  struct Case {
    const char* vars[4];  // KV7400_LANG, LC_ALL, LC_MESSAGES, LANG
    Language expected;
  };
  // The rows fix the precedence KV7400_LANG, LC_ALL, LC_MESSAGES, LANG, with empty values passed
  // over: an empty LC_ALL lets fr_FR.UTF-8 win over the zh_CN.UTF-8 in LANG. C, POSIX and C.UTF-8
  // count as no choice and give Chinese, while other languages such as de_DE give English.
  const Case cases[] = {
      {{nullptr, nullptr, nullptr, nullptr}, Language::Chinese},
      {{"en", nullptr, nullptr, "zh_CN.UTF-8"}, Language::English},
      {{"zh", "de_DE.UTF-8", nullptr, nullptr}, Language::Chinese},
      {{nullptr, "", "", ""}, Language::Chinese},
      {{nullptr, nullptr, nullptr, "C"}, Language::Chinese},
      {{nullptr, nullptr, nullptr, "POSIX"}, Language::Chinese},
      {{nullptr, nullptr, nullptr, "C.UTF-8"}, Language::Chinese},
      {{nullptr, nullptr, nullptr, "en_US.UTF-8"}, Language::English},
      {{nullptr, "zh_CN.UTF-8", nullptr, "en_US.UTF-8"}, Language::Chinese},
      {{nullptr, "", "fr_FR.UTF-8", "zh_CN.UTF-8"}, Language::English},
      {{"xx", nullptr, nullptr, "de_DE"}, Language::English},
  };
  // Must exist before the first set() below, or the original values would be lost.
  Environment restore;
  for (const auto& c : cases) {
    testing::Message row;
    for (int i = 0; i < 4; ++i)
      row << Environment::kNames[i] << "=" << (c.vars[i] ? c.vars[i] : "-") << " ";
    SCOPED_TRACE(row);
    // Sets or unsets all four, so nothing from the previous row remains.
    for (int i = 0; i < 4; ++i) Environment::set(Environment::kNames[i], c.vars[i]);
    EXPECT_EQ(plat::languageFromEnvironment(), c.expected) << (c.vars[3] ? c.vars[3] : "-");
  }
  EXPECT_EQ(plat::codePageOf(Language::Chinese), 936);
  EXPECT_EQ(plat::codePageOf(Language::English), 1252);
}

TEST(StringHelpers, SplitBar) {
  using V = std::vector<std::string>;
  // A bar ends a piece, and what follows the last bar counts when it is not empty: "a||b|" gives
  // three pieces and "||" two empty ones.
  EXPECT_EQ(plat::splitBar("a||b|"), (V{"a", "", "b"}));
  EXPECT_EQ(plat::splitBar(""), V{});
  EXPECT_EQ(plat::splitBar("a"), V{"a"});
  EXPECT_EQ(plat::splitBar("|a"), (V{"", "a"}));
  EXPECT_EQ(plat::splitBar("||"), (V{"", ""}));
}

TEST(StringHelpers, InsertArgs) {
  EXPECT_EQ(plat::insertArgs("是否保存对 %1 的修改？", "a.src"), "是否保存对 a.src 的修改？");
  EXPECT_EQ(plat::insertArgs("%2-%1", "a", "b"), "b-a");
  EXPECT_EQ(plat::insertArgs("%1 %2", "%2", "y"), "%2 y");  // inserted text is not scanned again
  EXPECT_EQ(plat::insertArgs("%3 100%", "a"), "%3 100%");
}

TEST(StringHelpers, ConversionsOf) {
  // One letter per argument taken, with * for a width or precision passed as an argument: "%-*.*e"
  // takes two of those and a floating-point value, hence "**f". Integer spellings such as %i, %u,
  // %x and %I64d all become d; %% and %1 take nothing.
  const std::pair<const char*, const char*> cases[] = {
      {"%d %.2f %s", "dfs"}, {"%5.1lf%%", "f"},          {"%*d", "*d"}, {"%-*.*e", "**f"},
      {"%1 and %2", ""},     {"%I64d %x %c %p", "ddcp"}, {"%", ""},     {"%i %u %G", "ddf"},
      {"100%% 完成", ""},
  };
  for (const auto& [format, kinds] : cases) {
    SCOPED_TRACE(format);
    EXPECT_EQ(plat::conversionsOf(format), kinds) << format;
  }
}

}  // namespace
