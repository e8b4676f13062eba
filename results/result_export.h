#pragma once
// The two exports of a peak table: a text file of fixed 127-character lines (GBK, CR LF) and an
// Excel 97-2003 workbook. Both write one row per peak in list order under a title row taken
// from the result list's header line (tab-terminated titles in display order).
#include <string>
#include <string_view>
#include <vector>

#include "data/peak_records.h"
#include "plat/core/gbk.h"
#include "plat/core/xls.h"

namespace kv {

inline constexpr std::size_t kResultLineWidth = 127;
// Where each of the nine columns starts in a text line.
inline constexpr std::size_t kResultTextColumns[9] = {0, 6, 22, 36, 50, 64, 80, 94, 110};

// The nine exported titles: the first nine tab-terminated pieces of the header line (missing
// ones empty).
std::vector<plat::gbk> exportTitles(std::string_view headerLine);

// The nine texts of a peak row: number (from 1), name, retention time, half width, height x 1000,
// area x 60000, area percent, content, type.
std::vector<plat::gbk> resultTextFields(const PeakResult& peak, int number);

// One line of 127 characters (without CR LF): each text is printed at its column followed by a
// blank. A text longer than its column runs on until the next column's print overwrites it; the
// line is cut at 127 characters. A double-byte character that an overwrite or the cut would
// split is replaced by blanks, so the line never holds half a character.
plat::gbk resultTextLine(const std::vector<plat::gbk>& fields);

// The whole text file: the title line, then one line per peak, each followed by CR LF.
std::string resultTextBytes(std::string_view headerLine, const std::vector<PeakResult>& peaks);

// Base name and folder of a chromatogram's exports: the document path split at its last
// separator, the name cut before its last '.'; a result folder, when set, replaces the folder.
// A path without a separator is taken whole as the name.
struct ExportTarget {
  std::string name;
  std::string folder;
};
ExportTarget exportTargetOf(std::string_view documentPath, std::string_view resultFolder);

// Path of the automatic text export: folder + separator + name + ".txt"; a separator is added
// only when the folder is not empty and does not already end in '/' or '\'.
std::string resultTextPath(std::string_view folder, std::string_view name);

// Writes the text file (built beside the target and renamed over it). False when it cannot be
// written; an earlier file of that name is then unchanged.
bool writeResultText(const std::string& path, std::string_view headerLine,
                     const std::vector<PeakResult>& peaks);

// The workbook: one sheet named `sheetName` (GBK), the titles in row 0 (bold, centred), one row
// per peak with the column formats "0", "@", "0.000", "0.000", "0.0", "0.0", "0.0000",
// "0.0000", "@"; column widths 4000 for columns 1..6 and 3000 for 7 and 8.
void buildResultWorkbook(plat::xls::Workbook& book, std::string_view sheetName,
                         std::string_view headerLine, const std::vector<PeakResult>& peaks);
// Builds and saves the workbook (temporary file renamed over the target); false on failure and
// for a list longer than a sheet holds.
bool ExportResultXls(const std::string& path, std::string_view sheetName,
                     std::string_view headerLine, const std::vector<PeakResult>& peaks);

}  // namespace kv
