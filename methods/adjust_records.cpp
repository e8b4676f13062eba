/*
 * Looks up calibration entries by name, turns a measured peak into a calibration point and sets up
 * new calibrations. The lookups share one linear search, and pointOf() uses it to take the
 * internal-standard flag from the component list.
 */
#include "methods/adjust_records.h"

#include "data/peak_records.h"
#include "data/records.h"

namespace kv {

namespace {
// The return type follows the constness of List, so one template serves both overloads; an empty
// list gives null.
template <typename List>
auto findByName(List& list, std::string_view name) -> decltype(&list.front()) {
  for (auto& e : list)
    if (e.nameText() == name) return &e;
  return nullptr;
}
}  // namespace

AdjustPoint* AdjustSample::findPoint(std::string_view pointName) {
  return findByName(points, pointName);
}
const AdjustPoint* AdjustSample::findPoint(std::string_view pointName) const {
  return findByName(points, pointName);
}

AdjustComponent* AdjustInfo::findComponent(std::string_view componentName) {
  return findByName(components, componentName);
}
const AdjustComponent* AdjustInfo::findComponent(std::string_view componentName) const {
  return findByName(components, componentName);
}

AdjustPoint AdjustInfo::pointOf(const PeakResult& peak, const AnalysisParam& method) const {
  AdjustPoint p;
  p.setName(peak.name());
  // Searches with the name as stored in the point, so a name cut to the field is compared in the
  // same form as the component's.
  const AdjustComponent* c = findComponent(p.nameText());
  p.isIstd = c && c->isIstd ? 1 : 0;
  // The basis comes from the method passed in, not from this calibration's responseBasis. An area
  // of 0.5 gives 30000, a height of 0.5 gives 500.
  p.response = method.QuantBasis == 0 ? peak.fArea * 60000.0f : peak.fHeight * 1000.0f;
  p.sampleAmount = method.SampleAmount;
  p.retTime = peak.fRetTime;
  return p;
}

AdjustInfo AdjustInfo::create(std::string_view name, QuantMethod method) {
  AdjustInfo info;
  info.setName(name);
  info.quantMethod = static_cast<std::uint8_t>(method);
  info.concUnit = 1;
  info.averageEqual = 1;
  return info;
}

}  // namespace kv
