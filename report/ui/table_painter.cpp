/*
 * Paints report objects that describe themselves as a list of lines and texts. DrawOnPage() gets
 * the list from paintListOf(), which finds the object's kind, and hands it to paintList(), which
 * draws it in the object's pen and fonts. The coordinates in a list are used as they are, with no
 * origin added. paintList() restores the pen, font, text colour and background mode it found.
 */
#include "report/ui/table_painter.h"

#include <optional>

#include "plat/ui/text.h"
#include "report/draw_ar.h"
#include "report/draw_gas_heat.h"
#include "report/draw_param_blocks.h"
#include "report/draw_perform.h"
#include "report/draw_zf_info.h"
#include "report/ui/object_painter.h"

using namespace plat::ui;

namespace kv {

namespace {

// DT_VCENTER takes effect only together with DT_SINGLELINE, so Cell carries both. Centred and
// Lines leave DT_SINGLELINE out, so line breaks in the text count. Point adds DT_NOCLIP, letting
// the text run beyond its rectangle.
unsigned flagsOf(TextPlacement p) {
  switch (p) {
    case TextPlacement::Point:
      return DT_LEFT | DT_SINGLELINE | DT_NOCLIP;
    case TextPlacement::Centred:
      return DT_CENTER;
    case TextPlacement::Cell:
      return DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    case TextPlacement::Wrapped:
      return DT_LEFT | DT_WORDBREAK;
    case TextPlacement::Lines:
      return DT_LEFT;
  }
  return DT_LEFT;
}

}  // namespace

// The row range matters to the first three kinds; the others ignore it. An empty optional means
// another kind of object, which differs from a list with nothing in it.
std::optional<PaintList> paintListOf(const CDrawObj& obj, int first, int last) {
  if (auto* t = dynamic_cast<const CDrawAR*>(&obj)) return t->paint(first, last);
  if (auto* t = dynamic_cast<const CDrawZFInfo*>(&obj)) return t->paint(first, last);
  if (auto* t = dynamic_cast<const CDrawPerform*>(&obj)) return t->paint(first, last);
  if (auto* b = dynamic_cast<const CDrawExpIntr*>(&obj)) return b->paint();
  if (auto* b = dynamic_cast<const CDrawJFInfo*>(&obj)) return b->paint();
  if (auto* b = dynamic_cast<const CDrawDLInfo*>(&obj)) return b->paint();
  if (auto* b = dynamic_cast<const CDrawGasHeat*>(&obj)) return b->paint();
  return std::nullopt;
}

void paintList(Dc& dc, const CDrawObj& obj, const PaintList& list, const RowBand& band) {
  const int s = obj.fontScale();
  const LogPen& lp = obj.pen();
  // The width grows with the font scale: 2 at scale 10 is drawn 20 wide. Without the pen flag the
  // null pen makes the lines below invisible.
  const Pen pen = obj.hasPen() ? Pen{int(lp.style), lp.widthX * s, lp.color} : Pen{PS_NULL, 0, 0};
  const Pen oldPen = dc.selectPen(pen);
  const int oldMode = dc.setBkMode(TRANSPARENT);
  const COLORREF oldColor = dc.setTextColor(0);
  // Has to precede lines and texts, which it would otherwise cover. It fills the object's whole
  // rectangle whatever the band is.
  if (list.fillWhite) dc.fillSolidRect(toQRect(obj.GetPosition().normalized()), 0xFFFFFF);
  // A line's pen and a text's glyphs reach at most this far beyond their coordinates.
  const long long reach = 2LL * std::max(obj.fontSize(), obj.largeFontSize()) * s +
                          std::max(0, lp.widthX) * 1LL * s + 2;
  // With font sizes 10 and 14, scale 10 and pen width 1, the reach is 2 * 14 * 10 + 10 + 2 = 292.
  // The larger font sets it for lines and texts alike.
  for (const PaintLine& l : list.lines) {
    if (!band.meets(l.y1, l.y2, reach)) continue;
    dc.moveTo(l.x1, l.y1);
    dc.lineTo(l.x2, l.y2);
  }
  const Font body =
      CreateTextFont(obj.fontFace(), obj.fontSize() * s, 0, /*bold*/ false, /*italic*/ false);
  const Font title = CreateTextFont(obj.fontFace(), obj.largeFontSize() * s, 0, true, false);
  const Font oldFont = dc.selectFont(body);
  for (const PaintText& t : list.texts) {
    if (t.text.empty() || !band.meets(t.rect.top, t.rect.bottom, reach)) continue;
    dc.selectFont(t.font == TextFont::Title ? title : body);
    QRect r = toQRect(t.rect);
    // Line ends are converted while the text is still GBK, and the result then goes to Unicode for
    // drawing.
    dc.drawText(fromGbk(plat::fromCrLf(t.text)), r, flagsOf(t.placement));
  }
  dc.selectFont(oldFont);
  dc.setTextColor(oldColor);
  dc.setBkMode(oldMode);
  dc.selectPen(oldPen);
}

bool DrawOnPage(Dc& dc, const CDrawObj& obj, int first, int last) {
  const std::optional<PaintList> list = paintListOf(obj, first, last);
  if (!list) return false;
  // No band is passed, so the default one applies.
  paintList(dc, obj, *list);
  return true;
}

}  // namespace kv
