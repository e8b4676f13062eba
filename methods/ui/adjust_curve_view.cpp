/*
 * Draws one calibration curve through a single painter for three targets: the pane, the clipboard
 * picture and the printed page. The table view of the same frame pushes each new curve in through
 * showCurve, and this view finds that table by searching the frame. For a print job the name and
 * all curves are copied when printing is prepared, the pages are drawn from those copies, and the
 * end of the job drops the curves and has the table refresh the pane. Screen and picture work in
 * pixels, print in 1/100 inch.
 */
#include "methods/ui/adjust_curve_view.h"

#include <QContextMenuEvent>
#include <QDate>
#include <QMenu>
#include <QResizeEvent>

#include "data/texts.h"
#include "methods/calib_curve_drawing.h"
#include "methods/texts.h"
#include "methods/ui/adjust_view.h"
#include "plat/core/strings.h"
#include "plat/ui/app.h"
#include "plat/ui/child_frame.h"
#include "plat/ui/dc.h"
#include "plat/ui/main_frame.h"
#include "plat/ui/menu.h"
#include "plat/ui/printing.h"
#include "plat/ui/text.h"

using namespace plat::ui;

namespace kv {

namespace {

constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGrid = 0xC0C0C0;
// COLORREF keeps blue in the high byte and red in the low one; this green and the grey above read
// the same in either order.
constexpr COLORREF kPoints = 0x00C000;

// Three curves a page; the print-out's places in 1/100 inch, the first page lower for its title.
constexpr int kCurvesPerPage = 3;
// Tops of the three slots on page 1; the plot itself starts 50 lower, at the origin's y. Slot 0 is
// thus plotted from 200 on page 1 and, raised by 50, from 150 on later pages.
constexpr int kCurveTops[kCurvesPerPage] = {150, 467, 767};
constexpr int kLaterPagesRaise = 50;
// Just its size counts, because the origin is passed separately: QRect corners are inclusive, so
// the plot is 671 by 191.
constexpr QRect kPrintedCurve(QPoint(80, 60), QPoint(750, 250));
// The clipboard's picture: the plot's top-left corner and the margins around the plot.
constexpr QPoint kPictureOrigin(80, 50);
// Covers both sides together: 80 left and 10 right, 50 above and 40 below. The right and bottom
// shares match what resizeEvent leaves free in the pane.
constexpr int kPictureMargin = 90;

Font textFont(const plat::gbk& face, int height, bool bold = false, bool italic = false) {
  Font f;
  f.height = height;
  f.weight = bold ? 700 : 400;
  f.italic = italic;
  f.face = fromGbk(face);
  return f;
}

// Strokes and texts of a curve on a device context, the plot's top-left corner at `o`.
class DcCurvePainter : public CurvePainter {
 public:
  DcCurvePainter(Dc& dc, QPoint o, const plat::gbk& face) : dc_(dc), o_(o), face_(face) {
    dc_.setBkMode(TRANSPARENT);
    dc_.setTextColor(kBlue);
  }
  void stroke(CurveStroke kind, PlotPoint from, PlotPoint to) override {
    Pen pen;  // the context's black pen for axes and line
    if (kind == CurveStroke::Grid) pen = Pen{PS_DOT, 1, kGrid};
    if (kind == CurveStroke::Point) pen = Pen{PS_SOLID, 1, kPoints};
    // The former pen goes back after each stroke, so grid and point pens don't leak into later
    // drawing on the same context.
    const Pen old = dc_.selectPen(pen);
    dc_.moveTo(o_.x() + from.x, o_.y() + from.y);
    dc_.lineTo(o_.x() + to.x, o_.y() + to.y);
    dc_.selectPen(old);
  }
  void label(CurveLabel kind, const plat::gbk& text, PlotRect box, LabelPlace place) override {
    const bool tick = kind == CurveLabel::XTick || kind == CurveLabel::YTick;
    const Font old = dc_.selectFont(textFont(face_, tick ? 10 : 12));
    const QString s = fromGbk(text);
    if (place == LabelPlace::TopLeft) {
      dc_.textOut(o_.x() + box.left, o_.y() + box.top, s);
    } else {
      QRect r(QPoint(o_.x() + box.left, o_.y() + box.top),
              QPoint(o_.x() + box.right, o_.y() + box.bottom));
      // DT_NOCLIP lets a text wider or taller than its box still show whole. The centred form has
      // no vertical centring, so its text starts at the top of the box.
      dc_.drawText(s, r,
                   DT_SINGLELINE | DT_NOCLIP |
                       (place == LabelPlace::BoxCentre ? DT_CENTER : DT_RIGHT | DT_VCENTER));
    }
    dc_.selectFont(old);
  }

 private:
  Dc& dc_;
  QPoint o_;
  plat::gbk face_;
};

}  // namespace

// The plot's size comes from `rect`, its position from `origin` alone; that is how the same
// control serves pane, picture and paper.
void CAdjustCurveCtrl::draw(Dc& dc, QPoint origin, const plat::gbk& face) const {
  DcCurvePainter painter(dc, origin, face);
  drawCalibCurve(curve_, CurveForm::Screen, rect.width(), rect.height(), 1, painter);
}

CAdjustCurveView::CAdjustCurveView(CurvePrintSettings settings, QWidget* parent)
    : View(parent), settings_(std::move(settings)) {
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  commands()
      .add(Cmd::EditCopy, this, &CAdjustCurveView::OnEditCopy)
      .add(Cmd::FilePrint, [this] { printView(*this, PrintMode::Dialog); })
      .add(Cmd::FilePrintPreview, [this] { printView(*this, PrintMode::Preview); });
}

CAdjustView* CAdjustCurveView::adjustView() const {
  // Null when the view has no frame or the frame holds no table; callers have to test for it.
  if (ChildFrame* f = frame())
    for (View* v : f->frameViews())
      if (auto* table = dynamic_cast<CAdjustView*>(v)) return table;
  return nullptr;
}

void CAdjustCurveView::showCurve(CalibCurve curve) {
  ctrl_.set(std::move(curve));
  update();
}

void CAdjustCurveView::resizeEvent(QResizeEvent* e) {
  View::resizeEvent(e);
  const QSize s = e->size();
  // Leaves room for the axis labels. A pane of 400 by 300 gives a plot of 331 by 211, the corners
  // being inclusive, and so a clipboard picture of 421 by 301.
  ctrl_.rect = QRect(QPoint(60, 50), QPoint(s.width() - 10, s.height() - 40));
}

void CAdjustCurveView::onDraw(Dc& dc) {
  // A pane smaller than the label margins leaves a plot of no or negative size, and nothing is
  // drawn.
  if (ctrl_.rect.width() <= 0 || ctrl_.rect.height() <= 0) return;
  ctrl_.draw(dc, ctrl_.rect.topLeft(), settings_.font);
}

QImage CAdjustCurveView::curvePicture() const {
  const QSize size(std::max(ctrl_.rect.width(), 0) + kPictureMargin,
                   std::max(ctrl_.rect.height(), 0) + kPictureMargin);
  QImage img(size, QImage::Format_RGB32);
  img.fill(Qt::white);
  Dc dc(&img);
  ctrl_.draw(dc, kPictureOrigin, settings_.font);
  return img;
}

void CAdjustCurveView::OnEditCopy() { copyImage(curvePicture()); }

void CAdjustCurveView::contextMenuEvent(QContextMenuEvent* e) {
  QMenu menu(this);
  QAction* copy = menu.addAction(qtext(txt::methods::copyCalibrationCurve));
  setCommandId(copy, Cmd::EditCopy);
  trackPopup(&menu, e->globalPos(), this);
}

// ---- printing ----

bool CAdjustCurveView::onPreparePrinting(PrintInfo& info) {
  // Emptied first, so that a job started without a calibration can't print the curves or the name
  // of an earlier one.
  printCurves_.clear();
  printName_.clear();
  if (CAdjustView* table = adjustView(); table && table->table().calibration()) {
    printName_ = table->table().calibration()->nameText();
    printCurves_ = table->table().printedCurves();
  }
  // Without a calibration the page holds its title block alone.
  pages_ = std::max<int>(1, int((printCurves_.size() + kCurvesPerPage - 1) / kCurvesPerPage));
  // The page count rounds up: seven curves give (7 + 2) / 3 = 3 pages.
  info.maxPage = pages_;
  info.orientation = 1;
  // Remembered here because the begin and the end of the job both test it: the strip is shown
  // again just where it could have been hidden.
  printStartedVisible_ = isVisible();
  return true;
}

// The tab strip is hidden while the pages are made, and only once the job really starts (a
// cancelled print dialog never reaches the end that shows it again).
void CAdjustCurveView::onBeginPrinting(Dc&, PrintInfo&) {
  if (App* app = App::instance(); app && app->mainFrame() && printStartedVisible_)
    sendMsg<Msg::SHOWFRAMEBAR>(app->mainFrame(), false);
}

void CAdjustCurveView::onPrepareDC(Dc& dc, PrintInfo& info) {
  // The mode has to be set before the extents, which the other mapping modes ignore or fix
  // themselves. 100 logical units then span one inch: at 600 dpi, x = 80 lands on pixel 480.
  dc.setMapMode(MM_ANISOTROPIC);
  dc.setWindowExt(100, 100);
  dc.setViewportExt(info.dpiX, info.dpiY);
  if (info.currentPage > pages_) info.continuePrinting = false;
}

void CAdjustCurveView::onPrint(Dc& dc, PrintInfo& info) {
  const int page = info.currentPage;
  dc.setBkMode(TRANSPARENT);
  dc.setTextColor(0);
  if (page == 1) {
    Font old = dc.selectFont(textFont(settings_.pageHeadFont, 35, true));
    QRect title(QPoint(30, 60), QPoint(700, 100));
    dc.drawText(qtext(txt::methods::calibrationCurve), title,
                DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    // The font returned here is the title's and is dropped on purpose; `old` still holds the
    // context's own font for the last call.
    dc.selectFont(textFont(settings_.pageHeadFont, 20));
    QRect name(QPoint(30, 110), QPoint(700, 140));
    dc.drawText(qtext(txt::methods::calibrationNameLabel)
                    .replace(QStringLiteral("%s"), fromGbk(printName_)),
                name, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    dc.selectFont(old);
  }
  CAdjustCurveCtrl printed;
  printed.rect = kPrintedCurve;
  for (int slot = 0; slot < kCurvesPerPage; ++slot) {
    // Pages count from 1: page 2, slot 1 takes index 4, the fifth curve. The last page may run out
    // of curves early.
    const std::size_t i = std::size_t((page - 1) * kCurvesPerPage + slot);
    if (i >= printCurves_.size()) break;
    const int top = kCurveTops[slot] - (page > 1 ? kLaterPagesRaise : 0);
    printed.set(printCurves_[i]);
    printed.draw(dc, QPoint(kPictureOrigin.x(), top + kPictureOrigin.y()), settings_.font);
  }
  // The curve painter leaves the text colour blue, so black is set again for the head and tail.
  dc.setTextColor(0);
  printHeadAndTail(dc, page);
}

void CAdjustCurveView::printHeadAndTail(Dc& dc, int page) const {
  const QRect r(QPoint(1, 2), QPoint(791, 1133));
  const QString head =
      settings_.head.empty() ? qtext(txt::data::defaultHeaderText) : fromGbk(settings_.head);
  const QString tail =
      settings_.tail.empty() ? qtext(txt::data::defaultFooterText) : fromGbk(settings_.tail);
  const Font old = dc.font();
  if (settings_.showHead) {
    dc.selectFont(textFont(settings_.pageHeadFont, 24, true));
    dc.textOut(r.left() + 30, r.top() + 20, head);
    if (pages_ > 1)
      dc.textOut(r.right() - 60, r.top() + 20, QStringLiteral("%1-%2").arg(page).arg(pages_));
    dc.moveTo(r.left() + 30, r.top() + 45);
    dc.lineTo(r.right() - 30, r.top() + 45);
  }
  if (settings_.showTail) {
    dc.selectFont(textFont(settings_.pageHeadFont, 18, true, true));
    dc.textOut(r.left() + 30, r.bottom() - 50,
               QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    // With TA_RIGHT the x given is the right end of the text, so a tail of any length ends 30
    // units inside the frame. The former alignment is put back after it.
    const unsigned align = dc.setTextAlign(TA_RIGHT);
    dc.textOut(r.right() - 30, r.bottom() - 50, tail);
    dc.setTextAlign(align);
  }
  dc.selectFont(old);
}

void CAdjustCurveView::onEndPrinting(Dc&, PrintInfo&) {
  if (App* app = App::instance(); app && app->mainFrame() && printStartedVisible_)
    sendMsg<Msg::SHOWFRAMEBAR>(app->mainFrame(), true);
  printStartedVisible_ = false;
  printCurves_.clear();
  // The table selects its list's component again and sends that curve back to this pane.
  if (CAdjustView* table = adjustView()) table->RefreshComponent();
}

}  // namespace kv
