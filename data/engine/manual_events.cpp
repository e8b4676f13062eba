// Manual integration events: dispatch of a stored event to its operation, component groups and
// the recording of new events.
#include <algorithm>

#include "data/engine/numeric.h"
#include "data/engine/peak_process.h"

namespace kv {

using engine::toIntSat;

namespace {
// Event times to sample indices, rounded; the start is raised to 0, the end lowered to the last
// sample.
void eventIndices(const CPeakProcess& e, const HandEvent& ev, int& a, int& b) {
  // Minutes per sample, from a period in milliseconds: 100 ms gives about 0.001667, so a start at
  // 1 min falls on sample 600. The period must be above zero, which the callers check before they
  // come here.
  const float mps = static_cast<float>(e.m_lSamplePeriod) * 1.6666667e-5f;
  const int top = std::max(e.sampleCount() - 1, 0);
  a = std::clamp(toIntSat(ev.StartMin / mps + 0.5f), 0, top);
  // The end is not raised to 0: a negative one stays negative and is turned away by the order test
  // in DispatchHandEvent.
  b = toIntSat(ev.EndMin / mps + 0.5f);
  if (b >= e.sampleCount()) b = top;
}
}  // namespace

// Returns false and leaves a and b as they were when there is no sample period to convert with.
bool CPeakProcess::eventIndexRange(const HandEvent& ev, int& a, int& b) const {
  if (m_lSamplePeriod <= 0) return false;
  eventIndices(*this, ev, a, b);
  return true;
}

void CPeakProcess::DispatchHandEvent(const HandEvent& ev, int sampleChanges, int grouping) {
  if (!ev.Enabled || m_lSamplePeriod <= 0) return;
  int a = 0, b = 0;
  eventIndices(*this, ev, a, b);
  // An end of 0 means that no end was given, so it passes although it lies before the start; types
  // 9 and 10 then act on the single peak at a.
  if (a > b && b != 0) return;
  switch (ev.EventType) {
    case 7:
      ValleyBaseline(a, b);
      break;
    case 8:
      ForceDropLines(a, b);
      break;
    case 9:
      if (b != 0)
        AddPeakRange(a, b, 1);
      else
        AddSinglePeak(a);
      break;
    case 10:
      if (b != 0)
        DeletePeakRange(a, b, 1, 0);
      else
        DeleteSinglePeak(a);
      break;
    case 11:
      AdjustPeakEnd(a, 1, toIntSat(ev.Value), 1);
      break;
    case 12:
      AdjustPeakEnd(a, 0, toIntSat(ev.Value), 1);
      break;
    case 13:
      AddSplitLine(a);
      break;
    case 14:
      DeleteSplitLine(a);
      break;
    case 15:
      MoveSplitLine(a);
      break;
    case 16:
      ForceTailing(a, b);
      break;
    case 17:
      FindNegativePeaks(a, b);
      break;
    case 18:
      // Mirroring rewrites the samples themselves, so it runs only for a caller that asks for it,
      // as ApplyInversionEvents does.
      if (sampleChanges) InvertNegativePeak(a, b, 0);
      break;
    case 19:
      ExtendBaseLevel(a, b, 1, 0);
      break;
    case 20:
      ExtendBaseLevel(a, b, 0, 0);
      break;
    case 21:
      if (grouping) GroupPeaks(a, b);
      break;
    default:
      break;
  }
}

void CPeakProcess::ApplyInversionEvents() {
  if (!m_pParam || !m_pParam->UseHandEvents || m_bScanData) return;
  for (const HandEvent& ev : m_pParam->HandEvents)
    if (ev.EventType == 18) DispatchHandEvent(ev, 1, 0);
}

// With rebuild set, the group results are made anew from the events; without it, only the labels
// are set and the existing results shown.
void CPeakProcess::ApplyGroupEvents(int rebuild) {
  if (!m_pParam || !m_pParam->UseHandEvents || m_bScanData) return;
  if (!rebuild) {
    int n = 0;
    for (const HandEvent& ev : m_pParam->HandEvents) {
      if (ev.EventType != 21) continue;
      LabelGroupEvent(ev, n);
      // Each label carries the letter of the group result the rebuild makes of its event.
      if (ev.Enabled && m_lSamplePeriod > 0) {
        int a = 0, b = 0;
        eventIndices(*this, ev, a, b);
        const int first = PeakIndexAt(a, true), last = PeakIndexAt(b, false);
        // Only an event that finds a first and a last peak in order uses up a number: if the
        // second of three events finds none, the third is still labelled 1.
        if (a <= b && validPeak(first) && validPeak(last) && first <= last) ++n;
      }
    }
    ShowGroupResults();
    return;
  }
  m_vGroupPeaks.clear();
  for (const HandEvent& ev : m_pParam->HandEvents)
    if (ev.EventType == 21) DispatchHandEvent(ev, 0, 1);
  m_lGroupCount = static_cast<std::int32_t>(m_vGroupPeaks.size());
}

void CPeakProcess::LabelGroupEvent(const HandEvent& ev, int group) {
  if (!ev.Enabled || m_lSamplePeriod <= 0) return;
  int a = 0, b = 0;
  eventIndices(*this, ev, a, b);
  // ApplyGroupEvents does not count such an event either, which keeps labels and numbers in step.
  if (a > b) return;
  LabelGroupPeaks(PeakIndexAt(a, true), PeakIndexAt(b, false), group);
}

// The pointers lead into the method's own event list, so they hold only as long as that list is
// not changed.
std::vector<const HandEvent*> CPeakProcess::groupEvents() const {
  std::vector<const HandEvent*> groups;
  if (!m_pParam || !m_pParam->UseHandEvents || m_bScanData) return groups;
  for (const HandEvent& ev : m_pParam->HandEvents)
    if (ev.EventType == 21 && ev.Enabled) groups.push_back(&ev);
  return groups;
}

// Gathers the events afresh on each call; for many peaks, calling groupEvents once and passing its
// list to inGroupEvent saves that work.
int CPeakProcess::IsInGroupEvent(const PeakResult& peak) const {
  return inGroupEvent(peak, groupEvents()) ? 1 : 0;
}

}  // namespace kv
