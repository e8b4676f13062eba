/*
 * Shows a report as one tall strip of pages, lets the drawing tools edit it with the mouse, and
 * prints it or saves its pages as pictures. Positions are kept in page units, a hundred to the
 * inch, and are converted to canvas pixels with the screen's resolution. Screen, printer and
 * pictures all go through paint(); its callers set the mapping and origin first and say whether
 * they print. Header, footer and page count are held here as well as in the document, so
 * copyFromDocument has to run before they are used. Mouse events go from the event filter to the
 * current tool, which is handed this view to work on.
 */
#include "report/ui/draw_rpt_view.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDate>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <cmath>

#include "plat/core/strings.h"
#include "plat/ui/app.h"
#include "plat/ui/child_frame.h"
#include "plat/ui/dc.h"
#include "plat/ui/file_dialog.h"
#include "plat/ui/main_frame.h"
#include "plat/ui/menu.h"
#include "plat/ui/message_box.h"
#include "plat/ui/text.h"
#include "report/draw_shapes.h"
#include "report/ui/draw_tool.h"
#include "report/ui/object_painter.h"
#include "report/ui/page_pictures.h"
#include "report/ui/object_dialogs.h"
#include "report/ui/report_dialogs.h"
#include "report/ui/report_document.h"
#include "report/texts.h"

using namespace plat::ui;

namespace kv {

namespace {

constexpr COLORREF kGrey = 0xC0C0C0;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr int kScreenDpiFallback = 96;

// A hundred units make one inch, so 250 units at 96 dpi give 240 pixels.
int toPixels(int units, int dpi) { return toCoord(std::llround(double(units) * dpi / 100.0)); }
// Rounding makes the way back inexact: 12 units are 11.52, so 12 pixels at 96 dpi, and those 12
// pixels are 12.5 units, which rounds to 13. Positions that must not drift should stay in page
// units.
int toUnits(int pixels, int dpi) { return toCoord(std::llround(double(pixels) * 100.0 / dpi)); }

// Makes 100 logical units cover dpiX by dpiY device pixels, so that the drawing code can pass page
// units unchanged. The anisotropic mode lets the two resolutions differ.
void setMapping(Dc& dc, int dpiX, int dpiY) {
  dc.setMapMode(MM_ANISOTROPIC);
  dc.setWindowExt(100, 100);
  dc.setViewportExt(dpiX, dpiY);
}

}  // namespace

CDrawRptView::CDrawRptView() {
  SetEnglishLabels(false);  // every new report view starts with Chinese labels
  // The canvas is a widget of its own and receives the mouse events; the filter brings them to
  // this view.
  canvas()->installEventFilter(this);
  // White sheets on a grey background.
  if (auto* area = findChild<QScrollArea*>()) {
    QPalette pal = area->viewport()->palette();
    pal.setColor(QPalette::Window, toQColor(kGrey));
    area->viewport()->setPalette(pal);
    area->viewport()->setAutoFillBackground(true);
  }
  // Without tracking, Qt reports moves only while a button is held, and the tools would hear
  // nothing of a hovering mouse.
  canvas()->setMouseTracking(true);
  // Qt no longer clears the canvas before painting, so onDraw has to cover the exposed area
  // itself, which its grey fill does.
  canvas()->setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);

  commands()
      .add(Cmd::ID_EDIT_CLEAR, this, &CDrawRptView::OnEditClear)
      .add(Cmd::FilePrint, [this] { OnFilePrint(PrintMode::Dialog); })
      .add(Cmd::FilePrintDirect, [this] { OnFilePrint(PrintMode::Direct); })
      .add(Cmd::FilePrintPreview, [this] { OnFilePrint(PrintMode::Preview); })
      .add(Cmd::FirstPage, [this] { OnPageMove(PageMove::First); })
      .add(Cmd::PreviousPage, [this] { OnPageMove(PageMove::Previous); })
      .add(Cmd::NextPage, [this] { OnPageMove(PageMove::Next); })
      .add(Cmd::LastPage, [this] { OnPageMove(PageMove::Last); })
      .add(Cmd::CloseReport,
           [this] {
             if (ChildFrame* f = frame()) closeFrame(f);
           })
      .add(Cmd::AddReportPage, [this] { OnAddPage(); })
      .add(Cmd::DeleteReportPage, [this] { OnDeletePage(); })
      .add(Cmd::HeaderFooter, this, &CDrawRptView::OnHeadFoot)
      .add(Cmd::ExportReportPictures, this, &CDrawRptView::OnExportPictures);
  // The drawing tools: the toolbar shows the current one checked.
  static constexpr std::pair<Cmd, int> tools[] = {{Cmd::DrawSelect, 0},
                                                  {Cmd::DrawLine, 1},
                                                  {Cmd::DrawRect, 2},
                                                  {Cmd::DrawRoundRect, 3},
                                                  {Cmd::DrawLabel, 7},
                                                  {Cmd::DrawSampleInfo, 8},
                                                  {Cmd::DrawInstCond, 9},
                                                  {Cmd::DrawChromatogram, 10},
                                                  {Cmd::DrawResults, 11},
                                                  {Cmd::DrawSummary, 12},
                                                  {Cmd::DrawComponentTable, 13},
                                                  {Cmd::DrawIntegrationParams, 14},
                                                  {Cmd::DrawQuantParams, 15},
                                                  {Cmd::DrawSystemEvaluation, 16},
                                                  {Cmd::DrawUserText, 17},
                                                  {Cmd::DrawGasHeat, 18}};
  // Each button only records its kind in the shared tool state. The check mark is worked out from
  // that state, so it follows when other code changes the tool, as toolCommand does when it falls
  // back to 0.
  for (const auto& [id, kind] : tools)
    commands().add(
        id, [this, k = kind] { toolCommand(k); },
        [k = kind](CmdUi& ui) { ui.setCheck(drawToolState().currentKind == k); });

  // Loading can change the header, the footer and the number of pages after the view was set up,
  // so the copies are taken again before the scroll range is computed and the canvas repainted.
  messages().on<Msg::DOCLOADED>([this] {
    copyFromDocument();
    UpdateScrollSizes();
    canvas()->update();
    return 1;
  });
}

CDrawRptView::~CDrawRptView() {
  // The tool state outlives this view and would otherwise keep a pointer to a destroyed one.
  if (drawToolState().capture == this) drawToolState().capture = nullptr;
}

ReportDocument* CDrawRptView::GetDocument() const {
  // Gives null both without a document and with one of another class; report() passes that null
  // on.
  return dynamic_cast<ReportDocument*>(document());
}

CDrawRptDoc* CDrawRptView::report() const {
  ReportDocument* d = GetDocument();
  return d ? &d->report() : nullptr;
}

int CDrawRptView::dpiX() const {
  const int d = canvas()->logicalDpiX();
  // A resolution of zero would make toUnits divide by zero.
  return d > 0 ? d : kScreenDpiFallback;
}
int CDrawRptView::dpiY() const {
  const int d = canvas()->logicalDpiY();
  return d > 0 ? d : kScreenDpiFallback;
}

// --- Framework ---------------------------------------------------------------------------------

void CDrawRptView::copyFromDocument() {
  CDrawRptDoc* r = report();
  if (!r) return;
  // The selection is bound to the report, and the constructor has none yet, so it is made on the
  // first call that finds one. Later calls keep it.
  if (!selection_) selection_ = std::make_unique<RptSelection>(*r);
  head_ = r->head();
  tail_ = r->tail();
  headerOn_ = r->headerSwitch();
  footerOn_ = r->footerSwitch();
  pageCount_ = r->GetPageCount();
}

void CDrawRptView::onInitialUpdate() {
  copyFromDocument();
  if (CDrawRptDoc* r = report()) SetPageHeadFont(r->GetPageHeadFont(), r->GetPageHeadFontSize());
  UpdateScrollSizes();
  canvas()->update();
}

void CDrawRptView::onUpdate(View*, std::intptr_t hint, void* obj) {
  // The hint decides what obj points to: one object, a list of objects, or nothing of interest.
  // The casts below are unchecked, so a sender has to pair the two correctly.
  switch (hint) {
    case HintAll:
      canvas()->update();
      break;
    case HintObject:
      if (obj) InvalidateObject(static_cast<CDrawObj*>(obj));
      break;
    case HintSelection:
      if (obj) {
        for (CDrawObj* o : *static_cast<const std::vector<CDrawObj*>*>(obj)) InvalidateObject(o);
      } else {
        // Without a list the hint means this view's own selection.
        invalidateSelection();
      }
      break;
    case HintDeleteSelection:
      // Another view is about to delete these objects, so this one has to forget them first. A
      // list that is this view's own selection is passed over.
      if (obj && selection_ && obj != &selection_->items()) {
        const auto list = *static_cast<const std::vector<CDrawObj*>*>(obj);
        for (CDrawObj* o : list) {
          // Comes before the drop, because InvalidateObject adds the margin for the handles only
          // while the object is still selected.
          InvalidateObject(o);
          selection_->DropFromSelection(o);
        }
      }
      break;
    default:
      break;
  }
}

void CDrawRptView::onActivateView(bool active) {
  if (active == active_) return;
  if (active) active_ = true;  // so that the handles are painted
  // When the view is left, active_ is still true at this point, so the repainted area includes the
  // handles that have to vanish. The flag changes only afterwards.
  invalidateSelection();
  active_ = active;
}

// --- Coordinates and repainting ----------------------------------------------------------------

RptPoint CDrawRptView::PageToClient(RptPoint p) const {
  return {toPixels(p.x, dpiX()), toPixels(p.y, dpiY())};
}

RptPoint CDrawRptView::ClientToPage(RptPoint p) const {
  return {toUnits(p.x, dpiX()), toUnits(p.y, dpiY())};
}

RptRect CDrawRptView::ClientToPage(const RptRect& r) const {
  // The corners are converted one by one and not sorted, so a rectangle dragged backwards stays
  // reversed.
  const RptPoint a = ClientToPage(RptPoint{r.left, r.top});
  const RptPoint b = ClientToPage(RptPoint{r.right, r.bottom});
  return {a.x, a.y, b.x, b.y};
}

void CDrawRptView::InvalidateObject(CDrawObj* obj) {
  if (!obj) return;
  const RptRect pos = obj->GetPosition();
  const RptPoint a = PageToClient(RptPoint{pos.left, pos.top});
  const RptPoint b = PageToClient(RptPoint{pos.right, pos.bottom});
  // A line drawn from right to left has its edges swapped; they are sorted so that the margins
  // below grow the area instead of shrinking it.
  RptRect r = RptRect{a.x, a.y, b.x, b.y}.normalized();
  // The handles of a selected object stick out beyond its rectangle. Without this margin, moving
  // or deselecting it would leave their remains on the canvas. The extra pixel below is added for
  // unselected objects too.
  if (active_ && IsSelected(obj)) r = r.inflated(4, 5, 5, 4);
  r = r.inflated(1, 1, 1, 1);
  canvas()->update(toQRect(r));
}

void CDrawRptView::invalidateSelection() {
  if (!selection_) return;
  for (CDrawObj* o : selection_->items()) InvalidateObject(o);
}

// --- Painting ----------------------------------------------------------------------------------

void CDrawRptView::onDraw(Dc& dc) {
  // Off-screen: only the visible part, so moving objects does not flicker and the handles can
  // be inverted.
  QRect area = canvas()->visibleRegion().boundingRect();
  // An empty region would give an image without pixels, so the whole canvas is taken instead.
  if (area.isEmpty()) area = canvas()->rect();
  QImage img(area.size(), QImage::Format_RGB32);
  // An image that could not be allocated is null; the report is then painted straight onto the
  // canvas, at the price of flicker.
  if (img.isNull()) {
    Dc& direct = dc;
    setMapping(direct, dpiX(), dpiY());
    paint(direct, false);
    return;
  }
  img.fill(toQColor(kGrey));
  {
    // The inner block ends this device, and with it the painting on img, before the image is
    // copied to the canvas.
    Dc mem(&img);
    setMapping(mem, dpiX(), dpiY());
    // Moves the visible part to the image's corner: with area.top() at 500, canvas row 520 lands
    // in image row 20.
    mem.setViewportOrg(-area.left(), -area.top());
    paint(mem, false);
  }
  dc.painter().drawImage(area.topLeft(), img);
}

// Expects a device already mapped to page units, with its origin set to the part wanted. Later
// steps cover earlier ones: paper, objects in list order, page frames, then the selection band.
// Handles and band belong to the screen and are left out when printing.
void CDrawRptView::paint(Dc& dc, bool printing) {
  CDrawRptDoc* r = report();
  if (!r) return;
  const RptSize page = r->GetPageSize();
  const int n = r->GetPageCount();
  // The pages lie below each other without a gap, so page i starts at i times the page height;
  // with 1169 units a page, the third begins at 2338.
  const QRect pages(0, 0, page.cx, page.cy * n);
  dc.fillSolidRect(pages, printing ? r->GetPaperColor() : kWhite);
  for (const auto& obj : r->objects()) {
    // Each object gets the report's current body font right before it is drawn, so a change of
    // font needs only a repaint.
    obj->SetText(r->bodyFont(), r->bodyFontSize());
    drawObject(dc, *obj);
    if (!printing && active_ && IsSelected(obj.get())) DrawTracker(dc, *obj, 1);
  }
  paintPageFrames(dc, printing);
  if (!printing && band_) {
    const Pen old = dc.selectPen(Pen{PS_DOT, 0, 0});
    const Brush oldBrush = dc.selectBrush(Brush{true, 0});
    // The band is kept in canvas pixels while the device works in page units, so it is converted
    // back before drawing.
    const RptRect b =
        ClientToPage(RptRect{band_->left(), band_->top(), band_->right(), band_->bottom()});
    dc.rectangle(b.left, b.top, b.right, b.bottom);
    dc.selectBrush(oldBrush);
    dc.selectPen(old);
  }
}

void CDrawRptView::paintPageFrames(Dc& dc, bool printing) {
  // Not tested for null: paint() is the caller and has already returned when there is no report.
  CDrawRptDoc* r = report();
  const COLORREF oldBk = dc.setBkColor(r->GetPaperColor());
  // pageMarks works out from these values where each text and line goes; the loop below only draws
  // what it returns.
  PageFrame f;
  f.width = r->GetPageSize().cx;
  f.pageHeight = r->GetPageSize().cy;
  f.pageCount = pageCount_;
  f.headerOn = headerOn_ != 0;
  f.footerOn = footerOn_ != 0;
  f.headSize = headSize_;
  f.head = pageHeadText(head_);
  f.tail = pageFootText(tail_);
  f.date = toGbk(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
  f.printing = printing;
  const int n = r->GetPageCount();
  if (!printing) dc.draw3dRect(QRect(0, 0, f.width, f.pageHeight * n), 0xFFFFFF, 0x808080);
  const Font headFont = CreateTextFont(headFace_, headSize_, 0, true, false);
  // The footer is set six size steps below the header: a header of 20 gives a footer of 14.
  const Font footFont = CreateTextFont(headFace_, headSize_ - 6, 0, true, true);
  const Font oldFont = dc.selectFont(headFont);
  // Kept for the header and footer rules as well as for the end, since a page break leaves a
  // dotted pen selected.
  const Pen oldPen = dc.pen();
  for (const PageMark& m : pageMarks(f)) {
    switch (m.kind) {
      case PageMark::HeadText:
      case PageMark::FootText:
        dc.selectFont(m.kind == PageMark::HeadText ? headFont : footFont);
        dc.setTextAlign(m.alignRight ? TA_RIGHT : TA_LEFT);
        dc.textOut(m.x, m.y, fromGbk(m.text));
        // Reset after each text, so that a right-aligned one does not affect whatever is drawn
        // next on this device.
        dc.setTextAlign(TA_LEFT);
        break;
      case PageMark::Rule:
        dc.selectPen(oldPen);
        dc.moveTo(m.x, m.y);
        dc.lineTo(m.x2, m.y);
        break;
      case PageMark::PageBreak:
        dc.selectPen(Pen{PS_DOT, 0, 0});
        dc.moveTo(m.x, m.y);
        dc.lineTo(m.x2, m.y);
        break;
    }
  }
  dc.selectPen(oldPen);
  dc.selectFont(oldFont);
  dc.setBkColor(oldBk);
}

// --- Printing ----------------------------------------------------------------------------------

bool CDrawRptView::OnFilePrint(PrintMode mode) {
  // Recorded before printView starts, because the begin and end hooks read it to decide whether
  // the frame bar is hidden and shown again.
  printStartedVisible_ = isVisible();
  if (App* app = App::instance()) {
    const PrinterPaper paper = app->printerPaper(true);
    if (CDrawRptDoc* r = report(); r && paper.orientation != r->GetOrientation())
      app->setPrinterOrientation(r->GetOrientation(), 9);
  }
  return printView(*this, mode);
}

bool CDrawRptView::onPreparePrinting(PrintInfo& info) {
  // The page count kept by the view sets the range, and a count of zero makes the function return
  // false, so nothing is printed.
  info.maxPage = pageCount_;
  // The paper turns with the report's pages (a landscape report on portrait paper loses its
  // right third); a page of no clear shape keeps the report's stored orientation.
  if (const CDrawRptDoc* r = report()) {
    const RptSize page = r->GetPageSize();
    // Orientation 1 is upright and 2 is sideways: a page of 827 by 1169 gives 1, one of 1169 by
    // 827 gives 2, and a square one takes the stored value.
    info.orientation = page.cx > page.cy ? 2 : page.cx < page.cy ? 1 : r->GetOrientation();
  }
  return pageCount_ > 0;
}

void CDrawRptView::onBeginPrinting(Dc&, PrintInfo&) {
  App* app = App::instance();
  if (printStartedVisible_ && app && app->mainFrame())
    sendMsg<Msg::SHOWFRAMEBAR>(app->mainFrame(), false);
}

void CDrawRptView::onPrepareDC(Dc& dc, PrintInfo& info) {
  setMapping(dc, info.dpiX, info.dpiY);
  const int h = report() ? report()->GetPageSize().cy : 0;
  // Shifts the strip up so that the wanted page starts at the top of the paper. For page 3 with a
  // height of 1169 at 600 dpi, one page is 7014 dots and the origin becomes -14028. The division
  // comes first, so each page is shifted by the same whole number of dots.
  if (info.currentPage > 1) dc.setViewportOrg(0, -(info.currentPage - 1) * (h * info.dpiY / 100));
  // Ends the print loop once the page number passes the last page.
  if (info.currentPage > pageCount_) info.continuePrinting = false;
}

void CDrawRptView::onPrint(Dc& dc, PrintInfo&) { paint(dc, true); }

void CDrawRptView::onEndPrinting(Dc&, PrintInfo&) {
  App* app = App::instance();
  if (printStartedVisible_ && app && app->mainFrame())
    sendMsg<Msg::SHOWFRAMEBAR>(app->mainFrame(), true);
  // Cleared so that a later print run does not act on the visibility of this one.
  printStartedVisible_ = false;
}

QImage CDrawRptView::RenderPage(int page) {
  CDrawRptDoc* r = report();
  if (!r) return {};
  const RptSize size = r->GetPageSize();
  // At 100 dpi one page unit is exactly one pixel, so the page size serves directly as the image
  // size.
  QImage img(size.cx, size.cy, QImage::Format_RGB32);
  if (img.isNull()) return img;  // too big for memory: the caller reports it
  img.fill(toQColor(kWhite));
  Dc dc(&img);
  setMapping(dc, 100, 100);
  // Pages count from 0 here: page 0 stays in place and page 1 moves up by one page height.
  dc.setViewportOrg(0, -page * size.cy);
  paint(dc, true);
  return img;
}

// Writes one picture per page and returns the names of those that failed; an empty list means that
// nothing went wrong. A failure does not stop the remaining pages. The chosen name decides between
// JPEG and BMP for all of them.
QStringList CDrawRptView::ExportPictures(const QString& chosen) {
  QStringList failed;
  const int n = report() ? report()->GetPageCount() : 0;
  const bool jpeg = isJpegName(chosen);
  if (scrollPosition().y() != 0) scrollToPosition(QPoint(0, 0));
  for (int i = 0; i < n; ++i) {
    const QString file = pagePictureName(chosen, i, n);
    const QImage page = RenderPage(i);
    if (!(jpeg ? writeJpegFile(file, page) : writeBmpFile(file, page))) failed << file;
  }
  return failed;
}

void CDrawRptView::OnExportPictures() {
  const auto chosen = fileDialog(
      FileDialogMode::Save, fromUtf8(plat::text(txt::report::pictureFileFilter)), "jpg", {}, {}, 0);
  // Nothing was chosen, so the dialog was cancelled.
  if (chosen.empty()) return;
  const QStringList failed = ExportPictures(chosen.front());
  if (!failed.isEmpty())
    msgBox(qtext(txt::report::pictureFailed).arg(failed.join(QLatin1Char('\n'))),
           MB_OK | MB_ICONERROR, {}, IDOK);
}

// --- Selection and editing ---------------------------------------------------------------------

const std::vector<CDrawObj*>& CDrawRptView::selection() const {
  // The function returns a reference, so the empty list has to outlive the call.
  static const std::vector<CDrawObj*> none;
  return selection_ ? selection_->items() : none;
}

// With add false the old selection is dropped first, so a null object simply clears it. With add
// true the object joins the others, and a null or already selected one changes nothing.
void CDrawRptView::Select(CDrawObj* obj, bool add) {
  if (!selection_) copyFromDocument();
  if (!selection_) return;
  if (!add) {
    // Has to come before the clear, while the objects still count as selected and their handles
    // are included in the repainted area.
    invalidateSelection();
    // An open editor belongs to the one selected text object. Its text is stored now, because
    // after the clear nothing would tell which object was being edited.
    if (selection_->items().size() == 1 && inPlaceEditing()) {
      if (auto* text = dynamic_cast<CDrawEdit*>(selection_->items().front())) {
        text->SetContent(EndInPlaceEdit());
        InvalidateObject(text);
      }
    }
    selection_->clear();
  }
  if (!obj || IsSelected(obj)) return;
  selection_->add(obj);
  InvalidateObject(obj);
}

void CDrawRptView::Deselect(CDrawObj* obj) {
  if (!IsSelected(obj)) return;
  // The repaint is requested first, while the object still gets the wider margin for its handles.
  InvalidateObject(obj);
  selection_->DropFromSelection(obj);
}

void CDrawRptView::DropFromSelection(CDrawObj* obj) {
  if (selection_) selection_->DropFromSelection(obj);
}

void CDrawRptView::SelectInRect(const RptRect& clientRect, bool add) {
  // Also stores the text of an open in-place editor, as Select does whenever it replaces the
  // selection.
  if (!add) Select(nullptr, false);
  if (!selection_) return;
  for (CDrawObj* o : selection_->objectsIn(ClientToPage(clientRect))) Select(o, true);
}

void CDrawRptView::DuplicateSelection() {
  if (selection_) selection_->DuplicateSelection();
}

void CDrawRptView::OnEditClear() {
  if (!selection_ || selection_->empty()) return;
  CDrawRptDoc* r = report();
  // A copy, because deleteSelected works on the selection itself. The other views are told before
  // the objects go, so that none of them keeps a pointer to a deleted object, and the repaint
  // below still needs their positions.
  const std::vector<CDrawObj*> doomed = selection_->items();
  r->UpdateAllViews(this, HintDeleteSelection, const_cast<std::vector<CDrawObj*>*>(&doomed));
  invalidateSelection();
  selection_->deleteSelected();
}

void CDrawRptView::StartInPlaceEdit(const RptRect& pagePos, const plat::gbk& text) {
  // Made on first use and reused afterwards. As a child of the canvas it scrolls with the page,
  // and Qt deletes it together with the canvas.
  if (!editor_) {
    editor_ = new QPlainTextEdit(canvas());
    editor_->setFrameShape(QFrame::StyledPanel);
  }
  const RptPoint a = PageToClient(RptPoint{pagePos.left, pagePos.top});
  const RptPoint b = PageToClient(RptPoint{pagePos.right, pagePos.bottom});
  // Four pixels larger on each side, which leaves room for the editor's own frame around the text.
  const RptRect r = RptRect{a.x, a.y, b.x, b.y}.normalized().inflated(4, 4, 4, 4);
  // Stored texts use CR LF while the editor works with single line feeds; EndInPlaceEdit converts
  // back.
  editor_->setPlainText(fromGbk(plat::fromCrLf(text)));
  editor_->setGeometry(toQRect(r));
  editor_->show();
  editor_->setFocus();
  editor_->selectAll();
}

plat::gbk CDrawRptView::EndInPlaceEdit() {
  if (!editor_) return {};
  // Read before the editor is cleared. The clearing also keeps the old text from turning up when
  // the editor is next used.
  const plat::gbk text = plat::toCrLf(toGbk(editor_->toPlainText()));
  editor_->hide();
  editor_->clear();
  return text;
}

// isHidden asks whether the editor itself was hidden, not whether it can be seen, so an edit still
// counts as open while the whole window is out of sight.
bool CDrawRptView::inPlaceEditing() const { return editor_ && !editor_->isHidden(); }

bool CDrawRptView::EditUserDefinedText(plat::gbk& text) {
  CUserDefineDlg dlg(this);
  dlg.SetCaption(fromUtf8(plat::text(txt::report::userTextCaption)));
  dlg.SetText(text);
  // The caller's text is touched only after OK, and the return value tells whether to apply it.
  // The two editing functions that follow keep to the same rule.
  if (dlg.doModal() != IDOK) return false;
  text = dlg.GetText();
  return true;
}

bool CDrawRptView::EditExperimentText(plat::gbk& text) {
  CExpIntroDlg dlg(this);
  dlg.SetText(text);
  if (dlg.doModal() != IDOK) return false;
  text = dlg.GetText();
  return true;
}

bool CDrawRptView::EditSampleInfo(SampleInfoRecord& record) {
  CSampleInfoDlg dlg(this);
  dlg.SetRecord(record);
  if (dlg.doModal() != IDOK) return false;
  record = dlg.GetRecord();
  return true;
}

bool CDrawRptView::EditPictureAxes(AxisChoice& axes) { return editPictureAxes(this, axes); }

// --- Mouse -------------------------------------------------------------------------------------

bool CDrawRptView::eventFilter(QObject* watched, QEvent* e) {
  // Returning true below ends the event here; false lets the canvas handle it as usual.
  if (watched != canvas()) return ScrollView::eventFilter(watched, e);
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
      auto* m = static_cast<QMouseEvent*>(e);
      // A move carries no button of its own, so only presses, releases and double clicks are
      // tested for the left one.
      if (e->type() != QEvent::MouseMove && m->button() != Qt::LeftButton) return false;
      // The tools act only in the active report window.
      if (!active_) return true;
      const QPoint at = m->position().toPoint();
      const Qt::KeyboardModifiers mods = m->modifiers();
      const int kind = drawToolState().currentKind;
      CDrawTool* tool = CDrawTool::FindTool(kind);
      if (e->type() == QEvent::MouseButtonPress) setFocus();
      // A new object dragged out of the window adds a page for it.
      if (e->type() == QEvent::MouseButtonRelease && kind != 0 && outsideWindow(at)) AddPage();
      if (!tool) return true;
      switch (e->type()) {
        case QEvent::MouseButtonPress:
          tool->OnLButtonDown(*this, mods, at);
          break;
        case QEvent::MouseMove:
          tool->OnMouseMove(*this, mods, at);
          break;
        case QEvent::MouseButtonRelease:
          tool->OnLButtonUp(*this, mods, at);
          break;
        default:
          tool->OnLButtonDblClk(*this, mods, at);
          break;
      }
      return true;
    }
    case QEvent::ContextMenu: {
      auto* c = static_cast<QContextMenuEvent*>(e);
      contextMenu(c->pos(), c->globalPos());
      return true;
    }
    default:
      return false;
  }
}

bool CDrawRptView::outsideWindow(QPoint client) const {
  auto* area = findChild<QScrollArea*>();
  if (!area) return !canvas()->rect().contains(client);
  // The canvas is as long as the whole report, so a point inside it may still be scrolled out of
  // sight. It is mapped to the viewport, which is the part the user sees.
  return !area->viewport()->rect().contains(canvas()->mapTo(area->viewport(), client));
}

Qt::CursorShape CDrawRptView::cursorOf(HandleCursor c) {
  switch (c) {
    case HandleCursor::SizeNS:
      return Qt::SizeVerCursor;
    case HandleCursor::SizeNESW:
      return Qt::SizeBDiagCursor;
    case HandleCursor::SizeWE:
      return Qt::SizeHorCursor;
    case HandleCursor::SizeAll:
      return Qt::SizeAllCursor;
    default:
      return Qt::SizeFDiagCursor;
  }
}

void CDrawRptView::ShowBand(const QRect& clientRect) {
  // Both the old and the new place are repainted, or the previous outline would stay behind. Two
  // pixels of margin cover the outline itself.
  if (band_) canvas()->update(band_->adjusted(-2, -2, 2, 2));
  // Dragging up or to the left gives a negative width or height; sorting the edges keeps the
  // repainted area right.
  band_ = clientRect.normalized();
  canvas()->update(band_->adjusted(-2, -2, 2, 2));
}

void CDrawRptView::HideBand() {
  // The area is requested before the reset, since band_ is the only record of where the outline
  // was.
  if (band_) canvas()->update(band_->adjusted(-2, -2, 2, 2));
  band_.reset();
}

ToolObjectData CDrawRptView::toolData() const {
  ToolObjectData d;
  // A pointer to this view's own data, not a copy, so the result must not be kept longer than the
  // view.
  d.data = &data_;
  d.unit = unit_;
  d.namedOnly = namedOnly_;
  d.groupsIntoTotal = groupsIntoTotal_;
  if (const CDrawRptDoc* r = report()) d.userText = r->GetUserText();
  return d;
}

void CDrawRptView::toolCommand(int kind) {
  DrawToolState& s = drawToolState();
  // A data block the report already holds is selected instead of placing a second one.
  if (tool_kind::isDataBlock(kind))
    if (CDrawRptDoc* r = report())
      if (CDrawObj* existing = r->FindObjectOfKind(kind)) {
        // The tool goes back to 0 so that the next click works on the selected block. Kinds 8 to
        // 18 come this way, the user text included; lines, rectangles and labels may be placed
        // repeatedly.
        Select(existing, false);
        s.currentKind = 0;
        return;
      }
  s.currentKind = kind;
}

void CDrawRptView::contextMenu(QPoint client, QPoint global) {
  // Remembered in page units because CurrentPage reads it: the page commands of this menu act on
  // the page that was clicked.
  contextPoint_ = ClientToPage(RptPoint{client.x(), client.y()});
  QMenu menu(this);
  for (Cmd id :
       {Cmd::FirstPage, Cmd::PreviousPage, Cmd::NextPage, Cmd::LastPage, Cmd::AddReportPage,
        Cmd::DeleteReportPage, Cmd::HeaderFooter, Cmd::ExportReportPictures, Cmd::CloseReport}) {
    QAction* a = menu.addAction(qtext(commandTextKey(id)));
    setCommandId(a, id);
  }
  trackPopup(&menu, global, this);
}

// --- Pages -------------------------------------------------------------------------------------

RptSize CDrawRptView::GetPageSize() const { return report() ? report()->GetPageSize() : RptSize{}; }

void CDrawRptView::SetPageSize(RptSize docSize) {
  // Despite the name, the size passed in is that of the whole report with all its pages, as
  // UpdateScrollSizes supplies it.
  setScrollSizes(QSize(toPixels(docSize.cx, dpiX()), toPixels(docSize.cy, dpiY())));
  // The qualified call runs Document's own version even if a derived class overrides it.
  if (ReportDocument* d = GetDocument()) d->Document::updateAllViews(nullptr, HintAll, nullptr);
}

void CDrawRptView::UpdateScrollSizes() {
  if (CDrawRptDoc* r = report()) SetPageSize(r->GetDocSize());
}

void CDrawRptView::AddPage() {
  // The view's count and the report's have to move together. The scroll range comes last, since it
  // is computed from the report's new size.
  ++pageCount_;
  if (CDrawRptDoc* r = report()) r->AddPage();
  UpdateScrollSizes();
}

void CDrawRptView::RemovePage() {
  // Lowers the count without looking at objects or at a minimum. OnDeletePage clears the page,
  // moves the later objects up and makes sure that more than one page is left before calling it.
  --pageCount_;
  if (CDrawRptDoc* r = report()) r->RemovePage();
  UpdateScrollSizes();
}

void CDrawRptView::SetPageHeadFont(const plat::gbk& face, int size) {
  headFace_ = face;
  headSize_ = size;
}

void CDrawRptView::SetHeadTail(const plat::gbk& head, const plat::gbk& tail) {
  head_ = head;
  tail_ = tail;
  // The view's copies are what gets painted, and the report's are what copyFromDocument reads
  // back, so both are set.
  if (CDrawRptDoc* r = report()) r->SetHeadTail(head, tail);
  RecountShownPeaks();
}

void CDrawRptView::SetHeadFootFlags(std::int32_t header, std::int32_t footer) {
  headerOn_ = header;
  footerOn_ = footer;
  if (CDrawRptDoc* r = report()) r->SetHeadFootFlags(header, footer);
}

int CDrawRptView::CurrentPage() const {
  const CDrawRptDoc* r = report();
  if (!r) return 0;
  // The current page follows the last context menu click or page command, not the scroll position.
  return currentPage(contextPoint_.y, r->GetPageSize().cy, r->GetPageCount());
}

void CDrawRptView::OnAddPage() {
  AddPage();
  canvas()->update();
}

bool CDrawRptView::OnDeletePage() {
  CDrawRptDoc* r = report();
  if (!r) return false;
  const int p = CurrentPage();
  // Selected before the question is asked, so that the user sees what will go. Objects selected
  // earlier stay selected and are deleted too, as the question says; after a cancel the selection
  // remains.
  for (CDrawObj* o : r->objectsOnPage(p)) Select(o, true);
  if (msgBox(txt::report::askDeletePage, MB_OKCANCEL | MB_ICONQUESTION, {}, IDCANCEL) != IDOK)
    return false;
  // Must precede the shift: the page has to be empty before the objects of later pages move up
  // into its place.
  OnEditClear();
  // The one page of a report stays; only its objects go.
  if (r->GetPageCount() > 1) {
    r->shiftObjectsBelowPage(p);
    RemovePage();
  }
  r->SetModifiedFlag();
  canvas()->update();
  return true;
}

void CDrawRptView::OnPageMove(PageMove move) {
  CDrawRptDoc* r = report();
  if (!r) return;
  const int target = navigatePage(move, CurrentPage(), r->GetPageCount());
  const int hpx = toPixels(r->GetPageSize().cy, dpiY());
  // The middle of the target page, so that the next CurrentPage finds that page and Next or
  // Previous continues from there. For page 2 with a height of 1000 this is 2500.
  contextPoint_ = {0, target * r->GetPageSize().cy + r->GetPageSize().cy / 2};
  scrollToPosition(QPoint(0, target * hpx));
}

void CDrawRptView::OnHeadFoot() {
  CHeadFootDlg dlg(this);
  dlg.SetTexts(head_, tail_);
  dlg.SetShowFlags(headerOn_ != 0, footerOn_ != 0);
  // A cancel leaves the texts, the flags and the report's modified mark as they were.
  if (dlg.doModal() != IDOK) return;
  SetHeadTail(dlg.GetHeadText(), dlg.GetFootText());
  SetHeadFootFlags(dlg.IsHeadShown(), dlg.IsFootShown());
  canvas()->update();
  if (CDrawRptDoc* r = report()) r->SetModifiedFlag();
}

// --- Commands ----------------------------------------------------------------------------------

// --- Report data -------------------------------------------------------------------------------

void CDrawRptView::SetResultOptions(std::int32_t namedOnly, std::int32_t groupsIntoTotal) {
  // Only stores the choices. toolData passes them on to new objects, and RecountShownPeaks reads
  // namedOnly_ the next time it runs.
  namedOnly_ = namedOnly;
  groupsIntoTotal_ = groupsIntoTotal;
}

void CDrawRptView::RecountShownPeaks() {
  // Without the restriction each peak counts. Of five peaks with two unnamed, five are shown here,
  // and three when only named ones are wanted.
  if (!namedOnly_) {
    shownPeaks_ = int(data_.peaks.size());
    return;
  }
  shownPeaks_ = 0;
  for (const PeakResult& p : data_.peaks)
    if (!p.name().empty()) ++shownPeaks_;
}

// Without a report the answer is false, which therefore does not prove a sideways page.
bool CDrawRptView::IsPortrait() const { return report() && report()->GetOrientation() == 1; }

// --- Frame and wiring --------------------------------------------------------------------------

ChildFrame* makeReportFrame(Document& doc) {
  auto* frame = new ChildFrame(&doc);
  // The view is constructed without a document and gets its access to one through the frame, which
  // is why its setup waits for onInitialUpdate.
  frame->setView(new CDrawRptView);
  return frame;
}

void useApplicationPrinterPaper() {
  // Installs a function rather than a value, so the application is asked again at each use and a
  // printer changed in the meantime is noticed. Without an application it answers with a default
  // PaperMm.
  setPrinterPaperSource([] {
    App* app = App::instance();
    if (!app) return PaperMm{};
    const PrinterPaper p = app->printerPaper(false);
    return PaperMm{p.widthMm, p.heightMm, p.orientation};
  });
}

}  // namespace kv
