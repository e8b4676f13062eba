#pragma once
// What a chromatogram window does with a chromatogram file (".src"), as the chromatogram fuzz
// target and the test of its findings both run it: read by the display and painted, zoomed,
// paged and moved to each baseline position (the View menu), painted again; and read by the
// analysis result, which restores or integrates the peaks.
#include <QImage>
#include <string>

#include "display/ui/draw_pic.h"
#include "results/ana_result.h"

namespace kvfuzz {

// False when the display refuses the file.
inline bool exerciseSrcFile(kv::CDrawPic& chart, const std::string& path) {
  chart.resize(600, 400);
  kv::AnalysisRecord record;
  if (chart.LoadSrcFile(path, &record) != 1) return false;
  chart.renderImage();
  namespace cmd = kv::cmd;
  for (int id : {cmd::Baseline10, cmd::Baseline20, cmd::Baseline30, cmd::Baseline40,
                 cmd::BaselineToZero, cmd::Baseline0})
    chart.OnBaselinePos(id);
  for (int id : {cmd::XZoomIn, cmd::YZoomIn, cmd::XZoomOut, cmd::YZoomOut, cmd::FitSecondPeak,
                 cmd::FullView})
    chart.OnZoom(id);
  for (int id : {cmd::NextPage, cmd::LastPage, cmd::PrevPage, cmd::FirstPage}) chart.OnPage(id);
  chart.renderImage();
  kv::CDrawPic::renderPreview(chart, QSize(160, 100));
  kv::CAnaResult result;
  result.LoadAndCompute(path);
  return true;
}

}  // namespace kvfuzz
