#pragma once
// What a report table or text block paints, worked out without a drawing surface: a white
// background, frame lines in the object's pen and texts in its fonts, all in page units. The
// report windows replay the list on screen, on paper and into export pictures; tests read it.
#include <vector>

#include "plat/core/gbk.h"
#include "report/geometry.h"

namespace kv {

// How a text sits in its rectangle.
enum class TextPlacement {
  Point,    // one line from the rectangle's top-left corner, not clipped
  Centred,  // centred across, from the top
  Cell,     // one line centred both ways
  Wrapped,  // broken at word ends, from the top-left corner, clipped to the rectangle
  Lines,    // broken only at line feeds, from the top-left corner, clipped to the rectangle
};

// Body: the object's font at its size; Title: the large size, bold.
enum class TextFont { Body, Title };

struct PaintLine {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool operator==(const PaintLine&) const = default;
};

struct PaintText {
  RptRect rect;
  plat::gbk text;
  TextPlacement placement = TextPlacement::Cell;
  TextFont font = TextFont::Body;
};

struct PaintList {
  bool fillWhite = false;  // the normalised position is filled white first
  std::vector<PaintLine> lines;
  std::vector<PaintText> texts;

  void line(long long x1, long long y, long long x2);
  void text(const RptRect& r, plat::gbk t, TextPlacement p, TextFont f = TextFont::Body);
  // The texts in painting order (for tests and text checks).
  std::vector<plat::gbk> textsOnly() const;
};

}  // namespace kv
