// The engine's results in the form the chromatogram file stores them.
#include "data/engine/peak_process.h"

namespace kv {

// Copies baselines, peaks, groups and tail ranges between the engine's members and one structure,
// pairing the two tail lists on the way out and splitting them on loading.
ResultSections CPeakProcess::resultSections() const {
  ResultSections r;
  r.baseLines = m_mapBaseLine;
  r.dropLines = m_mapVBaseLine;
  r.peaks = m_vPeaks;
  r.groups = m_vGroupPeaks;
  r.tails.tailPeak = m_bTailPeak;
  // Stops at the shorter list: three starts and two ends give two ranges.
  for (std::size_t i = 0; i < m_vTailStart.size() && i < m_vTailEnd.size(); ++i)
    r.tails.ranges.emplace_back(m_vTailStart[i], m_vTailEnd[i]);
  return r;
}

void CPeakProcess::loadResultSections(const ResultSections& r) {
  m_mapBaseLine = r.baseLines;
  m_mapVBaseLine = r.dropLines;
  m_vPeaks = r.peaks;
  m_vGroupPeaks = r.groups;
  // Not stored, but derived from the loaded groups.
  m_lGroupCount = static_cast<std::int32_t>(m_vGroupPeaks.size());
  m_bTailPeak = r.tails.tailPeak;
  // The loop below appends, so old ranges must go first.
  m_vTailStart.clear();
  m_vTailEnd.clear();
  for (const auto& [first, last] : r.tails.ranges) {
    m_vTailStart.push_back(first);
    m_vTailEnd.push_back(last);
  }
  m_bResultChanged = 0;
}

}  // namespace kv
