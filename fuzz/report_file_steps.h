#pragma once
// What the report window does with a report file (".rpt", ".pan"), as the report fuzz target
// and the test of its findings both run it: read, then the first and the last page painted as
// printing and picture export paint them, every object's selection handles drawn and hit.
#include <QImage>
#include <algorithm>
#include <string_view>

#include "plat/ui/dc.h"
#include "report/ui/draw_rpt_view.h"
#include "report/ui/object_painter.h"
#include "report/ui/report_document.h"

namespace kvfuzz {

// False when the file is refused as no report (that is an answer too).
inline bool exerciseReportFile(kv::ReportDocument& doc, kv::CDrawRptView& view,
                               std::string_view bytes) {
  view.attach(&doc);
  try {
    doc.report().loadBytes(bytes);
  } catch (const plat::ArchiveError&) {
    return false;
  }
  view.resize(400, 300);
  view.onInitialUpdate();
  const int pages = doc.report().GetPageCount();
  for (int page : {0, pages - 1}) view.RenderPage(page);
  QImage canvas(300, 300, QImage::Format_RGB32);
  plat::ui::Dc dc(&canvas);
  for (const auto& obj : doc.report().objects()) {
    kv::DrawTracker(dc, *obj, 1);
    for (int h = 0; h <= 9; ++h) obj->HitTest(obj->GetHandle(h), &view, true);
    obj->HitTest({0, 0}, &view, false);
    doc.report().ObjectAt(obj->GetHandle(5));
  }
  for (int p = 0; p < std::min(pages, 4); ++p) doc.report().objectsOnPage(p);
  return true;
}

}  // namespace kvfuzz
