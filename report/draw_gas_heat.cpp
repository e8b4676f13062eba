/*
 * Keeps the gas record of one block, stores it, and paints it as a single multi-line text. Only
 * the record goes to the archive; text_ is derived from it by FormatText, which has to run after
 * each change of the record.
 */
#include "report/draw_gas_heat.h"

#include "report/texts.h"
#include "plat/core/strings.h"

namespace kv {

void CDrawGasHeat::serialize(plat::ArchiveWriter& ar) const {
  CDrawObj::serialize(ar);
  if (placeholder() == 0) WriteGasHeatRow(ar, record_);
}

void CDrawGasHeat::serialize(plat::ArchiveReader& ar) {
  CDrawObj::serialize(ar);
  if (placeholder() == 0) ReadGasHeatRow(ar, record_);
  FormatText();
}

void CDrawGasHeat::FormatText() {
  const float* v = record_.values;
  // The heating values in MJ/m3 and, beside each, the same in kcal/m3 (single precision).
  auto kcal = [](float mj) { return mj * 1000.0f / 4.1868f; };
  // The arguments follow the places in the format text, not the index order, as the tail 10, 11,
  // 13, 12, 9 shows. 4.1868 MJ gives about 1000 kcal.
  text_ = plat::utf8ToGbk(plat::fmt(txt::report::gasHeatText, v[0], v[1], kcal(v[1]), v[2],
                                    kcal(v[2]), v[3], kcal(v[3]), v[4], kcal(v[4]), v[5],
                                    kcal(v[5]), v[6], kcal(v[6]), v[7], kcal(v[7]), v[8],
                                    kcal(v[8]), v[10], v[11], v[13], v[12], v[9]));
}

PaintList CDrawGasHeat::paint() const {
  PaintList out;
  out.fillWhite = true;
  const RptRect r = GetPosition().normalized();
  const int s = fontScale();
  // Negative inflation leaves a margin of 5 scaled units on each side.
  out.text(r.inflated(-5 * s, -5 * s, -5 * s, -5 * s), text_, TextPlacement::Lines);
  return out;
}

}  // namespace kv
