#pragma once
// Painting report objects on the drawing layer, in page units (the Dc maps them).
#include "plat/ui/dc.h"
#include "report/draw_obj.h"

namespace kv {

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
