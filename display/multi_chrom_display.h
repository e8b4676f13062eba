#pragma once
// MultiChromDisplay: the model of the multi-chromatogram chart control, without a window. It is
// a chromatogram display (its own curve is normally empty) that draws up to twelve further
// chromatograms read from ".src" files, each with a colour and X and Y offsets. It serves two
// windows: the overlay window (with the repeatability statistics of the curves' peaks) and the
// arithmetic window (two sources and the result of CombineCurves). Both store their documents
// in the multi-chromatogram file (multi_chrom_file.h).
//
// The windows around it are thin: they call the operations below and read the curve list, the
// rows and the groups back when the host is told of a change.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/src_file.h"
#include "display/cam_test.h"
#include "display/chrom_display.h"
#include "display/curve_arithmetic.h"
#include "display/multi_chrom_file.h"
#include "display/overlay_records.h"
#include "display/repeatability.h"

namespace kv {

// What the model tells the windows around it. Every hook has a silent default.
class MultiChromHost {
 public:
  virtual ~MultiChromHost() = default;
  // The curve list, the rows or the groups changed; with refreshList the file list is to be
  // rebuilt from the curve list too.
  virtual void overlayChanged(bool /*refreshList*/) {}
  // An overlay file was read: its options and print settings go to the file list and the
  // repeatability panel.
  virtual void overlayLoaded(const MultiPrintInfo& /*info*/) {}
  // An arithmetic file with its three curves was read.
  virtual void arithmeticLoaded() {}
};

enum class AddCurveResult {
  Added,
  Unreadable,    // not an absolute path, does not open, or not a chromatogram file (no message)
  Incompatible,  // another kind, sampling period or scan end than curve 0 (62268)
  Full,          // twelve curves already (62333)
};

struct CombineResult {
  enum Kind {
    Done,
    NoSource,      // the first file is empty: nothing happens
    Unreadable,    // source `source` could not be read (overlay.unreadable)
    Incompatible,  // the sources differ in kind, sampling period or scan end (62268)
  } kind = Done;
  int source = -1;
};

enum class MultiLoadResult {
  Loaded,
  Incomplete,    // read as far as the file goes: a section was cut or a count refused
  NotOpened,     // no path, or the file does not open
  NotMultiFile,  // head or header cut or invalid, or a version other than 1.4
};

struct CamTestResult {
  enum Kind {
    Nothing,  // no evaluation asked for (no curves, or an odd count for two cams)
    Invalid,  // 62447: the cam data do not fit
    Done,
  } kind = Nothing;
  std::vector<CamDelays> rows;  // one per evaluation
};

// The display is a virtual base: the overlay's widget is a display widget and this model at once,
// over one display.
class MultiChromDisplay : public virtual ChromDisplay {
 public:
  MultiChromDisplay() = default;

  void setOverlayHost(MultiChromHost* host) { overlayHost_ = host; }

  // ---- members (initial values as a fresh control has them) ------------------------------
  // The curves in display order, each with its descriptor, samples and results.
  std::vector<OverlayCurve> m_vCurves;
  std::vector<RepeatRow> m_vRepeatRows;
  GroupMap m_mapGroups;
  std::int32_t m_bOverlay = 1;  // 1 overlay window, 0 arithmetic window
  float m_fZeroOffset = 0.0f;   // added to the Y offset of every drawn curve
  std::int32_t m_bRtUseXOffset = 0;
  std::int32_t m_bAutoOffset = 0;
  std::int32_t m_nAutoPeakNo = 0;  // 1-based peak of curve 0 to align on
  std::int32_t m_nRtWindow = 5;    // percent
  std::int32_t m_bNamedOnly = 0;

  int curveCount() const { return static_cast<int>(m_vCurves.size()); }
  std::vector<CurveInfo> curveInfos() const;
  RepeatSettings repeatSettings() const;

  // ---- curve list ------------------------------------------------------------------------
  // Reads an absolute path and appends the curve with its results; the file name alone goes
  // into szFile. In an overlay the alignment and statistics are recomputed and the host told.
  AddCurveResult AddMultiCurve(const std::string& path, COLORREF colour,
                               const plat::SysTime& injectTime, float xOffset, float yOffset,
                               int show);
  // Changes curve i when its szFile equals fileGbk; with recompute (overlay only) the
  // statistics are recomputed, not the alignment.
  void SetCurveParams(int i, std::string_view fileGbk, COLORREF colour, float xOffset,
                      float yOffset, int show, int recompute);
  void RemoveCurve(int i, std::string_view fileGbk);
  void ClearCurves();
  void SetOverlayMode(int on) { m_bOverlay = on; }

  // ---- arithmetic ------------------------------------------------------------------------
  // Builds curve 2 from the sources. They are read from the files when reload is set or fewer
  // than two curves are held (an empty second file stands for an empty curve like the first);
  // otherwise the held sources are reused. After a refusal the control holds no curves.
  CombineResult CombineCurves(const std::string& file1, const std::string& file2, int op,
                              const std::array<COLORREF, 3>& colours, int reload, float value,
                              const std::array<float, 4>& windows);
  // Writes the result curve (curve 2 of three) as a new ".src" carrying the project's record.
  SaveResult WriteResultCurve(std::string& path, const std::string& projectName);

  // ---- statistics (overlay) --------------------------------------------------------------
  void ComputeRepeatability();
  void AutoOffsetByPeak(int k);
  void ClearAutoOffsets();
  void SetRtUseXOffset(int on);
  void SetAutoOffset(int on, int k);
  void SetRtWindow(int percent);
  void SetNamedOnly(int on);

  // ---- file ------------------------------------------------------------------------------
  // Replaces the curves by those of the file and takes its options and display header.
  MultiLoadResult LoadMultiFile(const std::string& path, MultiPrintInfo* info);
  // The same for a file already read: Loaded, or Incomplete when it was not whole.
  MultiLoadResult showMultiFile(MultiChromFile file, MultiPrintInfo* info);
  MultiFileStatus SaveMultiFile(const std::string& path, const MultiPrintInfo& info) const;

  // ---- cam test (commands 41088 and 41089) -----------------------------------------------
  // Curve first alone or with the next one.
  std::optional<CamDelays> EvaluateCam(int first, int count) const;
  // 41088: one or two curves held.
  CamTestResult OnCamTest() const;
  // 41089: curves taken one by one (mode 1) or in pairs (mode 2); the first invalid group
  // stops the list.
  CamTestResult OnCamTestList(int mode) const;

  // ---- drawing ---------------------------------------------------------------------------
  // The samples of the first shown curve, the control's own when none is shown; the full view
  // fits them.
  const std::vector<float>& GetActiveSamples() const;
  float GetDurationMinutes() const override;
  float GetScanStart() const override;
  void GetValueRange(float* yMax, float* yMin, int fitSecond) const override;

  // While it exists the control's sampling period, scan step and first index are curve i's, so
  // the transforms place that curve's samples; x and y are the offsets to draw it with.
  class CurveFrame {
   public:
    CurveFrame(MultiChromDisplay& d, int i);
    ~CurveFrame();
    CurveFrame(const CurveFrame&) = delete;
    CurveFrame& operator=(const CurveFrame&) = delete;
    // The curve has a sampling value its samples can be placed with.
    bool drawable() const { return drawable_; }
    float x = 0.0f, y = 0.0f;

   private:
    MultiChromDisplay& d_;
    bool drawable_ = false;
    std::int32_t period_, first_, perPixel_;
    float scanStep_;
  };

 private:
  // Reads a ".src" without changing the control; the first curve's header is taken by the
  // caller (takeHeader) before sampleValueOf.
  static std::optional<SrcFile> readCurve(const std::string& path, bool withResults);
  void takeHeader(const SrcFileHeader& h);
  int sampleValueOf(const SrcFileHeader& h, bool first) const;
  void takeRecord(const SrcFile& f, bool first);
  // The parameters of the current project with the stored zero offset switched on.
  void takeZeroOffset();
  void EraseCurve(int i);
  void FreeCurves();
  // After a change of the overlay: statistics, then the host.
  void statisticsChanged(bool refreshList);
  void changed(bool refreshList);

  MultiChromHost* overlayHost_ = nullptr;
};

// The user's text for an outcome (UTF-8); empty when the outcome is shown without one.
std::string messageOf(AddCurveResult r);
std::string messageOf(const CombineResult& r, const std::string& file1, const std::string& file2);
std::string messageOf(MultiLoadResult r, const std::string& path);
std::string messageOf(MultiFileStatus s, const std::string& path);
std::string messageOf(const CamTestResult& r);

}  // namespace kv
