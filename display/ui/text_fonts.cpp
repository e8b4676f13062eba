/*
 * Builds chart fonts from an angle and style flags, and draws the wavelength unit caption with
 * Symbol's "l" as the lambda.
 */
#include "display/ui/text_fonts.h"

namespace kv {

plat::ui::Font CreateTextFont(const QString& face, int height, int angle, bool bold, bool italic) {
  plat::ui::Font f;
  f.face = face;
  f.height = height;
  // Tenths of a degree: 90 becomes 900.
  f.escapement = angle * 10;
  f.weight = bold ? 700 : 400;
  f.italic = italic;
  return f;
}

void DrawLambdaUnitLabel(plat::ui::Dc& dc, int x, int y) {
  dc.textOut(x, y, QStringLiteral("[Unit:    ]"));
  const plat::ui::Font old = dc.selectFont(CreateTextFont(QStringLiteral("Symbol"), 12));
  dc.textOut(x + 27, y, QStringLiteral("l"));
  dc.selectFont(old);
}

}  // namespace kv
