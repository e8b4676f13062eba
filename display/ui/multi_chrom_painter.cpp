/*
 * Draws each shown overlay curve in its own frame, first the curve and then, if it has results,
 * its baselines and peaks over it; hidden and undrawable curves are skipped.
 */
#include "display/ui/multi_chrom_painter.h"

namespace kv {

void MultiChromPainter::DrawOverlayCurves(plat::ui::Dc& dc) {
  for (int i = 0; i < m_.curveCount(); ++i) {
    const OverlayCurve& c = m_.m_vCurves[static_cast<std::size_t>(i)];
    if (!c.info.bShow) continue;
    const MultiChromDisplay::CurveFrame frame(m_, i);
    if (!frame.drawable()) continue;
    DrawCurve(dc, c.samples, c.info.crColor, frame.x, frame.y, &c.pyramid());
    if (!c.hasResults) continue;
    DrawBaseLines(dc, c.baseLines, c.dropLines, frame.x, frame.y);
    DrawPeaks(dc, c.peaks, c.samples, 90, frame.x, frame.y);
  }
}

}  // namespace kv
