/*
 * Builds the report object for one drawing tool's kind at a given point, then hands it the part of
 * the report data that it shows. Shapes, the free text and the user text need no placeholder flag;
 * the data blocks get one in their constructor and are filled by their setters straight
 * afterwards. The caller owns the result and has to place it in a report itself.
 */
#include "report/tool_objects.h"

#include <algorithm>

#include "report/draw_ar.h"
#include "report/draw_gas_heat.h"
#include "report/draw_info.h"
#include "report/draw_inst_info.h"
#include "report/draw_param_blocks.h"
#include "report/draw_perform.h"
#include "report/draw_rpt_pic.h"
#include "report/draw_shapes.h"
#include "report/draw_zf_info.h"

namespace kv {

namespace {

constexpr std::int16_t kAllResultColumns = 255, kAllPerformColumns = 63;

// One class draws all three shapes, so the kind has to be set after construction; the result goes
// out as the base type that makeToolObject returns.
std::unique_ptr<CDrawObj> shape(const RptRect& pos, CDrawRect::Shape s) {
  auto o = std::make_unique<CDrawRect>(pos);
  o->setShape(s);
  return o;
}

}  // namespace

std::unique_ptr<CDrawObj> makeToolObject(int kind, RptPoint at, bool placeholder,
                                         const ToolObjectData& from) {
  using namespace tool_kind;
  // Stands in when the caller has no report data, so that d is a valid reference in each case
  // below. It is static because d may refer to it for the whole call.
  static const ReportData none;
  const ReportData& d = from.data ? *from.data : none;
  // All edges meet in the point: at (120, 300) gives 120, 300, 120, 300, a rectangle of no width
  // and no height.
  const RptRect pos{at.x, at.y, at.x, at.y};
  const std::int32_t flag = placeholder ? 1 : 0;
  switch (kind) {
    case Line:
      return shape(pos, CDrawRect::Line);
    case Rectangle:
      return shape(pos, CDrawRect::Rectangle);
    case RoundRectangle:
      return shape(pos, CDrawRect::RoundRectangle);
    case Label:
      return std::make_unique<CDrawEdit>(pos);
    case UserText: {
      auto o = std::make_unique<CDrawUD>(pos);
      o->SetContent(from.userText);
      return o;
    }
    case SampleInfo: {
      auto o = std::make_unique<CDrawInfo>(pos, flag);
      o->SetData(d.sampleInfo, 0);
      return o;
    }
    case Instrument: {
      auto o = std::make_unique<CDrawInstInfo>(pos, flag);
      o->SetData(d.instrument);
      return o;
    }
    case Chromatogram: {
      auto o = std::make_unique<CDrawRptPic>(pos, flag);
      if (!placeholder) o->SetUnit(from.unit);
      o->SetSamples(d.samples, d.samplePeriod);
      o->SetPeaks(d.peaks);
      o->SetBaselines(d.baseLines, d.dropLines);
      return o;
    }
    case Results: {
      auto o = std::make_unique<CDrawAR>(pos, flag);
      o->SetRowOptions(from.namedOnly, from.groupsIntoTotal);
      o->SetResultLists(d.peaks, d.groups);
      // Clamped before narrowing, because the cast alone would wrap: 300 would turn into 44, while
      // the clamp gives 255, and -1 gives 0.
      o->SetQuantMethod(std::uint8_t(std::clamp(d.sampleInfo.quantMethod, 0, 255)));
      o->SetColumns(d.quantitation.concUnit, kAllResultColumns);
      o->SetSignalUnit(from.unit);
      return o;
    }
    case Experiment: {
      auto o = std::make_unique<CDrawExpIntr>(pos, flag);
      o->SetRecord(d.experiment);
      return o;
    }
    case Components: {
      auto o = std::make_unique<CDrawZFInfo>(pos, flag);
      o->SetComponents(d.components);
      return o;
    }
    case Integration: {
      auto o = std::make_unique<CDrawJFInfo>(pos, flag);
      o->SetRecord(d.integration);
      return o;
    }
    case Quantitation: {
      auto o = std::make_unique<CDrawDLInfo>(pos, flag);
      o->SetRecord(d.quantitation);
      return o;
    }
    case Performance: {
      auto o = std::make_unique<CDrawPerform>(pos, flag);
      o->SetNamedOnly(from.namedOnly);
      o->SetResults(d.peaks, kAllPerformColumns);
      return o;
    }
    case GasHeat:
      return std::make_unique<CDrawGasHeat>(pos, flag);
    default:
      // Callers must test for null before using the object.
      return nullptr;
  }
}

}  // namespace kv
