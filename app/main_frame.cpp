#include "app/main_frame.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "app/acquisition_frame.h"
#include "app/audit_view.h"
#include "app/chrom_frame.h"
#include "app/chrom_reports.h"
#include "app/instrument_link.h"
#include "app/templates.h"
#include "app/texts.h"
#include "audit/audit_log.h"
#include "data/texts.h"
#include "display/ui/file_dialogs.h"
#include "display/ui/import_data_dlg.h"
#include "display/view_options.h"
#include "app/audit_view.h"
#include "app/chrom_reports.h"
#include "app/chrom_frame.h"
#include "app/frame_commands.h"
#include "app/instrument_link.h"
#include "app/station_link.h"
#include "app/templates.h"
#include "instrument/inst_packet.h"
#include "instrument/ui/change_admin_pwd_dlg.h"
#include "instrument/ui/serial_monitor_dlg.h"
#include "methods/ui/analysis_view.h"
#include "plat/core/clock.h"
#include "plat/core/files.h"
#include "plat/core/folders.h"
#include "plat/core/format.h"
#include "plat/core/gbk.h"
#include "plat/core/settings.h"
#include "plat/core/strings.h"
#include "plat/ui/app.h"
#include "plat/ui/doc_template.h"
#include "plat/ui/document.h"
#include "plat/ui/message_box.h"
#include "plat/ui/status_bar.h"
#include "plat/ui/tabbed_mdi.h"
#include "plat/ui/text.h"
#include "plat/ui/tree.h"
#include "plat/ui/view.h"
#include "plat/ui/window_registry.h"
#include "report/ui/report_sheet.h"
#include "results/ui/ana_result_view.h"

#include <algorithm>

using namespace plat::ui;

namespace {
// The system-evaluation option reaches the result panel of every open chromatogram window,
// hidden ones included.
void showPerformTabs(bool show) {
  App* app = App::instance();
  DocTemplate* t = app ? app->templateById(kTemplateSource) : nullptr;
  if (!t) return;
  for (Document* d : t->documents())
    if (auto* frame = dynamic_cast<CChildFrame1*>(d->frame()))
      frame->GetAnaResultView()->ShowPerformTab(show);
}
}  // namespace

CMainFrame* theMainFrame() {
  App* app = App::instance();
  return app ? dynamic_cast<CMainFrame*>(app->mainFrame()) : nullptr;
}

namespace {
constexpr int kMessageCloseTimer = 10, kLinkWatchdogTimer = 11, kAuditReconnectTimer = 20;
}  // namespace

CMainFrame::CMainFrame() {
  LoadIniSettings();
  LoadSettings();
  LoadSamplerSettings();
  wireDispatch();
  declareCommands();
  declareFrameCommands(*this);
  declareCommCommands();
  declareLayoutCommands();
  declareMessages();
  declareDispatchMessages();
}

CMainFrame::~CMainFrame() {
  // The child windows go first, while the link, the logs and the status host they call still
  // stand: a status panel's cleaning window stops its cleaning and logs that as it goes.
  if (App* app = App::instance())
    for (DocTemplate* t : app->allTemplates())
      for (Document* d : t->documents()) delete d->frame();
  for (plat::ui::ChildFrame* f : mdi()->children()) delete f;
  LogExit();  // a frame that goes without being closed ends the program all the same
  killTimer(kLinkWatchdogTimer);
  kv::auditLog().stop();
  if (m_ownsPacketSender) inst::setPacketSender(nullptr);
  m_link.reset();  // nothing is delivered to a frame that is going
}

void CMainFrame::LoadIniSettings() {
  // The instance word renames the settings keys and adds the caption's suffix.
  const std::string suffix = plat::SettingsKeys::readInstanceSuffix(plat::dataRoot());
  plat::SettingsKeys::setInstanceSuffix(suffix);
  m_bIniSuffix = suffix.empty() ? 0 : 1;
}

void CMainFrame::SetStation(int station) {
  selectStation(station);
  m_nChannelMask |= 1 << (m_nStation - 1);
  UpdateTitle();
}

QString CMainFrame::GetDataFolder() {
  const std::string folder = plat::joinPath(plat::dataRoot(), "data_vu");
  plat::fs::ensureFolders(folder);
  return fromUtf8(folder);
}

char CMainFrame::GetInjectTypeLetter(int position) const {
  static const char letters[] = {'S', 'T', 'B'};
  const int p = position == 0 ? m_nInjectType + 1 : position;
  return p >= 1 && p <= 3 ? letters[p - 1] : 'B';
}

void CMainFrame::SetStatusPaneText(int pane, const QString& text) {
  statusPanes()->setPaneText(pane, text);
  if (pane == 2) {
    update();
    menuBar()->update();
  }
}

void CMainFrame::UpdateTitle() {
  const QString channel = qtext(txt::app::channel) + QString::number(m_nStation);
  QString title =
      fromUtf8(plat::insertArgs(plat::text(txt::app::frameTitle), channel.toStdString()));
  if (m_bIniSuffix) title += QStringLiteral("-II");
  setWindowTitle(title);
}

bool CMainFrame::create(bool hidden) {
  m_bHidden = hidden;
  setWindowIcon(QIcon::fromTheme(QStringLiteral("applications-science")));
  m_strDataFolder = GetDataFolder();
  const MenuData& data = programMenus();
  if (!data.menus.count(130) || !data.toolbars.count(129) || !data.toolbars.count(165) ||
      !data.toolbars.count(175))
    return false;
  buildMenuBar(data, 130);

  // Toolbar 1 with its captions; buttons size to their caption.
  m_wndToolBar = addCommandToolbar(data.toolbars.at(129), QStringLiteral("toolbar129"));
  m_wndToolBar->setWindowTitle(qtext(txt::app::toolBarTitle));

  // Status bar: seven panes.
  statusPanes()->setPanes({{0, true, true},
                           {30, false, true},
                           {450, false, false},
                           {10, false, true},
                           {50, false, false},
                           {10, false, true},
                           {50, false, false}});
  statusPanes()->setPaneText(1, qtext(txt::app::pathPane));
  statusPanes()->setPaneText(3, QStringLiteral("x:"));
  statusPanes()->setPaneText(5, QStringLiteral("y:"));

  mdi()->onTabMenu = [this](ChildFrame* f, QPoint pos) { showTabMenu(f, pos); };

  // Workspace pane: projects, methods, instrument conditions.
  QDockWidget* ws = createWorkspaceBar(210);
  ws->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  const plat::TextId tabs[] = {txt::app::projectsTab, txt::app::methodsTab,
                               txt::app::conditionsTab};
  for (int i = 0; i < 3; ++i) {
    auto* tree = new Tree;
    m_workspaceViews[std::size_t(i)] = tree;
    workspaceTabs()->addTab(tree, qtext(tabs[i]));
  }
  workspaceTabs()->setCurrentIndex(0);
  auto* methods = new CAnalysisView(m_strDataFolder.toStdString());
  methods->setCalibrationSource([this] { return GetAdjustComponentList(); });
  setWorkspaceView(AnalysisTab, methods);

  addToolBarBreak(Qt::TopToolBarArea);
  m_wndChromBar = addCommandToolbar(data.toolbars.at(165), QStringLiteral("toolbar165"));
  m_wndChromBar->setWindowTitle(qtext(txt::app::chromBarTitle));
  for (auto [button, menuId] :
       {std::pair{Cmd::FullView, 203}, std::pair{Cmd::BaselineToZero, 334}}) {
    if (QToolButton* b = toolButton(m_wndChromBar, button); b && data.menus.count(menuId)) {
      auto* m = new QMenu(b);
      Menu::fill(m, data.menus.at(menuId));
      // Like the menu bar's menus: the active window decides what is offered.
      connect(m, &QMenu::aboutToShow, this, [this, m] { updateActions(m->actions()); });
      connect(m, &QMenu::triggered, this, [this](QAction* a) {
        if (const Cmd id = commandIdOf(a); id != Cmd::None) route(id);
      });
      b->setMenu(m);
      b->setPopupMode(QToolButton::MenuButtonPopup);
    }
  }
  if (m_bAtteUsed) buildAtteBar();
  m_wndReportBar = addCommandToolbar(data.toolbars.at(175), QStringLiteral("toolbar175"));
  m_wndReportBar->setWindowTitle(qtext(txt::app::reportBarTitle));
  for (QAction* a : m_wndReportBar->actions())
    if (commandIdOf(a) == Cmd::DrawGasHeat) a->setVisible(false);
  m_wndReportBar->hide();

  // The accelerator table.
  addAccelerator(QKeySequence(QStringLiteral("Ctrl+N")), Cmd::FileNew);
  addAccelerator(QKeySequence(QStringLiteral("Ctrl+O")), Cmd::FileOpen);
  addAccelerator(QKeySequence(QStringLiteral("Ctrl+S")), Cmd::FileSave);
  addAccelerator(QKeySequence(QStringLiteral("Ctrl+P")), Cmd::FilePrint);
  addAccelerator(QKeySequence(QStringLiteral("Ctrl+Alt+K")), Cmd::NoCommandK);
  addAccelerator(QKeySequence(QStringLiteral("Ctrl+Alt+C")), Cmd::CamTest);
  addAccelerator(QKeySequence(QStringLiteral("Ctrl+Alt+D")), Cmd::CamTestList);
  addAccelerator(QKeySequence(QStringLiteral("Ctrl+Alt+J")), Cmd::SerialTest);
  addAccelerator(QKeySequence(QStringLiteral("Ctrl+Alt+M")), Cmd::LcCurveOptions);
  addAccelerator(QKeySequence(QStringLiteral("Ctrl+Alt+N")), Cmd::ChannelFunctions);
  addAccelerator(QKeySequence(QStringLiteral("Ctrl+Alt+S")), Cmd::NoCommandS);
  addAccelerator(QKeySequence(QKeySequence::Delete), Cmd::ID_EDIT_CLEAR);
  addAccelerator(QKeySequence(Qt::Key_F5), Cmd::RefreshTree);

  setLinkIndicator(true);
  UpdateTitle();

  // Every command goes through SendInstPacket; the link's queue paces and gates it.
  inst::setPacketSender([this](std::span<const std::uint8_t> p, inst::SendKind kind) {
    SendInstPacket(p.data(), int(p.size()), kind);
  });
  m_ownsPacketSender = true;
  if (m_link) m_link->setSendEnabled(m_nCommMode == 0);
  if (!hidden && m_nCommMode == 0 && m_link) m_link->open(m_nCommPort, m_nLinkType);
  sendMsg<Msg::LOADSAMPLEQUEUE>(this);
  setTimer(kLinkWatchdogTimer, 10000);
  kv::auditLog().start();
  setTimer(kAuditReconnectTimer, 2000);
  LogResString(0, txt::app::workstationStarted);
  m_bStartLogged = true;
  if (!hidden) startStationLink();
  return true;
}

void CMainFrame::buildAtteBar() {
  m_wndAtteBar = new QToolBar(this);
  m_wndAtteBar->setObjectName(QStringLiteral("atteBar"));
  m_wndAtteBar->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
  m_wndAtteBar->addWidget(new QLabel(qtext(txt::app::attenuation)));
  m_spinAtte = new QSpinBox;
  m_spinAtte->setRange(-6, 12);
  m_spinAtte->setValue(std::clamp(m_nAtteFactor, -6, 12));
  m_spinAtte->setFixedWidth(56);
  m_wndAtteBar->addWidget(m_spinAtte);
  addToolBar(Qt::BottomToolBarArea, m_wndAtteBar);
  m_wndAtteBar->hide();
}

void CMainFrame::ShowReportToolbar(bool report) {
  if (m_wndChromBar) m_wndChromBar->setVisible(!report);
  if (m_wndReportBar) m_wndReportBar->setVisible(report);
}

void CMainFrame::ShowAttenuationBar(bool show) {
  if (m_bAtteUsed && m_wndAtteBar) m_wndAtteBar->setVisible(show);
}

int CMainFrame::GetAttenuation() const {
  return m_bAtteUsed && m_spinAtte ? std::clamp(m_spinAtte->value(), -6, 12) : 0;
}

namespace {
// The link button's two images: a green lamp while packets arrive, a red one when lost.
QIcon linkIcon(bool up) {
  QPixmap pm(18, 18);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(QColor(60, 60, 60), 1));
  p.setBrush(up ? QColor(40, 170, 60) : QColor(210, 40, 40));
  p.drawEllipse(QRectF(2.5, 2.5, 13, 13));
  return QIcon(pm);
}
}  // namespace

void CMainFrame::setLinkIndicator(bool up) {
  m_bLinkUp = up ? 1 : 0;
  if (!m_wndToolBar) return;
  for (QAction* a : m_wndToolBar->actions())
    if (commandIdOf(a) == Cmd::Reconnect) a->setIcon(linkIcon(up));
  if (QToolButton* b = toolButton(m_wndToolBar, Cmd::Reconnect))
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

void CMainFrame::showTabMenu(ChildFrame*, QPoint pos) {
  const MenuData& data = programMenus();
  if (!data.menus.count(361)) return;
  QMenu menu;
  Menu::fill(&menu, data.menus.at(361));
  updateActions(menu.actions());
  if (const Cmd id = trackPopup(&menu, pos, nullptr); id != Cmd::None) route(id);
}

QWidget* CMainFrame::workspaceView(WorkspaceTab tab) const {
  return m_workspaceViews[std::size_t(tab)];
}

void CMainFrame::setWorkspaceView(WorkspaceTab tab, QWidget* view) {
  QTabWidget* tabs = workspaceTabs();
  if (!tabs || !view) return;
  const int i = int(tab);
  QWidget* old = tabs->widget(i);
  const QString text = tabs->tabText(i);
  const bool shown = tabs->currentIndex() == i;
  tabs->removeTab(i);
  tabs->insertTab(i, view, text);
  if (shown) tabs->setCurrentIndex(i);  // the replaced tab stays the one shown
  m_workspaceViews[std::size_t(i)] = view;
  delete old;
}

void CMainFrame::setInstrumentLink(std::unique_ptr<InstrumentLink> link) {
  m_link = std::move(link);
  if (!m_link) return;
  m_link->setReceiver([this](std::span<const std::uint8_t> bytes, std::uint32_t tick, bool raw) {
    if (raw)  // the serial monitor's bytes
      sendMsg<Msg::INSTRAWDATA>(this, bytes);
    else
      OnInstFrame(bytes, tick);
  });
  m_link->setLostHandler([this] { OnLinkLost(); });
}

void CMainFrame::OnLinkLost() {
  if (m_linkState.markLost())
    OnLinkWent();
  else
    setLinkIndicator(false);
}

namespace {
// The wall-clock time of a tick of the program's clock, "hh:mm:ss".
std::string timeOfTick(std::uint32_t tick) {
  const std::uint32_t ago = plat::tickMs() - tick;
  const plat::SysTime t =
      plat::SysTime::fromTimeT(plat::now().toTimeT() - static_cast<std::time_t>(ago / 1000));
  return plat::fmt("%02d:%02d:%02d", int(t.hour), int(t.minute), int(t.second));
}
}  // namespace

void CMainFrame::OnLinkWent() {
  setLinkIndicator(false);
  m_bLinkWentLogged = true;
  const auto last = m_linkState.lastFrameTick();
  const std::string lastHeard = last ? timeOfTick(*last) : std::string("-");
  OnAlarmText(1, plat::utf8ToGbk(plat::insertArgs(plat::text(txt::app::linkWent), lastHeard)));
  std::vector<QPointer<CDblChlChildFrame>> running;
  for (const auto& [key, frame] : m_mapChannelWnd)
    if (auto* f = dynamic_cast<CDblChlChildFrame*>(frame.data());
        f && f->sink() && f->sink()->isRunning())
      running.emplace_back(f);
  if (running.empty()) return;
  m_acq->endRunsAtLinkLoss();
  QStringList saved;
  for (const QPointer<CDblChlChildFrame>& f : running) {
    const std::string path = f && f->sink() ? f->sink()->savedRunFile() : std::string();
    if (path.empty()) continue;  // not written: the window has said so
    saved << QDir::toNativeSeparators(QString::fromStdString(path));
    OnAlarmText(1, plat::utf8ToGbk(plat::insertArgs(plat::text(txt::app::linkRunEnded), path)));
  }
  if (saved.isEmpty()) return;
  // Told once the payload handler that noticed the loss has returned.
  const QString told = qtext(txt::app::linkRunsEnded)
                           .arg(QString::fromStdString(lastHeard), saved.join(QLatin1Char('\n')));
  QTimer::singleShot(0, this, [told] { msgBox(told, MB_OK | MB_ICONWARNING); });
}

void CMainFrame::OnLinkBack() {
  setLinkIndicator(true);
  if (std::exchange(m_bLinkWentLogged, false))
    OnAlarmText(1, plat::utf8ToGbk(plat::text(txt::app::linkBack)));
}

void CMainFrame::OnInstFrame(std::span<const std::uint8_t> payload, std::uint32_t tick) {
  // Every payload counts as traffic, whether the dispatcher accepts it or not. One after a
  // silence the watchdog had not yet seen still ends a run before it is dispatched.
  switch (m_linkState.noteFrame(tick, m_bChooseFileName != 0)) {
    case inst::LinkState::Heard::AsBefore:
      break;
    case inst::LinkState::Heard::BackAfterSilence:
      OnLinkWent();
      OnLinkBack();
      break;
    case inst::LinkState::Heard::Back:
      OnLinkBack();
      break;
  }
  if (m_link) m_link->noteFrame(tick);
  DispatchInstFrame(payload);
}

void CMainFrame::SendInstPacket(const std::uint8_t* payload, int length, inst::SendKind kind) {
  if (!m_link || !payload || length <= 0) return;
  m_link->send(std::span<const std::uint8_t>(payload, std::size_t(length)), kind);
}

void CMainFrame::OnReconnect() {
  if (m_nCommMode != 0 || !m_link) return;
  m_link->close();
  // The line rests 50 ms before it is opened again; the interface does not wait meanwhile.
  QTimer::singleShot(50, this, [this] {
    if (m_link && m_nCommMode == 0) m_link->open(m_nCommPort, m_nLinkType);
  });
}

void CMainFrame::SetChooseFileName(bool choosing) {
  m_bChooseFileName = choosing ? 1 : 0;
  if (!choosing) m_linkState.restartSilence(plat::tickMs());
}

void CMainFrame::OnAlarmText(int kind, std::string_view gbkText) {
  if (!m_alarmLog.Write(gbkText))
    LogText(0, plat::fmt("Write alarm log failed[%s]", plat::utf8ToGbk(m_alarmLog.path())));
  kv::auditLog().write(gbkText, kind == 1 ? 4 : 5, 0);
}

bool CMainFrame::RunSerialMonitor(inst::SerialMonitor& monitor, const std::function<void()>& show) {
  if (m_nCommMode != 0 || !m_link) return false;
  m_link->setRawMode(true);
  m_pSerialMonitor = &monitor;
  if (show) show();
  m_pSerialMonitor = nullptr;
  m_link->setRawMode(false);
  return true;
}

void CMainFrame::OnSerialTest() {
  CSerialTestSetDlg ask(this);
  if (ask.doModal() != IDOK || !ask.GetEnable()) return;
  inst::SerialMonitor monitor;
  RunSerialMonitor(monitor, [&] {
    CSerialMonitorDlg dlg(monitor, this);
    dlg.doModal();
  });
}

bool CMainFrame::IsLinkStale() const {
  if (m_link) return m_link->isStale();
  const auto last = m_linkState.lastFrameTick();
  return !last || plat::tickMs() - *last > 5000;
}
void CMainFrame::LogText(int eventCode, const plat::gbk& text) {
  kv::auditLog().LogText(eventCode, text);
}

void CMainFrame::LogResString(int eventCode, plat::TextId text) {
  kv::auditLog().LogResString(eventCode, text);
}

void CMainFrame::OnShowLogWindow() { showLiveAuditWindow(); }

void CMainFrame::OpenStartupAcqWindow() {
  // Detector data from module 0x70 whose three values (-1) carry no sample.
  std::uint8_t packet[16] = {GetInstAddress(), 0x70, 0xA0, 0};
  for (int i = 4; i < 16; ++i) packet[i] = 0xFF;
  packet[3] = inst::checksumOf(packet);
  sendMsg<Msg::INSTFRAME>(this, Bytes(packet));
}

void CMainFrame::declareCommands() {
  auto toggle = [](QWidget* w) {
    if (w) w->setVisible(!w->isVisible());
  };
  commands()
      .add(
          Cmd::ViewWorkspace, [this, toggle] { toggle(workspaceBar()); },
          [this](CmdUi& ui) { ui.setCheck(workspaceBar() && workspaceBar()->isVisible()); })
      .add(
          Cmd::ViewChromBars,
          [this, toggle] {
            // Each bar toggles by its own visibility.
            toggle(m_wndChromBar);
            toggle(m_wndReportBar);
          },
          [this](CmdUi& ui) { ui.setCheck(m_wndChromBar && m_wndChromBar->isVisible()); })
      // The acquisition frame handles it when active.
      .add(
          Cmd::ViewInstStatus, [] {}, [](CmdUi& ui) { ui.setCheck(false); })
      .add(Cmd::Reconnect, this, &CMainFrame::OnReconnect)
      .add(Cmd::SerialTest, this, &CMainFrame::OnSerialTest)
      .add(
          Cmd::ViewToolbar, [this, toggle] { toggle(m_wndToolBar); },
          [this](CmdUi& ui) { ui.setCheck(m_wndToolBar && m_wndToolBar->isVisible()); })
      .add(
          Cmd::ViewStatusBar, [this, toggle] { toggle(statusBar()); },
          [this](CmdUi& ui) { ui.setCheck(statusBar()->isVisible()); })
      .add(Cmd::ShowLogWindow, this, &CMainFrame::OnShowLogWindow)
      // Only the administrator, who knows the current password, may replace it.
      .add(Cmd::ChangeAdminPassword, [this] { CChangeAdminPwdDlg(this).doModal(); })
      .add(Cmd::OpenChromatogram, this, &CMainFrame::OnOpenChromatogram)
      .add(Cmd::NewMultiChromatogram, this, &CMainFrame::OnNewMultiChromatogram)
      .add(Cmd::NewChromatogramArithmetic, this, &CMainFrame::OnNewChromatogramArithmetic)
      // Data of another system: dialog 196 chooses the kind, the project tree imports it into
      // its selected project or group.
      .add(Cmd::ImportData, [this] { kv::OnImportData(this); })
      .add(Cmd::Calibration, this, &CMainFrame::OnCalibration)
      .add(Cmd::ReportSettings, [this] { kv::runReportSettings(*this); })
      // A new, empty report template; it is named when it is first saved.
      .add(Cmd::NewReportTemplate,
           [] {
             if (App* app = App::instance())
               if (DocTemplate* t = app->templateById(kTemplateReportTemplate))
                 t->openDocumentFile(std::nullopt, true);
           })
      .addRange(
          Cmd::ViewNoPeakInfo, Cmd::ViewComponentTable,
          [this](Cmd id) {
            App* app = App::instance();
            if (!app) return;
            app->setViewOptions(app->viewOptions() ^ (1u << offsetIn(Cmd::ViewNoPeakInfo, id)));
            kv::ViewOptionMask = static_cast<int>(app->viewOptions());  // what the charts read
            if (id == Cmd::ViewSystemEvaluation) showPerformTabs(app->testViewOption(8));
            if (ChildFrame* f = activeChild())
              for (View* v : f->frameViews()) v->update();
          },
          [](Cmd id, CmdUi& ui) {
            ui.setCheck(App::instance() &&
                        App::instance()->testViewOption(offsetIn(Cmd::ViewNoPeakInfo, id)));
          });
  // The condition library's commands on the Project menu go to the condition tree.
  for (const Cmd id : {Cmd::AddInstCond, Cmd::ImportConditionFile}) {
    const auto tree = [this] {
      return dynamic_cast<plat::ui::CommandTarget*>(workspaceView(InstTab));
    };
    commands().add(
        id,
        [this, tree, id] {
          workspaceTabs()->setCurrentIndex(InstTab);
          sendCommand(tree(), id);
        },
        [tree, id](CmdUi& ui) { ui = routeUpdate({tree()}, id); });
  }
  // New projects, properties and protection: the frame's windows over the project tree.
  commands()
      .add(Cmd::NewProject, this, &CMainFrame::OnNewProject)
      .add(
          Cmd::ProjectProperties, [this] { showSelectedProperties(*this); },
          [this](CmdUi& ui) { ui.enable(hasSelectedProperties(*this)); })
      .add(Cmd::ProtectProjects, [this] { toggleProjectProtection(*this); });
  // The project tree's commands on the File and Project menus and F5 go to the tree, which
  // works on its own selection and decides their state.
  for (const Cmd id : {Cmd::OpenProject, Cmd::CloseProject, Cmd::ImportProject, Cmd::DeleteProject,
                       Cmd::SetCurrentProject, Cmd::RefreshTree}) {
    const auto tree = [this] {
      return dynamic_cast<plat::ui::CommandTarget*>(workspaceView(ProjectTab));
    };
    commands().add(
        id, [tree, id] { sendCommand(tree(), id); },
        [tree, id](CmdUi& ui) { ui = routeUpdate({tree()}, id); });
  }
}

void CMainFrame::declareMessages() {
  messages()
      .on<Msg::INSTFRAME>([this](Bytes packet) {
        // A payload handed in by the program itself (the start-up packet): received now.
        if (!packet.empty()) OnInstFrame(packet, plat::tickMs());
      })
      .on<Msg::SENDINSTBYTES>(
          [this](Bytes packet) { SendInstPacket(packet.data(), int(packet.size())); })
      .on<Msg::INSTRAWDATA>([this](Bytes bytes) {
        // Dropped unless the serial monitor is shown.
        if (m_pSerialMonitor) m_pSerialMonitor->AddData(bytes);
      })
      .on<Msg::ALARMTEXT>([this](const AlarmText& a) {
        OnAlarmText(a.kind, a.text);
        return 1;
      })
      .on<Msg::LOADSAMPLEQUEUE>([this] {
        OnLoadSampleQueue();
        return 1;
      })
      .on<Msg::SAMPLERSTARTSTOP>([this] {
        ReloadMethodTimes();
        return 1;
      })
      .on<Msg::ADJUSTCHANGED>([this] { OnAdjustChanged(); });
}

void CMainFrame::onTimer(int id) {
  if (id == kMessageCloseTimer) {
    // The transient message window, if one is open (nothing arms this timer yet).
    killTimer(kMessageCloseTimer);
    if (QWidget* w = WindowRegistry::instance().find(kTransientMessageKind)) w->close();
    return;
  }
  if (id == kLinkWatchdogTimer) {
    // Payloads already read but not yet handed over are no silence.
    const bool waiting = m_link && m_link->hasWaiting();
    if (!m_linkState.watchdog(plat::tickMs(), m_bChooseFileName != 0 || waiting)) return;
    // Only a link that is open can go; a port that never opened has said so itself.
    if (m_link && m_link->isOpen())
      OnLinkWent();
    else
      setLinkIndicator(false);
    return;
  }
  if (id == kAuditReconnectTimer) {
    if (!kv::auditLog().isConnected()) kv::auditLog().reconnect();
    return;
  }
  MainFrame::onTimer(id);
}

bool CMainFrame::onClose() {
  // Every attempt to leave is recorded, also one the analyst then cancels.
  if (m_bStartLogged) {
    m_bExitLogged = true;
    LogResString(0, txt::app::workstationClosed);
  }
  // Hidden and unattended starts ("hide", "print") close without a question.
  const bool interactive = !m_bHidden && !Unattended::active();
  if (interactive && IsAnyChannelAcquiring() &&
      msgBox(txt::app::askExitWhileAcquiring, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
    return false;
  // Each modified document is offered for saving; a Cancel there keeps everything running.
  if (interactive)
    if (App* app = App::instance())
      for (DocTemplate* t : app->allTemplates())
        for (Document* d : t->documents())
          if (!d->saveModified()) return false;
  killTimer(kLinkWatchdogTimer);
  killTimer(kAuditReconnectTimer);
  if (m_link) m_link->close();
  return true;
}

void CMainFrame::LogExit() {
  if (!m_bStartLogged || m_bExitLogged) return;
  m_bExitLogged = true;
  LogResString(0, txt::app::workstationClosed);
}

extern const char kvMenusText[];

const MenuData& programMenus() {
  static const MenuData data = [] {
    std::string error;
    MenuData d = MenuData::parse(kvMenusText, &error);
    if (!error.empty()) qWarning("menus: %s", error.c_str());
    return d;
  }();
  return data;
}

void CMainFrame::OnOpenChromatogram() {
  kv::CFileDialogEx dlg({.open = true,
                         .defaultExt = QStringLiteral("src"),
                         .filter = qtext(txt::data::chromFileFilter),
                         .parent = this});
  if (dlg.DoModal() != IDOK) return;
  App* app = App::instance();
  if (!app) return;
  // A file already open is only brought to the front.
  if (app->findDocument(dlg.GetPathName())) {
    app->openDocumentFile(dlg.GetPathName(), true);
    return;
  }
  if (DocTemplate* t = app->templateById(kTemplateSource))
    t->openDocumentFile(dlg.GetPathName(), true);
}

namespace {
// A new, empty window of a template, titled with the prefix and the command's own count.
void openNumberedWindow(int templateId, const QString& prefix, int& counter) {
  ++counter;  // also when no window opens
  App* app = App::instance();
  DocTemplate* t = app ? app->templateById(templateId) : nullptr;
  if (Document* d = t ? t->openDocumentFile(std::nullopt, true) : nullptr)
    d->setTitle(prefix + QString::number(counter));
}
}  // namespace

void CMainFrame::OnNewMultiChromatogram() {
  static int counter = 0;
  openNumberedWindow(kTemplateOverlay, QStringLiteral("MZelo"), counter);
}

void CMainFrame::OnNewChromatogramArithmetic() {
  static int counter = 0;
  openNumberedWindow(kTemplateArithmetic, QStringLiteral("OZelo"), counter);
}
