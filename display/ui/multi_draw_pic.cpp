/*
 * Joins the chart widget to the multi-curve model: it supplies the painter for the overlay,
 * renders the picture at a print size and puts the cam test results into dialogs. The calculation
 * stays in the MultiChromDisplay methods of the same names.
 */
#include "display/ui/multi_draw_pic.h"

#include "display/ui/cam_test_dlg.h"
#include "display/ui/multi_chrom_painter.h"
#include "plat/ui/message_box.h"
#include "plat/ui/text.h"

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
  // plotPicture takes no size or face and works from the control's current state, so both are
  // replaced for this one call and put back right after it.
  SetFontName(face);
  setPlotSize(plot.width(), plot.height());
  QImage img = plotPicture();
  SetFontName(savedFace);
  setPlotSize(w, h);
  return img;
}

namespace {
void sayInvalid(const CamTestResult& r) {
  const std::string text = messageOf(r);
  if (!text.empty())
    plat::ui::msgBox(plat::ui::fromUtf8(text), plat::ui::MB_OK | plat::ui::MB_ICONWARNING);
}
}  // namespace

void CMultiDrawPic::OnCamTest() {
  // The qualified name reaches the model's test; without it this method would call itself without
  // end.
  const CamTestResult r = MultiChromDisplay::OnCamTest();
  sayInvalid(r);
  if (r.kind != CamTestResult::Done || r.rows.empty()) return;
  CCamTestDlg dlg(this);
  dlg.SetValues(r.rows.front());
  dlg.doModal();
}

void CMultiDrawPic::OnCamTestList() {
  if (curveCount() == 0) return;
  CCamModeDlg mode(this);
  if (mode.doModal() != plat::ui::IDOK) return;
  const CamTestResult r = MultiChromDisplay::OnCamTestList(mode.GetMode());
  sayInvalid(r);
  if (r.kind != CamTestResult::Done) return;
  CCamTestListDlg dlg(this);
  for (const CamDelays& d : r.rows) dlg.AddRow(d);
  dlg.doModal();
}

}  // namespace kv
