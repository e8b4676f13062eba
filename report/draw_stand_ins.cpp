#include "report/draw_stand_ins.h"

namespace kv {

const char* const* dataClassNames() {
  // Names and kDataClassCount change together; an entry left out would be a null pointer.
  static const char* const names[kDataClassCount] = {"CDrawInfo", "CDrawInstInfo", "CDrawRptPic",
                                                     "CDrawAdjustCurve"};
  return names;
}

void CDrawStandIn::serialize(plat::ArchiveReader& ar) {
  CDrawObj::serialize(ar);
  if (placeholder() == 0)
    throw plat::ArchiveError("report object with data not readable: " + className_);
}

void CDrawStandIn::serialize(plat::ArchiveWriter& ar) const { CDrawObj::serialize(ar); }

}  // namespace kv
