#pragma once
// CMultiDrawPic: the overlay's chart control, the display widget over the multi-chromatogram
// model. It paints the overlaid curves with the display's own picture and draws the picture
// of a printed report at the size the page gives it.
#include <QImage>
#include <QSize>

#include "display/multi_chrom_display.h"
#include "display/ui/draw_pic.h"

namespace kv {

class CMultiDrawPic : public CDrawPic, public MultiChromDisplay {
 public:
  explicit CMultiDrawPic(QWidget* parent = nullptr);

  // The copy picture with a plot of `plot` pixels, drawn with the face `face`; the control's
  // own size and face are back afterwards.
  QImage PictureForPrint(QSize plot, const std::string& face);

  // The cam test commands: the delays of the loaded curves in the cam-test dialog (one or two
  // curves), or, after the choice of a single or double cam, in the list of one row per cycle.
  void OnCamTest();
  void OnCamTestList();

 protected:
  std::unique_ptr<ChromPainter> makePainter() override;
};

}  // namespace kv
