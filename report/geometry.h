#pragma once
// Points and rectangles in report page units (1/100 inch, y downwards). A rectangle is kept as
// given: a line keeps its direction, so right < left or bottom < top can occur.
#include <algorithm>
#include <cstdint>

namespace kv {

struct RptPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const RptPoint&) const = default;
};

struct RptRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;

  bool operator==(const RptRect&) const = default;
  std::int32_t width() const { return right - left; }
  std::int32_t height() const { return bottom - top; }
  RptRect normalized() const {
    return {std::min(left, right), std::min(top, bottom), std::max(left, right),
            std::max(top, bottom)};
  }
  bool isEmpty() const { return right <= left || bottom <= top; }
  // Half-open: left <= x < right, top <= y < bottom, on the rectangle as stored.
  bool contains(RptPoint p) const {
    return left <= p.x && p.x < right && top <= p.y && p.y < bottom;
  }
  RptRect inflated(int dl, int dt, int dr, int db) const {
    return {left - dl, top - dt, right + dr, bottom + db};
  }
  RptRect offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
};

// True when the intersection of the two normalised rectangles is not empty.
inline bool intersects(const RptRect& a, const RptRect& b) {
  const RptRect x = a.normalized(), y = b.normalized();
  return std::max(x.left, y.left) < std::min(x.right, y.right) &&
         std::max(x.top, y.top) < std::min(x.bottom, y.bottom);
}

}  // namespace kv
