#pragma once
// The gas and heat block of a report: the calorific properties of a fuel gas (molecular weight,
// heating values, Wobbe indices, density, combustion potential, critical point) as one
// multi-line text built from its eighteen values.
#include <cstdint>

#include "report/draw_obj.h"
#include "report/paint_list.h"
#include "report/report_records.h"

namespace kv {

class CDrawGasHeat : public CDrawObj {
 public:
  CDrawGasHeat() { FormatText(); }
  // The text is built at once, so a new block shows its (zero) values.
  CDrawGasHeat(const RptRect& position, std::int32_t placeholder)
      : CDrawObj(position, placeholder) {
    FormatText();
  }

  const char* className() const override { return "CDrawGasHeat"; }
  void serialize(plat::ArchiveReader& ar) override;
  void serialize(plat::ArchiveWriter& ar) const override;

  // Rebuilds the text from the record.
  void FormatText();
  const GasHeatRecord& record() const { return record_; }
  const plat::gbk& text() const { return text_; }

  PaintList paint() const;

 private:
  GasHeatRecord record_;
  plat::gbk text_;
};

}  // namespace kv
