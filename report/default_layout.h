#pragma once
// The default report layout: where each block of a report goes when no report template is
// used. Blocks stand one below the other in a fixed order, each switched on by a bit of
// "ReportShow"; blocks that do not fit move to the next page and tables continue over as many
// pages as they need. All positions are page units (1/100 inch, y downwards, page k from 1
// spanning (k - 1) x H to k x H).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "plat/core/gbk.h"
#include "report/geometry.h"
#include "results/report_data.h"

namespace kv {

// The report blocks, in layout order. User text appears either first or last.
enum class ReportBlock {
  UserText,
  SampleInfo,
  Experiment,
  Instrument,
  Chromatogram,
  Results,
  Components,
  Integration,
  Quantitation,
  Performance,
  CalibrationCurve,
};

// "ReportShow" bits of the blocks.
namespace show_bit {
constexpr std::uint32_t SampleInfo = 1u << 0, Instrument = 1u << 1, Chromatogram = 1u << 2,
                        Results = 1u << 3, Performance = 1u << 4, Components = 1u << 5,
                        Integration = 1u << 6, Quantitation = 1u << 7, Experiment = 1u << 8,
                        Header = 1u << 9, Footer = 1u << 10, UserText = 1u << 12,
                        CalibrationCurves = 1u << 13;
}  // namespace show_bit

// How a table is spread over pages: rows on its first page, pages it takes, and the page it
// starts on (from 1).
struct TablePages {
  int firstRows = 0;
  int pages = 1;
  int firstPage = 1;
  bool operator==(const TablePages&) const = default;
};

struct LayoutBlock {
  ReportBlock kind;
  RptRect rect;           // page units
  TablePages table;       // tables only
  std::size_t curve = 0;  // calibration curves: index into the component names
};

struct DefaultLayoutInput {
  int pageWidth = 827;
  int pageHeight = 1169;
  bool portrait = true;
  std::uint32_t show = 0;        // "ReportShow"
  std::uint32_t udPosition = 0;  // "ReportUDShow": 0 user text first, 1 last
  bool namedOnly = false;        // result rows: only named peaks
  plat::gbk userText;            // the report's user-defined text (CR LF lines)
};

struct DefaultLayout {
  std::vector<LayoutBlock> blocks;
  int pageCount = 1;
};

// Lays the report of `data` out. addPage runs once for every page added after the first
// (the view follows the page count as the layout goes).
DefaultLayout layoutDefaultReport(const ReportData& data, const DefaultLayoutInput& in,
                                  const std::function<void()>& addPage = {});

// Rows of the result and performance tables: the groups and the shown peaks.
int shownRowCount(const ReportData& data, bool namedOnly);
// Rows of a text that wraps every `rowWidth` of what `measure` gives: the larger of the whole
// text's rows and the sum of its lines' rows (one more row for every line break).
int wrappedRowCount(std::string_view text, int rowWidth,
                    const std::function<int(std::string_view)>& measure);
// Height of the experiment summary block: 20 per row, a row per 80 bytes of each of its lines.
int experimentHeight(const ExpIntrRecord& r);
// Left margin and block width of a page.
int layoutMargin(bool portrait);
int layoutWidth(int pageWidth, bool portrait);

}  // namespace kv
