#pragma once
// The instrument-information block of a report: two columns of labelled conditions, the
// detector's wavelength program in time-program mode, and the pump gradient as a table of time
// intervals with each pump's flow.
#include "report/draw_obj.h"
#include "report/draw_scene.h"
#include "results/report_data.h"

namespace kv {

class CDrawInstInfo : public CDrawObj, public SceneSource {
 public:
  CDrawInstInfo() = default;
  CDrawInstInfo(const RptRect& position, std::int32_t placeholder)
      : CDrawObj(position, placeholder) {}

  const char* className() const override { return "CDrawInstInfo"; }
  // After the common record, unless a placeholder: the instrument record with its steps.
  void serialize(plat::ArchiveReader& ar) override;
  void serialize(plat::ArchiveWriter& ar) const override;

  void SetData(const RptInstRecord& record) { m_instInfo = record; }
  const RptInstRecord& record() const { return m_instInfo; }

  // One row of the gradient table: the interval and each pump's flow (or its change).
  struct GradientRow {
    plat::gbk label;
    std::vector<plat::gbk> cells;
  };
  std::vector<GradientRow> GradientRows() const;
  Scene BuildScene() const override;

 private:
  std::int64_t drawValues(Scene& sc, int s, int width) const;
  void drawGradientTable(Scene& sc, int s, std::int64_t y) const;

  RptInstRecord m_instInfo;
};

}  // namespace kv
