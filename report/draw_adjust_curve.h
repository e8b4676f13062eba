#pragma once
// The calibration curve of one component on a report page: the points, the fitted line, the
// scaled axes with their quantities, the equation with its correlation and the method's name.
#include "methods/calib_curve.h"
#include "report/draw_obj.h"
#include "report/draw_scene.h"

namespace kv {

class CDrawAdjustCurve : public CDrawObj, public SceneSource {
 public:
  CDrawAdjustCurve() = default;
  CDrawAdjustCurve(const RptRect& position, std::int32_t placeholder)
      : CDrawObj(position, placeholder) {}

  const char* className() const override { return "CDrawAdjustCurve"; }
  // After the common record, unless a placeholder: line, method, texts, ranges and points. The
  // response basis and the orientation are not stored; the ranges follow the points on reading.
  void serialize(plat::ArchiveReader& ar) override;
  void serialize(plat::ArchiveWriter& ar) const override;

  // Report building's setters, in the order it calls them.
  void SetComponentName(const plat::gbk& name) { curve_.componentName = name; }
  void AddPoint(float x, float y, float k, float b, float r);
  void SetCalibration(std::int32_t method, std::int32_t orientation, std::int32_t heightFlag,
                      std::int32_t option);
  void SetConcUnit(int unitIndex);

  Scene BuildScene() const override;
  const CalibCurve& curve() const { return curve_; }

 private:
  CalibCurve curve_;
};

}  // namespace kv
