/*
 * Ties a chart's overlay control to two tabs that list its curves and show their statistics. Until
 * attachChart runs there is only an empty tab widget. After that, edits in the tabs reach the
 * overlay and the document through callbacks, while overlayChanged and overlayLoaded carry the
 * overlay's state back to the tabs. The title settings are fetched from the repeatability panel
 * when the chart asks for them or the file is saved.
 */
#include "app/open_multi_zelo_view.h"

#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include "display/texts.h"
#include "app/draw_multi_pic_view.h"
#include "display/ui/open_multi_zelo_page.h"
#include "display/ui/repeat_panel.h"
#include "plat/ui/app.h"
#include "plat/ui/document.h"
#include "plat/ui/message_box.h"
#include "plat/ui/messages.h"
#include "plat/ui/text.h"

namespace kv {

using namespace plat::ui;

namespace {}

COpenMultiZeloView::COpenMultiZeloView() : m_TabCtrl(new QTabWidget(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_TabCtrl);
  m_TabCtrl->setDocumentMode(true);
  m_TabCtrl->setTabPosition(QTabWidget::South);
  commands().add(Cmd::ExportRepeatResults, this, &COpenMultiZeloView::ExportRepeatResults);
}

// The overlay was given this view as its host, so a chart that is still alive must forget it here;
// m_pChart is null when the chart was destroyed first.
COpenMultiZeloView::~COpenMultiZeloView() {
  if (m_pChart) m_pChart->Chart().setOverlayHost(nullptr);
}

void COpenMultiZeloView::attachChart(CDrawMultiPicView& chart) {
  m_pChart = &chart;
  CMultiDrawPic& overlay = chart.Chart();
  m_ListPage = new COpenMultiZeloPage(overlay, m_TabCtrl);
  m_RepeatPanel = new CRepeatPanel(m_TabCtrl);
  // A pane lower than the page at its least (the grid with four rows and the buttons) scrolls it.
  auto* scroll = new QScrollArea(m_TabCtrl);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(m_ListPage);
  m_TabCtrl->addTab(scroll, qtext(txt::display::fileListTab));
  m_TabCtrl->addTab(m_RepeatPanel, qtext(txt::display::repeatabilityTab));
  m_TabCtrl->setCurrentIndex(0);
  m_ListPage->onModified = [this] {
    m_pChart->Chart().update();
    setDocModified();
  };
  m_RepeatPanel->onModified = [this] { setDocModified(); };
  m_RepeatPanel->onNamedOnly = [this](int on) { m_pChart->Chart().SetNamedOnly(on); };
  // The host is set only after both pages exist, because overlayChanged and overlayLoaded use them
  // after testing m_pChart alone.
  overlay.setOverlayHost(this);
  chart.repeatRows = [this] { return GetRepeatRows(); };
  chart.titleSettings = [this](int* on, QString* title) { GetTitleSettings(on, title); };
  // Curves the overlay held before it had this host were not reported here, so the tabs are filled
  // once by hand.
  overlayChanged(true);
}

void COpenMultiZeloView::setDocModified() {
  if (document()) document()->setModified(true);
}

// With refreshList false the file list stays as it is, but the statistics are still refilled and
// the chart redrawn.
void COpenMultiZeloView::overlayChanged(bool refreshList) {
  if (!m_pChart) return;
  const CMultiDrawPic& overlay = m_pChart->Chart();
  if (refreshList) m_ListPage->RefreshList();
  m_RepeatPanel->SetResults(overlay.curveInfos(), overlay.m_vRepeatRows, overlay.m_mapGroups);
  m_pChart->Chart().update();
}

void COpenMultiZeloView::overlayLoaded(const MultiPrintInfo& info) {
  if (!m_pChart) return;
  const CMultiDrawPic& overlay = m_pChart->Chart();
  m_ListPage->SetOptions(overlay.m_bAutoOffset, overlay.m_nAutoPeakNo, overlay.m_nRtWindow);
  m_ListPage->SetRtUseXOffsetCheck(overlay.m_bRtUseXOffset);
  m_RepeatPanel->SetNamedOnly(overlay.m_bNamedOnly);
  m_RepeatPanel->SetTitleSettings(info.bTitleOn, fromGbk(info.title()));
}

std::vector<RepeatRow> COpenMultiZeloView::GetRepeatRows() const {
  return m_RepeatPanel ? m_RepeatPanel->GetRepeatRows() : std::vector<RepeatRow>{};
}

void COpenMultiZeloView::GetTitleSettings(int* on, QString* title) const {
  if (m_RepeatPanel) {
    m_RepeatPanel->GetTitleSettings(on, title);
    return;
  }
  if (on) *on = 0;
  if (title) title->clear();
}

void COpenMultiZeloView::ExportRepeatResults() {
  if (m_RepeatPanel) m_RepeatPanel->ExportResults();
}

// Success is judged by the message: an empty text for the status means saved, any other is shown
// and false returned. Without a chart it returns false silently.
bool COpenMultiZeloView::OnDocumentSave(const QString& path) {
  if (!m_pChart) return false;
  int on = 0;
  QString title;
  GetTitleSettings(&on, &title);
  const MultiFileStatus s = m_pChart->SaveMultiFile(path, on, title);
  const std::string text = messageOf(s, toUtf8(path));
  if (!text.empty()) {
    msgBox(fromUtf8(text), MB_OK | MB_ICONERROR);
    return false;
  }
  return true;
}

}  // namespace kv
