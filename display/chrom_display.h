#pragma once
// ChromDisplay: everything the chromatogram display control knows and computes, without a
// window. It is an integration engine (its samples, peaks and baselines are the engine's) with
// display ranges, coordinate transforms, zoom history, pages, attenuation, settings, the
// acquisition of a run, chromatogram files, noise and drift, and exports. The widget CDrawPic
// (display/ui) derives from it and only paints and forwards the mouse.
//
// Coordinates: the plot area is w x h pixels with the origin at its bottom-left corner; x grows
// to the right and y downwards, so every point inside the plot has y <= 0. W = m_nXDiv x
// m_nXPixDiv and H = m_nYDiv x m_nYPixDiv are the divided part. Times are minutes, one sample
// lasts period / 60000 minutes; a wavelength scan runs from m_fScanEnd (sample 0, right edge)
// down to m_fScanStart.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plat/core/command_ids.h"
#include "data/engine/peak_process.h"
#include "data/record_io.h"
#include "data/records.h"
#include "display/chromatogram_file.h"
#include "display/display_host.h"
#include "display/min_max_pyramid.h"

namespace kv {

using COLORREF = std::uint32_t;

struct ZoomState {
  std::int32_t first = 0;
  float xMin = 0, xMax = 0, yMin = 0, yMax = 0;
  std::int32_t xDiv = 10, yDiv = 10;
  bool operator==(const ZoomState&) const = default;
};

struct Point {
  int x = 0, y = 0;
};
struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool isEmpty() const { return right <= left || bottom <= top; }
  Rect normalized() const;
};

// The commands of the display, as the numbers the menus send.
namespace cmd {
constexpr int of(plat::Cmd c) { return static_cast<int>(c); }
constexpr int XZoomIn = of(plat::Cmd::ZoomInX), XZoomOut = of(plat::Cmd::ZoomOutX),
              YZoomIn = of(plat::Cmd::ZoomInY), YZoomOut = of(plat::Cmd::ZoomOutY),
              FullView = of(plat::Cmd::FullView), FitSecondPeak = of(plat::Cmd::FullViewSecondPeak);
constexpr int FirstPage = of(plat::Cmd::FirstPage), PrevPage = of(plat::Cmd::PreviousPage),
              NextPage = of(plat::Cmd::NextPage), LastPage = of(plat::Cmd::LastPage),
              TimeToZero = of(plat::Cmd::TimeToZero),
              BaselineToZero = of(plat::Cmd::BaselineToZero);
constexpr int Baseline10 = of(plat::Cmd::BaselinePos10), Baseline20 = of(plat::Cmd::BaselinePos20),
              Baseline30 = of(plat::Cmd::BaselinePos30), Baseline40 = of(plat::Cmd::BaselinePos40),
              Baseline0 = of(plat::Cmd::BaselinePos0);
}  // namespace cmd

// The attenuation table: the Y range of factor a (-6..12, clamped) at baseline position pos.
void AttenuationRange(int a, int pos, float& yMax, float& yMin);

// The drift of a baseline piece in signal units x 1000 per minute (the peak information box);
// 0 for a piece of no length.
double BaselineDrift(const BaseLine& seg, int periodMs);

// Moving average of the samples (a window of `windowSamples`, 0 = copy) over [from, to).
std::vector<float> MovingAverage(const std::vector<float>& samples, int from, int to,
                                 int windowSamples);

class ChromDisplay : public CPeakProcess {
 public:
  ChromDisplay();
  ~ChromDisplay() override;
  ChromDisplay(const ChromDisplay&) = delete;
  ChromDisplay& operator=(const ChromDisplay&) = delete;

  void setHost(DisplayHost* host) { host_ = host; }
  DisplayHost* host() const { return host_; }

  // ---- members (initial values as a fresh control has them) ------------------------------
  std::int32_t m_bXCordChange = 0;
  std::int32_t m_bShowReadout = 0;
  std::int32_t m_lSavedCount = 0;
  std::int32_t m_lOnlineWindow = 300;
  std::int32_t m_nSelPeak = -1;
  std::int32_t m_bRealTime = 0;
  std::int32_t m_bRunning = 0;
  std::int32_t m_bOverload = 0;
  std::int32_t m_bFromFile = 0;
  float m_fTimeConstant = 1.0f;
  Rect m_rcPlot;
  Rect m_rcZoom;
  float m_fXMin = 0.0f, m_fXMax = 5.0f, m_fYMax = 100.0f, m_fYMin = 0.0f;
  std::int32_t m_nXDiv = 10, m_nYDiv = 10;
  std::int32_t m_nXPixDiv = 10, m_nYPixDiv = 10;
  float m_fXStep = 0.5f, m_fYStep = 10.0f;
  std::int32_t m_nSamplesPerPixel = 1;
  std::string m_strXUnit = "min";  // also the detector code
  std::string m_strUnit = "mV";    // GBK
  std::string m_strCaption;        // GBK
  std::int32_t m_lFirst = 0;
  std::int32_t m_nPanDir = 0;
  COLORREF m_crBack = 0xFFFFFF, m_crGrid = 0xC0C0C0, m_crLine = 0x0000FF, m_crBase = 0xFF0000,
           m_crPeakText = 0x000000, m_crSelPeak = 0x00FF00;
  std::vector<ZoomState> m_vZoomStack;
  std::int32_t m_nZoomPos = 0;
  // Screen positions of the component markers drawn last, with the component row each stands
  // for (the row is not the marker's place in the list when some rows lie outside the view).
  struct CompMark {
    Point at;
    int row = 0;
  };
  std::vector<CompMark> m_vCompMarks;
  std::int32_t m_nDragComp = -1;
  std::int32_t m_lT1 = -1, m_lT2 = -1;
  std::int32_t m_bShowMarks = 0;
  // On-line peak detection during a run (reset by ClearData).
  std::int32_t m_bTailBusy = 0;                   // a tail run is being settled
  std::int32_t m_bPeakStarted = 0;                // a rise was seen since the last closed peak
  std::int32_t m_bFalling = 0;                    // the current peak's apex was passed
  std::int32_t m_lPeakStart = 0, m_lPeakEnd = 0;  // bounds of the peak being closed
  float m_fLastSlope = 0.0f;                      // derivative at the previous step, per minute
  PeakResult m_WorkPeak;                          // the peak being closed
  PeakResult m_PendingPeak;            // closed but not accepted; the next peak may join it
  FlankPoints m_mapRiseCand{true};     // turning points where the signal rises before the apex
  FlankPoints m_mapValleyCand{false};  // turning points where it rises again after the apex
  std::int32_t m_lStartCand = -1;      // first rise of the current peak
  std::int32_t m_lApexCand = -1;       // last sample before the signal started to fall
  std::int32_t m_bNegative = 0;        // looking for a negative peak (never switched on)
  std::int32_t m_lBaseDone = 0;        // first peak whose baseline is not settled yet
  std::int32_t m_lTailStart = 0;       // first peak of an open tail run (0: none)
  std::int32_t m_bLambdaAxis = 0;
  float m_fScanStart = 190.0f, m_fScanEnd = 700.0f, m_fScanStep = 1.0f;
  AnalysisParam m_Param;
  std::int32_t m_bAutoZero = 0;
  std::int32_t m_bFilter = 0, m_nFilterPlan = 1, m_nFilterTime = 1000;
  std::vector<float> m_pFilterBuf;
  std::int32_t m_nFilterPos = 0, m_bFilterFull = 0, m_nFilterLen = 0;
  std::int32_t m_lRunEnd = -1;
  std::int32_t m_lStopIndex = 0;
  std::int32_t m_bPeakTip = 0;
  std::int32_t m_nBaselinePos = 0;
  std::int32_t m_nAtteFactor = 7;
  std::string m_strFontName = "Arial";
  AnalysisRecord m_Record;
  std::int32_t m_nOverloadCount = 0;
  float m_fLastRaw = 0.0f;
  std::int32_t m_nCmcState = 0;
  std::int32_t m_lCmcStart = 0;
  std::int32_t m_nGradSteps = 0, m_nWaveSteps = 0;
  const PumpGradStep* m_pGradSteps = nullptr;  // not owned
  const WaveProgStep* m_pWaveSteps = nullptr;  // not owned
  double m_dFitSlope = 0, m_dFitOffset = 0, m_dFitR = 0;

  // ---- model and coordinates ----------------------------------------------------------
  // The plot size changed (the widget's client area less its margins).
  void setPlotSize(int w, int h);
  void UpdateScale();
  int GetSamplesPerPixel() const;
  int SampleToX(int index, float xOffset = 0) const;
  int TimeToX(float t, float xOffset = 0) const;
  int ValueToY(float v, float yOffset = 0) const;
  int XToSample(int x) const;
  float XPixelsToValue(int px) const;
  float YPixelsToValue(int px) const;
  int plotWidth() const { return m_rcPlot.width(); }
  int plotHeight() const { return m_rcPlot.height(); }
  int dividedWidth() const { return m_nXDiv * m_nXPixDiv; }   // W
  int dividedHeight() const { return m_nYDiv * m_nYPixDiv; }  // H
  float period() const { return static_cast<float>(m_lSamplePeriod); }
  // The Y offset of the drawing: the zero offset when the zero flag is set.
  float zeroOffset() const;
  // Where a live trace's newest value lies, as drawn: -1 below the range, 1 above it, 0 within
  // (and for a chart of a file).
  int offScale() const;
  // The value of sample i, the last one for an index beyond the end, 0 with no samples.
  float sampleAtClamped(long long i) const;

  void SetFontName(const std::string& face) { m_strFontName = face; }
  const std::string& GetFontName() const { return m_strFontName; }
  int FindPeakAt(int index) const;
  void SelectPeak(int i);
  void SelectPeakAtX(Point p, int showTip);
  int HitComponentMark(Point p);
  // Moves the dragged marker's component to the time under p; returns the marker's row or -1.
  int DropComponentMark(Point p, float* t);
  void ShowTimeMarkers(int hide);
  // Marker 0 (the first point of a two-point command) clears both markers, shows them and sets
  // T1; marker 1 sets T2. Indices are clamped to the samples.
  void SetTimeMarker(int which, int index);
  void ResetTimeMarkers();
  int GetOverlayStart(float* xOffset) const;

  virtual float GetDurationMinutes() const;
  virtual float GetScanStart() const;
  virtual void GetValueRange(float* yMax, float* yMin, int fitSecond) const;
  // The smallest and largest finite sample, none when there is none (from the pyramid).
  std::optional<std::pair<float, float>> sampleExtent() const;
  // Whether the current ranges show every sample: the whole time of the data and every value
  // (as drawn, with the zero offset) between the bottom and the top.
  bool showsAllSamples() const;
  // The apex value of the second-highest listed peak; the fallback when there is none.
  float GetSecondPeakValue(float fallback) const;

  void SetBaselines(const BaseLineMap& b, const DropLineMap& v);
  void SetSampleRange(const float* values, int i, int j);
  void SetPeakAt(const PeakResult& p, int i);
  void SetPeakList(const std::vector<PeakResult>& peaks);
  void SetAnalysisRecord(const AnalysisRecord& r);
  void SetScanData() { m_bScanData = 1; }
  int IsScanData() const { return m_bScanData; }
  void SetScanRange(float start, float end, float step);
  void GetScanInfo(int* scan, float* start, float* end, float* step) const;
  void GetRanges(float* xMin, float* xMax, float* yMin, float* yMax, int* zeroFlag,
                 float* zeroOffset) const;
  int GetSamplingValue() const { return m_lSamplePeriod; }
  float GetScanStep() const { return m_fScanStep; }
  void SetScanStep(float s);
  void SetFirstIndex(int i) { m_lFirst = i; }
  void SetYRange(float min, float max);
  void SetXDivisions(int n);
  void SetYDivisions(int n);
  void SetDetectorCode(const std::string& code);
  void SetUnit(const std::string& unitGbk);

  // Moves the X range along with a growing run once the newest sample passes 95 % of the
  // width (live data only, no mouse tool); true when it moved.
  bool AutoScroll();

  // The min/max pyramid of the samples, brought up to date (appends are taken in here, a new
  // revision of the samples is built anew).
  const MinMaxPyramid& pyramid() const;
  // Samples were changed in place (not appended): the pyramid is rebuilt when next used, here
  // and in every display that shares them.
  void invalidateSamples() { m_vSamples.touch(); }
  void OnSamplesChanged(int first, int last) override;

  // ---- acquisition and files ---------------------------------------------------------
  void AddSample(float value, int smooth);
  void ClearData(int all);
  void BeginRun();
  void EndRun(int fit);
  int IsRunning() const { return m_bRunning; }
  void SetSamplingValue(int ms);
  void SetRealTimeIntegration(int on);
  void SetTimeConstant(float seconds) { m_fTimeConstant = seconds; }
  float ApplyTimeConstant(float x) const;
  void SetAutoZero(int on);
  void SetProgramSteps(int gradCount, int waveCount, const PumpGradStep* grad,
                       const WaveProgStep* wave, int cmcStartMinutes);
  void SetWaveProgramSteps(int n);
  void SetGradientStepCount(int n);
  float GetLastSample() const { return m_vSamples.empty() ? 0.0f : m_vSamples.back(); }
  int GetSampleCount() const { return sampleCount(); }
  int IsSignalFalling() const;

  void FillSrcHeader(SrcFileHeader& h, int count) const;
  struct SaveResult {
    int ok = 0;            // 1 written
    bool renamed = false;  // the name existed: written under the first free "<stem>-n.src"
  };
  // Writes a new chromatogram file of the samples. An existing file is never replaced: the
  // path then becomes "<stem>-n.src" with the first free n (the caller's text changes).
  SaveResult SaveSrcFile(const std::vector<float>& samples, std::string& path,
                         const std::string& projectName, int station);
  SaveResult SaveCurrentSrc(std::string& path, const std::string& projectName, int station) {
    return SaveSrcFile(m_vSamples, path, projectName, station);
  }
  // Header and all samples into a file being rewritten (the results are appended after them).
  bool WriteHeaderAndSamples(ByteSink& out) const;
  int LoadSrcFile(const std::string& path, AnalysisRecord* out);
  // The same from a file already read: into an empty control the samples are shared with the
  // file (and whoever else shares them) and its pyramid taken over, else they are appended.
  int LoadSrcFile(ChromatogramFile& file, AnalysisRecord* out);
  // Takes ranges, period, scan kind, colours and unit from a header; false (nothing taken)
  // when the header is not valid.
  bool ApplySrcHeader(const SrcFileHeader& h);
  int StoreRangesInHeader(SrcFileHeader& h) const;

  // ---- scales, zoom, pages and settings ---------------------------------------------
  void UpdateDivisions();
  int XDivisionsFor(float span) const;
  int YDivisionsFor(float span) const;
  void UpdateFirstIndex();
  int ClampFirstIndex();
  void SetZoomRect(Rect r);
  int GetPanDirection() const;
  void ApplyZoomRect();
  // The view as it is now: first sample, ranges and divisions.
  ZoomState currentZoom() const {
    return {m_lFirst, m_fXMin, m_fXMax, m_fYMin, m_fYMax, m_nXDiv, m_nYDiv};
  }
  void PushZoomState(int keep);
  void PopZoomState();
  void RestoreZoomState(int i);
  void ClearZoomHistory();
  int CanStepZoom(int kind) const;
  void StepZoom(int kind);
  void OnZoom(int id);
  void OnPage(int id);
  void OnBaselinePos(int id);
  void OnAttenuationChanged();
  void ApplyAttenuationFactor(int a);
  void ZeroBaseline(int on);
  void SetZeroFlag(int v);
  void LoadSettings(int kind, int apply);
  void SaveAttenuation(int factor, int position) const;
  // Takes new ranges (the range and user-axis dialogs): history cleared, scale recomputed.
  void SetRanges(float xMin, float xMax, float yMin, float yMax);
  void ShowCursorPosition(Point p) const;
  void ShowScanPoint(int i) const;
  int ScanCursorHome(int* x, int* y) const;
  int ScanCursorFirstPeak(int* x, int* y) const;
  void ScanCursorPrev(int* index, int* x, int* y, int byPeak) const;
  void ScanCursorNext(int* index, int* x, int* y, int byPeak) const;

  // ---- on-line peak detection --------------------------------------------------------
  // One detector step at sample i (AddSample runs it a nominal peak width behind the newest
  // sample, because the slope tests look one width ahead).
  void OnlineDetect(int i);
  // Measures and stores the work peak: 1 when it was listed or merged into the last peak (or
  // lay beyond the data), else 0.
  int RecordOnlinePeak();
  // Whether the baselines of the last peaks should be settled now.
  int IsOnlineBaseDue() const;
  // Settles fused runs, tail runs and per-peak baseline pieces of the peaks not settled yet.
  void UpdateOnlineBaselines(int all, int checkGap);
  // End of a run: the lagged samples are examined, an open peak is closed, all baselines settled.
  void FinishOnlineDetection();
  // Whether the baseline map holds peak k's piece (or one inside its range); remove erases it.
  bool HasBaseLinePiece(int k, bool remove);

 protected:
  bool FindTailRange(int& first, int& last, bool fromSplit) const;
  void ApplyTailBaseLines(int k);
  void ApplyRunBaselines(int from, int to, const BaseLineMap& run, bool tail);
  void ApplyBaseToPeaks(int first, int last, const BaseLine& segment, bool tail);
  BaseLine FindRunSegment(const BaseLineMap& run, int k) const;
  void resetOnlineDetection();
  // The detector steps over the samples already held (real-time integration switched on late).
  void catchUpOnlineDetection();

 public:
  // ---- statistics, filters and exports ----------------------------------------------
  void FitBaseline(float t1, float t2);
  double PeakToPeakNoise(float t1, float t2) const;
  double RmsNoise6(float t1, float t2) const;
  double AverageNoise(float t1, float t2, float window);
  double GetDrift() const { return m_dFitSlope; }
  void SetSignalFilter(int on, int plan, int ms);
  // The moving average that the filter command writes to a new file.
  std::vector<float> MovingAverageOf(int use, int whole, int ms, float start, float end) const;
  // The data points as text (header line, then one line per sample, CR LF).
  std::string TextExport() const;
  // Writes TextExport() to a file; false when it could not be written (an old file stays).
  bool WriteTextFile(const std::string& path) const;

 protected:
  void repaint(bool erase) const {
    if (host_) host_->repaint(erase);
  }
  bool inAcquisitionFrame() const { return host_ && host_->inAcquisitionFrame(); }
  void sampleIndexRange(float t1, float t2, int& start, int& end) const;
  // GetDurationMinutes, GetScanStart and GetValueRange over other samples (the overlay fits
  // the curve it shows first).
  float durationMinutesOf(const std::vector<float>& samples) const;
  float scanStartOf(const std::vector<float>& samples) const;
  void valueRangeOf(const std::vector<float>& samples, float* yMax, float* yMin,
                    int fitSecond) const;
  static std::optional<std::pair<float, float>> extentOf(const std::vector<float>& samples);
  void CreateFilterBuffer();
  // The full view of the data (history cleared), fitted to the second-highest peak or not.
  void fullView(bool fitSecond);

 private:
  // The slope tests of the on-line detector, with the threshold raised clear of the noise
  // of the run (a noisy signal would otherwise cut a wide peak into fragments of noise).
  bool onlineRiseAt(int i, float slope) const;
  // The change of the signal over one peak width from sample i, and the change the slope
  // asks for; none outside the samples.
  std::optional<std::pair<float, float>> onlineWidthChange(int i, float slope) const;
  bool onlineFallAt(int i, float slope) const;
  float onlineSlopeThreshold(int i, float t);

  DisplayHost* host_ = nullptr;
  float onlineNoise_ = 0.0f;  // standard deviation of single samples, signal units
  int onlineNoiseAt_ = 0;     // sample index of the last noise estimate
  mutable MinMaxPyramid pyramid_;
  mutable std::uint64_t pyramidRevision_ = 0;  // the samples' revision the pyramid is of
  bool rangesFromFile_ = true;
  // The full view a file opened in instead of its stored ranges; showing it is no change of
  // the user's worth storing in the file.
  std::optional<ZoomState> fittedOnLoad_;
};

}  // namespace kv
