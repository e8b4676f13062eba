#pragma once
// The program's main window: bars, workspace pane, tab area, settings, caption, and the hub
// that the instrument link and the audit trail hang on.
#include <QByteArray>
#include <QPointer>
#include <QRect>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>
#include <span>
#include <string_view>

#include "app/frame_settings.h"
#include "instcond/sampler_model.h"
#include "app/project_sheets.h"
#include "instrument/acquisition_control.h"
#include "instrument/alarm_log.h"
#include "instrument/file_naming.h"
#include "instrument/link_state.h"
#include "instrument/packet_dispatch.h"
#include "instrument/send_kind.h"
#include "methods/calibration_catalog.h"
#include "instrument/serial_monitor.h"
#include "plat/core/text_id.h"
#include "plat/ui/child_frame.h"
#include "plat/ui/main_frame.h"

class QToolBar;
class QSpinBox;
class InstrumentLink;
class StationLink;
namespace kv {
class ProjectStore;
}

// The transient message window (caption 62443) registers itself under this kind in the window
// registry; the main frame's timer 10 closes it.
inline constexpr const char* kTransientMessageKind = "transientMessage";

// The address byte of every command sent (0x20 until an accepted payload says otherwise).
std::uint8_t GetInstAddress();

class CMainFrame : public plat::ui::MainFrame, public MainFrameSettings {
 public:
  // Workspace tabs.
  enum WorkspaceTab { ProjectTab = 0, AnalysisTab = 1, InstTab = 2 };

  // Reads the instance file and every setting.
  CMainFrame();
  ~CMainFrame() override;

  void SetStation(int station);
  void SetCodePage(int codePage) { m_nCodePage = codePage; }
  // Builds the bars and panes, opens the link (unless hidden or CommMode is not 0), starts the
  // timers and the audit client. False when a bar could not be built.
  bool create(bool hidden);
  void UpdateTitle();
  // The program folder's "data_vu", made when missing.
  QString GetDataFolder();
  // 1 "S", 2 "T", 3 "B"; 0 gives the letter of the frame's injection type.
  char GetInjectTypeLetter(int position) const;
  void SetStatusPaneText(int pane, const QString& text);
  // Feeds the frame an empty detector packet, which opens the first acquisition window.
  void OpenStartupAcqWindow();
  // The audit trail (the program-wide writer).
  void LogText(int eventCode, const plat::gbk& text);
  void LogResString(int eventCode, plat::TextId text);
  // Tools > audit trail (ShowLogWindow): the one live audit window, opened or brought to the front.
  void OnShowLogWindow();
  // The chromatogram-open dialog with its preview; the chosen file opens in a chromatogram
  // window.
  void OnOpenChromatogram();
  // A new, empty overlay window "MZelo<n>" or arithmetic window "OZelo<n>" (each n counts
  // from 1 in each run of the program).
  void OnNewMultiChromatogram();
  void OnNewChromatogramArithmetic();
  // Calibration (40020): the one calibration window, opened or brought to the front.
  void OnCalibration();
  // The calibrations the method pages offer, read from the data folder once until the
  // calibration window says they changed (OnAdjustChanged).
  const std::vector<kv::CalibrationEntry>& GetAdjustComponentList();
  void OnAdjustChanged() { m_adjustComponents.reset(); }

  // The three workspace views (placeholders until the trees are plugged in).
  QWidget* workspaceView(WorkspaceTab tab) const;
  void setWorkspaceView(WorkspaceTab tab, QWidget* view);

  // The link to the instrument; received payloads come to OnInstFrame. Set before create().
  void setInstrumentLink(std::unique_ptr<InstrumentLink> link);
  InstrumentLink* instrumentLink() const { return m_link.get(); }

  // Every received payload, in arrival order, with the tick at which it was received: keeps
  // the link state (and the send gate) fresh, then dispatches it.
  void OnInstFrame(std::span<const std::uint8_t> payload, std::uint32_t tick);
  // Routes one payload to its receivers.
  virtual void DispatchInstFrame(std::span<const std::uint8_t> payload);

  // ---- acquisition: start, stop and cancel for every acquisition window ----
  // An acquisition window's request (ACQREQUEST): stop and cancel are confirmed first.
  void ConfirmAcqRequest(plat::ui::Cmd id);
  // Tells the windows, then sends the control packet unless channel is -1.
  void RouteAcqCommand(plat::ui::Cmd id, int channel, int startArg);
  // Tells the windows only.
  void NotifyChannelFrames(plat::ui::Cmd id, int channel, int startArg);
  bool IsAnyChannelAcquiring();
  // Command 40006: the new-project wizard; Finish creates the project.
  void OnNewProject() { runNewProjectWizard(*this); }
  // The acquiring flag the acquisition windows share while "DetStart" is on.
  bool IsDetStart() const { return m_bDetStart != 0; }
  void SetChannelsAcquiring(bool on) { m_bChannelsAcquiring = on; }
  bool GetChannelsAcquiring() const { return m_bChannelsAcquiring; }
  void ClearChannelsAcquiring() { m_bChannelsAcquiring = false; }
  // A chart window closes: its entry leaves the channel-window map (only when the entry is
  // `frame`, when one is given).
  void RemoveChannelWindow(int deviceId, const plat::ui::ChildFrame* frame = nullptr);
  // Every chart window, trend windows too, takes the current project's record (after the
  // project or its conditions changed).
  void ApplyCurrentProjectToChannels();
  // "YMinValue" and "YMaxValue" of the settings (texts); 0 where missing.
  std::pair<float, float> ReadYRange() const;
  // Every sequence number becomes 1 (RESETSEQ); a cancelled run gives one back (DECREASESEQ).
  void ResetSequenceCounters();
  void OnDecreaseSeq(int channel);
  // The full path of the channel's next chromatogram file, or empty.
  std::string GetJYFileName(const std::string& prefix, int channel, const std::string& folder,
                            bool allowDialog, int letterPosition, int sampleNumber);
  inst::AcquisitionControl& acquisition() { return *m_acq; }
  inst::PacketDispatcher& dispatcher() { return *m_dispatcher; }
  inst::FileNamer& fileNamer() { return m_namer; }
  // The project services; none until the project tree is plugged in (then the defaults hold).
  void setProjectStore(kv::ProjectStore* store) { m_pProjects = store; }
  kv::ProjectStore* projectStore() const { return m_pProjects; }

  // ---- the autosampler's queue, methods and parameters ----
  // Reads "sampler.pty" of the data folder anew (LOADSAMPLEQUEUE).
  void OnLoadSampleQueue();
  // The methods and parameters from "asmethod.pty" and "aspara.pty", and the sample names of
  // the autosampler's settings key (construction).
  void LoadSamplerSettings();
  // The analysis times from "asmethod.pty" (SAMPLERSTARTSTOP).
  void ReloadMethodTimes();
  std::string GetQueueProject(int sample) const { return m_sampler->queueProject(sample); }
  float GetSampleRunTime(int sample) const { return m_sampler->sampleRunTime(sample); }
  std::string GetSampleName(int sample) const { return m_sampler->sampleName(sample); }
  // The folder of the sample's project (the current one when the queue names none) and group;
  // empty when a name is not a usable folder name.
  std::string GetSampleFolder(int sample) const;
  // The autosampler as the program knows it (one per process): its copies, state and queue.
  kv::SamplerModel& sampler() { return *m_sampler; }
  // The same, for windows that may outlive the frame as it closes (status panels).
  std::shared_ptr<kv::SamplerModel> sharedSampler() { return m_sampler; }
  // Where the autosampler's dialogs send their commands (the link's paced queue).
  kv::SamplerLink& samplerLink() { return *m_samplerLink; }
  // The data folder as a file-system path.
  std::string dataFolderPath();

  // ---- instrument-side services ----
  // The detector's sampling speed and the display-language request; sent as answers when the
  // detector asks for them.
  void SendSampleRate(inst::SendKind kind = inst::SendKind::Command);
  void SendInstInfoRequest(bool chinese, inst::SendKind kind = inst::SendKind::Command);
  void OnPumpStartStop(int action, int pump);
  void OnModuleSwitch(int on, int unit);
  void OnQuatSwitch(int on, int part);
  void OnWaveScan();
  void OnResetBlankData();
  void OnResetScanData();
  void SendPumpVoltSwitch(bool cmc);
  void SendExtractPumpRun(bool start);
  void SendOvenProgramReset();
  int GetBlankValueCount() const;
  const std::map<int, float>* GetScanValueMap() const;
  bool IsModuleAlive(int slot) const;
  bool IsModule1Online() const;
  bool IsCQPumpInstalled() const { return m_bInstallCQPump != 0; }
  bool IsCMCPumpInstalled() const { return m_bInstallCMCPump != 0; }
  void GetDetectorConfig(std::uint8_t out[16]) const;
  // The pump configuration the status panels show (3 low-pressure gradient unit, 2 pumps A
  // and B, 1 only pump B, 0 otherwise); 0 while no window has a status panel.
  int GetPumpType();
  // Pump A running, and pump B into `pumpB`, from the first window of the map only; false
  // (pumpB untouched) when that window has no status panel.
  bool GetPumpStates(bool* pumpB);

  // ---- settings other subsystems read ----
  // The option slots: 0..2 unused (0), 3 and 4 the folder texts (0 here: GetARDir and
  // GetPDFDir serve them), 5 "AutoARTxt", 6 "ShowPumpVolt", 7 "ShowVuCurve", 8 "VuCurveMask";
  // any other index 0.
  int GetIntOption(int index) const;
  plat::gbk GetARDir() const { return m_strARDir; }
  plat::gbk GetPDFDir() const { return m_strPDFDir; }
  bool GetAutoARTxt() const { return m_bAutoARTxt != 0; }
  void GetReportHeadTail(plat::gbk& head, plat::gbk& tail) const {
    head = m_strReportHead;
    tail = m_strReportTail;
  }
  void GetReportHeadTailShow(bool& head, bool& tail) const {
    head = (m_nReportShow & 0x200) != 0;
    tail = (m_nReportShow & 0x400) != 0;
  }
  void GetReportFonts(plat::gbk& font, plat::gbk& pageHeadFont) const {
    font = m_strReportFont;
    pageHeadFont = m_strReportPageHeadFont;
  }
  // Bits of "JYAdvanceMask".
  bool IsOpenAfterRun() const { return m_nJYAdvanceMask & 1; }
  bool IsAutoReport() const { return m_nJYAdvanceMask & 6; }
  bool IsAutoPrint() const { return m_nJYAdvanceMask & 4; }
  bool IsNoStopPrompt() const { return m_nJYAdvanceMask & 8; }
  bool IsAutoSaveOnClose() const { return m_nJYAdvanceMask & 16; }
  bool IsAutoZero() const { return m_nJYAdvanceMask & 32; }
  bool IsAutoTextFile() const { return m_nJYAdvanceMask & 64; }
  bool IsAskFileName() const { return m_nJYAdvanceMask & 128; }
  // The one road of outgoing payloads: queued on the link, which drops them when the
  // communication mode is not 0 or the instrument has been silent for more than 5000 ms. The
  // kind places the payload in the queue (a person's controls go first).
  void SendInstPacket(const std::uint8_t* payload, int length,
                      inst::SendKind kind = inst::SendKind::Command);
  // The link button: closes the port and opens it again with the stored port and link type.
  void OnReconnect();
  // Command 41115 (Ctrl+Alt+J): asks whether to test the line, then shows its raw bytes in
  // the serial monitor while the link runs in raw mode.
  void OnSerialTest();
  // The device hung up and the link closed itself: the link is lost now.
  void OnLinkLost();
  // True when more than 5000 ms have passed since the last payload (or none arrived yet).
  bool IsLinkStale() const;
  // The analyst is choosing a run's file name (the link watchdog waits meanwhile); when the
  // choice ends the watchdog's silence starts afresh.
  void SetChooseFileName(bool choosing);
  // An alarm text (GBK) from the instrument side (ALARMTEXT): once to the alarm log, once to
  // the audit trail (event code 4 for kind 1, else 5).
  void OnAlarmText(int kind, std::string_view gbkText);
  inst::CAlarmLogFile& alarmLog() { return m_alarmLog; }
  // Shows the serial monitor: the link in raw mode and every received chunk handed to
  // `monitor` while `show` runs (its modal loop); raw mode ends with it. Nothing happens when the
  // communication mode is not 0 or there is no link; false then.
  bool RunSerialMonitor(inst::SerialMonitor& monitor, const std::function<void()>& show);
  const inst::LinkState& linkState() const { return m_linkState; }

  // ---- communication settings (frame_comm.cpp) ----
  // Command 40001: dialog 263; a changed port, device or link type (or the reconnect box)
  // reopens the link; a changed rate reaches the idle windows; the detector gets the rate.
  void OnPortSettings();
  // The idle chart windows of the channel take the station's sampling rate, their curves
  // cleared.
  void ApplySampleRate(int channel);
  // "Sample1" (0), "Sample2" (1), or the third channel's 50, in points per second.
  int GetSampleRate(int channel) const;

  // ---- full screen and the two stations (frame_layout.cpp) ----
  // Enters the full-screen layout (a half of the screen when arranged beside the other
  // station) or leaves it; station 1 leaving its arranged half tells station 2 to follow.
  void ToggleFullScreen(bool arrange, bool vertical);
  void OnFullScreen();
  // 40152 side by side, 40153 one above the other.
  void OnArrangeStations(plat::ui::Cmd id);
  // The other station answers on its local endpoint.
  bool OtherStationRuns() const;
  // The other station asked this one to toggle its half-screen layout.
  void OnActivateInstance(bool vertical);
  bool ActivateOtherInstances(bool vertical);
  bool WriteDoubleChannel(int value);
  // 40138 / 40139: a channel switched off closes its first window.
  void OnChannelSwitch(plat::ui::Cmd id);
  StationLink* stationLink() const { return m_stationLink.get(); }
  bool m_bFullScreen = false;
  bool m_bArranged = false;
  QRect m_rcFullScreen;  // the window's rectangle in the layout

  QToolBar* mainToolbar() const { return m_wndToolBar; }
  QToolBar* chromToolbar() const { return m_wndChromBar; }
  QToolBar* reportToolbar() const { return m_wndReportBar; }
  QToolBar* atteBar() const { return m_wndAtteBar; }
  QSpinBox* atteSpin() const { return m_spinAtte; }
  // Hides the chromatogram toolbar and shows the report toolbar (1), or the reverse (0).
  void ShowReportToolbar(bool report);
  // The attenuation bar of chart windows, when the attenuation control is in use.
  void ShowAttenuationBar(bool show);
  // The attenuation shown (-6..12) when the control is in use, else 0.
  int GetAttenuation() const;
  // The toolbar's link button: connected or lost.
  void setLinkIndicator(bool up);
  // The link went (the device hung up, or the instrument fell silent): the button shows it, the
  // alarm log and the audit trail say so with the time of the last payload, and a run in
  // progress ends there, its file saved, and the analyst is told.
  void OnLinkWent();
  // A payload after a loss: the button shows it, the alarm log and the audit trail say so.
  void OnLinkBack();
  bool linkIndicator() const { return m_bLinkUp != 0; }

  void onTimer(int id) override;

  int m_nCodePage = 936;
  int m_bIniSuffix = 0;
  QString m_strDataFolder;
  int m_bChooseFileName = 0;
  int m_nInjectType = 2;
  // Chart windows by device id (1112 detector, 1113 single values, trends by module).
  std::map<int, QPointer<plat::ui::ChildFrame>> m_mapChannelWnd;
  bool m_bHidden = false;
  int m_nChannelMask = 0;  // bit n-1 for station n
  int m_bLinkUp = 1;       // what the link button shows
  bool m_bLinkWentLogged = false;  // the logs say the link went; its return is said too
  bool m_bChannelsAcquiring = false;
  inst::LinkState m_linkState;

 protected:
  bool onClose() override;

 private:
  void LoadIniSettings();
  // The frame's command and message tables.
  void declareCommands();
  void declareMessages();
  void buildAtteBar();
  void showTabMenu(plat::ui::ChildFrame* f, QPoint pos);
  void declareCommCommands();
  void declareLayoutCommands();
  void startStationLink();
  int otherStation() const;
  // The placement the layout returns to, and the bars it hid.
  struct SavedPlacement {
    QByteArray geometry;
    bool maximized = false;
    bool fullScreen = false;
  } m_wpPrev;
  std::array<bool, 4> m_barsShown{};
  QPointer<QToolBar> m_pFullScreenBar;
  std::unique_ptr<StationLink> m_stationLink;

  QToolBar* m_wndToolBar = nullptr;
  QToolBar* m_wndChromBar = nullptr;
  QToolBar* m_wndReportBar = nullptr;
  QToolBar* m_wndAtteBar = nullptr;
  QSpinBox* m_spinAtte = nullptr;
  std::array<QWidget*, 3> m_workspaceViews{};
  std::optional<std::vector<kv::CalibrationEntry>> m_adjustComponents;
  // The closing record of a frame that goes without a close being asked (each close asked
  // writes its own).
  void LogExit();

  // The dispatcher's and acquisition control's view of this frame.
  class Hosts;
  friend class Hosts;
  struct HostsDeleter {
    void operator()(Hosts* h) const;
  };
  void wireDispatch();
  void declareDispatchMessages();

  std::unique_ptr<InstrumentLink> m_link;
  kv::ProjectStore* m_pProjects = nullptr;
  inst::FileNamer m_namer;
  std::unique_ptr<kv::SamplerLink> m_samplerLink;
  std::shared_ptr<kv::SamplerModel> m_sampler;
  std::unique_ptr<Hosts, HostsDeleter> m_hosts;
  std::unique_ptr<inst::PacketDispatcher> m_dispatcher;
  std::unique_ptr<inst::AcquisitionControl> m_acq;
  bool m_ownsPacketSender = false;
  inst::CAlarmLogFile m_alarmLog;
  inst::SerialMonitor* m_pSerialMonitor = nullptr;  // while the serial monitor is shown
  bool m_bStartLogged = false;
  bool m_bExitLogged = false;
};

// The program's main frame; null while there is none (or it is not a CMainFrame).
CMainFrame* theMainFrame();

// The menus and toolbars of the program (compiled in).
const plat::ui::MenuData& programMenus();
