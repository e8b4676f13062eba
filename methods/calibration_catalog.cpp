/*
 * Flattens calibrations into a catalog of components with their fitted lines, and looks a
 * calibration up in it by exact name.
 */
#include "methods/calibration_catalog.h"

namespace kv {

std::vector<CalibrationEntry> calibrationCatalog(const std::vector<AdjustInfo>& calibrations) {
  std::vector<CalibrationEntry> out;
  for (const auto& info : calibrations) {
    CalibrationEntry e;
    e.name = info.nameText();
    e.quantMethod = info.quantMethod;
    e.lineForm = info.lineForm;
    e.concUnit = info.concUnit16();
    for (const auto& s : info.samples) {
      for (const auto& p : s.points) {
        plat::gbk name = p.nameText();
        // The first point of a name wins; later standards add only names not seen yet.
        if (e.components.count(name)) continue;
        e.components.emplace(name, CalibratedComponent{name, p.slope, p.intercept, p.determination,
                                                       p.retTime, p.isIstd});
      }
    }
    // Calibrations without points are dropped, so an index into the catalog may differ from the
    // one into `calibrations`.
    if (!e.components.empty()) out.push_back(std::move(e));
  }
  return out;
}

std::optional<std::size_t> findCalibration(const std::vector<CalibrationEntry>& catalog,
                                           std::string_view name) {
  if (name.empty()) return std::nullopt;
  for (std::size_t i = 0; i < catalog.size(); ++i)
    if (catalog[i].name == name) return i;
  return std::nullopt;
}

}  // namespace kv
