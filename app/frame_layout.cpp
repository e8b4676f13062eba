// The main window's full-screen and half-screen layouts, the two stations arranged beside or
// above each other, and the two channel switches.
#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

#include "app/acquisition_frame.h"
#include "app/texts.h"
#include "display/texts.h"
#include "app/main_frame.h"
#include "app/station_link.h"
#include "plat/core/settings.h"
#include "plat/ui/app.h"
#include "plat/ui/child_frame.h"
#include "plat/ui/command.h"
#include "plat/ui/message_box.h"
#include "plat/ui/text.h"

using namespace plat::ui;

namespace {
QRect desktopRect(const QWidget& w) {
  // The available geometry leaves out panels and docks. The fixed rectangle serves only when there
  // is no screen at all.
  QScreen* screen = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}
}  // namespace

void CMainFrame::declareLayoutCommands() {
  commands()
      .add(
          Cmd::FullScreen, [this] { OnFullScreen(); },
          [this](CmdUi& ui) { ui.setCheck(m_bFullScreen); })
      .addRange(
          Cmd::ArrangeVertical, Cmd::ArrangeHorizontal, [this](Cmd id) { OnArrangeStations(id); },
          [this](Cmd, CmdUi& ui) { ui.enable(OtherStationRuns()); })
      .addRange(
          Cmd::ChannelSwitch1, Cmd::ChannelSwitch2, [this](Cmd id) { OnChannelSwitch(id); },
          [this](Cmd id, CmdUi& ui) {
            // Bit 0 of the mask stands for the first switch and bit 1 for the second.
            ui.setCheck((m_nChannelMask & (1 << offsetIn(Cmd::ChannelSwitch1, id))) != 0);
          });
}

void CMainFrame::startStationLink() {
  StationLink::Handlers h;
  // Both handlers capture this frame, so the link must not outlive it.
  h.activate = [this](bool vertical) { OnActivateInstance(vertical); };
  h.open = [this](const QString& path) {
    if (App* app = App::instance()) app->openDocumentFile(path, true);
    raise();
    activateWindow();
  };
  m_stationLink = std::make_unique<StationLink>(m_nStation, std::move(h));
  m_stationLink->listen();  // a second start of the station runs without it
}

int CMainFrame::otherStation() const { return m_nStation == 2 ? 1 : 2; }

bool CMainFrame::OtherStationRuns() const {
  // No answer counts as 0, which is neither station, so the result is false. The ping is sent on
  // each call, also whenever the state of the arrange commands is updated.
  return StationLink::ping(otherStation()).value_or(0) == otherStation();
}

// One method enters and leaves the layout, depending on m_bFullScreen. On entry, arrange takes
// half of the desktop instead of all of it, and vertical chooses left and right halves rather than
// upper and lower ones.
void CMainFrame::ToggleFullScreen(bool arrange, bool vertical) {
  // The bars' visibility must be read before they are hidden below, or leaving the layout would
  // show none of them.
  if (!m_bFullScreen) {
    // What the bars showed is shown again when the layout is left.
    m_barsShown = {statusBar()->isVisible(), m_wndToolBar && m_wndToolBar->isVisible(),
                   m_wndChromBar && m_wndChromBar->isVisible(),
                   m_wndReportBar && m_wndReportBar->isVisible()};
    statusBar()->hide();
    for (QToolBar* bar : {m_wndToolBar, m_wndChromBar, m_wndReportBar})
      if (bar) bar->hide();
    m_wpPrev = {saveGeometry(), isMaximized(), isFullScreen()};
    route(Cmd::ViewWorkspace);
    route(Cmd::ViewInstStatus);

    QRect r = desktopRect(*this);
    // Station 1 gets the upper or left half, station 2 the other. With rows 0 to 1039 the half is
    // 520: station 1 ends at row 519 and station 2 starts at row 520. With an odd height of 1041
    // both get 521 rows and share row 520.
    const int halfHeight = r.height() / 2, halfWidth = r.width() / 2;
    if (arrange) {
      if (!vertical)
        m_nStation == 1 ? r.setBottom(r.bottom() - halfHeight) : r.setTop(r.top() + halfHeight);
      else
        m_nStation == 1 ? r.setRight(r.right() - halfWidth) : r.setLeft(r.left() + halfWidth);
      m_bArranged = true;
    }
    // The frame with its borders and caption covers the rectangle.
    const QRect frame = frameGeometry(), client = geometry();
    // setGeometry places the client area without the frame, so the borders are taken off first. A
    // left border of 4 and a caption of 30 move the left edge in by 4 and the top down by 30.
    r.adjust(client.left() - frame.left(), client.top() - frame.top(),
             client.right() - frame.right(), client.bottom() - frame.bottom());
    m_rcFullScreen = r;

    // In the arranged layout only station 1 makes the bar, so the pair shows one; a plain full
    // screen makes it for either station.
    if (!arrange || (m_bArranged && m_nStation == 1)) {
      m_pFullScreenBar = new QToolBar(this);
      m_pFullScreenBar->setObjectName(QStringLiteral("fullScreenBar"));
      m_pFullScreenBar->setWindowFlags(Qt::Tool);
      m_pFullScreenBar->setWindowTitle(qtext(txt::app::fullScreenBarTitle));
      QAction* back = m_pFullScreenBar->addAction(qtext(commandTextKey(Cmd::FullScreen)));
      back->setCheckable(true);
      back->setChecked(true);
      connect(back, &QAction::triggered, this, [this] { route(Cmd::FullScreen); });
      m_pFullScreenBar->move(desktopRect(*this).topLeft());
      m_pFullScreenBar->show();
    }
    m_bFullScreen = true;
    // A maximized window goes back to normal first, so that the rectangle set next takes hold.
    if (isMaximized() || isFullScreen()) showNormal();
    setGeometry(m_rcFullScreen);
    if (m_pFullScreenBar) m_pFullScreenBar->raise();  // above the window it serves
    return;
  }

  if (m_pFullScreenBar) {
    m_pFullScreenBar->close();
    delete m_pFullScreenBar.data();
  }
  route(Cmd::ViewWorkspace);
  route(Cmd::ViewInstStatus);
  m_bFullScreen = false;
  statusBar()->setVisible(m_barsShown[0]);
  if (m_wndToolBar) m_wndToolBar->setVisible(m_barsShown[1]);
  if (m_wndChromBar) m_wndChromBar->setVisible(m_barsShown[2]);
  if (m_wndReportBar) m_wndReportBar->setVisible(m_barsShown[3]);
  restoreGeometry(m_wpPrev.geometry);
  if (m_wpPrev.fullScreen)
    showFullScreen();
  else if (m_wpPrev.maximized)
    showMaximized();
  if (m_bArranged && m_nStation == 1) {
    ActivateOtherInstances(vertical);
    m_bArranged = false;
  }
}

bool CMainFrame::ActivateOtherInstances(bool vertical) {
  return StationLink::activate(otherStation(), vertical);
}

// This toggles: a window already in the layout leaves it.
void CMainFrame::OnActivateInstance(bool vertical) {
  ToggleFullScreen(true, vertical);
  raise();
  activateWindow();
  if (m_pFullScreenBar) m_pFullScreenBar->raise();
}

// False when the key cannot be opened or the value cannot be written.
bool CMainFrame::WriteDoubleChannel(int value) {
  auto key = plat::reg::openKey(plat::SettingsKeys::kv(), plat::reg::Open::Create);
  return key && key->setDword("DoubleChannel", std::uint32_t(value));
}

// The choice is stored before the layout changes, as 1 for vertical and 0 for horizontal. A failed
// write only warns; the layout is toggled all the same.
void CMainFrame::OnArrangeStations(Cmd id) {
  const bool vertical = id == Cmd::ArrangeVertical;
  if (!WriteDoubleChannel(vertical ? 1 : 0))
    msgBox(txt::display::optionsNotSaved, MB_OK | MB_ICONWARNING);
  // When the other station does not run, arrange is false and this window takes the whole desktop.
  ToggleFullScreen(OtherStationRuns(), vertical);
}

void CMainFrame::OnFullScreen() { ToggleFullScreen(false, true); }

void CMainFrame::OnChannelSwitch(Cmd id) {
  const int n = offsetIn(Cmd::ChannelSwitch1, id) + 1;  // 1 or 2
  // Flips the switch's bit. With mask 3 and the second switch, n is 2 and 3 ^ 2 leaves 1: channel
  // 2 is now off, and the loop looks for a window with channel ID 1. Switching on ends at the next
  // line and opens nothing here.
  m_nChannelMask ^= 1 << (n - 1);
  if (m_nChannelMask & (1 << (n - 1))) return;
  // The channel is switched off: its first window closes (and may ask first).
  for (auto& [key, frame] : m_mapChannelWnd) {
    auto* f = dynamic_cast<CDblChlChildFrame*>(frame.data());
    if (f && f->GetChannelID() == n - 1) {
      // The loop ends with this call, since closing a window may change the map it walks.
      closeFrame(f);
      return;
    }
  }
}
