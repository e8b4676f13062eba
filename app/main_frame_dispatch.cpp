// The main frame's side of received payloads, acquisition control, file naming and module
// control: the widget-free logic lives in instrument/, this file reaches the windows for it.
#include <QDateTime>
#include <QFile>
#include <QTimer>
#include <cmath>

#include "app/acquisition_frame.h"
#include "instrument/texts.h"
#include "app/instrument_link.h"
#include "app/main_frame.h"
#include "app/status_wiring.h"
#include "app/templates.h"
#include "app/texts.h"
#include "audit/audit_log.h"
#include "data/texts.h"
#include "instrument/condition_download.h"
#include "instrument/inst_commands.h"
#include "instrument/module_control.h"
#include "instrument/pump_param_target.h"
#include "instrument/status_model.h"
#include "plat/core/clock.h"
#include "plat/core/files.h"
#include "plat/core/format.h"
#include "plat/core/gbk.h"
#include "plat/core/settings.h"
#include "plat/core/strings.h"
#include "plat/ui/app.h"
#include "plat/ui/doc_template.h"
#include "plat/ui/document.h"
#include "plat/ui/file_dialog.h"
#include "plat/ui/message_box.h"
#include "plat/ui/tabbed_mdi.h"
#include "plat/ui/text.h"
#include "plat/ui/window_registry.h"
#include "project/project_store.h"

using namespace plat::ui;

namespace {

// One address byte is shared by every command built in this file. Only DispatchInstFrame changes
// it, after a payload has gone through the dispatcher.
std::uint8_t g_instAddress = inst::kDefaultAddress;

// Reads four bytes from `at`, lowest first: 10 27 00 00 (hex) gives 10000, FF FF FF FF gives -1.
// Each byte is widened to unsigned before the shift, so a high byte of 0x80 or more does not shift
// into a sign bit. `at + 3` must still lie inside the command.
std::int32_t le32(const inst::Command& c, int at) {
  return std::int32_t(
      std::uint32_t(c[std::size_t(at)]) | std::uint32_t(c[std::size_t(at + 1)]) << 8 |
      std::uint32_t(c[std::size_t(at + 2)]) << 16 | std::uint32_t(c[std::size_t(at + 3)]) << 24);
}

// Through the one road of commands (counted, gated, paced): SendCommand rebuilds the same 16
// bytes from the parameter block.
void send(const inst::Command& c, inst::SendKind kind = inst::SendKind::Command) {
  // Bytes 4 to 7 go over singly, 8 to 11 and 12 to 15 as two little-endian numbers, and 0 to 2 as
  // arguments. Byte 3 is not handed over, so a command builder cannot pass a value of its own
  // there.
  InstCmdParam p;
  p.Set(c[4], c[5], c[6], c[7], le32(c, 8), le32(c, 12));
  CInstPacket::SendCommand(c[0], c[1], c[2], &p, kind);
}

// Any id other than AcqStart and AcqStop becomes Cancel, so callers must pass only the three
// acquisition commands.
inst::AcqCommand acqOf(Cmd id) {
  return id == Cmd::AcqStart  ? inst::AcqCommand::Start
         : id == Cmd::AcqStop ? inst::AcqCommand::Stop
                              : inst::AcqCommand::Cancel;
}

}  // namespace

std::uint8_t GetInstAddress() { return g_instAddress; }

// One adapter serves the dispatcher, the acquisition control and the file namer, which therefore
// need no widget types. Calls can pass through it twice: the dispatcher asks for a routed command
// here, that goes to m_acq, and m_acq comes back here for the windows and the control packet. It
// keeps a plain reference to the frame that owns it.
class CMainFrame::Hosts : public inst::DispatchHost,
                          public inst::AcquisitionHost,
                          public inst::NamingHost {
 public:
  explicit Hosts(CMainFrame& f) : f_(f) {}

  // Null means there is no such key, the window has closed, or it is not a CDblChlChildFrame;
  // callers need not tell these apart.
  CDblChlChildFrame* frameOf(int key) {
    auto it = f_.m_mapChannelWnd.find(key);
    if (it == f_.m_mapChannelWnd.end()) return nullptr;
    if (!it->second) {  // closed: the map forgets it
      f_.m_mapChannelWnd.erase(it);
      return nullptr;
    }
    // A window of another class gives null here but keeps its entry in the map.
    return dynamic_cast<CDblChlChildFrame*>(it->second.data());
  }
  // A snapshot in ascending key order, with closed windows dropped from the map on the way.
  // Callers loop over the copy, so a window message that changes the map does not disturb their
  // loop. The pointers are plain ones: use them at once and do not store them.
  std::vector<std::pair<int, CDblChlChildFrame*>> frames() {
    std::vector<std::pair<int, CDblChlChildFrame*>> out;
    for (auto it = f_.m_mapChannelWnd.begin(); it != f_.m_mapChannelWnd.end();) {
      if (!it->second) {
        // erase already returns the next entry, so the loop continues without ++it; stepping again
        // would skip an entry or run past the end.
        it = f_.m_mapChannelWnd.erase(it);
        continue;
      }
      if (auto* fr = dynamic_cast<CDblChlChildFrame*>(it->second.data()))
        out.emplace_back(it->first, fr);
      ++it;
    }
    return out;
  }
  // Null when the application, the template, the document or a frame of the right class is
  // lacking; the map is touched only after all of these are there.
  CDblChlChildFrame* openFrame(int templateId, const QString& title, int key) {
    App* app = App::instance();
    DocTemplate* t = app ? app->templateById(templateId) : nullptr;
    Document* d = t ? t->openDocumentFile(std::nullopt, true) : nullptr;
    if (!d) return nullptr;
    d->setTitle(title);
    auto* frame = dynamic_cast<CDblChlChildFrame*>(d->frame());
    if (!frame) return nullptr;
    f_.mdi()->updateTabText(frame);  // the tab was made under the document's first title
    frame->setDeviceId(key);
    // A window already stored under this key is replaced in the map, not closed.
    // RemoveChannelWindow compares pointers for that reason.
    f_.m_mapChannelWnd[key] = frame;
    return frame;
  }

  // ---- inst::DispatchHost ----
  std::vector<std::pair<int, inst::ChartWindow*>> chartWindows() override {
    // The list is rebuilt because a vector of frame pointers does not convert to a vector of
    // interface pointers, although each single pointer does.
    std::vector<std::pair<int, inst::ChartWindow*>> out;
    for (auto& [k, fr] : frames()) out.emplace_back(k, fr);
    return out;
  }
  inst::ChartWindow* chartWindow(int key) override { return frameOf(key); }
  inst::ChartWindow* openAcquisitionWindow(const kv::AcquisitionWindowSetup& s) override {
    CDblChlChildFrame* frame =
        openFrame(kTemplateAcquisition, QString::fromStdString(s.title), s.key);
    if (!frame) return nullptr;
    // The setup goes in before the start below, so a single-value window already knows its setup
    // when recording begins.
    if (AcquisitionSink* sink = frame->sink()) sink->configure(s);
    // A single-value window records at once.
    if (s.single) {
      // This start goes straight to the window and not through m_acq, so acquisitionStarting is
      // called here as well to withdraw waiting downloads.
      frame->sendAcqCommand(inst::AcqCommand::Start, true, 0);
      acquisitionStarting();
    }
    return frame;
  }
  inst::ChartWindow* openTrendWindow(const kv::TrendWindowSetup& s) override {
    // The trend title is GBK text, as wireDispatch stored it, while the acquisition title above is
    // read as UTF-8.
    CDblChlChildFrame* frame = openFrame(kTemplatePlain, fromGbk(s.title), s.key);
    if (!frame) return nullptr;
    frame->SetIndependent();
    if (AcquisitionSink* sink = frame->sink()) sink->configureTrend(s);
    return frame;
  }
  std::optional<inst::DetectorConditions> detectorConditions() override {
    if (!f_.m_pProjects) return std::nullopt;
    const kv::InstCondRecord& c = f_.m_pProjects->GetCurrentInstCond(0);
    // Only a ScanMode of exactly 1 counts as scanning; any other value gives false.
    return inst::DetectorConditions{c.ScanMode == 1, c.DetMode, c.ResponseTime};
  }
  void notifyChannelFrames(inst::AcqCommand id, int channel, int arg) override {
    f_.m_acq->notifyChannelFrames(id, channel, arg);
  }
  void routeAcqCommand(inst::AcqCommand id, int channel, int arg) override {
    f_.m_acq->routeAcqCommand(id, channel, arg);
  }
  // The detector asked (or just started sending): automatic answers.
  void sendSampleRate() override { f_.SendSampleRate(inst::SendKind::Answer); }
  void sendLanguageRequest() override {
    // Code page 936 asks for Chinese; every other code page sends the request with the flag off.
    f_.SendInstInfoRequest(f_.m_nCodePage == 936, inst::SendKind::Answer);
  }
  std::uint32_t now() override { return plat::tickMs(); }
  void logRes(plat::TextId text, int a, int b) override {
    kv::auditLog().LogResString(0, text, a, b);
  }
  bool extractPumpInstalled() override { return f_.m_bInstallCQPump != 0; }
  void sendExtractPumpRun(bool start) override { f_.SendExtractPumpRun(start); }
  void sendOvenProgramReset() override { f_.SendOvenProgramReset(); }
  void setASParams(const CInstPacket& p) override { f_.m_sampler->setASParams(p); }
  void setASMethodInfo(const CInstPacket& p, bool second) override {
    // The model hands back a line only when there is something to record; otherwise the audit
    // trail gets nothing.
    if (auto line = f_.m_sampler->setASMethodInfo(p, second)) kv::auditLog().LogText(0, *line);
  }
  void samplerStatus(int state, int vial, int injection, int injections, std::uint16_t seconds,
                     int current) override {
    f_.m_sampler->onStatus(state, vial, injection, injections, seconds, current);
  }
  void samplerValves(int a, int b, int c) override { f_.m_sampler->onValveStates(a, b, c); }
  void samplerAxisCheck(int axis, int result) override { f_.m_sampler->onAxisCheck(axis, result); }
  void sendSampleQueue() override { f_.m_sampler->sendQueue(); }
  // The open parameter dialog of that pump (found in the registry of our own windows).
  static inst::PumpParamTarget* pumpDialog(int pump) {
    // The callers test for null, so parameters that arrive for a pump without an open dialog are
    // dropped.
    return dynamic_cast<inst::PumpParamTarget*>(
        WindowRegistry::instance().find(inst::kPumpParamKind, pump));
  }
  void pumpProgParams(int n, std::uint32_t l4, std::uint16_t w8, std::uint16_t w10,
                      std::uint32_t l12) override {
    if (auto* d = pumpDialog(n)) d->SetProgParams(n, l4, w8, w10, l12);
  }
  void pumpAdjustParams(int n, int b6, int b4, int b5, std::uint16_t w8,
                        std::uint16_t w10) override {
    if (auto* d = pumpDialog(n)) d->SetAdjustParams(n, b6, b4, b5, w8, w10);
  }
  // The pump's flow download: pumps A and B of the current conditions with this flow.
  void sendPumpFlow(double mlPerMin) override {
    if (!f_.m_pProjects) return;
    const kv::InstCondRecord conditions = f_.m_pProjects->GetCurrentInstCond(0);
    // Packets and pauses are both queued as Command, so a pause is not filed under another kind
    // than the packets it separates. Without a link the pause is skipped.
    inst::DownloadSink sink;
    sink.send = [this](std::span<const std::uint8_t> p) {
      f_.SendInstPacket(p.data(), int(p.size()));
    };
    sink.pause = [this](std::uint32_t ms) {
      if (InstrumentLink* link = f_.instrumentLink()) link->pause(ms, inst::SendKind::Command);
    };
    inst::queueDownload(
        inst::pumpSteps(GetInstAddress(), conditions, inst::PumpSelector::AandB, false, mlPerMin),
        sink, [] { return false; });
  }
  std::string queueProject(int sample) override { return f_.GetQueueProject(sample); }
  float sampleRunTime(int sample) override { return f_.GetSampleRunTime(sample); }

  // ---- inst::AcquisitionHost ----
  std::vector<std::pair<int, inst::AcquisitionWindow*>> channelWindows() override {
    std::vector<std::pair<int, inst::AcquisitionWindow*>> out;
    for (auto& [k, fr] : frames()) out.emplace_back(k, fr);
    return out;
  }
  bool confirm(plat::TextId question) override {
    // Any result other than IDYES counts as a refusal.
    return msgBox(question, MB_YESNO | MB_ICONQUESTION, {}, IDYES) == IDYES;
  }
  int detectorMode() override {
    // -1 says that there are no project services, so no detector mode is known.
    return f_.m_pProjects ? f_.m_pProjects->GetCurrentInstCond(0).DetMode : -1;
  }
  void sendControl(bool start) override {
    // Sent as Control, so a start or stop goes ahead of ordinary commands waiting in the link's
    // queue.
    send(inst::acquisitionControl(GetInstAddress(), start), inst::SendKind::Control);
  }
  void acquisitionStarting() override {
    // Condition downloads still waiting in the queue are taken out when a run starts, so they do
    // not go out in the middle of it.
    if (InstrumentLink* link = f_.instrumentLink()) link->withdrawDownloads();
  }
  // A bottle below its lower limit that feeds a running pump blocks every start when the
  // analyst asked for that: the alarm log keeps each refusal, the analyst is told once at a
  // time. The box waits for the packet being handled to finish.
  bool refuseStart() override {
    // Without a status model, or when no bottle blocks, the start goes ahead.
    const inst::StatusModel* status = processStatusModel();
    const std::optional<int> bottle = status ? status->solvent().blockingBottle() : std::nullopt;
    if (!bottle) return false;
    // The bottle index counts from 0: 0 is shown as A, 2 as C.
    const std::string text =
        plat::fmt(plat::text(txt::instrument::solventBlocksAnalysis), char('A' + *bottle));
    // Stands before the `telling` test, so each refusal is logged even while the box is open.
    // OnAlarmText takes GBK, hence the conversion; kind 1 gives event code 4 in the audit trail.
    f_.OnAlarmText(1, plat::utf8ToGbk(text));
    // Static, so it is shared by all refusals and lasts between calls. It is cleared only after
    // the box has closed: three refused starts during one open box make three alarm entries and
    // one box.
    static bool telling = false;
    if (!telling) {
      telling = true;
      // A zero timer runs once control is back in the event loop, after the current packet. The
      // text is captured by copy because the local is gone by then, and the frame as context keeps
      // the call from running after the frame's destruction.
      QTimer::singleShot(0, &f_, [text] {
        msgBox(fromUtf8(text), MB_OK | MB_ICONWARNING);
        telling = false;
      });
    }
    return true;
  }
  void log(const std::string& text) override { kv::auditLog().LogText(0, text); }
  void prepareScanWindow() override {
    // Nothing is prepared unless the single-value window is open with a sink and the project
    // services are there.
    CDblChlChildFrame* frame = frameOf(inst::PacketDispatcher::kSingleKey);
    AcquisitionSink* sink = frame ? frame->sink() : nullptr;
    if (!sink || !f_.m_pProjects) return;
    const kv::InstCondRecord& c = f_.m_pProjects->GetCurrentInstCond(0);
    // The Y range is read from the settings at each call, so changed limits hold from the next
    // scan on.
    sink->prepareScan(inst::scanSetupFor({c.ScanStart, c.ScanEnd, c.ScanStep, c.ScanMode == 1},
                                         sink->unit(), f_.ReadYRange()));
  }

  // ---- inst::NamingHost ----
  inst::NamingTime localTime() override {
    // The clock is read once, so date and time belong to the same moment; two readings around
    // midnight could join the old day to the new hour.
    const QDateTime t = QDateTime::currentDateTime();
    return {t.date().month(), t.date().day(), t.time().hour(), t.time().minute()};
  }
  std::string stationDataPath(int channel) override {
    std::string path = f_.m_pProjects ? f_.m_pProjects->GetStationDataPath(channel) : "";
    // Without project services, or when they give no path, files go to the program's data folder.
    return path.empty() ? f_.GetDataFolder().toStdString() : path;
  }
  std::optional<std::string> chooseFile(const std::string& folder) override {
    f_.SetChooseFileName(true);  // the link watchdog stays quiet meanwhile
    const std::vector<QString> chosen =
        fileDialog(FileDialogMode::Save, qtext(txt::data::chromFileFilter), QStringLiteral("src"),
                   QString::fromStdString(folder), {}, FileDialogFlags::OverwritePrompt);
    // Cleared before the result is looked at, so a cancelled dialog ends the watchdog's wait too.
    f_.SetChooseFileName(false);
    if (chosen.empty()) return std::nullopt;
    return chosen.front().toStdString();
  }
  std::string sampleFolder(int sample) override { return f_.GetSampleFolder(sample); }
  std::string sampleName(int sample) override { return f_.GetSampleName(sample); }

 private:
  CMainFrame& f_;
};

// Defined here because Hosts is a complete type only in this file. The header's unique_ptr can
// then be destroyed by code that sees no more than the forward declaration.
void CMainFrame::HostsDeleter::operator()(Hosts* h) const { delete h; }

void CMainFrame::wireDispatch() {
  // The hosts object must come first, because the dispatcher and the acquisition control are both
  // built on a reference to it. The header declares the three members in this same order, so the
  // hosts object is destroyed last.
  m_hosts.reset(new Hosts(*this));
  m_dispatcher = std::make_unique<inst::PacketDispatcher>(*m_hosts);
  m_acq = std::make_unique<inst::AcquisitionControl>(*m_hosts, m_namer);
  inst::TrendSettings& t = m_dispatcher->trends;
  const plat::TextId titles[] = {txt::app::ovenTitle, txt::app::pumpTitle, txt::app::derivTitle,
                                 txt::app::cmcOvenTitle, txt::instrument::cmcPumpTitle};
  // The position in `titles` is the trend's index in the dispatcher's settings, so reordering the
  // list would swap window titles. The count of 5 must follow the list's length.
  for (std::size_t i = 0; i < 5; ++i) t.titles[i] = toGbk(qtext(titles[i]));
  t.pumpVoltTitle = toGbk(qtext(txt::app::pumpVoltTitle));
  t.cmcPumpVoltTitle = toGbk(qtext(txt::app::cmcPumpVoltTitle));
}

void CMainFrame::declareDispatchMessages() {
  // The first three handlers answer 1 whatever happened. For ACQREQUEST, 1 therefore does not mean
  // that the analyst confirmed.
  messages()
      .on<Msg::ACQREQUEST>([this](Cmd id) {
        ConfirmAcqRequest(id);
        return 1;
      })
      .on<Msg::DECREASESEQ>([this](int channel) {
        OnDecreaseSeq(channel);
        return 1;
      })
      .on<Msg::RESETSEQ>([this] {
        ResetSequenceCounters();
        return 1;
      })
      .on<Msg::PUMPSTARTSTOP>([this](const PumpSwitch& p) { OnPumpStartStop(p.action, p.pump); })
      .on<Msg::MODULESWITCH>([this](const ModuleSwitch& m) { OnModuleSwitch(m.on, m.module); })
      .on<Msg::QUATSWITCH>([this](const ModuleSwitch& m) { OnQuatSwitch(m.on, m.module); })
      .on<Msg::WAVESCAN>([this] { OnWaveScan(); })
      .on<Msg::RESETBLANKDATA>([this] { OnResetBlankData(); })
      .on<Msg::RESETSCANDATA>([this] { OnResetScanData(); });
}

void CMainFrame::DispatchInstFrame(std::span<const std::uint8_t> payload) {
  // Settings may have changed since the last payload (communication and trend options).
  m_dispatcher->sampleRate = m_nSampleRate;
  m_dispatcher->autoPeak = m_bAutoPeak != 0;
  m_dispatcher->trends.show = m_bShowVuCurve != 0;
  m_dispatcher->trends.mask = m_nVuCurveMask;
  m_dispatcher->dispatch(payload);
  // Taken over only when the payload is through: answers built during the dispatch still carry the
  // earlier address, the next command carries the new one.
  g_instAddress = m_dispatcher->address();
}

void CMainFrame::ConfirmAcqRequest(Cmd id) { m_acq->confirmAcqRequest(acqOf(id)); }

void CMainFrame::RouteAcqCommand(Cmd id, int channel, int startArg) {
  m_acq->routeAcqCommand(acqOf(id), channel, startArg);
}

void CMainFrame::NotifyChannelFrames(Cmd id, int channel, int startArg) {
  m_acq->notifyChannelFrames(acqOf(id), channel, startArg);
}

bool CMainFrame::IsAnyChannelAcquiring() { return m_acq->isAnyChannelAcquiring(); }

void CMainFrame::ResetSequenceCounters() { m_namer.resetCounters(); }

// m_acq was given this same m_namer in wireDispatch, so this and ResetSequenceCounters work on the
// same counters.
void CMainFrame::OnDecreaseSeq(int channel) { m_acq->decreaseSeq(channel); }

std::string CMainFrame::GetJYFileName(const std::string& prefix, int channel,
                                      const std::string& folder, bool allowDialog,
                                      int letterPosition, int sampleNumber) {
  // Styles and user texts are copied in at every call, so a changed setting holds from the next
  // file name on. The namer then asks the hosts object for the time, the folders and, where
  // allowed, the file dialog.
  for (std::size_t i = 0; i < 3; ++i)
    m_namer.channels[i] = {m_nFileNameStyles[i], m_strUserDefines[i]};
  return m_namer.nextName(*m_hosts, prefix, channel, folder, allowDialog,
                          GetInjectTypeLetter(letterPosition), sampleNumber);
}

namespace {
// The autosampler's commands take the one road of commands; its control lines go to the audit
// trail with the source their event code implies.
class FrameSamplerLink final : public kv::SamplerLink {
 public:
  std::uint8_t address() override { return GetInstAddress(); }
  // The leading :: is needed: a plain send would find this method itself and recurse without end.
  void send(const inst::Command& c) override { ::send(c); }
  void audit(int code, const std::string& gbk) override {
    kv::auditLog().write(gbk, code, kv::AuditLog::sourceOfCode(code));
  }
};
}  // namespace

std::string CMainFrame::dataFolderPath() {
  // encodeName gives the bytes that native file functions expect, which need not be UTF-8 on every
  // platform.
  return QFile::encodeName(GetDataFolder()).toStdString();
}

void CMainFrame::OnLoadSampleQueue() { m_sampler->loadQueue(dataFolderPath()); }

void CMainFrame::LoadSamplerSettings() {
  // The link comes first because the model is built on a reference to it.
  m_samplerLink = std::make_unique<FrameSamplerLink>();
  m_sampler = std::make_shared<kv::SamplerModel>(*m_samplerLink);
  m_sampler->loadSettings(dataFolderPath());
  m_sampler->readSampleNames();
}

void CMainFrame::ReloadMethodTimes() { m_sampler->reloadMethodTimes(dataFolderPath()); }

std::string CMainFrame::GetSampleFolder(int sample) const {
  if (!m_pProjects) return {};
  std::string project = m_sampler->queueProject(sample);
  // A queue entry that names no project falls back to the current one, while the group still comes
  // from the queue.
  if (project.empty()) project = m_pProjects->GetCurrentProjectName(0);
  // The store refuses names that are not one folder name.
  return m_pProjects->GetGroupFolder(project, m_sampler->queueGroup(sample));
}

void CMainFrame::SendSampleRate(inst::SendKind kind) {
  send(inst::sampleRate(GetInstAddress(), m_nStation, m_nSampleRate), kind);
}

void CMainFrame::SendInstInfoRequest(bool chinese, inst::SendKind kind) {
  send(inst::languageRequest(GetInstAddress(), chinese), kind);
}

void CMainFrame::OnPumpStartStop(int action, int pump) {
  // One request may need several commands; they are sent in the order given, before anything is
  // written to the audit trail.
  for (const inst::Command& c : inst::pumpStartStop(GetInstAddress(), action, pump))
    send(c, inst::SendKind::Control);
  // Pumps from 3 up get the texts without a letter. Below that, 0, 1 and 2 become A, B and C; the
  // clamp keeps any other number within those letters.
  const bool cmc = pump >= 3;
  const char letter = char('A' + std::max(0, std::min(pump, 2)));
  // Actions other than 0 and 1 are sent as well but leave no line in the audit trail.
  if (action == 0)
    cmc ? kv::auditLog().LogResString(0, txt::app::cmcPumpStopped)
        : kv::auditLog().LogResString(0, txt::app::pumpStopped, letter);
  else if (action == 1)
    cmc ? kv::auditLog().LogResString(0, txt::app::cmcPumpStarted)
        : kv::auditLog().LogResString(0, txt::app::pumpStarted, letter);
}

void CMainFrame::OnModuleSwitch(int on, int unit) {
  // Every status panel redraws the indicator, whatever is sent.
  for (auto& [key, frame] : m_hosts->frames())
    if (auto* panel = dynamic_cast<MessageTarget*>(frame->statusPanel()))
      sendMsg<Msg::STATUSREFRESH>(panel, unit == 0 ? 0 : 2);
  // Unit 0 refreshed item 0 of the panels and every other unit item 2, while the commands carry
  // the unit's own number.
  for (const inst::Command& c : inst::moduleSwitch(GetInstAddress(), on, unit)) send(c);
}

void CMainFrame::OnQuatSwitch(int on, int part) {
  // The refresh item is the part plus one: part 0 refreshes item 1, part 1 item 2. Frames without
  // a panel that takes messages are passed over.
  for (auto& [key, frame] : m_hosts->frames())
    if (auto* panel = dynamic_cast<MessageTarget*>(frame->statusPanel()))
      sendMsg<Msg::STATUSREFRESH>(panel, part + 1);
  send(inst::quatSwitch(GetInstAddress(), on, part));
}

void CMainFrame::OnWaveScan() { send(inst::waveScan(GetInstAddress())); }

void CMainFrame::OnResetBlankData() {
  // Blank values live in two places, the dispatcher and the window's sink. The dispatcher's are
  // cleared first, so this works even when no window is open.
  m_dispatcher->resetBlank();
  if (CDblChlChildFrame* f = m_hosts->frameOf(inst::PacketDispatcher::kSingleKey))
    if (AcquisitionSink* sink = f->sink()) sink->clearBlank();
}

void CMainFrame::RemoveChannelWindow(int deviceId, const ChildFrame* frame) {
  auto it = m_mapChannelWnd.find(deviceId);
  if (it == m_mapChannelWnd.end()) return;
  // Example: a new window has taken key 1113 and the older one closes afterwards. The entry then
  // points at the newer window and must stay. An entry whose window is already gone is removed in
  // any case.
  if (frame && it->second && it->second.data() != frame) return;  // a newer window of the key
  m_mapChannelWnd.erase(it);
}

std::pair<float, float> CMainFrame::ReadYRange() const {
  // Texts of the settings key; a missing or unreadable value counts as 0.
  const auto key = plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Existing);
  auto value = [&key](const char* name) {
    if (!key) return 0.0f;
    const plat::reg::SzResult r = key->getSz(name, 32);
    if (r.status == plat::reg::SzStatus::Missing) return 0.0f;
    const double v = plat::atofC(r.text);
    // A text that parses to infinity or NaN counts as 0.
    return std::isfinite(v) ? float(v) : 0.0f;
  };
  return {value("YMinValue"), value("YMaxValue")};
}

void CMainFrame::OnResetScanData() { m_dispatcher->resetScan(); }

void CMainFrame::SendPumpVoltSwitch(bool cmc) {
  // The caller picks only the pump family; on or off comes from the setting as it stands at the
  // call.
  send(inst::pumpVoltSwitch(GetInstAddress(), cmc, m_bShowPumpVolt != 0));
}

void CMainFrame::SendExtractPumpRun(bool start) {
  send(inst::extractPumpRun(GetInstAddress(), start));
}

void CMainFrame::SendOvenProgramReset() { send(inst::ovenProgramReset(GetInstAddress())); }

int CMainFrame::GetBlankValueCount() const { return int(m_dispatcher->blankValues().size()); }

const std::map<int, float>* CMainFrame::GetScanValueMap() const {
  // Points into the dispatcher's own map: never null, not the caller's to delete, and its contents
  // change with resetScan.
  return &m_dispatcher->scanValues();
}

bool CMainFrame::IsModuleAlive(int slot) const {
  // The present tick goes along, so the answer holds only for the moment of asking.
  return m_dispatcher->isModuleAlive(slot, plat::tickMs());
}

bool CMainFrame::IsModule1Online() const { return m_dispatcher->isModule1Online(); }

void CMainFrame::ApplyCurrentProjectToChannels() {
  if (!m_pProjects) return;
  // The shared pointer keeps the record alive for the whole loop, even if the project services
  // take up another record meanwhile.
  const std::shared_ptr<kv::AnalysisRecord> record = m_pProjects->GetCurrentProjectRecord(0);
  // Modes 0 and 1 each set one of the two flags; any other mode sets neither.
  const int mode = record->InstCond.DetMode;
  for (auto& [key, frame] : m_hosts->frames())
    if (AcquisitionSink* sink = frame->sink()) sink->applyProject(*record, mode == 0, mode == 1);
}

int CMainFrame::GetPumpType() {
  // The windows only decide whether there is an answer at all: the first status panel found is
  // enough, and the value comes from the model shared by the whole process.
  for (auto& [key, frame] : m_hosts->frames())
    if (frame->statusPanel()) {
      const inst::StatusModel* model = processStatusModel();
      return model ? model->GetPumpType() : 0;
    }
  return 0;
}

bool CMainFrame::GetPumpStates(bool* pumpB) {
  const auto frames = m_hosts->frames();
  // Unlike GetPumpType, this looks only at the window with the lowest key, even when a later one
  // has a panel.
  if (frames.empty() || !frames.front().second->statusPanel()) return false;
  const inst::StatusModel* model = processStatusModel();
  return model && model->GetPumpsRunning(pumpB);
}

int CMainFrame::GetIntOption(int index) const {
  switch (index) {
    case 5:
      return m_bAutoARTxt;
    case 6:
      return m_bShowPumpVolt;
    case 7:
      return m_bShowVuCurve;
    case 8:
      return m_nVuCurveMask;
    default:
      return 0;
  }
}

void CMainFrame::GetDetectorConfig(std::uint8_t out[16]) const {
  // The 16 in the parameter is not enforced by the language; the caller's buffer must have room
  // for all of m_byDetConfig.
  std::copy(m_byDetConfig.begin(), m_byDetConfig.end(), out);
}
