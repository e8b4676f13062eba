// Identification, quantitation and system evaluation: declared with their final signatures and
// filled in with the result computation. Until then a run leaves names, contents and the
// system-evaluation figures as measured (empty).
#include "data/engine/peak_process.h"

namespace kv {

bool CPeakProcess::InWindow(float, const ComponentRow&, bool& before) const {
  before = false;
  return false;
}
bool CPeakProcess::MatchComponent(PeakResult&, bool) { return false; }
void CPeakProcess::IdentifyAll() {}
bool CPeakProcess::FactorsByName(PeakResult&) const { return false; }
float CPeakProcess::TotalOf(int, int) const { return 0.0f; }
void CPeakProcess::ComputeResults() {}
float CPeakProcess::QuantContent(int, int, int, float, int, float, int) const { return 0.0f; }
float CPeakProcess::GroupContent(int, int, const std::string&, float, float, int, float) const {
  return 0.0f;
}
float CPeakProcess::ConvertContent(float content) const { return content; }
void CPeakProcess::EvaluatePeak(int) {}
void CPeakProcess::EvaluateAll() {}

}  // namespace kv
