#pragma once
// Paints a ChromDisplay on the platform's drawing layer: axes and captions in the margins
// around the plot, grid, baselines and drop lines, the curve column by column (minimum to
// maximum of the samples under each pixel column, from the display's min/max pyramid, so the
// cost follows the plot width and not the run length), sample points, peak marks and labels,
// the selected peak and its information box, time markers, the readout, the component-table
// markers and the wavelength-program staircase.
//
// Plot coordinates: origin at the bottom-left corner of the plot, y <= 0 inside (see
// ChromDisplay). The painter sets the Dc's viewport origin itself.
#include <vector>

#include "display/chrom_display.h"
#include "plat/ui/dc.h"

namespace kv {

class ChromPainter {
 public:
  explicit ChromPainter(ChromDisplay& d) : d_(d) {}
  virtual ~ChromPainter() = default;

  // The whole picture with the plot's top-left corner at (left, top) of the device and the
  // axes in the margins around it. 0 when there was nothing to draw but grid and readout.
  int OnDrawChart(plat::ui::Dc& dc, int left, int top);
  // The file-dialog preview: the picture of w x h pixels with its own axes, no peaks.
  int DrawPreview(plat::ui::Dc& dc, int w, int h);

  // Axes with the plot origin at (xOrigin, yOrigin + h) of the device.
  void DrawAxes(plat::ui::Dc& dc, int xOrigin, int yOrigin, bool minorTicks);
  void DrawGrid(plat::ui::Dc& dc, int penStyle);
  // The display's own baseline maps, or those of another curve.
  void DrawBaseLines(plat::ui::Dc& dc, float xOffset, float yOffset);
  void DrawBaseLines(plat::ui::Dc& dc, const BaseLineMap& baseLines, const DropLineMap& dropLines,
                     float xOffset, float yOffset);
  // Samples that are not the display's own come with their pyramid (or none: each column is
  // then searched sample by sample).
  void DrawCurve(plat::ui::Dc& dc, const std::vector<float>& samples, COLORREF colour,
                 float xOffset, float yOffset, const MinMaxPyramid* pyramid = nullptr);
  void DrawCurveRange(plat::ui::Dc& dc, const std::vector<float>& samples, int from, int to,
                      bool marking, float xOffset, float yOffset,
                      const MinMaxPyramid* pyramid = nullptr);
  void DrawSamplePoints(plat::ui::Dc& dc, const std::vector<float>& samples, COLORREF colour,
                        float xOffset, float yOffset);
  void DrawPeaks(plat::ui::Dc& dc, const std::vector<PeakResult>& peaks,
                 const std::vector<float>& samples, int angle, float xOffset, float yOffset);
  void DrawSelectedPeak(plat::ui::Dc& dc, float xOffset, float yOffset);
  void DrawPeakTip(plat::ui::Dc& dc, float xOffset, float yOffset);
  void DrawTimeMarkers(plat::ui::Dc& dc);
  void DrawReadout(plat::ui::Dc& dc);
  // A live trace whose newest value lies beyond the range: an arrow at that edge above the
  // newest sample, in the trace's colour, and the words saying so.
  void DrawOffScaleMark(plat::ui::Dc& dc, COLORREF colour);
  void DrawWaveProgram(plat::ui::Dc& dc);

  // Hooks of the overlay control: its other curves, and what is drawn under the curves.
  virtual void DrawOverlayCurves(plat::ui::Dc&) {}
  virtual void DrawPeakInfo(plat::ui::Dc& dc);
  virtual void DrawAnnotations(plat::ui::Dc& dc);

  // The label of peak k (1-based) by the display options, e.g. "(1) 1.234,name ,12.30 ".
  QString peakLabel(const PeakResult& p, int k) const;

 protected:
  ChromDisplay& d_;
  int w_ = 0, h_ = 0;  // plot size

 private:
  plat::ui::Font font(int angle = 0) const;
};

// The colour of the live curve before a run and after its end.
constexpr COLORREF kMonitorColour = 0x007D00;

}  // namespace kv
