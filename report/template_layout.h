#pragma once
// Reports laid out from a report template (".pan"): every template object stands for a block
// (a data placeholder, a shape or a free text) at its horizontal place and size. The blocks
// follow one another in the template's top-to-bottom order; each starts where the previous one
// ended plus the gap that followed it in the template, and tables grow to their rows and
// continue over pages. All positions are page units.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plat/core/gbk.h"
#include "report/default_layout.h"
#include "report/geometry.h"
#include "report/report_doc.h"
#include "report/report_options.h"
#include "report/report_settings.h"
#include "results/report_data.h"

namespace kv {

// One template object's stored position and the space to leave after its block: the stored
// bottom of the next object in layout order minus this object's stored top (0 for the last).
struct RptObjRect {
  RptRect rect;
  std::int32_t gap = 0;
  bool operator==(const RptObjRect&) const = default;
};

// Kinds of template objects (the drawing tools' kinds); 0 and anything unlisted makes no block.
namespace template_kind {
constexpr int Line = 1, Rectangle = 2, RoundRectangle = 3, Text = 7, SampleInfo = 8, Instrument = 9,
              Chromatogram = 10, Results = 11, Experiment = 12, Components = 13, Integration = 14,
              Quantitation = 15, Performance = 16, UserText = 17, GasHeat = 18;
}  // namespace template_kind

// What a template holds for the layout. Layout codes name its objects: a data object's code
// is its kind (one each: a second one of the same class takes over the rectangle), the n-th
// free text 48 + n, the n-th line 80 + n, rectangle 112 + n and other shape 144 + n, at most
// 20 of each; the rest get a code of no kind.
struct TemplateLayoutMaps {
  std::map<int, RptObjRect> rects;  // code -> position and gap
  // (stored bottom, position in the object list) -> code; ascending keys give the layout order.
  // Objects sharing a bottom (side by side) each keep their entry.
  std::map<std::pair<std::int32_t, int>, int> order;
  std::map<int, plat::gbk> texts;  // free texts and the user text
  plat::gbk head, tail;            // the template's header and footer
};

TemplateLayoutMaps ReadTemplateLayout(const CDrawRptDoc& tpl);
// The template file read whole; none when it cannot be read or is no report template.
std::optional<TemplateLayoutMaps> ReadTemplateLayout(const std::string& path);
int GetTemplateKind(int code);
plat::gbk GetTemplateText(const TemplateLayoutMaps& maps, int code);

struct TemplateBlock {
  int kind = 0;
  RptRect rect;      // page units, normalised
  TablePages table;  // tables only
  plat::gbk text;    // free texts and the user text
};
struct TemplateLayout {
  std::vector<TemplateBlock> blocks;
  int pageCount = 1;
};

// Lays the report of `data` out on pages of `pageHeight`; addPage runs for every page added
// after the first. namedOnly: the result and performance tables show only named peaks.
TemplateLayout layoutTemplateReport(const TemplateLayoutMaps& maps, const ReportData& data,
                                    int pageHeight, bool namedOnly,
                                    const std::function<void()>& addPage = {});

// Lays the report out and appends one object per block to `doc`, filled with its data.
TemplateLayout createTemplateReport(CDrawRptDoc& doc, const TemplateLayoutMaps& maps,
                                    const ReportData& data, const ReportOptions& options,
                                    const ReportSettings& settings,
                                    const std::function<void()>& addPage);

}  // namespace kv
