/*
 * Collects lines and texts in the order of the calls; line coordinates arrive in 64 bits and are
 * saturated, not wrapped, into page integers.
 */
#include "report/paint_list.h"

#include <algorithm>
#include <climits>

namespace kv {

void PaintList::line(long long x1, long long y, long long x2) {
  lines.push_back({toCoord(x1), toCoord(y), toCoord(x2), toCoord(y)});
}

void PaintList::text(const RptRect& r, plat::gbk t, TextPlacement p, TextFont f) {
  texts.push_back({r, std::move(t), p, f});
}

std::vector<plat::gbk> PaintList::textsOnly() const {
  std::vector<plat::gbk> out;
  out.reserve(texts.size());
  for (const PaintText& t : texts) out.push_back(t.text);
  return out;
}

}  // namespace kv
