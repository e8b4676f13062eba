/*
 * Turns a computed report layout into drawing objects and appends them to a document.
 * createDefaultReport gathers page size, orientation, user text and settings into the layout
 * input, lets layoutDefaultReport place the blocks, and then has makeReportBlock build an object
 * for each of them. Rectangles, page splits and curve indexes come from the layout alone, so the
 * same data, settings and document must serve both steps. Otherwise an object's rows no longer fit
 * the room reserved for it.
 */
#include "report/default_report.h"

#include <algorithm>
#include <memory>

#include "report/draw_adjust_curve.h"
#include "report/draw_ar.h"
#include "report/draw_info.h"
#include "report/draw_inst_info.h"
#include "report/draw_param_blocks.h"
#include "report/draw_perform.h"
#include "report/draw_rpt_pic.h"
#include "report/draw_shapes.h"
#include "report/draw_zf_info.h"

namespace kv {

namespace {

// "ReportPictureShow" bits the report objects take.
constexpr std::uint32_t kNamedOnly = 1u << 4, kGroupsInTotal = 1u << 6;

// Serves the kinds whose object needs nothing but one record, handed over through SetRecord.
template <typename T, typename R>
std::unique_ptr<T> block(const LayoutBlock& b, const R& record) {
  auto o = std::make_unique<T>(b.rect, 0);
  o->SetRecord(record);
  return o;
}

// A table's pages: the page size and how its rows spread over them.
template <typename T>
std::unique_ptr<T> paged(std::unique_ptr<T> o, const LayoutBlock& b, const CDrawRptDoc& doc) {
  // The split was computed from this same page height, so the document's page size must not change
  // between layout and this call.
  o->SetPageSize(doc.GetPageSize().cx, doc.GetPageSize().cy);
  o->SetPageLayout(b.table.firstRows, b.table.pages, b.table.firstPage);
  return o;
}

}  // namespace

// Every ReportBlock value has a case that returns, so the null at the end is reached only by a
// value outside the enum. The caller skips a null result.
std::unique_ptr<CDrawObj> makeReportBlock(const LayoutBlock& b, const CDrawRptDoc& doc,
                                          const ReportData& data, const ReportOptions& options,
                                          const ReportSettings& settings) {
  switch (b.kind) {
    case ReportBlock::UserText: {
      auto o = std::make_unique<CDrawUD>(b.rect);
      o->SetContent(doc.GetUserText());
      return o;
    }
    case ReportBlock::Chromatogram: {
      auto o = std::make_unique<CDrawRptPic>(b.rect, 0);
      o->SetRanges(options.xMin, options.xMax, options.yMin, options.yMax);
      o->SetYOffset(options.zeroFlag, options.zeroOffset);
      // Without a scan the object keeps its own initial scan range.
      if (options.scan) o->SetScanRange(options.scanStart, options.scanEnd, options.scanStep);
      o->SetUnit(options.unit);
      o->SetSamples(data.samples, data.samplePeriod);
      o->SetPeaks(data.peaks);
      o->SetBaselines(data.baseLines, data.dropLines);
      o->SetOptions(std::int32_t(settings.pictureShow), std::int32_t(settings.note));
      return o;
    }
    case ReportBlock::Results: {
      auto o = std::make_unique<CDrawAR>(b.rect, 0);
      o->SetSignalUnit(options.unit);
      // The named-only bit must be the one defaultLayoutInput passes on, because shownRowCount
      // sized this table with it.
      o->SetRowOptions((settings.pictureShow & kNamedOnly) ? 1 : 0,
                       (settings.pictureShow & kGroupsInTotal) ? 1 : 0);
      o->SetResultLists(data.peaks, data.groups);
      // Clamping comes before the narrowing to a byte: 300 becomes 255 instead of wrapping to 44,
      // and -1 becomes 0 instead of 255.
      o->SetQuantMethod(std::uint8_t(std::clamp(data.sampleInfo.quantMethod, 0, 255)));
      // The mask keeps the low 15 bits, so the 16-bit value cannot turn negative: 0xFFFF arrives
      // as 32767, not -1.
      o->SetColumns(data.quantitation.concUnit, std::int16_t(settings.arShow & 0x7FFF));
      if (options.scan) o->SetScanMode(data.samplePeriod, options.scanEnd, options.scanStep);
      return paged(std::move(o), b, doc);
    }
    case ReportBlock::Components: {
      auto o = std::make_unique<CDrawZFInfo>(b.rect, 0);
      o->SetComponents(data.components);
      return paged(std::move(o), b, doc);
    }
    case ReportBlock::Performance: {
      auto o = std::make_unique<CDrawPerform>(b.rect, 0);
      o->SetNamedOnly((settings.pictureShow & kNamedOnly) ? 1 : 0);
      o->SetResults(data.peaks, std::int16_t(settings.pfShow & 0x7FFF));
      return paged(std::move(o), b, doc);
    }
    case ReportBlock::Experiment:
      return block<CDrawExpIntr>(b, data.experiment);
    case ReportBlock::Integration:
      return block<CDrawJFInfo>(b, data.integration);
    case ReportBlock::Quantitation:
      return block<CDrawDLInfo>(b, data.quantitation);
    case ReportBlock::SampleInfo: {
      auto o = std::make_unique<CDrawInfo>(b.rect, 0);
      o->SetData(data.sampleInfo, std::int32_t(settings.infoShow));
      return o;
    }
    case ReportBlock::Instrument: {
      auto o = std::make_unique<CDrawInstInfo>(b.rect, 0);
      o->SetData(data.instrument);
      return o;
    }
    case ReportBlock::CalibrationCurve: {
      const AdjustCurveData& cal = data.curves;
      // The index and the lookup hold because the layout places a curve block only for a name that
      // has a curve with points. With other data at() throws.
      const plat::gbk& name = cal.names.at(b.curve);
      const CurveEntry& curve = cal.curves.at(name);
      auto o = std::make_unique<CDrawAdjustCurve>(b.rect, 0);
      o->SetComponentName(name);
      // The fit values travel with each point, as AddPoint is what takes them.
      for (const CurvePoint& p : curve.points)
        o->AddPoint(p.x, p.y, curve.slope, curve.intercept, curve.determination);
      o->SetCalibration(cal.quantMethod, 1, cal.responseBasis, cal.reserved);
      o->SetConcUnit(cal.concUnit);
      return o;
    }
  }
  return nullptr;
}

DefaultLayoutInput defaultLayoutInput(const CDrawRptDoc& doc, const ReportSettings& settings) {
  DefaultLayoutInput in;
  in.pageWidth = doc.GetPageSize().cx;
  in.pageHeight = doc.GetPageSize().cy;
  // Any orientation other than 1 is laid out as landscape, with margins of 40 instead of 20. A
  // portrait page 827 wide gives blocks of 780: 827 - 40 = 787, rounded down to tens.
  in.portrait = doc.GetOrientation() == 1;
  in.show = settings.show;
  in.udPosition = settings.udShow;
  in.namedOnly = (settings.pictureShow & kNamedOnly) != 0;
  // The layout reserves height by the line count of this text, while makeReportBlock reads the
  // text from the document again, so it must stay unchanged in between.
  in.userText = doc.GetUserText();
  return in;
}

// Page size, orientation and user text must be set on the document beforehand. addPage runs during
// the layout, before any of the new objects has been appended.
DefaultLayout createDefaultReport(CDrawRptDoc& doc, const ReportData& data,
                                  const ReportOptions& options, const ReportSettings& settings,
                                  const std::function<void()>& addPage) {
  DefaultLayout layout = layoutDefaultReport(data, defaultLayoutInput(doc, settings), addPage);
  for (const LayoutBlock& b : layout.blocks)
    if (std::unique_ptr<CDrawObj> o = makeReportBlock(b, doc, data, options, settings))
      doc.AddObject(std::move(o));
  return layout;
}

}  // namespace kv
