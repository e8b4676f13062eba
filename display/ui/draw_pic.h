#pragma once
// CDrawPic: the chromatogram display control. A widget over the ChromDisplay model: it owns its
// margins (axes and captions are painted inside the widget around the plot), repaints from the
// model, and offers the model's commands to the views that host it.
#include <QImage>
#include <QWidget>
#include <memory>

#include "display/chrom_display.h"

namespace kv {

class ChromPainter;

// The display is a virtual base, shared with the overlay model in CMultiDrawPic.
class CDrawPic : public QWidget, public virtual ChromDisplay {
 public:
  // Space around the plot for the axis labels and captions.
  static constexpr int kMarginLeft = 50, kMarginTop = 15, kMarginRight = 30, kMarginBottom = 32;

  explicit CDrawPic(QWidget* parent = nullptr);
  ~CDrawPic() override;

  // The window and instrument around the display (acquisition frame, status bar, CMC unit...).
  void setOuterHost(DisplayHost* host) { outer_ = host; }
  DisplayHost* outerHost() const { return outer_; }

  // The whole control as it is painted.
  QImage renderImage();
  // The picture of the copy command: plot with axes, peaks, baselines and curve, no grid,
  // readout or markers; (w + 60) x (h + 50). With toClipboard it also goes to the clipboard.
  QImage CopyPicture(bool toClipboard);
  // The small picture of the file dialogs.
  static QImage renderPreview(ChromDisplay& d, QSize size);

  // Commands that ask the user: the text export and the moving-average filter.
  void OnExportText();
  void OnMovingAverage();
  // The baseline noise and drift test on the display's samples.
  void OnNoiseDrift();
  // Writes a run file, asking for another name while it cannot be written; 0 when cancelled.
  int SaveWithPrompt(const std::vector<float>& samples, std::string& path,
                     const std::string& projectName, int station);
  // Plot coordinates (origin at the plot's top-left corner) of a widget position.
  Point toPlot(QPoint widget) const;

 protected:
  // The painter of the whole picture; an overlay's also draws its curves.
  virtual std::unique_ptr<ChromPainter> makePainter();
  // The copy picture at the plot size the display holds now.
  QImage plotPicture();
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  class Host;
  std::unique_ptr<Host> host_;
  DisplayHost* outer_ = nullptr;
  QImage buffer_;
  std::optional<QPoint> dragFrom_;
};

}  // namespace kv
