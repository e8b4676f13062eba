#pragma once
// The chromatogram picture of a report page: the detector curve over the chosen time (or
// wavelength) window with scales and units, the grid, baselines, peak marks and a vertical
// label at each peak. It keeps its own copy of everything it draws, so a report shows the
// chromatogram as it was when the report was built.
#include <algorithm>
#include <vector>

#include "data/peak_records.h"
#include "display/min_max_pyramid.h"
#include "report/draw_obj.h"
#include "report/draw_scene.h"

namespace kv {

// The scale of a picture at its current size (object coordinates, s = font scale).
struct RptPicLayout {
  int s = 1;
  int width = 0, height = 0;                     // W, H
  int plotW = 0, plotH = 0;                      // PW, PH
  int bottom = 0;                                // B, the plot's bottom edge
  float xMin = 0, xMax = 0, yMin = 0, yMax = 0;  // ranges in use
  int xCell = 0, yCell = 0;
  float xStep = 0, yStep = 0;
  int startIndex = 0;
  int pointStep = 1;
  int right = 0;  // L: nothing is drawn right of it
  // Cells and steps that can place anything; otherwise only the frame and the grid are drawn.
  bool scalable = false;
};

class CDrawRptPic : public CDrawObj, public SceneSource {
 public:
  // Picture options (bits of the report settings).
  enum : std::int32_t { ShowGrid = 1, ShowBaselines = 2, ShowPeakMarks = 4, BoldCurve = 8 };
  // Label options.
  enum : std::int32_t {
    NoLabels = 1,
    LabelTime = 2,
    LabelArea = 4,
    LabelHeight = 8,
    LabelContent = 16,
    LabelName = 32
  };

  CDrawRptPic() = default;
  CDrawRptPic(const RptRect& position, std::int32_t placeholder)
      : CDrawObj(position, placeholder) {}

  const char* className() const override { return "CDrawRptPic"; }
  void serialize(plat::ArchiveReader& ar) override;
  void serialize(plat::ArchiveWriter& ar) const override;
  // The view's axis dialog, loaded with the current ranges.
  void OnOpen(RptViewLink* view) override;

  // Report building's setters, in the order it calls them.
  void SetRanges(float xMin, float xMax, float yMin, float yMax);
  void SetYOffset(std::int32_t flag, float offset);
  // The two wavelengths in either order: the picture runs from the lower to the higher.
  void SetScanRange(float start, float end, float step);
  void SetUnit(const plat::gbk& unit) { unit_ = unit; }
  // False (nothing changed) for a sampling period <= 0.
  bool SetSamples(const std::vector<float>& samples, std::int32_t period);
  void SetPeaks(const std::vector<PeakResult>& peaks) { peaks_ = peaks; }
  void SetBaselines(const BaseLineMap& bySpan, const DropLineMap& byStart);
  void SetOptions(std::int32_t pictureOptions, std::int32_t labelOptions);

  // The automatic Y range from the samples; with `secondPeak` the top follows the
  // second-highest peak apex. Nothing without samples.
  void AutoYRange(bool secondPeak);
  // The axis dialog's outcome: mode 0 whole chromatogram, 1 fit to the second-highest peak,
  // 2 the four values given (taken only when one differs). Marks the document modified.
  void ApplyAxisMode(int mode, float xMin, float xMax, float yMin, float yMax);
  // Run length in minutes: the whole part + 1 from one minute on, else the exact fraction.
  float RunLength() const;

  RptPicLayout CalcLayout() const;
  // Everything the picture draws.
  Scene BuildScene() const override;
  // The label of one peak by the label options ("3.456 ,12.3  "); empty when none applies.
  plat::gbk PeakLabel(const PeakResult& p) const;

  const std::vector<float>& samples() const { return samples_; }
  const std::vector<PeakResult>& peaks() const { return peaks_; }
  std::int32_t period() const { return period_; }
  float xMin() const { return xMin_; }
  float xMax() const { return xMax_; }
  float yMin() const { return yMin_; }
  float yMax() const { return yMax_; }
  int xDivisions() const { return xDivs_; }
  int yDivisions() const { return yDivs_; }
  bool isScan() const { return scanFlag_ != 0; }
  // The record may name the two wavelengths either way round.
  float scanLow() const { return std::min(scanStart_, scanEnd_); }
  float scanHigh() const { return std::max(scanStart_, scanEnd_); }
  const plat::gbk& unit() const { return unit_; }
  std::int32_t pictureOptions() const { return picOptions_; }
  std::int32_t labelOptions() const { return labelOptions_; }

 private:
  void fillMissingRanges();
  int sampleX(const RptPicLayout& l, double i) const;
  int timeX(const RptPicLayout& l, double t) const;
  int valueHeight(const RptPicLayout& l, float v) const;
  int valueY(const RptPicLayout& l, float v) const;
  int apexIndex(const PeakResult& p) const;
  void drawAxes(Scene& sc, const RptPicLayout& l) const;
  void drawGrid(Scene& sc, const RptPicLayout& l) const;
  void drawCurve(Scene& sc, const RptPicLayout& l) const;
  void drawBaselines(Scene& sc, const RptPicLayout& l) const;
  void drawPeakMarks(Scene& sc, const RptPicLayout& l) const;
  void drawPeakLabels(Scene& sc, const RptPicLayout& l) const;

  std::vector<float> samples_;
  MinMaxPyramid pyramid_;
  std::vector<PeakResult> peaks_;
  std::int32_t period_ = 50;
  BaseLineMap bySpan_;
  DropLineMap byStart_;
  float yMin_ = 0, yMax_ = 0, xMin_ = 0, xMax_ = 0;
  float scanStart_ = 190.0f, scanEnd_ = 700.0f, scanStep_ = 1.0f;
  std::int32_t scanFlag_ = 0;
  std::int32_t xDivs_ = 10, yDivs_ = 10;
  plat::gbk unit_ = "mV";
  std::int32_t picOptions_ = ShowGrid;
  std::int32_t labelOptions_ = 0;
  std::int32_t yOffsetFlag_ = 0;
  float yOffset_ = 0;
};

}  // namespace kv
