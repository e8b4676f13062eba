#pragma once
// Painting report objects on the drawing layer, in page units (the Dc maps them).
#include <algorithm>
#include <climits>

#include "plat/ui/dc.h"
#include "report/draw_obj.h"

namespace kv {

// The rows (y from top to bottom, in the units the painting is given in) that a painting is
// for, as a strip of a picture: what lies wholly outside them is left out, not laid out.
struct RowBand {
  int top = INT_MIN, bottom = INT_MAX;
  // Whether something reaching from y1 to y2 (either way round), widened by `margin` on both
  // sides, meets the band.
  bool meets(long long y1, long long y2, long long margin) const {
    return std::max(y1, y2) + margin >= top && std::min(y1, y2) - margin <= bottom;
  }
};

// The object's own painting (its Draw); kinds without a painter yet draw nothing.
void drawObject(plat::ui::Dc& dc, const CDrawObj& obj);
// Selection handles: state 0 nothing, 1 selected and 2 active invert the handle squares.
void DrawTracker(plat::ui::Dc& dc, const CDrawObj& obj, int state);
// A report rectangle (right and bottom excluded) for the drawing layer. Coordinates are kept
// within a band Qt's integer geometry can work in, so that a damaged file's absurd position
// lies far off the page instead of wrapping around.
QRect toQRect(const RptRect& r);

// The text font of report objects and page headers: cell height, bold, italic.
plat::ui::Font CreateTextFont(const plat::gbk& face, int height, int angle, bool bold, bool italic);

}  // namespace kv
