#include "report/draw_stand_ins.h"

namespace kv {

namespace {
// The integration-parameter block archives its 36-byte record only as a placeholder.
constexpr const char* kIntegrationBlock = "CDrawJFInfo";
constexpr std::size_t kIntegrationRecordBytes = 36;
}  // namespace

const char* const* dataClassNames() {
  static const char* const names[kDataClassCount] = {
      "CDrawInfo",    "CDrawInstInfo", "CDrawRptPic",     "CDrawAR",
      "CDrawExpIntr", "CDrawZFInfo",   "CDrawJFInfo",     "CDrawDLInfo",
      "CDrawPerform", "CDrawGasHeat",  "CDrawAdjustCurve"};
  return names;
}

void CDrawStandIn::serialize(plat::ArchiveReader& ar) {
  CDrawObj::serialize(ar);
  const bool integration = className_ == kIntegrationBlock;
  if (placeholder() != 0) {
    if (integration) {
      record_.resize(kIntegrationRecordBytes);
      ar.bytes(record_.data(), record_.size());
    }
    return;
  }
  if (!integration) throw plat::ArchiveError("report object with data not readable: " + className_);
}

void CDrawStandIn::serialize(plat::ArchiveWriter& ar) const {
  CDrawObj::serialize(ar);
  ar.bytes(record_.data(), record_.size());
}

}  // namespace kv
