/*
 * Shows an audit trail in a grid, either the live one or a stored day file, and opens the single
 * live window. On its first update the view chooses the source, builds the header row and starts a
 * timer. From then on lines travel one way: the model queues them, tick() hands them over, and
 * showPendingLines puts them in above the older rows. The live window is known by its empty path
 * and is listed among the open files under its title.
 */
#include "app/audit_view.h"

#include <QFile>
#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <optional>
#include <vector>

#include "app/audit_doc.h"
#include "app/templates.h"
#include "plat/ui/app.h"
#include "plat/ui/child_frame.h"
#include "plat/ui/doc_template.h"
#include "plat/ui/document.h"
#include "plat/ui/grid.h"
#include "plat/ui/main_frame.h"
#include "plat/ui/tabbed_mdi.h"
#include "plat/ui/text.h"
#include "app/texts.h"

using namespace plat::ui;

namespace {

// These positions must match the order of AuditViewModel::columns(), which supplies the headers
// and widths.
constexpr int kStatusColumn = 1, kTypeColumn = 3, kTextColumn = 5;

// The 16×16 pictures of the status and type columns, drawn rather than shipped as bitmaps.
template <typename Draw>
QIcon picture(Draw draw) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, true);
  draw(p);
  return QIcon(pm);
}

// Sizes are fractions of the box width, so one routine serves the full cell and the small corner
// mark; the box should be square. The pen is a sixth of the width: about 2.7 for a box of 16, and
// 1.5 for one of 9.
void drawMark(QPainter& p, bool ok, QRectF box) {
  p.setBrush(Qt::NoBrush);
  const double w = box.width();
  if (ok) {
    p.setPen(QPen(QColor(30, 150, 40), w / 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath tick;
    tick.moveTo(box.left() + w * 0.15, box.top() + w * 0.55);
    tick.lineTo(box.left() + w * 0.42, box.top() + w * 0.82);
    tick.lineTo(box.left() + w * 0.88, box.top() + w * 0.2);
    p.drawPath(tick);
  } else {
    p.setPen(QPen(QColor(210, 30, 30), w / 6, Qt::SolidLine, Qt::RoundCap));
    const QRectF r = box.adjusted(w * 0.18, w * 0.18, -w * 0.18, -w * 0.18);
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomLeft());
  }
}

void drawSampler(QPainter& p) {
  // A sample tray seen from above.
  p.setPen(QPen(QColor(60, 60, 90), 1));
  p.setBrush(QColor(200, 210, 230));
  p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
  p.setBrush(QColor(70, 90, 160));
  for (QPointF c : {QPointF(8, 4.5), QPointF(11.5, 8), QPointF(8, 11.5), QPointF(4.5, 8)})
    p.drawEllipse(c, 1.6, 1.6);
}

void drawBottles(QPainter& p) {
  p.setPen(QPen(QColor(50, 70, 90), 1));
  p.setBrush(QColor(150, 200, 235));
  p.drawRect(QRectF(2.5, 6.5, 4, 8));
  p.drawRect(QRectF(3.5, 3.5, 2, 3));
  p.drawRect(QRectF(9.5, 4.5, 4, 10));
  p.drawRect(QRectF(10.5, 1.5, 2, 3));
}

std::vector<QIcon> statusPictures() {
  // The grid receives the pictures by position, tick at 0 and cross at 1, so the order must not
  // change.
  return {picture([](QPainter& p) { drawMark(p, true, QRectF(0, 0, 16, 16)); }),
          picture([](QPainter& p) { drawMark(p, false, QRectF(0, 0, 16, 16)); })};
}

std::vector<QIcon> typePictures() {
  // The lower right 9 by 9 pixels, where a mark lies over the base picture. The positions below
  // are 0 information, 1 to 3 tray plain, ticked and crossed, 4 and 5 bottles plain and crossed, 6
  // folder, 7 diskette.
  const QRectF corner(7, 7, 9, 9);
  return {
      picture([](QPainter& p) {  // information
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 150, 40));
        p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(8, 4.2), 1.5, 1.5);
        p.drawRect(QRectF(6.8, 6.5, 2.4, 6.5));
      }),
      picture([](QPainter& p) { drawSampler(p); }),
      picture([&](QPainter& p) {
        drawSampler(p);
        drawMark(p, true, corner);
      }),
      picture([&](QPainter& p) {
        drawSampler(p);
        drawMark(p, false, corner);
      }),
      picture([](QPainter& p) { drawBottles(p); }),
      picture([&](QPainter& p) {
        drawBottles(p);
        drawMark(p, false, corner);
      }),
      picture([](QPainter& p) {  // open folder
        p.setPen(QPen(QColor(140, 100, 20), 1));
        p.setBrush(QColor(240, 200, 90));
        p.drawRect(QRectF(1.5, 3.5, 11, 10));
        p.setBrush(QColor(250, 220, 120));
        p.drawPolygon(QPolygonF(
            {QPointF(3.5, 7.5), QPointF(15.5, 7.5), QPointF(12.5, 13.5), QPointF(1.5, 13.5)}));
      }),
      picture([](QPainter& p) {  // diskette
        p.setPen(QPen(QColor(30, 30, 60), 1));
        p.setBrush(QColor(60, 80, 150));
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(QColor(220, 220, 220));
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3.5, 9.5, 9, 5));
      }),
  };
}

}  // namespace

CAudit_TrailView::CAudit_TrailView() : grid_(new Grid(this)) {}

CAudit_TrailView::~CAudit_TrailView() {
  killTimer(kDisplayTimer);
  // Called for file windows as well, where startLive was not used.
  model_.stopLive();
}

QString CAudit_TrailView::GetDocPath() const {
  return document() ? document()->pathName() : QString();
}

// The order matters: file mode must be known before the source is chosen, and the grid needs its
// columns before showPendingLines fills cells, as that method takes the column count from the
// grid.
void CAudit_TrailView::onInitialUpdate() {
  View::onInitialUpdate();
  // The document may have been opened from a file before this view was attached to it.
  if (auto* doc = dynamic_cast<CAudit_TrailDoc*>(document()); doc && doc->isFileDocument())
    SetFileMode(true);
  if (isFileMode())
    model_.LoadAuditFile(QFile::encodeName(GetDocPath()).toStdString());
  else
    model_.startLive();
  SetupLogGrid();
  model_.FillLogGrid();
  setTimer(kDisplayTimer, kDisplayPeriodMs);
  // The stored records show at once; the timer brings what follows.
  showPendingLines();
}

void CAudit_TrailView::onTimer(int id) {
  if (id == kDisplayTimer) showPendingLines();
  View::onTimer(id);
}

void CAudit_TrailView::showPendingLines() {
  // The timer calls this again and again, so an empty batch returns before the grid is touched.
  const std::vector<plat::gbk> lines = model_.tick();
  if (lines.empty()) return;
  const int cols = grid_->cols();
  grid_->setUpdatesEnabled(false);
  // One insertion for the whole batch: a day file of many thousands of records would
  // otherwise shift every row once per line.
  grid_->model()->insertRows(1, int(lines.size()));
  const int count = int(lines.size());
  for (int i = 0; i < count; ++i) {
    // Row 0 holds the headers. With three lines, the first queued goes to row 3 and the last to
    // row 1, so the latest is on top.
    const int row = count - i;  // the line queued last ends on row 1
    const QStringList cells = fromGbk(lines[std::size_t(i)]).split(QLatin1Char('\t'));
    // A line with too few tab-separated parts leaves its remaining cells blank, and parts beyond
    // the last column are dropped.
    for (int c = 0; c < cols; ++c) grid_->setText(row, c, c < cells.size() ? cells[c] : QString());
  }
  grid_->setUpdatesEnabled(true);
}

void CAudit_TrailView::SetupLogGrid() {
  const std::vector<kv::AuditColumn> columns = kv::AuditViewModel::columns();
  // One row is kept for the headers; record rows are inserted under it later.
  grid_->setRows(1);
  grid_->setCols(int(columns.size()));
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->horizontalHeader()->setStretchLastSection(true);
  QPalette pal = grid_->palette();
  pal.setColor(QPalette::Base, Qt::white);
  grid_->setPalette(pal);
  for (int c = 0; c < int(columns.size()); ++c) {
    const kv::AuditColumn& col = columns[std::size_t(c)];
    grid_->setText(0, c, fromUtf8(col.header));
    grid_->setColWidth(c, col.widthTwips);
    grid_->setColAlignment(c, col.leftAligned ? Grid::Align::Left : Grid::Align::Center);
  }
  // The description's header stays centred over its left-aligned texts.
  grid_->setCellAlignment(0, kTextColumn, Grid::Align::Center);
  grid_->setColImageList(kStatusColumn, statusPictures());
  grid_->setColImageList(kTypeColumn, typePictures());
}

void CAudit_TrailView::resizeEvent(QResizeEvent* e) {
  View::resizeEvent(e);
  // A margin of 2 pixels surrounds the grid. The limit of 0 keeps a view narrower than 4 pixels
  // from giving a negative size.
  grid_->setGeometry(2, 2, std::max(0, width() - 4), std::max(0, height() - 4));
}

// The live document removes its open-file entry under this same title when it closes, so the text
// must be the same at both moments.
QString liveAuditTitle() { return qtext(txt::app::auditTrail); }

ChildFrame* makeAuditFrame(Document& doc) {
  auto* frame = new ChildFrame(&doc, FrameKind::Gathered);
  frame->setView(new CAudit_TrailView);
  return frame;
}

// Returns the live document, bringing its window to the front if it is already open. The result is
// null without an application, without the audit template, or when the document cannot be opened.
Document* showLiveAuditWindow() {
  App* app = App::instance();
  DocTemplate* t = app ? app->templateById(kTemplateAudit) : nullptr;
  if (!t) return nullptr;
  const QString title = liveAuditTitle();
  MainFrame* main = app->mainFrame();
  // There is one live window: the audit document without a path.
  for (Document* d : t->documents())
    if (d->pathName().isEmpty()) {
      if (main && d->frame()) main->mdi()->activate(d->frame());
      return d;
    }
  // Opening without a path is what makes the document the live one, both for the search above and
  // for its closing.
  Document* d = t->openDocumentFile(std::nullopt, true);
  if (!d) return nullptr;
  d->setTitle(title);
  app->addOpenFile(title);
  // The title was set after the frame had been made, so its tab has to be refreshed.
  if (main && d->frame()) main->mdi()->updateTabText(d->frame());
  return d;
}
