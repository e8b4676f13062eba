/*
 * Turns a template document into a report filled with data. ReadTemplateLayout reduces the
 * template's objects to codes, rectangles, texts and an order; Layout then walks that order and
 * stacks blocks downwards, giving tables and the experiment block the height their data needs and
 * adding pages as it goes. createTemplateReport builds an object for each resulting block and adds
 * it to the document. The codes link the two halves, so codeOf, GetTemplateKind and the switch in
 * Layout::run must agree.
 */
#include "report/template_layout.h"

#include <algorithm>

#include "plat/core/files.h"
#include "report/default_report.h"
#include "report/draw_ar.h"
#include "report/draw_gas_heat.h"
#include "report/draw_info.h"
#include "report/draw_inst_info.h"
#include "report/draw_param_blocks.h"
#include "report/draw_perform.h"
#include "report/draw_rpt_pic.h"
#include "report/draw_shapes.h"
#include "report/draw_zf_info.h"
#include "report/report_pages.h"

namespace kv {

namespace {

constexpr int kPerGroup = 20;
// The bases lie 32 apart while a group uses 20 codes, so base + 20 falls between groups: 48 + 20 =
// 68 is below 80.
constexpr int kTextBase = 48, kLineBase = 80, kRectBase = 112, kShapeBase = 144;
// These three equal kRowHeight, kTitleHeight and kPageMargin of the shared table layout; if one
// side changed alone, the heights computed here would no longer fit the tables drawn.
constexpr int kRow = 20;
constexpr int kTitle = 30;
constexpr int kBottomMargin = 100;
constexpr std::uint32_t kNamedOnly = 1u << 4;

// How many free texts and shapes of each group were met so far.
struct Counters {
  int texts = 0, lines = 0, rects = 0, shapes = 0;
};

// The n-th of a group gets base + n while n < 20; later ones a code of no kind.
int groupCode(int base, int& count) {
  const int n = count++;
  // The 21st text and all later ones get 68, which GetTemplateKind returns unchanged and run()
  // gives no block.
  return n < kPerGroup ? base + n : base + kPerGroup;
}

// A class is tested before its base class (the user text before the free text).
int codeOf(const CDrawObj& o, Counters& c) {
  using namespace template_kind;
  if (dynamic_cast<const CDrawInfo*>(&o)) return SampleInfo;
  if (dynamic_cast<const CDrawInstInfo*>(&o)) return Instrument;
  if (dynamic_cast<const CDrawRptPic*>(&o)) return Chromatogram;
  if (dynamic_cast<const CDrawAR*>(&o)) return Results;
  if (dynamic_cast<const CDrawExpIntr*>(&o)) return Experiment;
  if (dynamic_cast<const CDrawZFInfo*>(&o)) return Components;
  if (dynamic_cast<const CDrawJFInfo*>(&o)) return Integration;
  if (dynamic_cast<const CDrawDLInfo*>(&o)) return Quantitation;
  if (dynamic_cast<const CDrawPerform*>(&o)) return Performance;
  if (dynamic_cast<const CDrawUD*>(&o)) return UserText;
  if (dynamic_cast<const CDrawGasHeat*>(&o)) return GasHeat;
  if (dynamic_cast<const CDrawEdit*>(&o)) return groupCode(kTextBase, c.texts);
  if (auto* r = dynamic_cast<const CDrawRect*>(&o)) {
    if (r->IsLine()) return groupCode(kLineBase, c.lines);
    if (r->IsRectangle()) return groupCode(kRectBase, c.rects);
    return groupCode(kShapeBase, c.shapes);
  }
  return 0;  // the calibration curve: no block
}

bool inGroup(int code, int base) { return code >= base && code < base + kPerGroup; }

// Carries the running state of one layout: y_ is where the next block starts, page_ the page it is
// on, and pages_ the number of pages so far. It holds references to its arguments, which must
// outlive it, and run() may be called only once because it moves the result out.
class Layout {
 public:
  Layout(const TemplateLayoutMaps& maps, const ReportData& data, int pageHeight, bool namedOnly,
         const std::function<void()>& addPage)
      : maps_(maps), data_(data), H_(pageHeight), namedOnly_(namedOnly), addPage_(addPage) {}

  TemplateLayout run() {
    bool first = true;
    for (const auto& [key, code] : maps_.order) {
      auto it = maps_.rects.find(code);
      if (it == maps_.rects.end()) continue;
      const RptRect rect = it->second.rect.normalized();
      const int gap = it->second.gap;
      // Only the first block found keeps its template position; the others follow from the heights
      // and gaps before them.
      if (first) y_ = rect.top;
      first = false;
      const int w = rect.width(), h = rect.height();
      const int kind = GetTemplateKind(code);
      if (IsBeyondPage(y_, page_, H_)) addPageOnly(true);
      const int x = rect.left;
      using namespace template_kind;
      switch (kind) {
        case Results:
        case Performance:
          // The last two arguments are header lines and data rows: two header lines here, one for
          // the component table.
          table(kind, x, w, h, gap, 2, shownRowCount(data_, namedOnly_));
          break;
        case Components:
          table(kind, x, w, h, gap, 1, int(data_.components.size()));
          break;
        case Experiment: {
          const int h2 = experimentHeight(data_.experiment);
          // The callback leaves page_ alone because page_ itself is handed to EnsureRoom.
          EnsureRoom(y_, h2, page_, H_, [this] { addPageOnly(false); });
          place(kind, x, w, h2, GetTemplateText(maps_, code));
          y_ += h2 + gap;
          break;
        }
        case UserText:
        case SampleInfo:
        case Instrument:
        case Chromatogram:
        case Integration:
        case Quantitation:
        case Text:
        case Line:
        case Rectangle:
        case RoundRectangle:
          place(kind, x, w, h, GetTemplateText(maps_, code));
          y_ += h + gap;
          break;
        default:
          break;  // no block: the gas and heat block, the calibration curve, surplus objects
      }
    }
    out_.pageCount = pages_;
    return std::move(out_);
  }

 private:
  // advance is true when this class must step page_ itself; it is false where the split or room
  // check was given page_, or where pages are only being counted.
  void addPageOnly(bool advance) {
    ++pages_;
    if (advance) ++page_;
    if (addPage_) addPage_();
  }

  // The reference points into the block list and is valid only until the next block is added, so
  // table() fills in its split at once.
  TemplateBlock& place(int kind, int x, int w, int h, plat::gbk text) {
    out_.blocks.push_back({kind, RptRect{x, y_, x + w, y_ + h}, {}, std::move(text)});
    return out_.blocks.back();
  }

  // A table takes its rows' height (the template rectangle's rows when it has none) and
  // continues over pages; the space it leaves is at least its template rectangle's height.
  void table(int kind, int x, int w, int h, int gap, int r, int k) {
    int n = k;
    // With no data rows, a template rectangle 150 high and two header lines give (150 - 30) / 20 -
    // 2 = 4 empty rows.
    if (n == 0) n = std::max(0, (h - kTitle) / kRow - r);
    int H = (n + r) * kRow + kTitle;
    int firstPage = page_;
    // The split counts from the header's top, below the title; the title height comes off again
    // afterwards because the split may have moved top to another page.
    int top = y_ + kTitle;
    const TableSplit split =
        SplitTableRows(top, page_, n, r, true, H_, [this] { addPageOnly(false); });
    top -= kTitle;
    if (split.pages > 1) {
      for (int i = 0; i < split.pages - 1; ++i) addPageOnly(false);
      // Rows left for the last page, after the first page and the full pages between.
      const int rest = k - split.firstPageRows - (split.pages - 2) * split.rowsPerPage;
      // Height from the table's top to the end of its rows on the last page. For page height 1000,
      // top 500, two pages, two header lines and 14 rows left, that is 1000 + 16 * 20 + 100 - 500
      // = 920.
      H = (pages_ - 1) * H_ + (r + rest) * kRow + kBottomMargin - top;
    }
    H = std::max(H, 0);
    // Two pages begun on page 1 should end on page 2; if page_ stands at 3, the table started one
    // page later than where the split began.
    if (firstPage + split.pages == page_) ++firstPage;
    y_ = top;
    place(kind, x, w, H, {}).table = {split.firstPageRows, split.pages, firstPage};
    y_ = top + std::max(H, h) + gap;
  }

  const TemplateLayoutMaps& maps_;
  const ReportData& data_;
  const int H_;
  const bool namedOnly_;
  const std::function<void()>& addPage_;
  TemplateLayout out_;
  int y_ = 0;
  int page_ = 1;
  int pages_ = 1;
};

ReportBlock blockOf(int kind) {
  using namespace template_kind;
  switch (kind) {
    case SampleInfo:
      return ReportBlock::SampleInfo;
    case Instrument:
      return ReportBlock::Instrument;
    case Chromatogram:
      return ReportBlock::Chromatogram;
    case Results:
      return ReportBlock::Results;
    case Experiment:
      return ReportBlock::Experiment;
    case Components:
      return ReportBlock::Components;
    case Integration:
      return ReportBlock::Integration;
    case Quantitation:
      return ReportBlock::Quantitation;
    // Reached only for Performance, since makeObject handles texts and shapes itself. A new kind
    // placed by run() needs its own case, or it would appear as a performance table.
    default:
      return ReportBlock::Performance;
  }
}

std::unique_ptr<CDrawObj> makeObject(const TemplateBlock& b, const CDrawRptDoc& doc,
                                     const ReportData& data, const ReportOptions& options,
                                     const ReportSettings& settings) {
  using namespace template_kind;
  switch (b.kind) {
    case UserText: {
      auto o = std::make_unique<CDrawUD>(b.rect);
      o->SetContent(b.text);
      return o;
    }
    case Text: {
      auto o = std::make_unique<CDrawEdit>(b.rect);
      o->SetContent(b.text);
      return o;
    }
    case Line:
    case Rectangle:
    case RoundRectangle: {
      auto o = std::make_unique<CDrawRect>(b.rect);
      // The shape number is the kind less one, so the values of these three kinds cannot be
      // renumbered freely.
      o->SetShape(b.kind - 1);
      return o;
    }
    default:
      return makeReportBlock(LayoutBlock{blockOf(b.kind), b.rect, b.table, 0}, doc, data, options,
                             settings);
  }
}

}  // namespace

TemplateLayoutMaps ReadTemplateLayout(const CDrawRptDoc& tpl) {
  TemplateLayoutMaps m;
  m.head = tpl.head();
  m.tail = tpl.tail();
  Counters counters;
  int position = 0;
  for (const auto& o : tpl.objects()) {
    const RptRect rect = o->GetPosition();
    const int code = codeOf(*o, counters);
    if (code == template_kind::UserText || inGroup(code, kTextBase))
      m.texts[code] = static_cast<const CDrawEdit&>(*o).GetContent();
    m.rects[code] = {rect, 0};
    // The position keeps objects with equal bottom values apart, in document order; without it the
    // later one would replace the earlier.
    m.order[{rect.bottom, position++}] = code;
  }
  for (auto it = m.order.begin(); it != m.order.end(); ++it) {
    const auto next = std::next(it);
    // The last entry has no successor, so its gap stays 0.
    if (next == m.order.end()) break;
    auto r = m.rects.find(it->second);
    if (r != m.rects.end()) r->second.gap = next->first.first - r->second.rect.top;
  }
  return m;
}

// A missing path, a directory, an unreadable file and a malformed archive all give nullopt;
// exceptions other than ArchiveError reach the caller.
std::optional<TemplateLayoutMaps> ReadTemplateLayout(const std::string& path) {
  if (!plat::fs::exists(path) || plat::fs::isDirectory(path)) return std::nullopt;
  const std::optional<std::string> bytes = plat::fs::readFile(path);
  if (!bytes) return std::nullopt;
  CDrawRptDoc tpl;
  try {
    tpl.loadBytes(*bytes);
  } catch (const plat::ArchiveError&) {
    return std::nullopt;
  }
  return ReadTemplateLayout(tpl);
}

// Codes below 48 are kinds already; 50, for example, becomes Text.
int GetTemplateKind(int code) {
  if (code < kTextBase) return code;
  if (inGroup(code, kTextBase)) return template_kind::Text;
  if (inGroup(code, kLineBase)) return template_kind::Line;
  if (inGroup(code, kRectBase)) return template_kind::Rectangle;
  if (inGroup(code, kShapeBase)) return template_kind::RoundRectangle;
  return code;
}

plat::gbk GetTemplateText(const TemplateLayoutMaps& maps, int code) {
  auto it = maps.texts.find(code);
  return it == maps.texts.end() ? plat::gbk() : it->second;
}

TemplateLayout layoutTemplateReport(const TemplateLayoutMaps& maps, const ReportData& data,
                                    int pageHeight, bool namedOnly,
                                    const std::function<void()>& addPage) {
  return Layout(maps, data, pageHeight, namedOnly, addPage).run();
}

TemplateLayout createTemplateReport(CDrawRptDoc& doc, const TemplateLayoutMaps& maps,
                                    const ReportData& data, const ReportOptions& options,
                                    const ReportSettings& settings,
                                    const std::function<void()>& addPage) {
  // The whole layout is done first, so addPage has been called for every new page before the first
  // object is added.
  TemplateLayout layout = layoutTemplateReport(maps, data, doc.GetPageSize().cy,
                                               (settings.pictureShow & kNamedOnly) != 0, addPage);
  for (const TemplateBlock& b : layout.blocks)
    if (std::unique_ptr<CDrawObj> o = makeObject(b, doc, data, options, settings))
      doc.AddObject(std::move(o));
  return layout;
}

}  // namespace kv
