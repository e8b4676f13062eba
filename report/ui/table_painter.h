#pragma once
// Painting the report tables, parameter blocks and the gas and heat block: their paint lists
// replayed on the drawing layer in the object's pen and fonts.
#include "plat/ui/dc.h"
#include "report/draw_obj.h"
#include "report/paint_list.h"

namespace kv {

// Paints a list worked out for `obj` (frame lines in its pen when its pen flag is set).
void paintList(plat::ui::Dc& dc, const CDrawObj& obj, const PaintList& list);
// Rows first to last of a table (both 0: the whole object); the other blocks paint whole.
// False when the object is none of these kinds.
bool DrawOnPage(plat::ui::Dc& dc, const CDrawObj& obj, int first, int last);

}  // namespace kv
