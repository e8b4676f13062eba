#pragma once
// The object a drawing tool creates: a shape, a free text, the user text or a data block, made
// at a point with no size and filled from the report view's data. Data blocks placed in a
// template or an untitled report are placeholders.
#include <cstdint>
#include <memory>

#include "plat/core/gbk.h"
#include "report/draw_obj.h"
#include "results/report_data.h"

namespace kv {

// The kinds of the drawing tools (the report toolbar's buttons, in order).
namespace tool_kind {
constexpr int Select = 0, Line = 1, Rectangle = 2, RoundRectangle = 3, Label = 7, SampleInfo = 8,
              Instrument = 9, Chromatogram = 10, Results = 11, Experiment = 12, Components = 13,
              Integration = 14, Quantitation = 15, Performance = 16, UserText = 17, GasHeat = 18;
// Data blocks: one of each per report from the tools.
inline bool isDataBlock(int kind) { return kind >= SampleInfo && kind <= GasHeat; }
}  // namespace tool_kind

// What the view offers the tools to fill new objects with.
struct ToolObjectData {
  const ReportData* data = nullptr;
  plat::gbk unit;              // signal unit
  plat::gbk userText;          // the report's user text
  std::int32_t namedOnly = 0;  // result rows: only named peaks
  std::int32_t groupsIntoTotal = 0;
};

// None for a kind without a tool (the select tool, 4 to 6, 19 and above).
std::unique_ptr<CDrawObj> makeToolObject(int kind, RptPoint at, bool placeholder,
                                         const ToolObjectData& from);

}  // namespace kv
