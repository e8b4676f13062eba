/*
 * Connects one open chromatogram's integration engine to its file, its method pages and its
 * exports. Opening copies header, samples, stored results and analysis record into the engine,
 * loads the method into the pages, then either restores the stored results or integrates. Edits
 * live in the page model until they are gathered into record_.Param, which is the method the
 * engine reads through m_pParam. Saving compares pages, header and change flags to decide between
 * writing silently, asking and not writing. Pages and host are optional, so calls to them are
 * guarded by null checks. Most operations need a completed LoadAndCompute, which sets m_pParam.
 */
#include "results/ana_result.h"

#include <algorithm>
#include <cstring>

#include "audit/audit_log.h"
#include "data/float_math.h"
#include "data/path_names.h"
#include "results/result_export.h"
#include "methods/texts.h"
#include "results/texts.h"
#include "methods/adjust_file.h"
#include "plat/core/files.h"
#include "plat/core/folders.h"
#include "plat/core/format.h"
#include "plat/core/strings.h"

namespace kv {

namespace {

// Two hours of samples: longer runs without stored results are not integrated on opening.
constexpr std::int64_t kAutoIntegrateMs = 7'200'000;

plat::gbk gbkPath(const std::string& path) { return plat::utf8ToGbk(path); }

// `format` needs one placeholder, which takes the path converted to GBK.
void logLine(std::string_view format, const std::string& path) {
  auditLog().LogText(0, plat::fmt(format, gbkPath(path)));
}

// Rows compare in their on-disk byte form and in order, so the same rows in another order count as
// different.
bool sameRows(const std::vector<ComponentRow>& a, const std::vector<ComponentRow>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (disk::kComponentRow.bytes(a[i]) != disk::kComponentRow.bytes(b[i])) return false;
  return true;
}

bool sameEvents(const std::vector<HandEvent>& a, const std::vector<HandEvent>& b) {
  // Stops the build when the struct's size changes, since a new layout could bring in padding
  // bytes that memcmp would compare too.
  static_assert(sizeof(HandEvent) == 20, "events compare as their 20 bytes");
  // The empty test comes before memcmp because data() of an empty vector may be null, which memcmp
  // must not be given even for zero bytes.
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(HandEvent)) == 0);
}

}  // namespace

void CAnaResult::AuditHost::logText(const std::string& line) { auditLog().LogText(0, line); }

CAnaResult::CAnaResult() {
  // OnHandEventAdded and OnPeakEventAdded record nothing while this is 0.
  m_bInteractive = 1;
  m_bResultChanged = 0;
  // The engine keeps the address of a member of this object, which is one reason the class cannot
  // be copied.
  setHost(&auditHost_);
}

CAnaResult::~CAnaResult() = default;

// ---- Opening -----------------------------------------------------------------------------------

int CAnaResult::LoadAndCompute(const std::string& path) {
  if (path.empty()) return 0;
  SrcFile file;
  // Reads into a local, so a failed read leaves the chromatogram shown before untouched.
  if (readSrcFile(path, file, SrcReadDepth::Results) != SrcStatus::Ok) return 0;
  // Moves the samples out of `file`. The overload called next must therefore take them from
  // `samples`, never from file.samples.
  const SampleBuffer samples(std::move(file.samples));
  return LoadAndCompute(path, file, samples);
}

// The order matters: header first, because it fixes the sample period; then samples and stored
// results; then the method, whose page loading uses the period; then the inversions; and
// integration last, since it needs all of these.
int CAnaResult::LoadAndCompute(const std::string& path, const SrcFile& file,
                               const SampleBuffer& samples) {
  if (path.empty()) return 0;
  filePath_ = path;

  // A second run on the same document starts from a clean slate: the tail ranges and the set
  // of inverted ranges belong to the samples being replaced.
  m_mapInverted.clear();
  m_vTailStart.clear();
  m_vTailEnd.clear();
  m_bTailPeak = 0;
  m_bResultChanged = 0;  // what is shown now is what the file holds
  samplesAltered_ = false;
  hasResults_ = false;

  fileHeader_ = file.header;
  m_lSamplePeriod = fileHeader_.SampleValue;
  // Starting widths by period: 10 samples of 100 ms are 1 s, 30 samples of 50 ms are 1.5 s.
  // Another period leaves the width as it was. A nonzero Separation in the stored method replaces
  // it further down.
  if (m_lSamplePeriod == 100) m_lPeakWidthSamples = 10;
  if (m_lSamplePeriod == 50) m_lPeakWidthSamples = 30;

  const plat::gbk unit = plat::getField(fileHeader_.SignalUnit);
  if (fileHeader_.isScan()) {
    m_bScanData = 1;
    m_lSamplePeriod = 50;  // scan peaks are stored with 50-ms times
    scanStart_ = fileHeader_.XMax;
    // In a scan SampleValue is a wavelength step in hundredths, not a time: 100 gives a step of
    // 1.0. That is why the period is set separately above.
    scanStep_ = static_cast<float>(fileHeader_.SampleValue) * 0.01f;
    titles_.setScanColumns();
  } else {
    m_bScanData = 0;
    titles_.reset();
    titles_.setUnitLabels(unit);
  }
  if (pages_) pages_->setSignalUnit(unit);

  m_vSamples.share(samples);

  record_ = file.record;
  // -1 stands for no stored results. A value of 0 or more counts as stored results even when the
  // peak list is empty, so a file saved without peaks is not integrated again on opening.
  int storedMark = -1;
  int tailOutcome = 0;
  m_mapBaseLine = file.results.baseLines;
  m_mapVBaseLine = file.results.dropLines;
  m_vPeaks = file.results.peaks;
  m_vGroupPeaks = file.results.groups;
  // Tail ranges and the stored mark are taken only with a record status of 1. Otherwise
  // tailOutcome stays 0 and the peaks alone tell whether results were stored.
  if (file.recordStatus == 1) {
    appendTailRanges(file.results.tails);
    tailOutcome = file.tailsStatus;
    storedMark = file.groupsStatus;
  }
  // Stored peaks must lie inside the samples, as stored counts must fit the file: results that
  // do not are refused whole, and the file is treated as one without results.
  for (const PeakResult& p : m_vPeaks) {
    // Both ends are inclusive indices: with 1000 samples an end of 999 passes and 1000 is refused.
    // One bad peak discards the whole set, because baselines, groups and tails belong to the same
    // results. The loop must break here, as the vector it walks has just been cleared.
    if (p.lStart < 0 || p.lEnd < p.lStart || p.lEnd >= sampleCount()) {
      logLine("Stored results outside the samples, not used[%s]", path);
      m_mapBaseLine.clear();
      m_mapVBaseLine.clear();
      m_vPeaks.clear();
      m_vGroupPeaks.clear();
      m_vTailStart.clear();
      m_vTailEnd.clear();
      m_bTailPeak = 0;
      tailOutcome = 0;
      storedMark = -1;
      break;
    }
  }
  // Counted after the check above, so that refused groups are not included.
  m_lGroupCount = static_cast<std::int32_t>(m_vGroupPeaks.size());

  m_fCarried1 = record_.InstCond.CarriedValue1;
  m_fCarried2 = record_.InstCond.CarriedValue2;
  // Points into this object's own record. Later changes assign to record_.Param in place, so the
  // pointer stays valid and the engine sees the new method.
  m_pParam = &record_.Param;
  ParamToPages(record_.Param);
  SetInstCond(record_.InstCond);
  if (record_.Param.Separation != 0) m_lPeakWidthSamples = record_.Param.Separation;

  // Needs m_pParam, set above; without it the title would be left unchanged.
  if (fileHeader_.Kind == SrcFileHeader::kKindChromatogram) UpdateContentHeader();

  // Must come after the method is loaded and before either Integrate call, so that both work on
  // the samples as this step leaves them.
  ApplyInversionEvents();

  if (storedMark >= 0 || !m_vPeaks.empty()) {
    hasResults_ = true;
    Integrate(0);
    // Without a usable stored tail section the ranges are detected anew, after the integration.
    if (tailOutcome == 0) m_bTailPeak = DetectTailRanges(m_vTailStart, m_vTailEnd) ? 1 : 0;
  } else if (static_cast<std::int64_t>(m_vSamples.size()) < kAutoIntegrateMs / m_lSamplePeriod) {
    // The limit is counted in samples: at 50 ms it is 7,200,000 / 50 = 144,000, so 143,999 samples
    // are integrated and 144,000 are not. In the latter case hasResults_ stays false.
    hasResults_ = true;
    Integrate(1);
    logLine("Compute Analysis Result[%s]", path);
    if (m_vPeaks.empty() || !writeOnOpening_) {
      // Nothing to write, or the results are only looked at.
    } else if (file.recordStatus == 0) {
      // The file's record is of another version: writing would replace it with the defaults
      // shown here. The results stay marked changed; only a deliberate save writes them.
      logLine("Analysis record of another version, results not written[%s]", path);
    } else {
      // Nobody has been asked anything at this point, so the write normally takes the automatic
      // route. A failure is only logged and the opening still succeeds.
      if (WriteAnalysisResult(path, 0)) {
        logLine("Write Analysis Result to File[%s]", path);
      } else {
        logLine("Write Analysis Result to File Failed[%s]", path);
      }
    }
  }
  return 1;
}

// Adds to the ranges already held; the opening code clears them first. Any range switches the tail
// flag on, whatever the section's own flag says, and that flag counts only when the section has no
// ranges.
void CAnaResult::appendTailRanges(const TailRangeSection& tails) {
  // Pairs are kept as stored; the engine skips those that do not fit where it uses them.
  for (const auto& [first, last] : tails.ranges) {
    m_vTailStart.push_back(first);
    m_vTailEnd.push_back(last);
  }
  if (!tails.ranges.empty())
    m_bTailPeak = 1;
  else
    m_bTailPeak = tails.tailPeak;
}

int CAnaResult::ReadSplitSection(ByteSource* in) {
  if (!in) return 1;
  TailRangeSection tails;
  const int r = ReadSplitRanges(*in, tails);
  // Appends whatever was read even when the section turned out short; only the return value tells
  // the difference.
  appendTailRanges(tails);
  return r;
}

// ---- Storing -----------------------------------------------------------------------------------

SrcStatus CAnaResult::writeFileSamplesTo(const std::string& path,
                                         const ResultSections& sections) const {
  // Unaltered samples in memory equal those in the file, so they can be written directly.
  // Otherwise the file's own are fetched, because the saved method still holds the inversion
  // events and opening applies them again.
  if (!samplesAltered_) return writeSrcFile(path, fileHeader_, m_vSamples, record_, &sections);
  SrcFile file;
  // Reads from filePath_, the opened file, not from `path`, which is the new one.
  if (const SrcStatus s = readSrcFile(filePath_, file, SrcReadDepth::Record); s != SrcStatus::Ok)
    return s;
  // A file replaced meanwhile holds other samples than the ones shown.
  if (file.samples.size() != m_vSamples.size()) return SrcStatus::Refused;
  return writeSrcFile(path, fileHeader_, file.samples, record_, &sections);
}

// Three routes lead to a write: save-as always writes, results that come only from integration are
// written silently, and anything the user touched goes through the host's auto-save setting or
// question.
int CAnaResult::WriteAnalysisResult(const std::string& path, int saveAs) {
  if (path.empty()) return 0;
  lastWrite_ = SrcStatus::Ok;

  // Both calls have side effects: this one may change fileHeader_, the next one takes the page
  // edits into record_. They run before the decision, so a refused rewrite still leaves the edits
  // in memory.
  const bool headerChanged = host_ && host_->storeRangesInHeader(fileHeader_);
  const bool paramsChanged = ParamsFromPages() != 0;
  // The case of a file opened without results, integrated and not edited: the results are new, but
  // no user decision is at stake.
  const bool automatic = m_bResultChanged && !userChanged_ && !paramsChanged;

  bool yes = false;
  // userChanged_ alone does not raise the question; something must also differ from what was last
  // stored.
  if (!saveAs && (headerChanged || m_bResultChanged || paramsChanged) &&
      (headerChanged || paramsChanged || userChanged_)) {
    // Without a host there is nobody to ask, and the rewrite goes ahead.
    yes = !host_ || host_->isAutoSaveOnClose() || host_->askRewrite();
  }

  if (yes || saveAs || automatic) {
    // The host gets the record after the pages were gathered and before the write, so it holds the
    // same values as the file.
    if (host_) host_->setAnalysisRecord(record_);
    const ResultSections sections = resultSections();
    if (saveAs) {
      lastWrite_ = writeFileSamplesTo(path, sections);
      if (lastWrite_ == SrcStatus::Ok && host_) host_->fileSavedAs(path);
    } else {
      // Only into the samples these results were found in.
      lastWrite_ = rewriteSrcResults(path, record_, sections,
                                     headerChanged ? &fileHeader_ : nullptr, sampleCount());
    }
    if (lastWrite_ != SrcStatus::Ok) return 0;  // the results stay marked as changed
  }
  // Also reached when nothing had to be written or the rewrite was refused, so a return of 1 does
  // not prove that the file changed. After a refusal the mark is gone too, and the same results do
  // not raise the question again.
  m_bResultChanged = 0;
  return 1;
}

// ---- Method pages ------------------------------------------------------------------------------

int CAnaResult::PagesDiffer() const {
  // Compares a freshly gathered method with the one in use. It does not read the controls itself;
  // ParamsFromPages does that first.
  if (!m_pParam) return 0;
  const AnalysisParam p = model_.GatherMethod();
  const AnalysisParam& r = *m_pParam;
  // Numbers compare exactly, with no tolerance. A page field added to the method must be added
  // here as well, or an edit to that field alone would never reach the record.
  const bool numbersDiffer =
      p.Slope != r.Slope || p.Drift != r.Drift || p.MinWidth != r.MinWidth ||
      p.MinArea != r.MinArea || p.MinHeight != r.MinHeight || p.HeightRatio != r.HeightRatio ||
      p.Separation != r.Separation || p.Resolution != r.Resolution || p.LockTime != r.LockTime ||
      p.StopTime != r.StopTime || p.VarParamTime != r.VarParamTime ||
      p.UseHandEvents != r.UseHandEvents || p.UseZero != r.UseZero ||
      p.FindNegPeaks != r.FindNegPeaks || p.MinNegHeight != r.MinNegHeight ||
      p.TailMode != r.TailMode || p.CurUnit != r.CurUnit || p.RealUnit != r.RealUnit ||
      p.QuantBasis != r.QuantBasis || p.PpmToMgm3 != r.PpmToMgm3 || p.SampleType != r.SampleType ||
      p.ResetUnit != r.ResetUnit || p.Dilution != r.Dilution || p.ConvFactor != r.ConvFactor ||
      p.Volume != r.Volume || p.SampleUnit != r.SampleUnit || p.VolumeUnit != r.VolumeUnit ||
      p.QuantMethod != r.QuantMethod || p.AdjustBasis != r.AdjustBasis ||
      p.SampleAmount != r.SampleAmount || p.IstdAmount != r.IstdAmount ||
      p.AllowSameComponent != r.AllowSameComponent;
  if (numbersDiffer) return 1;
  if (plat::getField(p.AdjustName) != plat::getField(r.AdjustName)) return 1;
  // A method stored without a default window counts as the page's 5.
  const int storedWindow = r.DefTimeWindow == 0 ? 5 : r.DefTimeWindow;
  // A stored 0 against a page value of 5 is no difference; a stored 0 against 6 is one.
  if (p.DefTimeWindow != storedWindow) return 1;
  if (!sameRows(p.Components, r.Components)) return 1;
  if (!sameEvents(p.HandEvents, r.HandEvents)) return 1;
  return 0;
}

int CAnaResult::ParamsFromPages() {
  // Brings the model up to date with the controls; otherwise the comparison would miss what was
  // just typed.
  if (pages_) pages_->saveControls(model_);
  if (!PagesDiffer()) return 0;
  AnalysisParam rebuilt = model_.GatherMethod();
  // Extra is carried over from the old method, and this must happen before the next line
  // overwrites that method.
  if (record_.KeepExtra == 1) rebuilt.Extra = std::move(record_.Param.Extra);
  // Assigns in place rather than replacing the object, because m_pParam points at it.
  record_.Param = std::move(rebuilt);
  if (record_.Param.Separation != 0) m_lPeakWidthSamples = record_.Param.Separation;
  return 1;
}

int CAnaResult::ComponentsDiffer() const {
  return sameRows(model_.components.rows, record_.Param.Components) ? 0 : 1;
}

// Takes only the component rows; other page edits wait for ParamsFromPages.
int CAnaResult::ComponentsFromPage() {
  if (pages_) pages_->saveComponentControls(model_);
  if (!ComponentsDiffer()) return 0;
  record_.Param.Components = model_.components.rows;
  return 1;
}

void CAnaResult::ParamToPages(const AnalysisParam& param) {
  // The period is passed along separately because it comes from the file header, not from the
  // method.
  model_.LoadMethod(param);
  model_.setSamplingPeriod(m_lSamplePeriod);
  if (pages_) pages_->updateControls(model_);
}

void CAnaResult::LoadMethod(const AnalysisParam* param) {
  if (!param) return;
  // The caller's method is copied. Passing the record's own method just reloads the pages and
  // skips the self-assignment.
  if (param != &record_.Param) record_.Param = *param;
  m_pParam = &record_.Param;
  ParamToPages(record_.Param);
}

void CAnaResult::SetInstCond(const InstCondRecord& conditions) {
  if (pages_) pages_->setInstCond(conditions);
}

// ---- Engine slots ------------------------------------------------------------------------------

void CAnaResult::ApplyHandEvents() {
  // The events come from the event page, which may hold edits not yet stored in the method.
  if (pages_) pages_->saveControls(model_);
  // Cleared before the early return, so switching the events off also removes the groups they had
  // formed.
  m_vGroupPeaks.clear();
  if (!model_.integration.useHandEvents || m_bScanData) return;
  const std::vector<HandEvent> events = model_.events;  // the operations may record new ones
  // Events run in table order, each on the peaks the earlier ones left. rejectPeaks then runs
  // once, after the last one.
  for (const HandEvent& ev : events) DispatchHandEvent(ev, 0, 0);
  if (!events.empty()) rejectPeaks();
}

void CAnaResult::OnHandEventAdded(float startMin, float endMin, float value, int type) {
  if (!m_bInteractive) return;
  model_.AddEvent(HandEvent{type, startMin, endMin, value, 1});
  if (pages_) pages_->showEvents(model_);
}

void CAnaResult::OnHandEventAddedAt(int startIndex, int endIndex, float value, int type) {
  // Milliseconds per sample to minutes per sample: at 50 ms, 50 * 0.1 / 6000 = 0.000833, so index
  // 1200 is 1.0 minute.
  const float minutes = static_cast<float>(m_lSamplePeriod) * 0.1f / 6000.0f;
  OnHandEventAdded(static_cast<float>(startIndex) * minutes, static_cast<float>(endIndex) * minutes,
                   value, type);
}

void CAnaResult::OnPeakEventAdded(int peak, int type) {
  if (!m_bInteractive || !validPeak(peak)) return;
  const PeakResult& p = m_vPeaks[static_cast<std::size_t>(peak)];
  const float minutes = static_cast<float>(m_lSamplePeriod) * 0.1f / 6000.0f;
  // The event spans the peak's limits and carries its retention time as the value. validPeak above
  // guards the index.
  OnHandEventAdded(static_cast<float>(p.lStart) * minutes, static_cast<float>(p.lEnd) * minutes,
                   p.fRetTime, type);
}

void CAnaResult::OnSamplesChanged(int first, int last) {
  // From here on the samples in memory differ from the file's, and save-as reads them from the
  // file again.
  samplesAltered_ = true;
  if (host_) host_->samplesChanged(first, last, m_vSamples);
}

void CAnaResult::ShowResults() {
  if (host_) host_->showResults();
}

void CAnaResult::ShowGroupResults() {
  if (host_) host_->showGroupResults();
}

void CAnaResult::LabelGroupPeaks(int first, int last, int group) {
  if (host_) host_->labelGroupPeaks(first, last, group);
}

// Index of the internal standard's peak, or -1 when the method is not 2, the table is empty or no
// peak matches. The first row flagged as standard counts, and without a flagged row the first row
// does.
int CAnaResult::internalStandardPeak() const {
  if (!m_pParam || m_pParam->QuantMethod != 2 || m_pParam->Components.empty()) return -1;
  const auto& rows = m_pParam->Components;
  auto row = std::find_if(rows.begin(), rows.end(),
                          [](const ComponentRow& r) { return r.IsIstd == 1.0f; });
  if (row == rows.end()) row = rows.begin();
  // No peak of the standard's name means no standard: contents against it are 0.
  return peakNamedLike(*row);
}

void CAnaResult::AddComponentGroup(int firstPeak, int lastPeak, int group) {
  LabelGroupPeaks(firstPeak, lastPeak, group);
  if (m_vPeaks.empty()) return;
  // Limits outside the peak list are clipped. If nothing remains, the loop does not run and the
  // group is still added, with nothing summed into it.
  const int first = std::max(firstPeak, 0);
  const int last = std::min(lastPeak, peakCount() - 1);

  PeakResult g;
  float content = 0;
  for (int k = first; k <= last; ++k) {
    const PeakResult& p = m_vPeaks[static_cast<std::size_t>(k)];
    g.fHeight += p.fHeight;
    g.fArea += p.fArea;
    g.fAreaPct += p.fAreaPct;
    // -1 marks a peak without a content. Adding it would lower the sum: 2.5, -1 and 3.0 must give
    // 5.5, not 4.5.
    if (!FloatEqual(p.fContent, -1.0f)) content += p.fContent;
  }
  // Groups get an artificial retention time, 199 for group 0, 200 for group 1 and so on. TakePeaks
  // stores these times in the component table, where MatchComponent can find them to name the
  // group.
  g.fRetTime = static_cast<float>(group) + 199.0f;
  if (!MatchComponent(g, false)) {
    // Groups 0 to 25 become A to Z; any other number shows a question mark.
    const char letter = group >= 0 && group < 26 ? static_cast<char>('A' + group) : '?';
    g.setName(plat::fmt(plat::utf8ToGbk(plat::text(txt::methods::groupName)), letter));
  }
  if (m_pParam && m_pParam->QuantMethod != 0) {
    const int basis = m_pParam->QuantBasis;
    const int method = m_pParam->QuantMethod;
    // A height of 0.5 gives a response of 500, an area of 0.5 one of 30,000.
    const float response = basis == 1 ? g.fHeight * 1000.0f : g.fArea * 60000.0f;
    g.fContent = GroupContent(basis, method, plat::gbk(g.name()), response, TotalOf(basis, method),
                              internalStandardPeak(), m_pParam->IstdAmount);
  } else {
    // Without a quantitation method the group's content is the sum of its peaks' contents.
    g.fContent = content;
  }
  m_vGroupPeaks.push_back(g);
  // The group must already be in the list, as the host is given its index.
  if (host_) host_->showGroupResult(static_cast<int>(m_vGroupPeaks.size()) - 1);
}

// ---- Panel operations --------------------------------------------------------------------------

void CAnaResult::Recalculate() {
  // Makes the next write ask instead of taking the automatic route.
  userChanged_ = 1;
  // Gathered first, since both the content title and the integration read the method.
  ParamsFromPages();
  UpdateContentHeader();
  hasResults_ = true;
  Integrate(1);
}

bool CAnaResult::RenameResultRow(int row, std::string_view name) {
  PeakResult* target = nullptr;
  if (row >= 0 && row < peakCount()) {
    // Rows number the peaks first and the groups after them: with 5 peaks and 2 groups, row 5 is
    // the first group, row 6 the second, and row 7 is refused.
    target = &m_vPeaks[static_cast<std::size_t>(row)];
  } else if (row >= peakCount() && row - peakCount() < static_cast<int>(m_vGroupPeaks.size())) {
    target = &m_vGroupPeaks[static_cast<std::size_t>(row - peakCount())];
  }
  if (!target) return false;
  userChanged_ = 1;
  m_bResultChanged = 1;
  target->setName(name);
  if (host_ && row < peakCount()) host_->peakChanged(row);
  return true;
}

void CAnaResult::SetComponentTime(int row, float time) {
  if (!m_pParam || row < 0 || row >= static_cast<int>(record_.Param.Components.size())) return;
  record_.Param.Components[static_cast<std::size_t>(row)].RetTime = time;
  auto& rows = model_.components.rows;
  // Record and page table get the same time, so the two do not drift apart. The page may hold
  // fewer rows than the record, hence its own bounds check.
  if (row < static_cast<int>(rows.size())) rows[static_cast<std::size_t>(row)].RetTime = time;
  if (pages_) pages_->showComponents(model_);
  // Identification comes first, because the quantities depend on which component each peak is
  // matched to.
  IdentifyAll();
  ComputeResults();
  ShowResults();
}

void CAnaResult::TakePeaks() {
  ComponentTable& table = model_.components;
  table.beginTakePeaks();
  const plat::gbk prefix = plat::utf8ToGbk(plat::text(txt::results::componentPrefix));
  int number = 1;
  for (const PeakResult& p : m_vPeaks) {
    // The number counts every peak, named or not: unnamed, "X", unnamed gives the prefix with 1,
    // "X" and the prefix with 3. Only the page table changes; the record follows when the pages
    // are gathered.
    const plat::gbk name = p.name().empty() ? prefix + std::to_string(number) : plat::gbk(p.name());
    table.AddComponentAtTime(p.fRetTime, name);
    ++number;
  }
  for (const PeakResult& g : m_vGroupPeaks) table.AddComponentAtTime(g.fRetTime, g.name());
  if (pages_) pages_->showComponents(model_);
}

// ---- Titles ------------------------------------------------------------------------------------

void CAnaResult::SetContentHeader(int unitIndex) {
  if (!m_pParam) return;
  titles_.setContentHeader(m_pParam->QuantMethod, unitIndex);
}

void CAnaResult::UpdateContentHeader() {
  if (!m_pParam) return;
  // The same choice of unit as in GetReportData; the two must agree or title and report would show
  // different units.
  SetContentHeader(m_pParam->ResetUnit ? m_pParam->RealUnit : m_pParam->CurUnit);
}

// ---- Reports -----------------------------------------------------------------------------------

AnalysisRecord* CAnaResult::GetAnalysisRecord() {
  ParamsFromPages();
  // Hands out the record itself, not a copy: the caller sees later changes, and its own changes
  // take effect here.
  return &record_;
}

int CAnaResult::GetTemplatePath(std::string& path) const {
  if (record_.AutoReport != 0) {
    path.clear();
    return record_.AutoReport;
  }
  const std::optional<std::string> stored = plat::fromStored(plat::getField(record_.TemplateFile));
  // The stored name must convert, be non-empty and name an existing file; a folder does not count.
  if (!stored || stored->empty() || !plat::fs::exists(*stored) || plat::fs::isDirectory(*stored)) {
    path.clear();
    return 1;
  }
  path = *stored;
  return 0;
}

// Returns 0 only when there is no method or no calibration name. A name missing from the
// calibration file still gives 1, with nothing added to `out`.
int CAnaResult::GetAdjustCurveData(AdjustCurveData& out) const {
  if (!m_pParam || m_pParam->QuantMethod == 0) return 0;
  const plat::gbk name = plat::getField(m_pParam->AdjustName);
  if (name.empty()) return 0;
  std::vector<AdjustInfo> list;
  LoadAdjustFile(plat::appFolder() + "data_vu", list);
  for (const AdjustInfo& cal : list) {
    // The search does not stop at the first match: entries sharing the name all add their points,
    // and the last one sets the method and units.
    if (cal.nameText() != name) continue;
    out.quantMethod = cal.quantMethod;
    out.reserved = cal.reserved;
    out.concUnit = cal.concUnit;
    out.responseBasis = cal.responseBasis;
    for (const AdjustSample& standard : cal.samples) {
      for (const AdjustPoint& point : standard.points) {
        const plat::gbk pointName = point.nameText();
        auto it = out.curves.find(pointName);
        // The first point of a component creates its curve and supplies slope, intercept and
        // determination; later points only add to the point list. `names` keeps the order of first
        // appearance.
        if (it == out.curves.end()) {
          out.names.push_back(pointName);
          CurveEntry entry;
          entry.kind = static_cast<std::uint8_t>(point.isIstd & 0xFF);
          entry.slope = point.slope;
          entry.intercept = point.intercept;
          entry.determination = point.determination;
          it = out.curves.emplace(pointName, std::move(entry)).first;
        }
        it->second.points.push_back(CurvePoint{point.fitX, point.fitY, 1});
      }
    }
  }
  return 1;
}

int CAnaResult::GetReportData(ReportData& out) {
  // Reads the record, not the pages. Call GetAnalysisRecord first if page edits are to appear in
  // the report.
  const AnalysisParam& m = record_.Param;
  const InstCondRecord& c = record_.InstCond;
  out.samples = m_vSamples;
  out.peaks = m_vPeaks;
  out.groups = m_vGroupPeaks;
  out.components = m.Components;

  plat::setField(out.experiment.text, plat::getField(record_.Description));

  out.integration =
      JFInfoRecord{m.Slope,    m.Drift,    m.MinWidth,     m.MinArea,      m.MinHeight,
                   m.LockTime, m.StopTime, m.VarParamTime, m.UseHandEvents};

  const int unitIndex = m.ResetUnit ? m.RealUnit : m.CurUnit;
  // Reset before filling, like the records below, so a reused `out` keeps nothing from an earlier
  // report.
  out.quantitation = DLInfoRecord{};
  out.quantitation.sampleAmount = m.SampleAmount;
  out.quantitation.istdAmount = m.IstdAmount;
  out.quantitation.quantBasis = m.QuantBasis;
  out.quantitation.quantMethod = m.QuantMethod;
  out.quantitation.concUnit = unitIndex;
  plat::setField(out.quantitation.adjustName, plat::getField(m.AdjustName));

  SampleInfoRecord& s = out.sampleInfo;
  s = SampleInfoRecord{};
  plat::setField(s.projectName, plat::getField(record_.ProjectName));
  plat::setField(s.sampleName, plat::getField(record_.Sample));
  plat::setField(s.experimenter, plat::getField(record_.Analyst));
  const plat::gbk path = gbkPath(filePath_);
  const plat::gbk fileName = GetFileNameOfPath(path);
  plat::setField(s.fileName, fileName);
  plat::setField(s.laboratory, plat::getField(record_.Laboratory));
  plat::setField(s.submitter, plat::getField(record_.Submitter));
  plat::setField(s.filePath, path);
  plat::setField(s.batchNo, GetFileTitleOfPath(fileName));
  s.sampleTime = record_.CreateTime;
  s.slope = m.Slope;
  s.peakWidth = m.MinWidth;
  // For example, 144,000 samples at 50 ms: 144,000 * 50 * 0.1 / 6000 = 120 minutes.
  s.runMinutes =
      static_cast<float>(m_vSamples.size()) * static_cast<float>(m_lSamplePeriod) * 0.1f / 6000.0f;
  s.sampleAmount = m.SampleAmount;
  s.quantMethod = m.QuantMethod;

  out.samplePeriod = m_lSamplePeriod;

  RptInstRecord& r = out.instrument;
  r = RptInstRecord{};
  plat::setField(r.instName, plat::getField(c.InstName));
  plat::setField(r.columnModel, plat::getField(c.ColumnModel));
  plat::setField(r.columnSpec, plat::getField(c.ColumnSpec));
  plat::setField(r.mobilePhase, plat::getField(c.MobilePhase));
  r.ovenTemp = c.OvenTemp;
  // With a pump mode other than 0 the total flow goes into the first field and the second is 0; in
  // mode 0 the two flows are given separately.
  r.flow1 = c.PumpMode != 0 ? c.TotalFlow : c.FlowA;
  r.flow2 = c.PumpMode != 0 ? 0.0f : c.FlowB;
  r.pumpMode = c.PumpMode;
  r.pumpCount = c.PumpSetting;
  r.gradStepCount = c.GradStepCount();
  r.detMode = c.DetMode;
  r.wavelength = c.Wavelength;
  // The scan's end is the low limit and its start the high one, matching the opening code, which
  // takes the start from XMax.
  r.scanLow = c.ScanEnd;
  r.scanHigh = c.ScanStart;
  r.scanStep = c.ScanStep;
  r.waveStepCount = c.WaveStepCount();
  r.gradSteps = c.GradSteps;
  r.waveSteps = c.WaveSteps;

  out.baseLines = m_mapBaseLine;
  out.dropLines = m_mapVBaseLine;
  // Emptied first because GetAdjustCurveData only adds. Its result is not needed: without a
  // calibration the curves simply stay empty.
  out.curves = AdjustCurveData{};
  GetAdjustCurveData(out.curves);
  return 1;
}

// ---- Exports -----------------------------------------------------------------------------------

int CAnaResult::ExportResultText(std::string_view name, std::string_view folder, bool automatic) {
  std::string path;
  if (automatic) {
    path = resultTextPath(folder, name);
  } else {
    const std::optional<std::string> chosen =
        host_ ? host_->chooseExportPath(".txt", name, folder) : std::nullopt;
    // Covers a cancelled dialog and a missing host alike.
    if (!chosen) return 0;
    path = *chosen;
  }
  if (!writeResultText(path, resultHeaderLine(), m_vPeaks)) {
    // Only the automatic export logs a failure, since no user is waiting for its result.
    if (automatic) logLine("Write Result Text File Failed[%s]", path);
    return 0;
  }
  lastExport_ = path;
  return 1;
}

int CAnaResult::SaveResultXls(std::string_view name, std::string_view folder) {
  const std::optional<std::string> chosen =
      host_ ? host_->chooseExportPath(".xls", name, folder) : std::nullopt;
  if (!chosen) return 0;
  const plat::gbk sheet = plat::utf8ToGbk(plat::text(txt::results::resultSheet));
  if (!ExportResultXls(*chosen, sheet, resultHeaderLine(), m_vPeaks)) return 0;
  // Set only after a successful write, so a failed export leaves the earlier path in place.
  lastExport_ = *chosen;
  return 1;
}

}  // namespace kv
