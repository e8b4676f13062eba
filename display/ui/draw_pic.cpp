/*
 * Paints the chromatogram model into an off-screen image and runs the commands that need a dialog
 * or a file name. Resizing passes the plot size, the widget less its margins, to the model; each
 * paint then redraws the image through the painter from makePainter and copies it to the widget.
 * Calls the model makes on its host go through the nested Host to the outer host. Mouse positions
 * are turned into plot coordinates before they reach the model.
 */
#include "display/ui/draw_pic.h"

#include <QMouseEvent>
#include <QPainter>

#include "data/texts.h"
#include "display/texts.h"
#include "display/ui/chrom_painter.h"
#include "display/ui/moving_avg_dlg.h"
#include "display/ui/noise_drift_dlg.h"
#include "display/view_options.h"
#include "plat/core/format.h"
#include "plat/core/strings.h"
#include "plat/ui/dc.h"
#include "plat/ui/file_dialog.h"
#include "plat/ui/message_box.h"
#include "plat/ui/text.h"

namespace kv {

// Forwards to the outer host and repaints the widget itself.
class CDrawPic::Host final : public DisplayHost {
 public:
  // The outer host is looked up on each call, so it may be set late, replaced or null; with none,
  // queries give false, 0, nullopt or an empty string and commands do nothing.
  explicit Host(CDrawPic& w) : w_(w) {}
  bool inAcquisitionFrame() const override { return o() && o()->inAcquisitionFrame(); }
  int attenuation() const override { return o() ? o()->attenuation() : 0; }
  bool isCmcPumpInstalled() const override { return o() && o()->isCmcPumpInstalled(); }
  void startCmcProgram() override {
    if (o()) o()->startCmcProgram();
  }
  void setCmcValves(int p) override {
    if (o()) o()->setCmcValves(p);
  }
  void sendDetectorZero() override {
    if (o()) o()->sendDetectorZero();
  }
  void stopAcquisition() override {
    if (o()) o()->stopAcquisition();
  }
  void setStatusPaneText(int pane, const std::string& t) override {
    if (o()) o()->setStatusPaneText(pane, t);
  }
  void audit(const std::string& line) override {
    if (o()) o()->audit(line);
  }
  std::optional<AnalysisRecord> runRecord(std::string_view name, int station) override {
    return o() ? o()->runRecord(name, station) : std::nullopt;
  }
  std::string currentProjectName(int station) override {
    return o() ? o()->currentProjectName(station) : std::string();
  }
  void repaint(bool erase) override {
    w_.update();
    if (o()) o()->repaint(erase);
  }

 private:
  DisplayHost* o() const { return w_.outer_; }
  CDrawPic& w_;
};

CDrawPic::CDrawPic(QWidget* parent) : QWidget(parent), host_(std::make_unique<Host>(*this)) {
  setHost(host_.get());
  // Qt then skips clearing the background, which holds only while paintEvent covers the whole
  // widget.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Without tracking, moves would arrive only while a button is held and the cursor readout would
  // stand still.
  setMouseTracking(true);
  setMinimumSize(kMarginLeft + kMarginRight + 20, kMarginTop + kMarginBottom + 20);
}

// The virtual base outlives host_, so its pointer is cleared before that member is destroyed.
CDrawPic::~CDrawPic() { setHost(nullptr); }

// Nothing is clamped: widget point (50, 15) gives (0, 0), and points in the left or top margin
// come out negative.
Point CDrawPic::toPlot(QPoint p) const { return {p.x() - kMarginLeft, p.y() - kMarginTop}; }

void CDrawPic::resizeEvent(QResizeEvent*) {
  setPlotSize(width() - kMarginLeft - kMarginRight, height() - kMarginTop - kMarginBottom);
}

QImage CDrawPic::renderImage() {
  // A widget never shown has had no resize event yet.
  const int w = width() - kMarginLeft - kMarginRight, h = height() - kMarginTop - kMarginBottom;
  if (plotWidth() != std::max(0, w) || plotHeight() != std::max(0, h)) setPlotSize(w, h);
  if (buffer_.size() != size()) buffer_ = QImage(size(), QImage::Format_RGB32);
  buffer_.fill(plat::ui::toQColor(m_crBack));
  {
    plat::ui::Dc dc(&buffer_);
    makePainter()->OnDrawChart(dc, kMarginLeft, kMarginTop);
  }
  // The returned image shares its pixels until the next fill detaches buffer_, so a caller's copy
  // keeps its content.
  return buffer_;
}

std::unique_ptr<ChromPainter> CDrawPic::makePainter() {
  return std::make_unique<ChromPainter>(*this);
}

void CDrawPic::paintEvent(QPaintEvent*) {
  renderImage();
  QPainter p(this);
  p.drawImage(0, 0, buffer_);
}

QImage CDrawPic::CopyPicture(bool toClipboard) {
  // Called for its side effect: it brings the plot size up to date, which plotPicture reads; its
  // pixels are not used.
  renderImage();
  QImage img = plotPicture();
  if (toClipboard) plat::ui::copyImage(img);
  return img;
}

QImage CDrawPic::plotPicture() {
  const int w = plotWidth(), h = plotHeight();
  QImage img(w + 60, h + 50, QImage::Format_RGB32);
  img.fill(plat::ui::toQColor(m_crBack));
  plat::ui::Dc dc(&img);
  const std::unique_ptr<ChromPainter> painter = makePainter();
  ChromPainter& p = *painter;
  p.DrawAxes(dc, 50, 15, true);
  // From here the origin is the plot's bottom-left corner and heights are negative. With h = 253
  // it lies at row 268, and the clip keeps rows 15 to 267. The axes come before this because they
  // take their offsets as arguments and must draw outside the clip.
  dc.setViewportOrg(50, h + 15);
  dc.setClip(QRect(0, -h, w, h));
  const float yOff = zeroOffset();
  p.DrawPeaks(dc, m_vPeaks, m_vSamples, 90, 0, yOff);
  p.DrawBaseLines(dc, 0, yOff);
  p.DrawOverlayCurves(dc);
  p.DrawCurve(dc, m_vSamples, m_crLine, 0, yOff);
  return img;
}

QImage CDrawPic::renderPreview(ChromDisplay& d, QSize size) {
  QImage img(size, QImage::Format_RGB32);
  img.fill(plat::ui::toQColor(d.m_crBack));
  plat::ui::Dc dc(&img);
  ChromPainter(d).DrawPreview(dc, size.width(), size.height());
  return img;
}

void CDrawPic::OnExportText() {
  const std::vector<QString> chosen = plat::ui::fileDialog(
      plat::ui::FileDialogMode::Save, plat::ui::qtext(txt::data::textFileFilter), "txt", {}, {},
      plat::ui::FileDialogFlags::OverwritePrompt);
  if (chosen.empty()) return;
  const std::string path = chosen.front().toStdString();
  if (!WriteTextFile(path))
    plat::ui::msgBox(plat::ui::fromUtf8(plat::fmt(plat::text(txt::display::saveFailed), path)),
                     plat::ui::MB_OK);
}

// path is both input and output: after a 1 it names the file written, after a 0 the last name that
// failed.
int CDrawPic::SaveWithPrompt(const std::vector<float>& samples, std::string& path,
                             const std::string& projectName, int station) {
  while (true) {
    const SaveResult r = SaveSrcFile(samples, path, projectName, station);
    if (r.ok) return 1;
    plat::ui::msgBox(plat::ui::fromUtf8(plat::fmt(txt::display::invalidRunPath, path)),
                     plat::ui::MB_OK);
    // Only the file name is proposed: "runs/a.src" gives "a.src", and a path without a slash is
    // offered whole.
    const std::size_t slash = path.rfind('/');
    const std::vector<QString> chosen = plat::ui::fileDialog(
        plat::ui::FileDialogMode::Save, plat::ui::qtext(txt::data::chromFileFilter), "src", {},
        QString::fromStdString(slash == std::string::npos ? path : path.substr(slash + 1)), 0);
    if (chosen.empty()) return 0;
    path = chosen.front().toStdString();
  }
}

void CDrawPic::OnMovingAverage() {
  CMovingAvgDlg dlg(this);
  if (dlg.doModal() != plat::ui::IDOK) return;
  int use = 1, whole = 1, ms = 1000;
  float start = 0, end = 0;
  dlg.GetParams(use, whole, ms, start, end);
  // The filtered samples go only to the chosen file; cancelling the file dialog drops them.
  std::vector<float> filtered = MovingAverageOf(use, whole, ms, start, end);
  const std::vector<QString> chosen =
      plat::ui::fileDialog(plat::ui::FileDialogMode::Save,
                           plat::ui::qtext(txt::data::chromFileFilter), "src", {}, {}, 0);
  if (chosen.empty()) return;
  std::string path = chosen.front().toStdString();
  SaveWithPrompt(filtered, path, host_->currentProjectName(0), 0);
}

void CDrawPic::OnNoiseDrift() {
  CNoiseDriftDlg dlg(*this, this);
  dlg.SetUnit(m_strUnit);
  dlg.doModal();
}

void CDrawPic::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && ChartToolMode >= 1 && ChartToolMode <= 3)
    dragFrom_ = e->position().toPoint();
}

void CDrawPic::mouseMoveEvent(QMouseEvent* e) {
  ShowCursorPosition(toPlot(e->position().toPoint()));
}

void CDrawPic::mouseReleaseEvent(QMouseEvent* e) {
  // A release counts only after a left press made in tool modes 1 to 3.
  if (!dragFrom_ || e->button() != Qt::LeftButton) return;
  const Point a = toPlot(*dragFrom_), b = toPlot(e->position().toPoint());
  dragFrom_.reset();
  // Corners go in drag order, so a drag up or left gives a second corner smaller than the first.
  // Press (150, 115) and release (250, 165) give {100, 100, 200, 150}.
  SetZoomRect({a.x, a.y, b.x, b.y});
}

}  // namespace kv
