/*
 * Shows a stored chromatogram, or takes live samples and turns a finished run into a file. A run
 * goes from OnAcqStart, which names the file and copies the program steps, through AddSample,
 * which passes values to run_ and chart_, to OnAcqStop, which freezes the samples and gives them
 * to finishRun for writing, registering and opening. File names, projects, options and the status
 * pane come from the object that runServices() returns. configure or configureTrend sets up a live
 * window and starts its refresh timer.
 */
#include "display/ui/draw_pic_view.h"

#include <QKeyEvent>
#include <QPointer>
#include <fstream>

#include "data/engine/numeric.h"
#include "data/float_math.h"
#include "display/ui/run_services.h"
#include "display/view_options.h"
#include "plat/core/files.h"
#include "plat/core/folders.h"
#include "plat/core/format.h"
#include "plat/core/gbk.h"
#include "plat/core/settings.h"
#include "plat/core/strings.h"
#include "plat/ui/app.h"
#include "plat/ui/child_frame.h"
#include "plat/ui/document.h"
#include "plat/ui/file_dialog.h"
#include "plat/ui/message_box.h"
#include "plat/ui/text.h"
#include "display/texts.h"
#include "data/texts.h"

namespace kv {

using plat::ui::Cmd;
using plat::ui::CmdUi;
using plat::ui::Msg;

namespace {

RunServices defaultServices;
RunServices* installedServices = nullptr;

// Bits of injectionOptions(). kOptReport is a mask of 2 and 4, and 4 is also kOptPrint, so 4 alone
// gives a report with print, while 2 gives a report without it.
constexpr int kOptOpen = 1, kOptReport = 6, kOptPrint = 4, kOptText = 64, kOptAskName = 128;
// The string that stands for the generic detector in window titles.
constexpr plat::TextId kChannelWordId = txt::data::channel;
constexpr plat::TextId kFileExistsId = txt::display::runFileExists;
constexpr plat::TextId kNameTooLongId = txt::display::nameTooLong;
constexpr plat::TextId kSrcFilterId = txt::data::chromFileFilter;

std::string utf8(plat::TextId text) { return plat::text(text); }

}  // namespace

RunServices& runServices() { return installedServices ? *installedServices : defaultServices; }
// Only the pointer is kept: the installed object stays with its owner and must outlive its use
// here. Passing null brings back the default object.
void setRunServices(RunServices* services) { installedServices = services; }

// The display's window and instrument, as this view knows them.
class CDrawPicView::Host final : public RunServicesHost {
 public:
  explicit Host(CDrawPicView& v) : v_(v) {}
  bool inAcquisitionFrame() const override {
    // An acquisition window's document has no file; an opened chromatogram's has one.
    return v_.document() && v_.document()->pathName().isEmpty() && !v_.GetAnaResultView() &&
           !v_.m_bDataCurve;
  }
  void stopAcquisition() override {
    // The frame decides: a stop at the method's stop time needs no question.
    if (plat::ui::ChildFrame* f = v_.frame()) plat::ui::sendMsg<Msg::STOPACQ>(f);
  }

 private:
  CDrawPicView& v_;
};

CDrawPicView::CDrawPicView() : chart_(this), host_(std::make_unique<Host>(*this)) {
  chart_.setOuterHost(host_.get());
  SetChart(&chart_);
  bindMessages();
  bindCommands();
}

// host_ is declared after chart_, so it is destroyed first; without this reset chart_ would hold a
// dangling host pointer during its own destruction.
CDrawPicView::~CDrawPicView() { chart_.setOuterHost(nullptr); }

void CDrawPicView::bindMessages() {
  messages()
      .on<Msg::ACQSTART>([this](int key) { return OnAcqStart(key); })
      .on<Msg::ACQSTOP>([this](bool cancel) { return OnAcqStop(cancel); })
      .on<Msg::CLEARFILENAME>([this] { OnClearFileName(); })
      .on<Msg::DOCLOADED>([this] {
        // Views of a hidden document have had their initial update too: read once is enough.
        if (fileLoaded_) return;
        loadDocumentFile();
        chart_.update();
      })
      .on<Msg::REDRAWCHART>([this](bool zero) { chart_.SetZeroFlag(zero ? 1 : 0); })
      .on<Msg::SAVEACQFILE>([this] { PreviewRun(); });
}

void CDrawPicView::bindCommands() {
  commands()
      // Each where its context menu offers it: the PDF report of a chromatogram window, the
      // pump parameters of a window without results.
      .add(
          Cmd::PdfReport, [this] { OnPdfReport(); },
          [this](CmdUi& ui) { ui.enable(GetAnaResultView() != nullptr); })
      .add(
          Cmd::PumpParams, [] { runServices().showPumpParams(); },
          [this](CmdUi& ui) { ui.enable(!GetAnaResultView() && GetUnit() == "mV"); })
      .add(
          Cmd::ScanFindPoint, [this] { moveScanCursor(false); },
          [this](CmdUi& ui) {
            ui.enable(IsScanData() != 0);
            ui.setCheck(ChartToolMode == tool::ScanPoint);
          })
      .add(
          Cmd::ScanFindPeak, [this] { moveScanCursor(true); },
          [this](CmdUi& ui) {
            ui.enable(IsScanData() != 0);
            ui.setCheck(ChartToolMode == tool::ScanPeak);
          });
}

std::string CDrawPicView::title() const {
  return document() ? document()->title().toStdString() : std::string();
}

std::string CDrawPicView::fileStem() const {
  // The title comes from the instrument's detector name: it names a file only when it is one
  // plain path component.
  const std::string t = title();
  return plat::isValidComponent(plat::utf8ToGbk(t), 200) ? t : std::string("chart");
}

int CDrawPicView::station() const {
  plat::ui::App* app = plat::ui::App::instance();
  return app ? app->station() : 1;
}

void CDrawPicView::onInitialUpdate() {
  CDrawBasePicView::onInitialUpdate();
  loadDocumentFile();
  chart_.update();
}

void CDrawPicView::loadDocumentFile() {
  // Live windows leave here, as their documents have no path. fileLoaded_ is set only after this
  // test, so a document that gets its path later can still be read when DOCLOADED arrives.
  if (!document() || document()->pathName().isEmpty()) return;
  fileLoaded_ = true;
  // The control is emptied first: a file loaded twice would show its run doubled. The file's
  // stored ranges are kept when they show all of its data, else it opens whole.
  chart_.ClearData(1);
  // The move empties chromatogram_, so the view lets go of its share of the parsed file once the
  // chart has loaded it, and another call would read from the path instead.
  if (const std::shared_ptr<ChromatogramFile> file = std::move(chromatogram_))
    chart_.LoadSrcFile(*file, nullptr);
  else
    chart_.LoadSrcFile(document()->pathName().toStdString(), nullptr);
}

// ---- settings of the window --------------------------------------------------------------

void CDrawPicView::configure(const AcquisitionWindowSetup& s) {
  SetDeviceId(s.key);
  // The sampling value has to be in place before ApplyAnalysisRecord, which builds the program map
  // with it.
  SetSamplingValue(s.samplingMs);
  SetRealTimeIntegration(runServices().realTimeIntegration() ? 1 : 0);
  SetProgramMode(s.programMode);
  CreateTempFile();
  if (s.single) {
    SetScanData();
    SetDetectorCode("108");
    SetRawScan(s.raw);
    SetUnit(s.raw ? std::string() : std::string("mAU"));
  } else {
    SetUnit(plat::utf8ToGbk(s.unit));
  }
  const std::optional<AnalysisRecord> rec = runServices().currentRecord(0);
  ApplyAnalysisRecord(rec ? &*rec : nullptr, 0);
  // On-line detection takes its peak width and flat window from the method just applied.
  SetSamplingValue(s.samplingMs);
  SetAutoZero(s.autoZero);
  SetTimeConstant(s.timeConstant);
  setTimer(kRefreshTimer, kRefreshMs);
}

void CDrawPicView::applyProject(const AnalysisRecord& record, bool autoZero, bool programMode) {
  ApplyAnalysisRecord(&record, 0);
  SetAutoZero(autoZero);
  SetProgramMode(programMode);
  SetTimeConstant(record.InstCond.ResponseTime);
}

void CDrawPicView::configureTrend(const TrendWindowSetup& s) {
  SetDataCurveView();
  SetDeviceId(s.key);
  SetSamplingValue(s.samplingMs);
  SetUnit(s.unit);
  SetCaption(s.caption);
  setTimer(kRefreshTimer, kRefreshMs);
}

void CDrawPicView::CreateTempFile() {
  chart_.m_bShowReadout = 1;
  if (!document()) return;
  const std::string folder = runTempFolder(station());
  plat::fs::ensureFolders(folder);
  run_.safety.setPath(plat::joinPath(folder, fileStem() + ".tmp"));
}

void CDrawPicView::SetAutoZero(int on) {
  if (!m_bDataCurve) chart_.SetAutoZero(on);
}

void CDrawPicView::SetProgramMode(int on) {
  if (IsScanData()) return;
  run_.programMode = on != 0;
  chart_.SetWaveProgramSteps(on);
}

void CDrawPicView::SetProgramCompensation(int on) {
  if (!IsScanData()) run_.programCompensation = on != 0;
}

int CDrawPicView::SetBlankData(const std::vector<float>& values) {
  const int before = static_cast<int>(run_.blank.size());
  if (run_.blank.empty()) run_.blank = values;
  return before;
}

void CDrawPicView::ClearCurve() {
  chart_.ClearData(1);
  chart_.update();
}

void CDrawPicView::ZeroBaseline(int on) {
  chart_.ZeroBaseline(on);
  chart_.update();
}

// Turns the stop time into a sample index: 10 minutes at a period of 50 ms is 10 * 60000 / 50 =
// 12000. kNoTime gives index 0. While the chart has no m_pParam nothing is set.
void CDrawPicView::SetStopTime(float minutes) {
  if (!chart_.m_pParam) return;
  chart_.m_pParam->StopTime = minutes;
  chart_.m_lStopIndex =
      FloatEqual(minutes, kNoTime) ? 0 : engine::toIntSat(minutes * 60000.0 / chart_.period());
}

// blankPath changes only after a successful load or for an empty path. A file that fails to load
// leaves the old path, so the next ApplyAnalysisRecord sees a difference and tries again.
int CDrawPicView::LoadBlankFile(const std::string& path) {
  const bool ok = run_.loadBlankFile(path);
  if (ok || path.empty()) run_.blankPath = path;
  return ok ? 1 : 0;
}

// Rebuilds the program map, copies the method parameters into the chart, and changes the blank
// chromatogram if its path differs. A null record gives a map without steps and turns real-time
// integration off, but leaves the old parameters and the old blank in place.
void CDrawPicView::ApplyAnalysisRecord(const AnalysisRecord* record, int whole) {
  run_.buildProgramMap(record ? record->InstCond.WaveSteps : std::vector<WaveProgStep>{},
                       chart_.GetSamplingValue());
  if (whole && record) chart_.m_Record = *record;
  if (!record) {
    chart_.SetRealTimeIntegration(0);
  } else {
    // UseZero and ZeroValue are carried over the copy of the parameter block, which would
    // otherwise replace the zero now in use with the one in the record.
    const int useZero = chart_.m_Param.UseZero;
    const float zero = chart_.m_Param.ZeroValue;
    chart_.m_Param = record->Param;
    chart_.m_Param.UseZero = useZero;
    chart_.m_Param.ZeroValue = zero;
    chart_.m_pParam = &chart_.m_Param;
    chart_.m_lStopIndex =
        FloatEqual(chart_.m_Param.StopTime, kNoTime)
            ? 0
            : engine::toIntSat(chart_.m_Param.StopTime * 60000.0 / chart_.period());
  }
  if (record) {
    const std::string stored = plat::getField(record->BaselineFile);
    // path stays empty when the record names no file or when fromStored gives none. An empty path
    // that differs from blankPath still goes to LoadBlankFile, so a method without a blank clears
    // the path remembered from the previous one.
    std::string path;
    if (!stored.empty())
      if (std::optional<std::string> p = plat::fromStored(stored)) path = *p;
    if (path != run_.blankPath) LoadBlankFile(path);
  }
}

// Period in ms times count, over the ms in a minute: 1200 samples at 50 ms give 1.0.
float CDrawPicView::GetElapsedMinutes() const {
  return static_cast<float>(chart_.GetSamplingValue()) *
         static_cast<float>(chart_.GetSampleCount()) / 60000.0f;
}

int CDrawPicView::GetChannelID() const { return runServices().channelOf(*this); }

// ---- samples -----------------------------------------------------------------------------

void CDrawPicView::AddSample(float value, int smooth) { run_.addSample(chart_, value, smooth); }

void CDrawPicView::onTimer(int id) {
  if (id == kRefreshTimer) {
    // Not while a mouse button is held: a drag draws its band over the picture.
    if (!m_bButtonDown) {
      chart_.AutoScroll();
      chart_.update();
    }
  } else if (id == kSimulationTimer) {
    // Each tick feeds one value, so three values take three ticks and the fourth ends up here,
    // where the timer stops and the frame gets the stop command.
    if (m_nSimIndex < 0 || m_nSimIndex >= static_cast<int>(m_vSimSamples.size())) {
      killTimer(kSimulationTimer);
      m_nSimIndex = 0;
      if (plat::ui::ChildFrame* f = frame()) sendCommand(f, Cmd::AcqStop);
      return;
    }
    if (m_nSimIndex == 0)
      if (plat::ui::ChildFrame* f = frame()) sendCommand(f, Cmd::AcqStart);
    AddSample(m_vSimSamples[static_cast<std::size_t>(m_nSimIndex++)], 0);
    return;
  }
  CDrawBasePicView::onTimer(id);
}

// ---- the run -----------------------------------------------------------------------------

void CDrawPicView::MakeRunFileName(bool ask, int queueKey) {
  RunServices& s = runServices();
  const int channel = s.channelOf(*this);
  const int injectType = s.injectTypeOf(*this);
  const std::string prefix =
      runFilePrefix(title(), channel, m_bDataCurve != 0, utf8(kChannelWordId));
  m_strRunFile = s.runFileName(prefix, channel, ask, injectType, queueKey);
}

// Returns 1 when a run has begun and 0 when one is already going on or there is no main frame. A
// missing file name does not prevent the start: OnAcqStop settles it later.
int CDrawPicView::OnAcqStart(int queueKey) {
  if (IsRunning()) return 0;
  RunServices& s = runServices();
  MakeRunFileName(false, queueKey);
  if (!s.hasMainFrame()) return 0;
  if (m_strRunFile.empty() && (s.injectionOptions() & kOptAskName)) MakeRunFileName(true, 0);
  run_.begin(chart_);
  // Cleared at the start, so that during this run, and after a failed write, savedRunFile() does
  // not return the file of the run before.
  savedRunFile_.clear();
  const int channel = s.channelOf(*this);
  s.acquisitionStarted(channel, m_bDataCurve != 0);
  if (s.isActiveFrame(*this)) s.setStatusPaneText(2, m_strRunFile);
  const int mode = s.detectorModeOf(*this);
  // A negative mode skips the whole block, leaving auto zero, time constant and program steps as
  // they were. Mode 0 turns auto zero on, higher modes turn it off.
  if (mode >= 0) {
    SetAutoZero(mode == 0);
    // The steps are copied: the project may be edited or switched while the run goes on.
    const std::optional<AnalysisRecord> rec = s.currentRecord(0);
    const InstCondRecord& ic = rec ? rec->InstCond : InstCondRecord{};
    // The run is smoothed with the response time its file will carry.
    if (rec) SetTimeConstant(ic.ResponseTime);
    // Steps count only when their mode is 1; otherwise the list is empty and the chart gets a
    // count of 0. The lists are members, so the pointers passed below stay valid after this method
    // returns, until the next start assigns new lists.
    m_gradSteps = ic.PumpMode == 1 ? ic.GradSteps : std::vector<PumpGradStep>{};
    m_waveSteps = ic.DetMode == 1 ? ic.WaveSteps : std::vector<WaveProgStep>{};
    chart_.SetProgramSteps(static_cast<int>(m_gradSteps.size()),
                           static_cast<int>(m_waveSteps.size()), m_gradSteps.data(),
                           m_waveSteps.data(), engine::toIntSat(ic.CmcStartTime));
  }
  s.audit(plat::fmt("Begin JY[%s]", m_strRunFile));
  chart_.update();
  return 1;
}

int CDrawPicView::OnAcqStop(bool cancel) {
  if (!IsRunning()) return 0;
  RunServices& s = runServices();
  if (cancel) {
    // Nothing is written; the safety copy keeps what it holds.
    chart_.EndRun(0);
    run_.safety.reset();
    m_strRunFile.clear();
    clearStatusPane();
    return 1;
  }
  // The run ends here: values that arrive while the questions below are open are not its.
  std::vector<float> samples = run_.freeze(chart_);
  if (m_strRunFile.empty()) MakeRunFileName(true, 0);
  if (m_strRunFile.empty()) {
    // A stop always ends the run: without a name the automatic one is taken.
    const int channel = s.channelOf(*this);
    m_strRunFile = s.automaticFileName(
        runFilePrefix(title(), channel, m_bDataCurve != 0, utf8(kChannelWordId)), channel,
        s.injectTypeOf(*this));
    if (!m_strRunFile.empty()) {
      s.setStatusPaneText(2, plat::vformat(plat::text(txt::display::runAutoNamed),
                                           {plat::detail::toArg(m_strRunFile)}));
      s.audit(plat::fmt("Run without a file name saved as [%s]", m_strRunFile));
    }
  }
  if (!m_strRunFile.empty() && plat::fs::exists(m_strRunFile)) {
    // The flag stays set for as long as the message and the dialog are open. The matching call
    // with false below must be reached, so a return must not be put in between.
    s.setChooseFileName(true);
    plat::ui::msgBox(kFileExistsId, plat::ui::MB_OK);
    const std::vector<QString> chosen = plat::ui::fileDialog(
        plat::ui::FileDialogMode::Save, plat::ui::qtext(kSrcFilterId), QStringLiteral("src"),
        QString::fromStdString(plat::folderOf(m_strRunFile)),
        QString::fromStdString(plat::fileNameOf(m_strRunFile)),
        plat::ui::FileDialogFlags::OverwritePrompt);
    if (!chosen.empty()) {
      const RunFileName name = cutRunFileName(chosen.front().toStdString());
      if (name.cut) plat::ui::msgBox(kNameTooLongId, plat::ui::MB_OK);
      m_strRunFile = name.path;
    }
    // On Cancel the name stays; the writer then takes the first free "<stem>-n.src".
    s.setChooseFileName(false);
  }
  // m_strRunFile must still be set here, since finishRun writes to that path; it is cleared only
  // afterwards. savedRunFile_ keeps the path of a written run for later callers.
  finishRun(std::move(samples));
  m_strRunFile.clear();
  clearStatusPane();
  return 1;
}

void CDrawPicView::finishRun(std::vector<float> samples) {
  RunServices& s = runServices();
  chart_.FinishOnlineDetection();
  chart_.update();
  if (samples.empty()) return;
  const int channel = s.channelOf(*this);
  std::string project = s.currentProjectName(channel);
  if (!m_strRunProject.empty()) project = m_strRunProject;
  const CDrawPic::SaveResult saved =
      m_strRunFile.empty() ? CDrawPic::SaveResult{}
                           : chart_.SaveSrcFile(samples, m_strRunFile, project, channel);
  if (!saved.ok) {
    // The run's only other record is the safety copy: it is completed with the whole run (a
    // short run has none yet) and kept under a name of its own.
    run_.safety.save(samples, SafetyCopy::Mode::Create);
    const std::string kept = run_.safety.keep();
    s.audit(plat::fmt("Write file[%s] failed, samples kept in [%s]", m_strRunFile, kept));
    plat::ui::msgBox(plat::ui::fromUtf8(plat::vformat(
                         plat::text(txt::display::runNotWritten),
                         {plat::detail::toArg(m_strRunFile), plat::detail::toArg(kept)})),
                     plat::ui::MB_OK | plat::ui::MB_ICONWARNING);
    return;
  }
  s.audit(plat::fmt("Write file[%s]", m_strRunFile));
  savedRunFile_ = m_strRunFile;
  // The project to register with is looked up from the path, and can differ from the project name
  // given to SaveSrcFile above.
  const auto [fileProject, group] = s.projectOfFile(m_strRunFile);
  AddFileToProject(fileProject, group, m_strRunFile);
  OpenRunResult(m_strRunFile);
  s.audit(plat::fmt("Open JY file(%d)", s.openWindowCount()));
}

void CDrawPicView::OnClearFileName() {
  m_strRunFile.clear();
  clearStatusPane();
}

void CDrawPicView::clearStatusPane() {
  // The pane shows the active window's run, so an inactive window must not clear it; otherwise it
  // would wipe another window's text.
  if (runServices().isActiveFrame(*this)) runServices().setStatusPaneText(2, {});
}

void CDrawPicView::AddFileToProject(const std::string& project, const std::string& group,
                                    const std::string& path) {
  if (project.empty()) return;
  runServices().addFileToProject(project, group, path);
}

bool CDrawPicView::WriteSrcData(ByteSink& out, const std::string& path) {
  if (!chart_.WriteHeaderAndSamples(out)) return false;
  const auto [project, group] = runServices().projectOfFile(path);
  AddFileToProject(project, group, path);
  return true;
}

void CDrawPicView::OpenRunResult(const std::string& path) {
  const int opts = runServices().injectionOptions();
  // With options 1 the window is shown and stays; with 1 + 2 a report is made from a hidden
  // window, which is then closed; with 1 + 64 the same happens for the text result.
  const bool open = opts & kOptOpen, report = opts & kOptReport, print = opts & kOptPrint,
             text = opts & kOptText;
  // The window stays only when it is to be opened and nothing is made from it automatically.
  const bool close = !open || report || text;
  plat::ui::App* app = plat::ui::App::instance();
  if (!app) return;
  const QString qpath = QString::fromStdString(path);
  // A file already open is only brought to the front: no report or text is made and the window is
  // not closed, whatever the options say.
  if (app->isFileOpen(qpath)) {
    app->activateDocWindow(qpath, {});
    return;
  }
  plat::ui::Document* doc = app->openDocumentFile(qpath, !close);
  if (!doc) return;
  // Handling a message may close the frame, so it is held in a QPointer, which Qt sets to null
  // when the object is destroyed, and each step tests it again.
  QPointer<plat::ui::ChildFrame> f = doc->frame();
  if (report && f) plat::ui::sendMsg<Msg::AUTOREPORT>(f.data(), print);
  if (text && f) plat::ui::sendMsg<Msg::AUTORESULTTXT>(f.data());
  if (close && f) f->closeFrame();
}

void CDrawPicView::PreviewRun() {
  if (!IsRunning()) return;
  const int channel = runServices().channelOf(*this);
  const std::string project = runServices().currentProjectName(channel);
  const std::string folder = runTempFolder(station());
  plat::fs::ensureFolders(folder);
  std::string path = plat::joinPath(folder, fileStem() + ".src");
  // An older preview must be closed first: OpenRunResult would otherwise find this path open and
  // just activate the window with the old curve.
  if (plat::ui::App* app = plat::ui::App::instance())
    app->closeDocWindow(QString::fromStdString(path));
  // The preview is this window's own file in the temporary folder: it is replaced each time.
  plat::fs::removeFile(path);
  if (chart_.SaveCurrentSrc(path, project, channel).ok) OpenRunResult(path);
}

void CDrawPicView::StartSimulation() {
  // Replaying a data file drives real start and stop commands: only for a developer who named
  // the file in the settings.
  std::string path;
  if (std::optional<plat::reg::Key> k =
          plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Existing))
    path = k->getSz("SimulationData").value_or("");
  if (path.empty()) return;
  m_bSimulation = 1;
  LoadSimulationData(path);
  m_nSimIndex = 0;
  // The replay runs at the speed of this timer, one value per tick, and not at the period found in
  // the file, which only sets the chart's sampling value.
  setTimer(kSimulationTimer, 1);
}

// Reads lines of time, tab and value, and derives the sampling period in ms from the first two
// times. A file that cannot be opened leaves an empty list and returns 50 without touching the
// chart's sampling value.
int CDrawPicView::LoadSimulationData(const std::string& path) {
  m_vSimSamples.clear();
  int period = 50;
  std::ifstream in(path);
  if (!in) return period;
  std::string line;
  std::vector<float> times;
  while (std::getline(in, line)) {
    // Only the first 31 characters of a line count, and the time is taken from the first 8. A line
    // without a tab adds no value, but as one of the first two lines it still supplies a time.
    if (line.size() > 31) line.resize(31);
    if (times.size() < 2) times.push_back(std::strtof(line.substr(0, 8).c_str(), nullptr));
    const std::size_t tab = line.find('\t');
    if (tab != std::string::npos)
      m_vSimSamples.push_back(std::strtof(line.c_str() + tab + 1, nullptr));
  }
  // The differences are periods in minutes, rounded to four decimals: 20 / 60000 = 0.00033, 50 /
  // 60000 = 0.00083 and 100 / 60000 = 0.00167. Another difference, or fewer than two lines, leaves
  // 50.
  if (times.size() == 2) {
    const float d = times[1] - times[0];
    if (FloatEqual(d, 0.0003f))
      period = 20;
    else if (FloatEqual(d, 0.0008f))
      period = 50;
    else if (FloatEqual(d, 0.0017f))
      period = 100;
  }
  SetSamplingValue(period);
  return period;
}

void CDrawPicView::OnPdfReport() {
  if (!GetAnaResultView()) return;
  if (plat::ui::ChildFrame* f = frame()) plat::ui::sendMsg<Msg::EXPORTPDF>(f);
}

// ---- scan cursor -----------------------------------------------------------------------

void CDrawPicView::moveScanCursor(bool toPeak) {
  // The focus is needed for the arrow keys to reach keyPressEvent, which moves the cursor only in
  // the two tool modes set next.
  setFocus();
  ChartToolMode = toPeak ? tool::ScanPeak : tool::ScanPoint;
  int x = 0, y = 0;
  m_nScanCursor = toPeak ? chart_.ScanCursorFirstPeak(&x, &y) : chart_.ScanCursorHome(&x, &y);
  chart_.ShowScanPoint(m_nScanCursor);
  refreshCursor();
}

void CDrawPicView::keyPressEvent(QKeyEvent* e) {
  if (ChartToolMode == tool::ScanPoint || ChartToolMode == tool::ScanPeak) {
    const bool byPeak = ChartToolMode == tool::ScanPeak;
    int x = 0, y = 0;
    switch (e->key()) {
      case Qt::Key_Left:
      case Qt::Key_Down:
        // The chart moves m_nScanCursor through the pointer, by peak or by point according to the
        // tool. The base class still gets the key afterwards, also when it was an arrow.
        chart_.ScanCursorNext(&m_nScanCursor, &x, &y, byPeak);
        break;
      case Qt::Key_Right:
      case Qt::Key_Up:
        chart_.ScanCursorPrev(&m_nScanCursor, &x, &y, byPeak);
        break;
      default:
        break;
    }
  }
  CDrawBasePicView::keyPressEvent(e);
}

void CDrawPicView::prepareScan(const ScanWindowSetup& s) {
  SetScanRange(s.start, s.end, s.step);
  SetRawScan(s.raw);
  if (s.unit) SetUnit(*s.unit);
  if (s.yRange) SetYRange(s.yRange->first, s.yRange->second);
  if (s.yDivisions) SetYDivisions(*s.yDivisions);
}

}  // namespace kv
