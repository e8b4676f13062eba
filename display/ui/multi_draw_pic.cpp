#include "display/ui/multi_draw_pic.h"

#include "display/ui/multi_chrom_painter.h"

namespace kv {

CMultiDrawPic::CMultiDrawPic(QWidget* parent) : CDrawPic(parent) {
  setObjectName(QStringLiteral("CMultiDrawPic"));
}

std::unique_ptr<ChromPainter> CMultiDrawPic::makePainter() {
  return std::make_unique<MultiChromPainter>(*this);
}

QImage CMultiDrawPic::PictureForPrint(QSize plot, const std::string& face) {
  const std::string savedFace = GetFontName();
  const int w = plotWidth(), h = plotHeight();
  SetFontName(face);
  setPlotSize(plot.width(), plot.height());
  QImage img = plotPicture();
  SetFontName(savedFace);
  setPlotSize(w, h);
  return img;
}

}  // namespace kv
