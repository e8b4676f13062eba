#pragma once
// A small writer of Excel 97-2003 workbooks (BIFF8 records in a compound file): sheets of texts
// and numbers, with fonts, number formats, alignments and column widths. Nothing else.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace plat::xls {

// Limits of the format: 65536 rows, 256 columns, 32767 characters in a cell, 31 in a sheet name.
inline constexpr int maxRows = 65536;
inline constexpr int maxCols = 256;
inline constexpr std::size_t maxTextLength = 32767;
inline constexpr std::size_t maxSheetNameLength = 31;

struct Font {
  std::u16string name;         // empty: the workbook's default face (Arial)
  std::uint16_t height = 200;  // twips (1/20 point)
  std::uint16_t weight = 400;  // 100..1000: 400 normal, 700 bold
  bool operator==(const Font&) const = default;
};

enum class HAlign : std::uint8_t { general = 0, left = 1, center = 2, right = 3 };
enum class VAlign : std::uint8_t { top = 0, center = 1, bottom = 2 };

using StyleId = int;
// The workbook's default cell style: default font, "General", bottom-aligned.
inline constexpr StyleId defaultStyle = -1;

class Workbook;

class Sheet {
 public:
  Sheet(const Sheet&) = delete;
  Sheet& operator=(const Sheet&) = delete;

  const std::u16string& name() const { return name_; }
  // Width of a column in 1/256 of the default character width; columns left alone keep the
  // default width. False for a column outside the sheet.
  bool setColWidth(int col, int w256);
  // Sets a cell (a cell set twice keeps the last value). False, and nothing stored, for a cell
  // outside the sheet or a style the workbook does not have. Texts longer than maxTextLength
  // are cut there; a non-finite number is stored as the error value #NUM!.
  bool text(int row, int col, std::u16string value, StyleId style = defaultStyle);
  bool number(int row, int col, double value, StyleId style = defaultStyle);

 private:
  friend class Workbook;
  struct Cell {
    std::variant<double, std::u16string> value;
    StyleId style = defaultStyle;
  };
  Sheet(const Workbook& book, std::u16string name) : book_(book), name_(std::move(name)) {}
  bool accepts(int row, int col, StyleId style) const;

  const Workbook& book_;
  std::u16string name_;
  std::map<int, std::uint16_t> widths_;  // column → width
  std::map<std::uint32_t, Cell> cells_;  // (row << 8 | col) → cell, in row order
};

class Workbook {
 public:
  Workbook() = default;
  // Sheets keep a reference to their workbook: it stays where it was made.
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  // A new sheet at the end. The name is made valid: characters Excel refuses ( : \ / ? * [ ] )
  // become '_', it is cut to maxSheetNameLength, an empty name becomes "SheetN" and a name
  // already taken gets a number.
  Sheet& addSheet(std::u16string name);
  // A cell style. `format` is an Excel number format code ("0.000", "@"); empty means "General".
  StyleId addStyle(const Font& font, std::u16string_view format, HAlign h = HAlign::general,
                   VAlign v = VAlign::bottom);
  int styleCount() const { return static_cast<int>(styles_.size()); }

  // The complete file; nullopt when the workbook has no sheet or exceeds what the container
  // holds (a Workbook stream of about 7 MB).
  std::optional<std::string> bytes() const;
  // Writes the file through a temporary file renamed over `path`. False (and any earlier file
  // at `path` left as it was) when bytes() has none or a write fails.
  bool save(const std::string& path) const;

 private:
  struct Style {
    int font;    // index into fonts_
    int format;  // format record id
    HAlign h;
    VAlign v;
  };
  std::vector<std::unique_ptr<Sheet>> sheets_;
  std::vector<Font> fonts_;              // ours, after the four defaults
  std::vector<std::u16string> formats_;  // custom formats, ids from 164
  std::vector<Style> styles_;
};

// Record texts are GBK bytes; cells take UTF-16.
std::u16string utf16FromGbk(std::string_view gbk);
std::u16string utf16FromUtf8(std::string_view utf8);

}  // namespace plat::xls
