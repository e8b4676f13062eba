/*
 * Shows an overlay file in the chart control and prints it as a report. The header, footer and
 * fonts start from the main frame's settings; ShowMultiFile() replaces the header and footer with
 * those stored in the file, and SaveMultiFile() packs them up again. Printing relies on the order
 * of the hooks: onPreparePrinting() fixes m_nPageCount, onPrepareDC() sets the scale and ends the
 * job after the last page, and onPrint() moves the origin for each block it draws. The table rows
 * and the title come through callbacks that may be unset.
 */
#include "app/draw_multi_pic_view.h"

#include <QDate>

#include "data/texts.h"
#include "app/texts.h"
#include "app/frame_settings.h"
#include "app/main_frame.h"
#include "app/zelo_doc.h"
#include "display/repeat_table.h"
#include "plat/core/strings.h"
#include "plat/ui/app.h"
#include "plat/ui/dc.h"
#include "plat/ui/document.h"
#include "plat/ui/message_box.h"
#include "plat/ui/messages.h"
#include "plat/ui/printing.h"
#include "plat/ui/text.h"
#include "report/ui/report_dialogs.h"

namespace kv {

using namespace plat::ui;

namespace {
constexpr int kColumns = 11;

QString faceOf(const plat::gbk& face, const char* fallback) {
  return face.empty() ? QString::fromUtf8(fallback) : fromGbk(face);
}
}  // namespace

CDrawMultiPicView::CDrawMultiPicView() : m_MultiPic(this) {
  SetChart(&m_MultiPic);
  // Default settings serve when there is no main frame, so the view can be built without one.
  static const MainFrameSettings defaults;
  const MainFrameSettings& f = theMainFrame() ? *theMainFrame() : defaults;
  m_strHead = f.m_strReportHead;
  m_strFoot = f.m_strReportTail;
  // Bit 0x200 of the report flags turns the header on and bit 0x400 the footer; a value of 0x600
  // shows both.
  m_bHeadShow = (f.m_nReportShow & 0x200) ? 1 : 0;
  m_bFootShow = (f.m_nReportShow & 0x400) ? 1 : 0;
  m_strReportFont = f.m_strReportFont;
  m_strHeadFont = f.m_strReportPageHeadFont;
  commands()
      .add(Cmd::HeaderFooter, this, &CDrawMultiPicView::OnHeadFoot)
      .add(Cmd::FilePrint, this, &CDrawMultiPicView::OnFilePrint)
      .add(Cmd::FilePrintPreview, this, &CDrawMultiPicView::OnFilePrintPreview)
      .add(Cmd::CamTest, [this] { m_MultiPic.OnCamTest(); })
      .add(Cmd::CamTestList, [this] { m_MultiPic.OnCamTestList(); });
}

CDrawMultiPicView::~CDrawMultiPicView() = default;

void CDrawMultiPicView::onInitialUpdate() {
  CDrawBasePicView::onInitialUpdate();
  // The document read the file as it opened, and refused one that is no such file.
  auto* doc = dynamic_cast<CZeloDoc*>(document());
  if (!doc) return;
  // The file's contents are moved on into the chart, so the object taken from the document must
  // not be used again afterwards.
  if (const std::shared_ptr<MultiChromFile> file = doc->takeMultiFile())
    ShowMultiFile(std::move(*file), doc->pathName());
}

MultiLoadResult CDrawMultiPicView::ShowMultiFile(MultiChromFile file, const QString& path) {
  MultiPrintInfo info;
  const MultiLoadResult r = m_MultiPic.showMultiFile(std::move(file), &info);
  if (r != MultiLoadResult::Loaded) {
    // A result for which messageOf() has no text passes silently.
    const std::string text = messageOf(r, toUtf8(path));
    if (!text.empty()) msgBox(fromUtf8(text), MB_OK | MB_ICONWARNING);
  }
  // A file with neither text leaves the settings' header and footer in place. As soon as one is
  // stored, both texts and both flags are taken, even if the other text is empty.
  if (!info.head().empty() || !info.foot().empty()) {
    m_bHeadShow = info.bHeadShow;
    m_bFootShow = info.bFootShow;
    m_strHead = info.head();
    m_strFoot = info.foot();
  }
  m_MultiPic.update();
  return r;
}

MultiFileStatus CDrawMultiPicView::SaveMultiFile(const QString& path, int titleOn,
                                                 const QString& title) {
  const MultiPrintInfo info = MultiPrintInfo::make(m_bHeadShow != 0, m_bFootShow != 0, m_strHead,
                                                   m_strFoot, titleOn != 0, toGbk(title));
  return m_MultiPic.SaveMultiFile(toUtf8(path), info);
}

// With 22 rows on the first page and 47 on each further one, 69 rows take 2 pages and 70 take 3.
int CDrawMultiPicView::GetPageCount() const {
  return repeatPageCount(repeatRows ? int(repeatRows().size()) : 0);
}

void CDrawMultiPicView::OnFilePrint() { printView(*this, PrintMode::Dialog); }
void CDrawMultiPicView::OnFilePrintPreview() { printView(*this, PrintMode::Preview); }

void CDrawMultiPicView::OnHeadFoot() {
  CHeadFootDlg dlg(this);
  dlg.SetTexts(m_strHead, m_strFoot);
  dlg.SetShowFlags(m_bHeadShow != 0, m_bFootShow != 0);
  if (dlg.doModal() != IDOK) return;
  m_strHead = dlg.GetHeadText();
  m_strFoot = dlg.GetFootText();
  m_bHeadShow = dlg.IsHeadShown() ? 1 : 0;
  m_bFootShow = dlg.IsFootShown() ? 1 : 0;
  // Both texts and flags are saved with the file, so a confirmed change marks the document as
  // modified.
  if (document()) document()->setModified(true);
}

bool CDrawMultiPicView::onPreparePrinting(PrintInfo& info) {
  // The count is kept for the whole job: onPrepareDC() stops by it and DrawHeadFoot() prints it.
  m_nPageCount = GetPageCount();
  info.maxPage = m_nPageCount;
  info.orientation = 1;  // portrait A4
  return true;
}

void CDrawMultiPicView::onBeginPrinting(Dc&, PrintInfo&) {
  App* app = App::instance();
  // Remembers whether the bar was really hidden, so that onEndPrinting() shows it again only in
  // that case.
  m_bFrameBarHidden = app && app->mainFrame();
  if (m_bFrameBarHidden) sendMsg<Msg::SHOWFRAMEBAR>(app->mainFrame(), false);
}

void CDrawMultiPicView::onEndPrinting(Dc&, PrintInfo&) {
  App* app = App::instance();
  if (m_bFrameBarHidden && app && app->mainFrame())
    sendMsg<Msg::SHOWFRAMEBAR>(app->mainFrame(), true);
  m_bFrameBarHidden = false;
}

void CDrawMultiPicView::onPrepareDC(Dc& dc, PrintInfo& info) {
  // One logical unit is 0.01 inch, y downwards.
  dc.setMapMode(MM_ANISOTROPIC);
  // 100 logical units cover one inch of device pixels: at 600 dpi one unit is 6 pixels.
  dc.setWindowExt(100, 100);
  dc.setViewportExt(info.dpiX, info.dpiY);
  // This is what ends the job: the first page number past the count stops the printing.
  if (info.currentPage > m_nPageCount) info.continuePrinting = false;
}

void CDrawMultiPicView::onPrint(Dc& dc, PrintInfo& info) {
  // Viewport origins are given in device pixels, outside the mapping, so they are scaled by hand
  // with these factors.
  const int ux = info.dpiX / 100, uy = info.dpiY / 100;
  // A device that reports no unprintable left margin gets the blocks shifted right by 0.16 inch,
  // which is 96 pixels at 600 dpi.
  const int x0 = info.physicalOffsetPx.x() == 0 ? 16 * ux : 0;
  const std::vector<RepeatRow> rows = repeatRows ? repeatRows() : std::vector<RepeatRow>{};
  const int page = info.currentPage;
  dc.setBkMode(TRANSPARENT);
  if (page == 1) {
    int on = 0;
    QString title;
    if (titleSettings) titleSettings(&on, &title);
    // The default title is used when the title is switched off, empty, or has no callback to
    // supply it.
    if (!on || title.isEmpty()) title = qtext(txt::app::repeatReportTitle);
    dc.setViewportOrg(0, 0);
    dc.selectFont({.height = 35, .weight = 700, .face = faceOf(m_strHeadFont, "黑体")});
    QRect r(30, 60, 670, 50);
    dc.drawText(title, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // The chart block starts 1.30 inches down and its frame ends at 130 + 430 = 560 units, which
    // leaves 20 units before the table's origin at 580.
    dc.setViewportOrg(x0, 130 * uy);
    DrawChart(dc);
    if (repeatRows) {
      dc.setViewportOrg(x0, 580 * uy);
      DrawResultTable(dc, 1, rows);
    }
  } else if (repeatRows) {
    // Further pages carry no title or chart, so the table moves up to 0.66 inch, just below the
    // header line.
    dc.setViewportOrg(x0, 66 * uy);
    DrawResultTable(dc, page, rows);
  }
  // The header and footer are placed from the top of the page, so the vertical offset of the table
  // has to be undone first.
  dc.setViewportOrg(x0, 0);
  DrawHeadFoot(dc, page);
}

void CDrawMultiPicView::DrawChart(Dc& dc) {
  // The chart goes into (30, 50)-(760, 430), one picture pixel per logical unit, so that its
  // texts keep the size they have on the screen.
  const QRect target(30, 50, 730, 380);
  const QImage img = m_MultiPic.PictureForPrint(
      QSize(target.width() - 60, target.height() - 50),
      m_strReportFont.empty() ? plat::utf8ToGbk("宋体") : m_strReportFont);
  // The picture goes straight to the painter in device pixels, so the corners are converted from
  // logical units beforehand.
  const QPoint a = dc.toDevice(target.topLeft()), b = dc.toDevice(target.bottomRight());
  dc.painter().drawImage(QRect(a, b), img);
}

void CDrawMultiPicView::DrawResultTable(Dc& dc, int page, const std::vector<RepeatRow>& rows) {
  const PageRows on = repeatRowsOnPage(int(rows.size()), page);
  // Integer division gives 800 / 11 = 72 units a column, so the ruled lines end at 792 and not at
  // 800.
  const int w = 800 / kColumns;
  // The height follows on.lines plus one caption row, while the loop below fills on.count rows.
  // With 22 lines the bottom rule is at 30 + 20 * 23 = 490.
  const int bottom = 30 + 20 * (on.lines + 1);
  dc.selectPen({.style = PS_SOLID, .width = 1, .color = 0});
  for (int y : {30, 50, bottom}) {
    dc.moveTo(0, y);
    dc.lineTo(kColumns * w, y);
  }
  dc.selectFont({.height = 20, .weight = 700, .face = faceOf(m_strReportFont, "宋体")});
  QRect caption(0, 0, 800, 30);
  dc.drawText(qtext(txt::app::repeatResultsCaption), caption,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  dc.selectFont({.height = 14, .face = faceOf(m_strReportFont, "宋体")});
  const auto line = [&](const std::vector<std::string>& cells, int y) {
    // Cells beyond the eleventh are dropped, and a shorter list leaves the remaining columns
    // blank.
    for (int j = 0; j < kColumns && j < int(cells.size()); ++j) {
      QRect r(j * w, y + 2, w - 3, 18);
      dc.drawText(fromUtf8(cells[std::size_t(j)]), r, DT_RIGHT | DT_SINGLELINE);
    }
  };
  line(statisticsCaptions(), 30);
  for (int i = 0; i < on.count; ++i) {
    // k counts through the whole table and not from the top of the page, so rows keep their
    // numbering across pages.
    const int k = on.first + i;
    line(statisticsCells(rows[std::size_t(k)], k), 50 + 20 * i);
  }
}

void CDrawMultiPicView::DrawHeadFoot(Dc& dc, int page) {
  const QRect pageRect = QRect(QPoint(0, 0), QPoint(792, 1135)).adjusted(1, 2, -1, -2);
  // The default texts stand in only while printing; the members stay empty, and so does what
  // SaveMultiFile() stores.
  const QString head = m_strHead.empty() ? qtext(txt::data::defaultHeaderText) : fromGbk(m_strHead);
  const QString foot = m_strFoot.empty() ? qtext(txt::data::defaultFooterText) : fromGbk(m_strFoot);
  const QString face = faceOf(m_strHeadFont, "黑体");
  if (m_bHeadShow) {
    dc.selectFont({.height = 24, .weight = 700, .face = face});
    dc.setTextAlign(TA_LEFT | TA_TOP);
    dc.textOut(pageRect.left() + 30, pageRect.top() + 20, head);
    // A single page gets no number; page 2 of 3 prints as "2-3".
    if (m_nPageCount > 1)
      dc.textOut(pageRect.right() - 60, pageRect.top() + 20,
                 QStringLiteral("%1-%2").arg(page).arg(m_nPageCount));
    dc.selectPen({.style = PS_SOLID, .width = 1, .color = 0});
    dc.moveTo(pageRect.left() + 30, pageRect.top() + 45);
    dc.lineTo(pageRect.right() - 30, pageRect.top() + 45);
  }
  if (m_bFootShow) {
    dc.selectFont({.height = 18, .weight = 700, .italic = true, .face = face});
    dc.setTextAlign(TA_LEFT | TA_TOP);
    dc.textOut(pageRect.left() + 30, pageRect.bottom() - 50,
               QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    // With right alignment the x value is the end of the text, so a footer of any length ends at
    // the margin. The alignment stays set in the dc, hence the return to left afterwards.
    dc.setTextAlign(TA_RIGHT | TA_TOP);
    dc.textOut(pageRect.right() - 30, pageRect.bottom() - 50, foot);
    dc.setTextAlign(TA_LEFT | TA_TOP);
  }
}

}  // namespace kv
