// The overlay model: the curve list, what the drawing needs of it, and the texts of outcomes.
#include "display/multi_chrom_display.h"

#include <cmath>
#include <filesystem>

#include "display/texts.h"
#include "data/float_math.h"
#include "data/src_file.h"
#include "plat/core/folders.h"
#include "plat/core/format.h"
#include "plat/core/strings.h"

namespace kv {

namespace {
// NaN and infinities become 0, so a damaged offset or zero value cannot spread through the
// coordinate sums.
float finiteOr0(float v) { return std::isfinite(v) ? v : 0.0f; }
}  // namespace

std::vector<CurveInfo> MultiChromDisplay::curveInfos() const {
  std::vector<CurveInfo> out;
  out.reserve(m_vCurves.size());
  for (const OverlayCurve& c : m_vCurves) out.push_back(c.info);
  return out;
}

RepeatSettings MultiChromDisplay::repeatSettings() const {
  return {m_bRtUseXOffset != 0, m_bAutoOffset != 0, m_nRtWindow, m_bNamedOnly != 0};
}

// ---- reading curves ----------------------------------------------------------------------

std::optional<SrcFile> MultiChromDisplay::readCurve(const std::string& path, bool withResults) {
  // A bare name would be looked up in whatever folder the process stands in.
  if (path.empty() || !std::filesystem::path(path).is_absolute()) return std::nullopt;
  SrcFile f;
  if (readSrcFile(path, f, withResults ? SrcReadDepth::Results : SrcReadDepth::Record) !=
      SrcStatus::Ok)
    return std::nullopt;
  return f;
}

void MultiChromDisplay::takeHeader(const SrcFileHeader& h) {
  if (ApplySrcHeader(h)) UpdateScale();
  repaint(true);
}

// Brings both kinds to one integer that curves can be compared by. A scan with SampleValue 100 has
// a step of 100 * 0.01 = 1.0 nm and yields 10; other curves pass their SampleValue through
// unchanged.
int MultiChromDisplay::sampleValueOf(const SrcFileHeader& h, bool first) const {
  if (!h.isScan()) return h.SampleValue;
  // The scan step in 0.1 nm; the first curve's step is the one its header just set.
  const float step = first ? m_fScanStep : static_cast<float>(h.SampleValue) * 0.01f;
  return toIntSat(step * 10.0f);
}

// A file whose recordStatus is not 1 changes nothing. m_pParam points into m_Record, so the record
// of a later curve shows through it as well, while the zero offset stays that of the first curve.
void MultiChromDisplay::takeRecord(const SrcFile& f, bool first) {
  if (f.recordStatus != 1) return;
  m_Record = f.record;
  if (!first) return;
  m_pParam = &m_Record.Param;
  m_fZeroOffset = m_Record.Param.UseZero ? finiteOr0(m_Record.Param.ZeroValue) : 0.0f;
}

// ---- curve list --------------------------------------------------------------------------

AddCurveResult MultiChromDisplay::AddMultiCurve(const std::string& path, COLORREF colour,
                                                const plat::SysTime& injectTime, float xOffset,
                                                float yOffset, int show) {
  // Refused before the file is read, and without the realignment and host call at the end.
  if (curveCount() >= kMaxOverlayCurves) return AddCurveResult::Full;
  const bool first = m_vCurves.empty();
  AddCurveResult result = AddCurveResult::Unreadable;
  if (std::optional<SrcFile> f = readCurve(path, true)) {
    // Must come before sampleValueOf, which takes the first curve's scan step from the display.
    if (first) takeHeader(f->header);
    const int kind = f->header.isScan() ? 1 : 0;
    const int sampleValue = sampleValueOf(f->header, first);
    const float scanEnd = kind ? f->header.XMax : 0.0f;
    const CurveInfo* c0 = first ? nullptr : &m_vCurves.front().info;
    // Curve 0 sets the terms and a later curve must match it exactly: a sampling value of 50
    // against a held 100 is refused. With an empty list c0 is null and there is nothing to
    // compare. Scan ends count for scans alone, since other curves carry 0.
    if (c0 && (kind != c0->nKind || sampleValue != c0->nSampleValue || scanEnd != c0->fScanEnd)) {
      result = AddCurveResult::Incompatible;
    } else {
      takeRecord(*f, first);
      OverlayCurve c;
      // SetCurveParams and RemoveCurve compare their fileGbk with this name, so it must stay in
      // GBK and without folders; the full path is kept in c.path.
      c.info.setFile(plat::utf8ToGbk(plat::fileNameOf(path)));
      c.info.fXOffset = xOffset;
      c.info.fYOffset = yOffset;
      c.info.crColor = colour;
      c.info.bShow = show;
      c.info.nKind = kind;
      c.info.nSampleValue = sampleValue;
      c.info.fScanEnd = scanEnd;
      c.info.stInjectTime = injectTime;
      c.samples = std::move(f->samples);
      c.hasResults = true;
      c.peaks = std::move(f->results.peaks);
      c.baseLines = std::move(f->results.baseLines);
      c.dropLines = std::move(f->results.dropLines);
      c.path = path;
      m_vCurves.push_back(std::move(c));
      m_bFromFile = 1;
      repaint(true);
      result = AddCurveResult::Added;
    }
  }
  // Reached after an unreadable or incompatible file too, so the host is told then as well.
  // Alignment runs first so that the statistics work on its result.
  if (m_bOverlay) {
    AutoOffsetByPeak(m_nAutoPeakNo);
    statisticsChanged(false);
  }
  return result;
}

void MultiChromDisplay::SetCurveParams(int i, std::string_view fileGbk, COLORREF colour,
                                       float xOffset, float yOffset, int show, int recompute) {
  if (i >= 0 && i < curveCount()) {
    CurveInfo& c = m_vCurves[static_cast<std::size_t>(i)].info;
    // The name guards against an index from before a removal, which may now belong to another
    // curve. A mismatch leaves the curve alone, but the recomputation below still runs if asked
    // for.
    if (c.file() == fileGbk) {
      c.fXOffset = xOffset;
      c.fYOffset = yOffset;
      c.crColor = colour;
      c.bShow = show;
      repaint(true);
    }
  }
  if (m_bOverlay && recompute) statisticsChanged(false);
}

void MultiChromDisplay::RemoveCurve(int i, std::string_view fileGbk) {
  if (i >= 0 && i < curveCount() && m_vCurves[static_cast<std::size_t>(i)].info.file() == fileGbk) {
    EraseCurve(i);
    repaint(true);
  }
  if (!m_bOverlay) return;
  // Curve 0 is the reference of the alignment, so its removal calls for a new one against the
  // curve that moved up. A peak number below 1 names no peak, and the automatic offsets are
  // cleared instead.
  if (i == 0 && m_bAutoOffset) {
    if (m_nAutoPeakNo < 1)
      ClearAutoOffsets();
    else
      AutoOffsetByPeak(m_nAutoPeakNo);
  }
  statisticsChanged(false);
}

void MultiChromDisplay::ClearCurves() {
  FreeCurves();
  repaint(true);
  changed(false);
}

void MultiChromDisplay::EraseCurve(int i) {
  if (i < 0 || i >= curveCount()) return;
  m_vCurves.erase(m_vCurves.begin() + i);
}

// Rows and groups are derived from the curves and must go with them. Repaint and the notice to the
// host are left to the caller.
void MultiChromDisplay::FreeCurves() {
  m_vCurves.clear();
  m_vRepeatRows.clear();
  m_mapGroups.clear();
}

// Computes before it notifies, so that a host reading the rows and groups back during the call
// gets the new ones.
void MultiChromDisplay::statisticsChanged(bool refreshList) {
  ComputeRepeatability();
  changed(refreshList);
}

void MultiChromDisplay::changed(bool refreshList) {
  if (overlayHost_) overlayHost_->overlayChanged(refreshList);
}

// ---- drawing -----------------------------------------------------------------------------

const std::vector<float>& MultiChromDisplay::GetActiveSamples() const {
  // List order decides: with curve 0 hidden and curve 1 shown, curve 1 sets duration, scan start
  // and value range. The reference points into the list or to m_vSamples and must not be kept
  // across a change of either.
  for (const OverlayCurve& c : m_vCurves)
    if (c.info.bShow) return c.samples;
  return m_vSamples;
}

float MultiChromDisplay::GetDurationMinutes() const {
  return durationMinutesOf(GetActiveSamples());
}

float MultiChromDisplay::GetScanStart() const { return scanStartOf(GetActiveSamples()); }

void MultiChromDisplay::GetValueRange(float* yMax, float* yMin, int fitSecond) const {
  valueRangeOf(GetActiveSamples(), yMax, yMin, fitSecond);
}

// Saves the four fields before the first early return, so the destructor can restore them
// whichever way the constructor ends. Frames that overlap must end in reverse order, or one puts
// back values the other had set.
MultiChromDisplay::CurveFrame::CurveFrame(MultiChromDisplay& d, int i)
    : d_(d),
      period_(d.m_lSamplePeriod),
      first_(d.m_lFirst),
      perPixel_(d.m_nSamplesPerPixel),
      scanStep_(d.m_fScanStep) {
  if (i < 0 || i >= d.curveCount()) return;
  const CurveInfo& c = d.m_vCurves[static_cast<std::size_t>(i)].info;
  if (c.nSampleValue <= 0) return;  // nothing to place its samples with
  if (c.nKind == 0) {
    d.m_lSamplePeriod = c.nSampleValue;
    d.m_nSamplesPerPixel = d.GetSamplesPerPixel();
  } else {
    d.m_fScanStep = static_cast<float>(c.nSampleValue) * 0.1f;
    // Counts the steps from the scan end down to m_fXMax: fScanEnd 400, m_fXMax 380 and
    // nSampleValue 20 (step 2.0) give (400 - 380) / 2.0 = 10. The check for a positive sampling
    // value above keeps the divisor from being 0.
    d.m_lFirst = toIntSat((static_cast<double>(c.fScanEnd) - d.m_fXMax) / d.m_fScanStep);
  }
  x = finiteOr0(c.fXOffset);
  y = finiteOr0(c.fYOffset);
  // Called once the period or step of this curve is in place. x goes in by pointer and may come
  // back changed, so it is made finite beforehand.
  d.m_lFirst = d.GetOverlayStart(&x);
  y += d.m_fZeroOffset;
  drawable_ = true;
}

MultiChromDisplay::CurveFrame::~CurveFrame() {
  d_.m_lSamplePeriod = period_;
  d_.m_lFirst = first_;
  d_.m_nSamplesPerPixel = perPixel_;
  d_.m_fScanStep = scanStep_;
}

// ---- texts -------------------------------------------------------------------------------

namespace {
std::string textWithPath(plat::TextId key, const std::string& path) { return plat::fmt(key, path); }
}  // namespace

std::string messageOf(AddCurveResult r) {
  switch (r) {
    case AddCurveResult::Incompatible:
      return plat::text(txt::display::overlayIncompatible);
    case AddCurveResult::Full:
      return plat::text(txt::display::overlayFull);
    default:
      return {};
  }
}

// r.source picks the path: 1 names file2, any other value file1. Done and NoSource give an empty
// text.
std::string messageOf(const CombineResult& r, const std::string& file1, const std::string& file2) {
  switch (r.kind) {
    case CombineResult::Unreadable:
      return textWithPath(txt::display::overlayUnreadable, r.source == 1 ? file2 : file1);
    case CombineResult::Incompatible:
      return plat::text(txt::display::overlayIncompatible);
    default:
      return {};
  }
}

std::string messageOf(MultiLoadResult r, const std::string& path) {
  switch (r) {
    case MultiLoadResult::Incomplete:
      return textWithPath(txt::display::overlayIncomplete, path);
    case MultiLoadResult::NotOpened:
      return textWithPath(txt::display::overlayNotOpened, path);
    case MultiLoadResult::NotMultiFile:
      return textWithPath(txt::display::overlayNotMultiFile, path);
    default:
      return {};
  }
}

std::string messageOf(MultiFileStatus s, const std::string& path) {
  return s == MultiFileStatus::Ok ? std::string()
                                  : textWithPath(txt::display::overlaySaveFailed, path);
}

std::string messageOf(const CamTestResult& r) {
  return r.kind == CamTestResult::Invalid ? plat::text(txt::display::camInvalid) : std::string();
}

}  // namespace kv
