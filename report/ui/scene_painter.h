#pragma once
// Replays the scene a report data object computed (report/draw_scene.h) on the drawing layer:
// at the object's place on a page, or alone into a picture for export.
#include <QImage>
#include <cstdint>
#include <vector>

#include "plat/ui/dc.h"
#include "report/draw_obj.h"
#include "report/draw_scene.h"
#include "report/ui/object_painter.h"

namespace kv {

// Draws the scene with its origin at `origin` (page units), clipped to the scene's size.
// `face` stands in for scene texts without a face of their own. Only what meets `band` (in the
// scene's own coordinates) is drawn.
void paintScene(plat::ui::Dc& dc, const Scene& scene, RptPoint origin, const plat::gbk& face,
                const RowBand& band = {});

// The scene of an object drawn into a picture of its own size, one pixel per unit (the export
// renders objects whose position starts at (0, 0), at a font scale of 10).
QImage renderScene(const Scene& scene, const plat::gbk& face);
// An object that draws as a scene, alone in a picture of its size; a null image for others.
QImage renderObject(const CDrawObj& obj);
// The same as a 24-bit bottom-up device-independent bitmap (40-byte header, B G R rows padded
// to 4 bytes); empty for objects that do not draw as a scene.
std::vector<std::uint8_t> RenderToDib(const CDrawObj& obj);

}  // namespace kv
