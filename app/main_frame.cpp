#include "app/main_frame.h"

#include <QApplication>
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

#include "audit/audit_log.h"
#include "app/audit_view.h"
#include "app/instrument_link.h"
#include "app/templates.h"
#include "instrument/inst_packet.h"
#include "plat/core/clock.h"
#include "plat/core/files.h"
#include "plat/core/folders.h"
#include "plat/core/settings.h"
#include "plat/core/strings.h"
#include "plat/ui/app.h"
#include "plat/ui/doc_template.h"
#include "plat/ui/document.h"
#include "plat/ui/status_bar.h"
#include "plat/ui/tabbed_mdi.h"
#include "plat/ui/text.h"
#include "plat/ui/tree.h"
#include "plat/ui/view.h"

#include <algorithm>

using namespace plat::ui;

namespace {
constexpr int kLinkWatchdogTimer = 11, kAuditReconnectTimer = 20;
constexpr int kReconnect = 1094;  // the link button
constexpr int kViewOptionFirst = 40041, kViewOptionLast = 40051;
}  // namespace

CMainFrame::CMainFrame() {
  LoadIniSettings();
  m_nFileSeq.fill(1);
  LoadSettings();
}

CMainFrame::~CMainFrame() {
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
  const QString channel = qstr(62277) + QString::number(m_nStation);
  QString title = fromUtf8(plat::insertArgs(plat::str(62288), channel.toStdString()));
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
  m_wndToolBar->setWindowTitle(qtext("bar.129"));

  // Status bar: seven panes.
  statusPanes()->setPanes({{0, true, true},
                           {30, false, true},
                           {450, false, false},
                           {10, false, true},
                           {50, false, false},
                           {10, false, true},
                           {50, false, false}});
  statusPanes()->setPaneText(1, qstr(62285));
  statusPanes()->setPaneText(3, QStringLiteral("x:"));
  statusPanes()->setPaneText(5, QStringLiteral("y:"));

  mdi()->onTabMenu = [this](ChildFrame* f, QPoint pos) { showTabMenu(f, pos); };

  // Workspace pane: projects, methods, instrument conditions.
  QDockWidget* ws = createWorkspaceBar(210);
  ws->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  for (int i = 0; i < 3; ++i) {
    auto* tree = new Tree;
    m_workspaceViews[std::size_t(i)] = tree;
    workspaceTabs()->addTab(tree, qstr(std::uint32_t(62065 + i)));
  }
  workspaceTabs()->setCurrentIndex(0);

  addToolBarBreak(Qt::TopToolBarArea);
  m_wndChromBar = addCommandToolbar(data.toolbars.at(165), QStringLiteral("toolbar165"));
  m_wndChromBar->setWindowTitle(qtext("bar.165"));
  for (auto [button, menuId] : {std::pair{40036, 203}, std::pair{41081, 334}}) {
    if (QToolButton* b = toolButton(m_wndChromBar, button); b && data.menus.count(menuId)) {
      auto* m = new QMenu(b);
      Menu::fill(m, data.menus.at(menuId));
      connect(m, &QMenu::triggered, this, [this](QAction* a) {
        if (int id = commandIdOf(a)) route(id);
      });
      b->setMenu(m);
      b->setPopupMode(QToolButton::MenuButtonPopup);
    }
  }
  if (m_bAtteUsed) buildAtteBar();
  m_wndReportBar = addCommandToolbar(data.toolbars.at(175), QStringLiteral("toolbar175"));
  m_wndReportBar->setWindowTitle(qtext("bar.175"));
  for (QAction* a : m_wndReportBar->actions())
    if (commandIdOf(a) == 40072) a->setVisible(false);
  m_wndReportBar->hide();

  // The accelerator table.
  addAccelerator(QKeySequence(QStringLiteral("Ctrl+N")), 57600);
  addAccelerator(QKeySequence(QStringLiteral("Ctrl+O")), 57601);
  addAccelerator(QKeySequence(QStringLiteral("Ctrl+S")), 57603);
  addAccelerator(QKeySequence(QStringLiteral("Ctrl+P")), 57607);
  addAccelerator(QKeySequence(QStringLiteral("Ctrl+Alt+K")), 324);
  addAccelerator(QKeySequence(QStringLiteral("Ctrl+Alt+C")), 41088);
  addAccelerator(QKeySequence(QStringLiteral("Ctrl+Alt+D")), 41089);
  addAccelerator(QKeySequence(QKeySequence::Delete), 57632);

  setLinkIndicator(true);
  UpdateTitle();

  // Every command goes through SendInstPacket; the link's queue paces and gates it.
  inst::setPacketSender(
      [this](std::span<const std::uint8_t> p) { SendInstPacket(p.data(), int(p.size())); });
  m_ownsPacketSender = true;
  if (m_link) m_link->setSendEnabled(m_nCommMode == 0);
  if (!hidden && m_nCommMode == 0 && m_link) m_link->open(m_nCommPort, m_nLinkType);
  sendMsg(static_cast<MessageTarget*>(this), Msg::LOADSAMPLEQUEUE, 0, 0);
  setTimer(kLinkWatchdogTimer, 10000);
  kv::auditLog().start();
  setTimer(kAuditReconnectTimer, 2000);
  LogResString(0, 62803);
  return true;
}

void CMainFrame::buildAtteBar() {
  m_wndAtteBar = new QToolBar(this);
  m_wndAtteBar->setObjectName(QStringLiteral("atteBar"));
  m_wndAtteBar->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
  m_wndAtteBar->addWidget(new QLabel(qtext("dlg.356.label")));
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
    if (commandIdOf(a) == 1094) a->setIcon(linkIcon(up));
  if (QToolButton* b = toolButton(m_wndToolBar, 1094))
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

void CMainFrame::showTabMenu(ChildFrame*, QPoint pos) {
  const MenuData& data = programMenus();
  if (!data.menus.count(361)) return;
  QMenu menu;
  Menu::fill(&menu, data.menus.at(361));
  updateActions(menu.actions());
  if (const int id = trackPopup(&menu, pos, nullptr)) route(id);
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
      sendMsg(static_cast<MessageTarget*>(this), Msg::INSTRAWDATA, std::intptr_t(bytes.size()),
              reinterpret_cast<std::intptr_t>(bytes.data()));
    else
      OnInstFrame(bytes, tick);
  });
}

void CMainFrame::OnInstFrame(std::span<const std::uint8_t> payload, std::uint32_t tick) {
  // Every payload counts as traffic, whether the dispatcher accepts it or not.
  if (m_linkState.noteFrame(tick)) setLinkIndicator(true);
  if (m_link) m_link->noteFrame(tick);
  DispatchInstFrame(payload);
}

void CMainFrame::DispatchInstFrame(std::span<const std::uint8_t> p) {
  // The start-up detector packet (and the first detector data) opens the first acquisition window.
  if (p.size() < 16 || p[0] != 0x20 || p[1] != 0x70 || p[2] != 0xA0) return;
  const int key = 1 * 1000 + 0x70;
  if (m_mapChannelWnd.count(key) && m_mapChannelWnd[key]) return;
  if (App* app = App::instance())
    if (DocTemplate* t = app->templateById(kTemplateAcquisition))
      if (Document* d = t->openDocumentFile(std::nullopt, true)) m_mapChannelWnd[key] = d->frame();
}

void CMainFrame::SendInstPacket(const std::uint8_t* payload, int length) {
  if (!m_link || !payload || length <= 0) return;
  m_link->send(std::span<const std::uint8_t>(payload, std::size_t(length)));
}

void CMainFrame::OnReconnect() {
  if (m_nCommMode != 0 || !m_link) return;
  m_link->close();
  // The line rests 50 ms before it is opened again; the interface does not wait meanwhile.
  QTimer::singleShot(50, this, [this] {
    if (m_link && m_nCommMode == 0) m_link->open(m_nCommPort, m_nLinkType);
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

void CMainFrame::LogResString(int eventCode, std::uint32_t id) {
  kv::auditLog().LogResString(eventCode, id);
}

void CMainFrame::OnShowLogWindow() { showLiveAuditWindow(); }

void CMainFrame::OpenStartupAcqWindow() {
  // Detector data from module 0x70 whose three values (-1) carry no sample.
  std::uint8_t packet[16] = {m_byInstAddress, 0x70, 0xA0, 0};
  for (int i = 4; i < 16; ++i) packet[i] = 0xFF;
  sendMsg(static_cast<MessageTarget*>(this), Msg::INSTFRAME, 16,
          reinterpret_cast<std::intptr_t>(packet));
}

bool CMainFrame::hasCommand(int id) const {
  switch (id) {
    case 40052:
    case 40055:
    case 40053:
    case 59392:
    case 59393:
    case kReconnect:
    case 1269:
      return true;
    default:
      return id >= kViewOptionFirst && id <= kViewOptionLast;
  }
}

bool CMainFrame::onCommand(int id) {
  switch (id) {
    case 40052:
      if (QDockWidget* ws = workspaceBar()) ws->setVisible(!ws->isVisible());
      return true;
    case 40055:
      // Each bar toggles by its own visibility.
      if (m_wndChromBar) m_wndChromBar->setVisible(!m_wndChromBar->isVisible());
      if (m_wndReportBar) m_wndReportBar->setVisible(!m_wndReportBar->isVisible());
      return true;
    case 40053:
      return true;  // the acquisition frame handles it when active
    case kReconnect:
      OnReconnect();
      return true;
    case 59392:
      if (m_wndToolBar) m_wndToolBar->setVisible(!m_wndToolBar->isVisible());
      return true;
    case 59393:
      statusBar()->setVisible(!statusBar()->isVisible());
      return true;
    case 1269:
      OnShowLogWindow();
      return true;
    default:
      break;
  }
  if (id >= kViewOptionFirst && id <= kViewOptionLast) {
    App* app = App::instance();
    if (!app) return true;
    app->setViewOptions(app->viewOptions() ^ (1u << (id - kViewOptionFirst)));
    if (ChildFrame* f = activeChild())
      for (View* v : f->frameViews()) v->update();
    return true;
  }
  return false;
}

bool CMainFrame::onUpdateCommand(int id, CmdUi& ui) {
  switch (id) {
    case 40052:
      ui.enable();
      ui.setCheck(workspaceBar() && workspaceBar()->isVisible());
      return true;
    case 40055:
      ui.enable();
      ui.setCheck(m_wndChromBar && m_wndChromBar->isVisible());
      return true;
    case 40053:
      ui.enable();
      ui.setCheck(false);
      return true;
    case kReconnect:
      ui.enable();
      return true;
    case 59392:
      ui.enable();
      ui.setCheck(m_wndToolBar && m_wndToolBar->isVisible());
      return true;
    case 59393:
      ui.enable();
      ui.setCheck(statusBar()->isVisible());
      return true;
    default:
      break;
  }
  if (id >= kViewOptionFirst && id <= kViewOptionLast) {
    ui.enable();
    ui.setCheck(App::instance() && App::instance()->testViewOption(id - kViewOptionFirst));
    return true;
  }
  return false;
}

std::intptr_t CMainFrame::onMessage(Msg msg, std::intptr_t w, std::intptr_t l) {
  switch (msg) {
    case Msg::INSTFRAME: {
      // A payload handed in by the program itself (the start-up packet): received now.
      const auto* p = reinterpret_cast<const std::uint8_t*>(l);
      if (p && w > 0) OnInstFrame(std::span<const std::uint8_t>(p, std::size_t(w)), plat::tickMs());
      return 0;
    }
    case Msg::SENDINSTBYTES:
      SendInstPacket(reinterpret_cast<const std::uint8_t*>(l), int(w));
      return 0;
    case Msg::INSTRAWDATA:
      return 0;  // no serial monitor is open
    case Msg::LOADSAMPLEQUEUE:
      return 1;
    case Msg::RESETSEQ:
      m_nFileSeq.fill(1);
      return 1;
    case Msg::ADJUSTCHANGED:
      return 0;  // nothing cached yet
    default:
      return MainFrame::onMessage(msg, w, l);
  }
}

void CMainFrame::onTimer(int id) {
  if (id == kLinkWatchdogTimer) {
    if (m_linkState.watchdog(plat::tickMs(), m_bChooseFileName != 0)) setLinkIndicator(false);
    return;
  }
  if (id == kAuditReconnectTimer) {
    if (!kv::auditLog().isConnected()) kv::auditLog().reconnect();
    return;
  }
  MainFrame::onTimer(id);
}

bool CMainFrame::onClose() {
  if (!m_bHidden)
    if (App* app = App::instance())
      for (DocTemplate* t : app->allTemplates())
        for (Document* d : t->documents())
          if (!d->saveModified()) return false;
  killTimer(kLinkWatchdogTimer);
  killTimer(kAuditReconnectTimer);
  if (m_link) m_link->close();
  return true;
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
