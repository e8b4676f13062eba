/*
 * Turns a peak table into a text file or a workbook. For text, the header line and each peak
 * become nine strings, which are printed at fixed columns of a 127-byte line; the lines are joined
 * and written in one go. The workbook takes the same titles but puts the numbers into cells
 * itself, so a changed column or scale factor has to be changed in both paths. Separate helpers
 * derive the export's name, folder and text path.
 */
#include "results/result_export.h"

#include "plat/core/files.h"
#include "plat/core/format.h"

namespace kv {

namespace {

// True at every byte that begins a character (a lead byte with its trail counts as one).
std::vector<bool> characterStarts(std::string_view s) {
  // The walk must begin at the front: a GBK trail byte can look like a letter or a lead byte, so a
  // position can't be judged alone. A lead byte without a valid trail counts as a character of its
  // own.
  std::vector<bool> starts(s.size(), false);
  for (std::size_t i = 0; i < s.size();) {
    starts[i] = true;
    const bool pair = plat::isLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() &&
                      plat::isTrailByte(static_cast<unsigned char>(s[i + 1]));
    i += pair ? 2 : 1;
  }
  return starts;
}

// Prints `text` and a blank at `pos`, as a fixed-width print into the line would, but never past
// the line's end and never leaving half a character behind.
void putField(plat::gbk& line, std::size_t pos, std::string_view text) {
  const std::size_t width = line.size();
  if (pos >= width) return;
  // The boundaries are taken before anything is overwritten, because the check after the blank
  // needs those of the old text. Position 0 always starts a character, so pos - 1 below can't fall
  // before the line.
  const std::vector<bool> starts = characterStarts(line);
  if (!starts[pos]) line[pos - 1] = ' ';  // the print begins inside a character
  // At column 110 there is room for 17 bytes; a text filling them all leaves no place for the
  // blank, hence the bound checks below.
  const std::size_t n = plat::cutLength(text, width - pos);
  line.replace(pos, n, text.substr(0, n));
  const std::size_t blank = pos + n;
  if (blank < width) line[blank] = ' ';
  const std::size_t after = blank + 1;
  if (after < width && !starts[after]) line[after] = ' ';  // its lead byte was overwritten
}

}  // namespace

std::vector<plat::gbk> exportTitles(std::string_view headerLine) {
  std::vector<plat::gbk> titles;
  while (titles.size() < 9 && !headerLine.empty()) {
    const std::size_t tab = headerLine.find('\t');
    if (tab == std::string_view::npos) {
      titles.emplace_back(headerLine);
      break;
    }
    titles.emplace_back(headerLine.substr(0, tab));
    headerLine.remove_prefix(tab + 1);
  }
  // Callers read titles 0 to 8 without checking, so the list is padded: a header of two titles
  // gives seven empty ones.
  titles.resize(9);
  return titles;
}

std::vector<plat::gbk> resultTextFields(const PeakResult& p, int number) {
  return {
      plat::fmt("%d", number),
      plat::gbk(p.name()),
      plat::fmt("%.3f", static_cast<double>(p.fRetTime)),
      plat::fmt("%.3f", static_cast<double>(p.fHalfWidth)),
      plat::fmt("%.4f", static_cast<double>(p.fHeight * 1000.0f)),
      plat::fmt("%.4f", static_cast<double>(p.fArea * 60000.0f)),
      plat::fmt("%.4f", static_cast<double>(p.fAreaPct)),
      plat::fmt("%.4f", static_cast<double>(p.fContent)),
      plat::gbk(p.type()),
  };
}

plat::gbk resultTextLine(const std::vector<plat::gbk>& fields) {
  plat::gbk line(kResultLineWidth, ' ');
  // Left to right, so the later column wins: a 20-byte name at column 6 reaches byte 25, and the
  // retention time then prints from 22 over its last four bytes.
  for (std::size_t c = 0; c < 9 && c < fields.size(); ++c)
    putField(line, kResultTextColumns[c], fields[c]);
  return line;
}

std::string resultTextBytes(std::string_view headerLine, const std::vector<PeakResult>& peaks) {
  std::string out;
  out.reserve((peaks.size() + 1) * (kResultLineWidth + 2));
  out += resultTextLine(exportTitles(headerLine));
  out += "\r\n";
  int number = 1;
  for (const PeakResult& p : peaks) {
    out += resultTextLine(resultTextFields(p, number++));
    out += "\r\n";
  }
  return out;
}

ExportTarget exportTargetOf(std::string_view documentPath, std::string_view resultFolder) {
  ExportTarget t;
  const std::size_t sep = documentPath.find_last_of("/\\");
  if (sep == std::string_view::npos) {
    t.name = documentPath;
  } else {
    t.folder = documentPath.substr(0, sep);
    t.name = documentPath.substr(sep + 1);
    // Searched in the name only, so a dot in the folder doesn't count: D:/run.d/a.2.org gives
    // folder D:/run.d and name a.2.
    if (const std::size_t dot = t.name.rfind('.'); dot != std::string::npos) t.name.resize(dot);
  }
  if (!resultFolder.empty()) t.folder = resultFolder;
  return t;
}

std::string resultTextPath(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  path += name;
  path += ".txt";
  return path;
}

bool writeResultText(const std::string& path, std::string_view headerLine,
                     const std::vector<PeakResult>& peaks) {
  return plat::fs::writeFileAtomic(path, resultTextBytes(headerLine, peaks));
}

void buildResultWorkbook(plat::xls::Workbook& book, std::string_view sheetName,
                         std::string_view headerLine, const std::vector<PeakResult>& peaks) {
  using plat::xls::Font;
  using plat::xls::HAlign;
  using plat::xls::VAlign;
  plat::xls::Sheet& sheet = book.addSheet(plat::xls::utf16FromGbk(sheetName));

  const Font titleFont{u"", 250, 900};
  const Font bodyFont{u"Times New Roman", 250, 400};
  const int title = book.addStyle(titleFont, u"", HAlign::center, VAlign::center);
  const int integer = book.addStyle(bodyFont, u"0", HAlign::center, VAlign::center);
  const int text = book.addStyle(bodyFont, u"@", HAlign::center, VAlign::center);
  const int time = book.addStyle(bodyFont, u"0.000", HAlign::right, VAlign::center);
  const int tenth = book.addStyle(bodyFont, u"0.0", HAlign::right, VAlign::center);
  const int fraction = book.addStyle(bodyFont, u"0.0000", HAlign::right, VAlign::center);

  const std::vector<plat::gbk> titles = exportTitles(headerLine);
  for (int c = 0; c < 9; ++c)
    sheet.text(0, c, plat::xls::utf16FromGbk(titles[static_cast<std::size_t>(c)]), title);
  for (int c = 1; c <= 6; ++c) sheet.setColWidth(c, 4000);
  sheet.setColWidth(7, 3000);
  sheet.setColWidth(8, 3000);

  int row = 1;
  for (const PeakResult& p : peaks) {
    // Row 0 holds the titles, so one peak fewer than maxRows fits. ExportResultXls refuses longer
    // lists beforehand; this stops a direct call at the sheet's end.
    if (row >= plat::xls::maxRows) break;
    sheet.number(row, 0, row, integer);
    sheet.text(row, 1, plat::xls::utf16FromGbk(p.name()), text);
    sheet.number(row, 2, p.fRetTime, time);
    sheet.number(row, 3, p.fHalfWidth, time);
    // The cell gets the unrounded number and the style sets the decimals shown: one here, where
    // the text file prints four.
    sheet.number(row, 4, p.fHeight * 1000.0f, tenth);
    sheet.number(row, 5, p.fArea * 60000.0f, tenth);
    sheet.number(row, 6, p.fAreaPct, fraction);
    sheet.number(row, 7, p.fContent, fraction);
    sheet.text(row, 8, plat::xls::utf16FromGbk(p.type()), text);
    ++row;
  }
}

bool ExportResultXls(const std::string& path, std::string_view sheetName,
                     std::string_view headerLine, const std::vector<PeakResult>& peaks) {
  // A sheet holds 65536 rows, the title row included: a longer list is refused, not cut.
  if (peaks.size() >= static_cast<std::size_t>(plat::xls::maxRows)) return false;
  plat::xls::Workbook book;
  buildResultWorkbook(book, sheetName, headerLine, peaks);
  return book.save(path);
}

}  // namespace kv
