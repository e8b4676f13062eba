#pragma once
// Painting the report tables, parameter blocks and the gas and heat block: their paint lists
// replayed on the drawing layer in the object's pen and fonts.
#include <optional>

#include "plat/ui/dc.h"
#include "report/draw_obj.h"
#include "report/paint_list.h"
#include "report/ui/object_painter.h"

namespace kv {

// The list `obj` paints for rows first to last of a table (both 0: the whole object); none when
// the object is no table, parameter block or gas and heat block.
std::optional<PaintList> paintListOf(const CDrawObj& obj, int first, int last);
// Paints a list worked out for `obj` (frame lines in its pen when its pen flag is set); only
// what meets `band`.
void paintList(plat::ui::Dc& dc, const CDrawObj& obj, const PaintList& list,
               const RowBand& band = {});
// Rows first to last of a table (both 0: the whole object); the other blocks paint whole.
// False when the object is none of these kinds.
bool DrawOnPage(plat::ui::Dc& dc, const CDrawObj& obj, int first, int last);

}  // namespace kv
