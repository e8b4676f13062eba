/*
 * Archives, hit-tests, resizes and copies the simple shapes, and lays out and opens the free
 * texts. Shapes keep their position as given, because a line's direction is the diagonal it runs
 * along; code that needs a proper rectangle normalises it first. The three handle methods share
 * one numbering, so a change to the mapping of handles 2 and 9 has to be made in each of them.
 */
#include "report/draw_shapes.h"

#include <algorithm>
#include <cmath>

#include "data/text_lists.h"

namespace kv {

namespace {

// The point of `r` nearest to (x, y).
RptPoint nearestIn(const RptRect& r, double x, double y) {
  // std::clamp needs left <= right and top <= bottom, and both bounds can be returned, so callers
  // pass inclusive edges. The cast drops fractions: a centre of 2.5 becomes 2.
  return {static_cast<std::int32_t>(std::clamp<double>(x, r.left, r.right)),
          static_cast<std::int32_t>(std::clamp<double>(y, r.top, r.bottom))};
}

bool insideEllipse(RptPoint p, double cx, double cy, double a, double b) {
  // A corner without rounding has a zero half-axis; it is refused here, before the division.
  if (a <= 0 || b <= 0) return false;
  const double dx = (p.x - cx) / a, dy = (p.y - cy) / b;
  return dx * dx + dy * dy <= 1.0;
}

// Liang-Barsky: does the segment meet the closed rectangle?
bool segmentMeetsRect(double x0, double y0, double x1, double y1, const RptRect& r) {
  // The part of the segment still inside is kept as the range t0..t1 and shrinks at each edge.
  // From (0,0) to (10,0) against left 4 and right 6, t0 becomes 0.4 and t1 0.6, so they meet.
  double t0 = 0, t1 = 1;
  const double dx = x1 - x0, dy = y1 - y0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - r.left, r.right - x0, y0 - r.top, r.bottom - y0};
  for (int i = 0; i < 4; ++i) {
    // Parallel to this edge: there is no crossing to compute, and a negative q means the whole
    // segment lies outside it.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  return true;
}

}  // namespace

// --- CDrawRect ---------------------------------------------------------------------------------

void CDrawRect::serialize(plat::ArchiveReader& ar) {
  CDrawObj::serialize(ar);
  shape_ = ar.u16();
  roundness_.x = ar.i32();
  roundness_.y = ar.i32();
}

void CDrawRect::serialize(plat::ArchiveWriter& ar) const {
  CDrawObj::serialize(ar);
  // The shape takes 16 bits in the archive though it is held in 32; the reader takes the same
  // width and order.
  ar.u16(static_cast<std::uint16_t>(shape_));
  ar.i32(roundness_.x);
  ar.i32(roundness_.y);
}

int CDrawRect::GetHandleCount() const {
  if (shape_ == Line) return 2;
  return CDrawObj::GetHandleCount() + (shape_ == RoundRectangle ? 1 : 0);
}

RptPoint CDrawRect::GetHandle(int handle) const {
  // A line offers handles 1 and 2, but its second end is the base class's handle 5.
  if (shape_ == Line && handle == 2) handle = 5;
  if (shape_ == RoundRectangle && handle == 9) {
    // The extra handle sits half the roundness in from the bottom-right corner: with right 100 and
    // roundness 16 it is at x 92. MoveHandleTo does the inverse.
    const RptRect r = position_.normalized();
    return {r.right - roundness_.x / 2, r.bottom - roundness_.y / 2};
  }
  return CDrawObj::GetHandle(handle);
}

HandleCursor CDrawRect::GetHandleCursor(int handle) const {
  if (shape_ == Line && handle == 2) handle = 5;
  if (shape_ == RoundRectangle && handle == 9) return HandleCursor::SizeAll;
  return CDrawObj::GetHandleCursor(handle);
}

bool CDrawRect::Intersects(const RptRect& rect) const {
  const RptRect pos = position_.normalized();
  const RptRect q = rect.normalized();
  if (shape_ == Line) {
    // The band of half-widths hx, hy around the line meets the rectangle exactly when the
    // line meets the rectangle widened by them.
    const int hx = (pen().widthX + 5) / 2, hy = (pen().widthY + 5) / 2;
    const RptRect wide = q.inflated(hx, hy, hx, hy);
    // The segment test counts its edges as inside while rectangles are half-open, hence the one
    // taken off right and bottom. The position goes in unnormalised, since swapped edges would
    // give the other diagonal.
    return segmentMeetsRect(position_.left, position_.top, position_.right, position_.bottom,
                            {wide.left, wide.top, wide.right - 1, wide.bottom - 1});
  }
  // Beyond this point the overlap holds at least one unit each way, which nearestIn relies on.
  if (!intersects(pos, q)) return false;
  const RptRect in{std::max(pos.left, q.left), std::max(pos.top, q.top),
                   std::min(pos.right, q.right) - 1, std::min(pos.bottom, q.bottom) - 1};
  switch (shape_) {
    case Ellipse: {
      const double cx = (pos.left + pos.right) / 2.0, cy = (pos.top + pos.bottom) / 2.0;
      // Clamping brings x and y as close to the centre as the overlap allows, each on its own, so
      // if this point is outside the ellipse, every other point of the overlap is too.
      return insideEllipse(nearestIn(in, cx, cy), cx, cy, pos.width() / 2.0, pos.height() / 2.0);
    }
    case RoundRectangle: {
      // Half-axes of the corner ellipses, limited so that opposite corners cannot overlap:
      // roundness 16 on a width of 10 gives 5.
      const double a = std::min(std::abs(roundness_.x), pos.width()) / 2.0;
      const double b = std::min(std::abs(roundness_.y), pos.height()) / 2.0;
      // The cross of the rounded rectangle without its corners.
      const RptRect wide{static_cast<int>(pos.left + a), pos.top, static_cast<int>(pos.right - a),
                         pos.bottom};
      const RptRect tall{pos.left, static_cast<int>(pos.top + b), pos.right,
                         static_cast<int>(pos.bottom - b)};
      // Back to half-open edges, as intersects expects them.
      const RptRect hit{in.left, in.top, in.right + 1, in.bottom + 1};
      if (intersects(hit, wide) || intersects(hit, tall)) return true;
      // What remains are the four corners, each tested as an ellipse around its own centre.
      const double xs[2] = {pos.left + a, pos.right - a}, ys[2] = {pos.top + b, pos.bottom - b};
      for (double cx : xs)
        for (double cy : ys)
          if (insideEllipse(nearestIn(in, cx, cy), cx, cy, a, b)) return true;
      return false;
    }
    default:
      return true;
  }
}

void CDrawRect::MoveHandleTo(int handle, RptPoint p, RptViewLink* view) {
  if (shape_ == Line && handle == 2) handle = 5;
  if (shape_ == RoundRectangle && handle == 9) {
    const RptRect r = position_.normalized();
    // Upper bound first, then the lower one.
    int x = std::min(p.x, r.right - 1);
    int y = std::min(p.y, r.bottom - 1);
    // The handle stays between the middle and one unit inside the corner: for 0..100 that is
    // 50..99, so roundness runs from 100 down to 2. At zero width the bounds cross and the lower
    // one, applied last, wins with roundness 0.
    x = std::max(x, r.left + r.width() / 2);
    y = std::max(y, r.top + r.height() / 2);
    roundness_ = {(r.right - x) * 2, (r.bottom - y) * 2};
    setModified();
    if (view)
      view->InvalidateObject(this);
    else
      InvalidateViews();
    return;
  }
  CDrawObj::MoveHandleTo(handle, p, view);
}

std::unique_ptr<CDrawObj> CDrawRect::Clone() const {
  auto copy = std::make_unique<CDrawRect>();
  // The base copies the common fields; a field added to this class must be copied here and
  // archived in both serialize methods.
  copyCommonTo(*copy);
  copy->shape_ = shape_;
  copy->roundness_ = roundness_;
  return copy;
}

void CDrawRect::SetShape(int kind) {
  // These kinds are not the Shape values: kind 1 gives Rectangle, stored as 0. An ellipse can only
  // be set through setShape.
  shape_ = kind == 0 ? Line : kind == 1 ? Rectangle : RoundRectangle;
}

RptRect CDrawRect::lineEnds() const {
  RptRect r = position_;
  // A level line stays level: only ends that differ along an axis are pulled towards each other.
  auto pull = [](std::int32_t& a, std::int32_t& b, int w) {
    // An odd width puts the larger half at the lower coordinate: 10..50 with width 5 becomes
    // 13..48.
    if (a < b) {
      a += (w + 1) / 2;
      b -= w / 2;
    } else if (b < a) {
      b += (w + 1) / 2;
      a -= w / 2;
    }
  };
  pull(r.top, r.bottom, pen().widthY);
  pull(r.left, r.right, pen().widthX);
  return r;
}

// --- CDrawEdit, CDrawUD ------------------------------------------------------------------------

void CDrawEdit::serialize(plat::ArchiveReader& ar) {
  CDrawObj::serialize(ar);
  text_ = ar.string();
}

void CDrawEdit::serialize(plat::ArchiveWriter& ar) const {
  CDrawObj::serialize(ar);
  ar.string(text_);
}

void CDrawEdit::OnOpen(RptViewLink* view) {
  if (view) view->StartInPlaceEdit(position_, text_);
  setModified();
}

std::vector<TextBand> CDrawEdit::textBands() const {
  const RptRect r = position_.normalized();
  const int lines = CountTextLines(text_);
  // Whole-number division leaves the remainder blank at the bottom: a height of 100 with 3 lines
  // gives bands of 33 and one unit unused.
  const int bandHeight = r.height() / lines;
  std::vector<TextBand> bands;
  RptRect band{r.left, r.top, r.right, r.top + bandHeight};
  for (int n = 1; n <= lines; ++n) {
    bands.push_back({band, GetTextLine(text_, n)});
    band = band.offset(0, bandHeight);
  }
  return bands;
}

void CDrawUD::OnOpen(RptViewLink* view) {
  if (!view) return;
  // The dialog edits a copy, so a refused edit leaves the stored text alone.
  plat::gbk text = text_;
  if (!view->EditUserDefinedText(text)) return;
  // Compared before the assignment, after which both texts would be equal.
  const bool changed = text != text_;
  text_ = text;
  if (changed) {
    setModified();
    InvalidateViews();
  }
}

}  // namespace kv
