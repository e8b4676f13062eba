#pragma once
// Points and rectangles in report page units (1/100 inch, y downwards). A rectangle is kept as
// given: a line keeps its direction, so right < left or bottom < top can occur.
#include <algorithm>
#include <climits>
#include <cstdint>

namespace kv {

// A coordinate worked out in 64 bits, saturated once into the page's integer range: page and
// pixel arithmetic never wraps around, whatever a damaged file says.
inline int toCoord(long long v) { return int(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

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
  std::int32_t width() const { return toCoord(std::int64_t{right} - left); }
  std::int32_t height() const { return toCoord(std::int64_t{bottom} - top); }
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
    return {toCoord(std::int64_t{left} - dl), toCoord(std::int64_t{top} - dt),
            toCoord(std::int64_t{right} + dr), toCoord(std::int64_t{bottom} + db)};
  }
  RptRect offset(int dx, int dy) const {
    return {toCoord(std::int64_t{left} + dx), toCoord(std::int64_t{top} + dy),
            toCoord(std::int64_t{right} + dx), toCoord(std::int64_t{bottom} + dy)};
  }
  // Every coordinate moved into `band` (each on its own, so a line keeps its direction).
  RptRect clampedTo(const RptRect& band) const {
    return {std::clamp(left, band.left, band.right), std::clamp(top, band.top, band.bottom),
            std::clamp(right, band.left, band.right), std::clamp(bottom, band.top, band.bottom)};
  }
};

// True when the intersection of the two normalised rectangles is not empty.
inline bool intersects(const RptRect& a, const RptRect& b) {
  const RptRect x = a.normalized(), y = b.normalized();
  return std::max(x.left, y.left) < std::min(x.right, y.right) &&
         std::max(x.top, y.top) < std::min(x.bottom, y.bottom);
}

}  // namespace kv
