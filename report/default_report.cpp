#include "report/default_report.h"

#include <memory>

#include "report/draw_rpt_pic.h"
#include "report/draw_shapes.h"

namespace kv {

namespace {

// "ReportPictureShow" bits the report objects take.
constexpr std::uint32_t kNamedOnly = 1u << 4;

std::unique_ptr<CDrawObj> makeBlock(const LayoutBlock& b, const CDrawRptDoc& doc,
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
      if (options.scan) o->SetScanRange(options.scanStart, options.scanEnd, options.scanStep);
      o->SetUnit(options.unit);
      o->SetSamples(data.samples, data.samplePeriod);
      o->SetPeaks(data.peaks);
      o->SetBaselines(data.baseLines, data.dropLines);
      o->SetOptions(std::int32_t(settings.pictureShow), std::int32_t(settings.note));
      return o;
    }
    default:
      return nullptr;
  }
}

}  // namespace

DefaultLayoutInput defaultLayoutInput(const CDrawRptDoc& doc, const ReportSettings& settings) {
  DefaultLayoutInput in;
  in.pageWidth = doc.GetPageSize().cx;
  in.pageHeight = doc.GetPageSize().cy;
  in.portrait = doc.GetOrientation() == 1;
  in.show = settings.show;
  in.udPosition = settings.udShow;
  in.namedOnly = (settings.pictureShow & kNamedOnly) != 0;
  in.userText = doc.GetUserText();
  return in;
}

DefaultLayout createDefaultReport(CDrawRptDoc& doc, const ReportData& data,
                                  const ReportOptions& options, const ReportSettings& settings,
                                  const std::function<void()>& addPage) {
  DefaultLayout layout = layoutDefaultReport(data, defaultLayoutInput(doc, settings), addPage);
  for (const LayoutBlock& b : layout.blocks)
    if (std::unique_ptr<CDrawObj> o = makeBlock(b, doc, data, options, settings))
      doc.AddObject(std::move(o));
  return layout;
}

}  // namespace kv
