/*
 * Formats curve descriptors and repeatability results into cells, export text and page ranges.
 * rowFields is the common source of a statistics row: it builds GBK fields, which statisticsCells
 * converts to UTF-8 for display and repeatExportText writes as they are. detailCells joins a
 * selected row to its peaks through the group name, and the two paging functions share the same
 * page sizes, so they must change together.
 */
#include "display/repeat_table.h"

#include <algorithm>
#include <cmath>

#include "data/float_math.h"
#include "display/repeatability.h"
#include "display/texts.h"
#include "plat/core/files.h"
#include "plat/core/format.h"
#include "plat/core/strings.h"

namespace kv {

namespace {

constexpr int kFirstPageRows = 22, kPageRows = 47;

std::string utf8(std::string_view gbk) { return plat::gbkToUtf8(gbk); }

std::vector<std::string> captions(plat::TextId id) { return plat::splitBar(plat::text(id)); }

std::string offset(float v) { return FloatEqual(v, 0.0f) ? "0" : plat::fmt("%.1f", v); }

// An RSD without a value (a zero mean) stays empty.
std::string rsd(const char* format, float v) {
  // Infinity is left empty as well as NaN.
  return std::isfinite(v) ? plat::fmt(format, v) : std::string();
}

// Generated names only serve to key the groups, so the reader sees an empty name instead.
plat::gbk shownName(const RepeatRow& r) {
  const plat::gbk name = r.name();
  return isGeneratedName(name) ? plat::gbk() : name;
}

int count(const RepeatRow& r) { return toIntSat(r.fCount); }

// The eleven fields of statistics row k (GBK). The list (and the printed report) leaves a
// content of -1 (no content) empty; the export writes every value.
std::vector<std::string> rowFields(const RepeatRow& r, int k, bool listRule) {
  auto contentField = [&](const char* format, float v) {
    if (listRule && FloatEqual(v, -1.0f)) return std::string();
    return rsd(format, v);  // a value without one (NaN) stays empty too
  };
  // The order of the fields has to match the captions, which come from one text split at its bars.
  // Area and height use the same factors as in detailCells, so both tables show the same units.
  return {plat::fmt("%d", k + 1),
          shownName(r),
          plat::fmt("%.3f", r.fMeanTime),
          rsd("%.3f", r.fTimeRsd),
          plat::fmt("%.1f", r.fMeanArea * 60000.0f),
          rsd("%.4f", r.fAreaRsd),
          plat::fmt("%.1f", r.fMeanHeight * 1000.0f),
          rsd("%.4f", r.fHeightRsd),
          contentField("%.4f", r.fMeanContent),
          contentField("%.4f", r.fContentRsd),
          plat::fmt("%d", count(r))};
}

}  // namespace

std::array<std::string, 5> fileListCells(const CurveInfo& c, int position) {
  const plat::SysTime& t = c.stInjectTime;
  return {plat::fmt("%d", position), utf8(c.file()),
          plat::fmt("%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                    t.second),
          offset(c.fXOffset), offset(c.fYOffset)};
}

std::vector<std::string> fileListCaptions() { return captions(txt::display::overlayFileColumns); }

std::vector<std::string> statisticsCells(const RepeatRow& r, int k) {
  std::vector<std::string> cells = rowFields(r, k, true);
  for (std::string& c : cells) c = utf8(c);
  return cells;
}

std::vector<std::string> statisticsCaptions() {
  return captions(txt::display::repeatStatisticsColumns);
}

std::vector<std::array<std::string, 4>> detailCells(const std::vector<CurveInfo>& curves,
                                                    const std::vector<RepeatRow>& rows,
                                                    const GroupMap& groups, int m) {
  std::vector<std::array<std::string, 4>> out;
  out.reserve(curves.size());
  // Every curve gets its row first, so a curve without a peak in the group still shows its file,
  // and a sample's nCurve can serve directly as the row index.
  for (const CurveInfo& c : curves) out.push_back({utf8(c.file()), {}, {}, {}});
  if (m < 1 || m > static_cast<int>(rows.size())) return out;
  const auto g = groups.find(rows[static_cast<std::size_t>(m) - 1].name());
  if (g == groups.end()) return out;
  for (const GroupSample& s : g->second) {
    // The groups and the curve list arrive separately; a sample whose curve number does not fit
    // this list is passed over.
    if (s.nCurve < 0 || s.nCurve >= static_cast<int>(out.size())) continue;
    auto& row = out[static_cast<std::size_t>(s.nCurve)];
    row[1] = plat::fmt("%.3f", s.fTime);
    row[2] = plat::fmt("%.1f", s.fArea * 60000.0f);
    row[3] = plat::fmt("%.1f", s.fHeight * 1000.0f);
  }
  return out;
}

std::vector<std::string> detailCaptions() { return captions(txt::display::repeatDetailColumns); }

std::string repeatExportText(const std::vector<RepeatRow>& rows) {
  std::string out;
  for (const std::string& c : statisticsCaptions()) out += plat::utf8ToGbk(c) + "\t";
  out += "\r\n";
  for (std::size_t k = 0; k < rows.size(); ++k) {
    // The last field gets a tab too, so each line ends with a tab before its CR LF, like the
    // caption line.
    for (const std::string& f : rowFields(rows[k], static_cast<int>(k), false)) out += f + "\t";
    out += "\r\n";
  }
  return out;
}

bool writeRepeatExport(const std::string& path, const std::vector<RepeatRow>& rows) {
  return plat::fs::writeFileAtomic(path, repeatExportText(rows));
}

int repeatPageCount(int rows) {
  if (rows <= kFirstPageRows) return 1;
  // Rounds the rows left after page 1 up to whole pages: 23 rows give 1 + 47 / 47 = 2 pages, 69
  // give 1 + 93 / 47 = 2, and 70 give 1 + 94 / 47 = 3.
  return 1 + (rows - kFirstPageRows + kPageRows - 1) / kPageRows;
}

PageRows repeatRowsOnPage(int rows, int page) {
  if (rows <= 0) return {0, 0, 10};
  PageRows p;
  if (page <= 1) {
    p.count = std::min(rows, kFirstPageRows);
  } else {
    // Page 2 starts at row 22 and page 3 at row 69, counted from 0.
    p.first = (page - 2) * kPageRows + kFirstPageRows;
    // With 30 rows, page 2 holds 8; page 3 would come to -39, which the clamp turns into 0.
    p.count = std::clamp(rows - p.first, 0, kPageRows);
  }
  p.lines = p.count;
  return p;
}

}  // namespace kv
