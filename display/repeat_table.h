#pragma once
// The texts of the overlay's lists and reports, widget-free: the file list rows, the
// repeatability statistics (list and printed report), the detail of one group, the text
// export, and how the printed report spreads its rows over pages.
//
// Cells are UTF-8 display texts; the export is the file's bytes (GBK, CR LF).
#include <array>
#include <string>
#include <vector>

#include "display/overlay_records.h"

namespace kv {

// The colours of the file list's positions 1 to 12 (COLORREF 0x00BBGGRR).
inline constexpr std::array<COLORREF, kMaxOverlayCurves> kOverlayColours = {
    0x8080FF, 0x404080, 0x00FF00, 0xFF00FF, 0x408000, 0xFF8080,
    0x008080, 0xFF8000, 0x0080FF, 0x004040, 0x008000, 0x8000FF};

// File list: number (1-based), file name, injection time, X offset [s], Y offset; an offset
// of 0 reads "0".
std::array<std::string, 5> fileListCells(const CurveInfo& c, int position);
std::vector<std::string> fileListCaptions();

// Statistics row k (0-based) as the list and the printed report show it: a generated group
// name, a content of -1 (no content) and an RSD without a value are empty cells.
std::vector<std::string> statisticsCells(const RepeatRow& r, int k);
std::vector<std::string> statisticsCaptions();

// One row per curve: its file, then the retention time, area and height of its peak in the
// group of statistics row m (1-based; 0 or a row without a group leaves them empty).
std::vector<std::array<std::string, 4>> detailCells(const std::vector<CurveInfo>& curves,
                                                    const std::vector<RepeatRow>& rows,
                                                    const GroupMap& groups, int m);
std::vector<std::string> detailCaptions();

// The statistics as a text file: the captions each followed by a tab, then one line per row.
// Every value is written (a content of -1 too); a generated name and an RSD without a value
// are empty fields.
std::string repeatExportText(const std::vector<RepeatRow>& rows);
// Writes the export to a new file built beside the target; false (an old file stays) when it
// could not be written.
bool writeRepeatExport(const std::string& path, const std::vector<RepeatRow>& rows);

// The printed report: 22 rows on the first page, 47 on each further one.
int repeatPageCount(int rows);
struct PageRows {
  int first = 0;  // first row on the page
  int count = 0;  // rows on the page
  int lines = 0;  // table lines drawn (an empty table has 10)
};
PageRows repeatRowsOnPage(int rows, int page);

}  // namespace kv
