#pragma once
// CDrawPicView: the chart view of an acquisition window, a trend window and an opened
// chromatogram window. During a run it takes every acquired value, corrects it (blank
// chromatogram, detector time program), hands it to its display control, keeps the safety copy
// and, at the stop, names, writes, registers and opens the chromatogram file. The run's
// arithmetic lives in AcquisitionRun; this class is the window around it.
#include <string>
#include <vector>

#include "display/acquisition_run.h"
#include "display/chromatogram_file.h"
#include "display/ui/acquisition_sink.h"
#include "display/ui/draw_base_pic_view.h"

namespace kv {

class RunServices;

class CDrawPicView : public CDrawBasePicView, public AcquisitionSink {
 public:
  // The chart refresh of a running window, and the simulation step.
  static constexpr int kRefreshTimer = 10, kRefreshMs = 1000, kSimulationTimer = 1;

  CDrawPicView();
  ~CDrawPicView() override;

  CDrawPic& Chart() { return chart_; }
  const CDrawPic& Chart() const { return chart_; }
  AcquisitionRun& run() { return run_; }

  // The chromatogram the document has read: the initial update shows it (sharing its samples
  // with the result panel) instead of reading the file again.
  void setChromatogram(std::shared_ptr<ChromatogramFile> file) { chromatogram_ = std::move(file); }
  void onInitialUpdate() override;

  // ---- services to the main frame, the status panel and the result panel ----
  // One acquired value (smoothing flag: detector chromatogram data).
  void AddSample(float value, int smooth);
  // Takes a project's record for the next run: its program map, its method and its blank
  // chromatogram. whole: the record is also the one stored with the chromatogram.
  void ApplyAnalysisRecord(const AnalysisRecord* record, int whole);
  void SetStopTime(float minutes);
  void SetChannelText(const std::string& gbk) { m_strRunProject = gbk; }
  void SetRunFileName(const std::string& path) { m_strRunFile = path; }
  const std::string& GetRunFileName() const { return m_strRunFile; }
  void SetDeviceId(int id) { m_nDeviceId = id; }
  int GetDeviceId() const { return m_nDeviceId; }
  void SetDataCurveView() { m_bDataCurve = 1; }
  int IsDataCurveView() const { return m_bDataCurve; }
  // The live readout is shown from now on, and the safety copy gets its path.
  void CreateTempFile();
  void SetAutoZero(int on);
  void SetProgramMode(int on);
  void SetProgramCompensation(int on);
  void SetRawScan(int on) { run_.rawScan = on != 0; }
  void SetTimeConstant(float seconds) { chart_.SetTimeConstant(seconds); }
  void SetGradientStepCount(int n) { chart_.SetGradientStepCount(n); }
  void AddBlankPoint(float v) { run_.blank.push_back(v); }
  void ClearBlank() { run_.blank.clear(); }
  // Copies the values when the view has no blank yet; returns the earlier count.
  int SetBlankData(const std::vector<float>& values);
  void ClearCurve();
  void ZeroBaseline(int on);
  int LoadBlankFile(const std::string& path);
  int IsRunning() const { return chart_.IsRunning(); }
  int IsScanData() const { return chart_.IsScanData(); }
  float GetLastSample() const { return chart_.GetLastSample(); }
  float GetElapsedMinutes() const;
  int GetChannelID() const;
  // Header and samples of the shown chromatogram into a file being rewritten, then the file
  // is registered with the project whose folder holds it.
  bool WriteSrcData(ByteSink& out, const std::string& path);
  void AddFileToProject(const std::string& project, const std::string& group,
                        const std::string& path);

  // ---- the run ----
  // Names the next run's file by the frame's channel and injection type.
  void MakeRunFileName(bool ask, int queueKey);
  int OnAcqStart(int queueKey);
  int OnAcqStop(bool cancel);
  void OnClearFileName();
  // Opens a written run file as the injection options say (visible or hidden, report, text).
  void OpenRunResult(const std::string& path);
  // Writes the running acquisition so far to the preview file and opens it.
  void PreviewRun();
  // Replays values of a developer data file (a setting names it; off by default).
  void StartSimulation();
  int LoadSimulationData(const std::string& path);
  void OnPdfReport();

  // ---- AcquisitionSink ----
  void configure(const AcquisitionWindowSetup& setup) override;
  void configureTrend(const TrendWindowSetup& setup) override;
  void addSample(float value, bool chromatogram) override { AddSample(value, chromatogram); }
  void setProgramCompensation(bool on) override { SetProgramCompensation(on); }
  void setCaption(const std::string& gbk) override { SetCaption(gbk); }
  void addBlankPoint(float v) override { AddBlankPoint(v); }
  void setChannelText(const std::string& gbk) override { SetChannelText(gbk); }
  void setStopTime(float minutes) override { SetStopTime(minutes); }
  bool isScanData() const override { return IsScanData() != 0; }
  std::string runFileName() const override { return GetRunFileName(); }
  std::string savedRunFile() const override { return savedRunFile_; }
  bool isRunning() const override { return IsRunning() != 0; }
  void previewRun() override { PreviewRun(); }
  void zeroBaseline(bool on) override { ZeroBaseline(on ? 1 : 0); }
  void clearBlank() override { ClearBlank(); }
  std::string unit() const override { return GetUnit(); }
  void prepareScan(const ScanWindowSetup& s) override;
  void applyProject(const AnalysisRecord& record, bool autoZero, bool programMode) override;

  void onTimer(int id) override;

 protected:
  bool isPicView() const override { return true; }
  void keyPressEvent(QKeyEvent* e) override;

 private:
  class Host;
  void bindMessages();
  void bindCommands();
  // The title of the view's document (UTF-8); empty without one.
  std::string title() const;
  // The title as the name of the window's temporary files.
  std::string fileStem() const;
  int station() const;
  void clearStatusPane();
  // Writes the frozen samples of a stopped run and opens the file.
  void finishRun(std::vector<float> samples);
  void moveScanCursor(bool toPeak);
  // The document's chromatogram into the chart (once).
  void loadDocumentFile();

  CDrawPic chart_;
  std::unique_ptr<Host> host_;
  AcquisitionRun run_;
  int m_bDataCurve = 0;
  int m_bSimulation = 0;
  int m_nDeviceId = 0;
  int m_nSimIndex = 0;
  std::string m_strRunFile;  // UTF-8 path
  std::string savedRunFile_;  // where the last run that ended was written
  std::vector<float> m_vSimSamples;
  std::string m_strRunProject;  // GBK
  int m_bRunRecord = 0;
  int m_nScanCursor = 0;
  // The run's program steps, copied at its start.
  std::vector<PumpGradStep> m_gradSteps;
  std::vector<WaveProgStep> m_waveSteps;
  std::shared_ptr<ChromatogramFile> chromatogram_;
  bool fileLoaded_ = false;
};

}  // namespace kv
