#pragma once
// Fonts of the chart texts and the wavelength caption.
#include <QString>

#include "plat/ui/dc.h"

namespace kv {

// A font of the given face and cell height, rotated by `angle` degrees (90 reads upwards).
plat::ui::Font CreateTextFont(const QString& face, int height, int angle = 0, bool bold = false,
                              bool italic = false);
// "[Unit:    ]" at (x, y) with a Greek lambda in the gap.
void DrawLambdaUnitLabel(plat::ui::Dc& dc, int x, int y);

}  // namespace kv
