// Scales, zoom, pages, attenuation and the display settings of the display.
#include <algorithm>
#include <cmath>

#include "data/axis_scale.h"
#include "data/engine/numeric.h"
#include "data/float_math.h"
#include "display/chrom_display.h"
#include "display/view_options.h"
#include "plat/core/format.h"
#include "plat/core/settings.h"

namespace kv {

using engine::toIntSat;

namespace {

// The limits double as table bounds: factor a uses row a - kAtteMin, so -6 is row 0 and 12 is row
// 18. Changing a limit means changing the number of rows too.
constexpr int kAtteMin = -6, kAtteMax = 12;

// Rows -6 .. 12; each row YMax / YMin for 10 %, 20 %, 30 %, 40 %.
constexpr double kAtte[19][4][2] = {
    {{0.02, -0.002}, {0.012, -0.003}, {0.105, -0.005}, {0.009, -0.006}},
    {{0.04, -0.004}, {0.024, -0.008}, {0.021, -0.009}, {0.018, -0.012}},
    {{0.08, -0.008}, {0.045, -0.015}, {0.04, -0.02}, {0.035, -0.025}},
    {{0.11, -0.01}, {0.1, -0.025}, {0.085, -0.035}, {0.075, -0.045}},
    {{0.22, -0.02}, {0.2, -0.05}, {0.175, -0.075}, {0.15, -0.1}},
    {{0.45, -0.05}, {0.4, -0.1}, {0.35, -0.15}, {0.3, -0.2}},
    {{0.9, -0.1}, {0.8, -0.2}, {0.7, -0.3}, {0.6, -0.4}},
    {{1.8, -0.2}, {1.6, -0.4}, {1.4, -0.6}, {1.2, -0.8}},
    {{3.6, -0.4}, {3.2, -0.8}, {2.8, -1.2}, {2.4, -1.6}},
    {{7.25, -0.75}, {6.5, -1.5}, {5.5, -2.5}, {4.75, -3.25}},
    {{14.5, -1.5}, {13, -3}, {11, -5}, {9.5, -6.5}},
    {{27, -3}, {26, -6}, {22, -10}, {17.5, -12.5}},
    {{54, -6}, {48, -12}, {42, -18}, {37.5, -25}},
    {{117, -13}, {100, -25}, {85, -35}, {75, -50}},
    {{225, -25}, {200, -50}, {175, -75}, {150, -100}},
    {{460, -40}, {400, -100}, {350, -150}, {300, -200}},
    {{900, -100}, {800, -200}, {600, -300}, {600, -400}},
    {{1800, -200}, {1600, -400}, {1400, -600}, {1200, -800}},
    {{3600, -400}, {3200, -800}, {2800, -1200}, {2400, -1600}},
};

std::optional<plat::reg::Key> settingsKey() {
  return plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Create);
}

}  // namespace

// Factors outside the table take its nearest row, and positions outside 0 to 2 take the last
// column. Factor 0 with position 0 gives 0.9 and -0.1, which puts zero 10 % above the bottom.
void AttenuationRange(int a, int pos, float& yMax, float& yMin) {
  a = std::clamp(a, kAtteMin, kAtteMax);
  const int col = pos >= 0 && pos <= 2 ? pos : 3;
  yMax = static_cast<float>(kAtte[a - kAtteMin][col][0]);
  yMin = static_cast<float>(kAtte[a - kAtteMin][col][1]);
}

// A span of 0 stands for the current X range. Below 0.1 there is one division per 0.01, rounded to
// the nearest: 0.05 gives 5.5, cut to 5. The result is at least 1, which matters because
// ApplyZoomRect divides by it.
int ChromDisplay::XDivisionsFor(float span) const {
  if (span == 0.0f) span = m_fXMax - m_fXMin;
  if (span >= 0.1f) return GetAxisDivisions(span);
  return std::max(1, toIntSat((span + 0.005) * 100.0));
}

// Works like the X version with steps of 0.001 below a span of 0.01, so 0.004 gives 4 divisions.
int ChromDisplay::YDivisionsFor(float span) const {
  if (span == 0.0f) span = m_fYMax - m_fYMin;
  if (span >= 0.01f) return GetAxisDivisions(span);
  return std::max(1, toIntSat((span + 0.0005) * 1000.0));
}

// Reads the current ranges, so it has to run after they have been changed.
void ChromDisplay::UpdateDivisions() {
  m_nXDiv = XDivisionsFor(0.0f);
  m_nYDiv = YDivisionsFor(0.0f);
}

void ChromDisplay::UpdateFirstIndex() {
  // Scan samples run from the high end downwards, so the first visible one is counted from the
  // right edge: with end 400, right edge 350 and step 1 it is 50. Time data counts from the left
  // edge.
  if (m_bScanData)
    m_lFirst = toIntSat((static_cast<double>(m_fScanEnd) - m_fXMax) / m_fScanStep);
  else
    m_lFirst = toIntSat(static_cast<double>(m_fXMin) * 60000.0 / period());
}

// Returns the negative index it replaced, or 0 if nothing had to change, so the caller can still
// tell how far the view began before the first sample.
int ChromDisplay::ClampFirstIndex() {
  if (m_lFirst >= 0) return 0;
  const int old = m_lFirst;
  m_lFirst = 0;
  return old;
}

// ---- zoom history --------------------------------------------------------------------

void ChromDisplay::PushZoomState(int keep) {
  if (static_cast<int>(m_vZoomStack.size()) == m_nZoomPos || !keep)
    m_vZoomStack.push_back(currentZoom());
  if (keep) m_nZoomPos = static_cast<int>(m_vZoomStack.size());
}

// OnZoom calls this straight after PushZoomState(1), when position and size are equal. Lowering
// both by one keeps them equal.
void ChromDisplay::PopZoomState() {
  if (m_vZoomStack.empty()) return;
  m_vZoomStack.pop_back();
  m_nZoomPos -= 1;
}

// Copies the saved view into the members and no more: the caller still has to run UpdateScale and
// repaint. An index outside the stack changes nothing.
void ChromDisplay::RestoreZoomState(int i) {
  if (i < 0 || i >= static_cast<int>(m_vZoomStack.size())) return;
  const ZoomState& z = m_vZoomStack[static_cast<std::size_t>(i)];
  m_lFirst = z.first;
  m_fXMin = z.xMin;
  m_fXMax = z.xMax;
  m_fYMin = z.yMin;
  m_fYMax = z.yMax;
  m_nXDiv = z.xDiv;
  m_nYDiv = z.yDiv;
}

void ChromDisplay::ClearZoomHistory() {
  m_vZoomStack.clear();
  m_nZoomPos = 0;
}

// Kind 0 asks for a step back, 1 for a step forward, and other kinds for the return to the first
// view, which needs just a non-empty stack.
int ChromDisplay::CanStepZoom(int kind) const {
  if (m_vZoomStack.empty()) return 0;
  switch (kind) {
    case 0:
      return m_nZoomPos > 0;
    case 1:
      return m_nZoomPos < static_cast<int>(m_vZoomStack.size()) - 1;
    default:
      return 1;
  }
}

void ChromDisplay::StepZoom(int kind) {
  if (!CanStepZoom(kind)) return;
  if (kind == 0) {
    // The first step back saves the view being left, so that a step forward can find it. With one
    // saved view A and B on screen, the stack becomes A, B and the position goes 2, 1, 0, which
    // restores A.
    if (static_cast<int>(m_vZoomStack.size()) == m_nZoomPos) {
      PushZoomState(1);
      m_nZoomPos -= 1;
    }
    m_nZoomPos -= 1;
    RestoreZoomState(m_nZoomPos);
    PushZoomState(0);
  } else if (kind == 1) {
    m_nZoomPos += 1;
    RestoreZoomState(m_nZoomPos);
  } else {
    RestoreZoomState(0);
    ClearZoomHistory();
    // The restored first view becomes the sole entry at position 0, so the next zoom command finds
    // it saved and does not push it again.
    PushZoomState(0);
  }
  UpdateScale();
  repaint(true);
}

// ---- zoom commands ---------------------------------------------------------------------

void ChromDisplay::fullView(bool fitSecond) {
  // The history is dropped, so a full view can't be undone by stepping back. Repainting is left to
  // the caller.
  ClearZoomHistory();
  m_lFirst = 0;
  if (m_bScanData) {
    m_fXMax = m_fScanEnd;
    m_fXMin = m_fScanStart;
  } else {
    m_fXMin = 0.0f;
    m_fXMax = GetDurationMinutes();
    // Leaves half as much room again for data still to come, cut to whole minutes: 10 becomes 15.
    // A run of 0.5 gives 0.75, cut to 0, and the next line then opens the range to 1 minute.
    if (inAcquisitionFrame()) m_fXMax = static_cast<float>(toIntSat(m_fXMax * 1.5));
    if (m_fXMax == m_fXMin) m_fXMax = m_fXMin + 1.0f;
  }
  GetValueRange(&m_fYMax, &m_fYMin, fitSecond ? 1 : 0);
  UpdateDivisions();
  UpdateScale();
}

// The X and Y commands save the view before changing it, then refresh the first index, divisions
// and scale in that order before repainting. Full view does its own refresh and returns early.
void ChromDisplay::OnZoom(int id) {
  const float span = m_fXMax - m_fXMin;
  switch (id) {
    case cmd::XZoomIn:
      PushZoomState(1);
      if (m_bScanData) {
        // Scan data keeps its right end and moves the left one by 100; a span of 100 or less stays
        // as it is.
        if (span > 100.0f) m_fXMin += 100.0f;
        break;
      }
      if (span <= 0.01f) {
        // The range is already at its smallest, so the view saved above is dropped again, or the
        // history would hold a step that changes nothing.
        PopZoomState();
        return;
      }
      // The step follows the span: 5 shrinks by 1, 0.5 by 0.1 and 0.05 by 0.01.
      m_fXMax -= span <= 0.1f ? 0.01f : (span <= 1.0f ? 0.1f : 1.0f);
      if (m_fXMax <= m_fXMin) m_fXMax = m_fXMin + 0.01f;
      break;
    case cmd::XZoomOut:
      PushZoomState(1);
      if (m_bScanData) {
        m_fXMin -= 100.0f;
        break;
      }
      m_fXMax += span <= 0.095f ? 0.01f : (span < 1.0f ? 0.1f : 1.0f);
      if (m_fXMax <= m_fXMin) m_fXMax = m_fXMin + 0.01f;
      break;
    case cmd::YZoomIn:
      // Tested before the push, so a refused zoom leaves no history entry. The negated form also
      // refuses a range that is not a number.
      if (!(m_fYMax - m_fYMin > 0.01f)) return;
      PushZoomState(1);
      // The bottom stays and the top comes down: -0.1 to 0.9 becomes -0.1 to 0.4. Zooming out
      // doubles the span from the same bottom.
      m_fYMax -= (m_fYMax - m_fYMin) / 2.0f;
      break;
    case cmd::YZoomOut:
      if (m_fYMax > 90000.0f || m_fYMin < -90000.0f) return;
      PushZoomState(1);
      m_fYMax += m_fYMax - m_fYMin;
      break;
    case cmd::FullView:
    case cmd::FitSecondPeak:
      fullView(id == cmd::FitSecondPeak);
      repaint(true);
      return;
    default:
      return;
  }
  UpdateFirstIndex();
  UpdateDivisions();
  UpdateScale();
  repaint(true);
}

// ---- dragged rectangles ------------------------------------------------------------------

void ChromDisplay::SetZoomRect(Rect r) {
  m_rcZoom = r;
  // The pan direction lies in the order of the rectangle's corners, so it must be read before
  // normalizing puts them in order.
  if (ChartToolMode == 1) m_nPanDir = GetPanDirection();
  m_rcZoom = m_rcZoom.normalized();
  ApplyZoomRect();
  repaint(true);
}

// Packs two directions into bits: 8 for down or 4 for up, plus 2 for right or 1 for left. A drag
// down and to the right gives 10. Without movement along an axis the value is 4 or 1, and
// ApplyZoomRect ignores that axis because its size is too small.
int ChromDisplay::GetPanDirection() const {
  const int v = m_rcZoom.top < m_rcZoom.bottom ? 8 : 4;
  return v + (m_rcZoom.left < m_rcZoom.right ? 2 : 1);
}

void ChromDisplay::ApplyZoomRect() {
  const Rect r = m_rcZoom;
  const int tool = ChartToolMode;
  // Tool 1 may pass with an empty rectangle, since a purely horizontal or vertical drag has no
  // area.
  if (r.isEmpty() && tool != 1) return;
  if (tool < 1 || tool > 3) return;
  PushZoomState(1);
  const int xDec = m_bScanData ? 0 : 2;
  const int w = plotWidth(), h = plotHeight();
  auto rx = [&](float v) { return RoundToDecimals(v, xDec); };
  auto ry = [](float v) { return RoundToDecimals(v, 3); };
  if (tool == 1) {
    if (r.width() > 10 || r.height() > 10) {
      const float dx = (m_fXMax - m_fXMin) / static_cast<float>(m_nXDiv);
      const float dy = (m_fYMax - m_fYMin) / static_cast<float>(m_nYDiv);
      if (r.width() > 10 && dx > 0.0f) {
        // Panning goes by whole divisions: with divisions of 0.5, a drag worth 1.3 is cut to two
        // of them and moves the range by 1.0.
        const float m =
            RoundToDecimals(dx * static_cast<float>(toIntSat(XPixelsToValue(r.width()) / dx)), 2);
        // The curve follows the pointer, so a drag to the left raises the X range and a drag to
        // the right lowers it.
        if (m_nPanDir & 1) {
          m_fXMin += m;
          m_fXMax += m;
        } else if (m_nPanDir & 2) {
          m_fXMin -= m;
          m_fXMax -= m;
        }
        UpdateFirstIndex();
      }
      if (r.height() > 10 && dy > 0.0f) {
        const float t = ry(dy * static_cast<float>(toIntSat(YPixelsToValue(r.height()) / dy)));
        // An upward drag lowers the Y range, which moves the curve up; a downward drag raises it.
        if (m_nPanDir & 4) {
          m_fYMin -= t;
          m_fYMax -= t;
        } else if (m_nPanDir & 8) {
          m_fYMin += t;
          m_fYMax += t;
        }
      }
    }
  } else if (tool == 2) {
    // Tool 2 cuts the range down to the rectangle. An axis already at its smallest span is left
    // alone, and a result that is too narrow is widened to that span.
    if (m_fXMax - m_fXMin > 0.01f) {
      m_fXMin += rx(XPixelsToValue(r.left));
      m_fXMax -= rx(XPixelsToValue(w - r.right));
      if (m_bScanData) m_fXMax = std::min(m_fXMax, m_fScanEnd);
      if (m_fXMax - m_fXMin < 0.01f) m_fXMin = m_fXMax - 0.01f;
      UpdateFirstIndex();
    }
    if (m_fYMax - m_fYMin > 0.001f) {
      m_fYMin += ry(YPixelsToValue(h - r.bottom));
      m_fYMax -= ry(YPixelsToValue(r.top));
      if (m_fYMax - m_fYMin < 0.001f) m_fYMax = m_fYMin + 0.001f;
    }
  } else {
    const float left = rx(XPixelsToValue(r.left));
    // Tool 3 widens the range by the margins around the rectangle. A left margin that rounds to 0
    // still counts as 0.01, so the view grows even when the drag starts at the edge; the bottom
    // margin does the same with 0.001.
    m_fXMin -= left == 0.0f ? 0.01f : left;
    m_fXMax += rx(XPixelsToValue(w - r.right));
    if (m_bScanData) m_fXMax = std::min(m_fXMax, m_fScanEnd);
    if (m_fXMax - m_fXMin < 0.01f) m_fXMax = m_fXMin + 0.01f;
    UpdateFirstIndex();
    const float bottom = ry(YPixelsToValue(h - r.bottom));
    m_fYMin -= bottom == 0.0f ? 0.001f : bottom;
    m_fYMax += ry(YPixelsToValue(r.top));
    if (m_fYMax - m_fYMin < 0.001f) m_fYMax = m_fYMin + 0.001f;
  }
  UpdateDivisions();
  UpdateScale();
}

// ---- pages -----------------------------------------------------------------------------

void ChromDisplay::OnPage(int id) {
  if (id == cmd::TimeToZero) id = cmd::FirstPage;
  PushZoomState(1);
  const float d = m_fXMax - m_fXMin;
  // Samples per page, kept as a fraction: 5 minutes at a period of 100 ms are 3000.
  const double a = m_bScanData ? d / m_fScanStep : static_cast<double>(d) * 60000.0 / period();
  const int n = sampleCount();
  // Keeping the right end lets a time page start at 0 and still reach the present right edge,
  // which the first-page command uses during acquisition. Scan data ignores the flag and starts
  // from its high end.
  auto firstPage = [&](bool keepRightEnd) {
    m_lFirst = 0;
    if (m_bScanData) {
      m_fXMin = m_fScanEnd - d;
      m_fXMax = m_fScanEnd;
    } else {
      m_fXMin = 0.0f;
      if (!keepRightEnd) m_fXMax = d;
    }
  };
  switch (id) {
    case cmd::FirstPage:
      firstPage(inAcquisitionFrame());
      break;
    case cmd::PrevPage:
      m_lFirst = toIntSat(m_lFirst - a);
      if (m_lFirst <= 0) {
        firstPage(false);
      } else if (m_bScanData) {
        // Going back means towards higher values here, because the first scan sample lies at the
        // high end.
        m_fXMin += d;
        m_fXMax += d;
      } else {
        m_fXMin -= d;
        m_fXMax -= d;
      }
      break;
    case cmd::NextPage:
      m_lFirst = toIntSat(a + m_lFirst);
      if (m_lFirst < n) {
        if (m_bScanData) {
          m_fXMin -= d;
          m_fXMax -= d;
        } else {
          m_fXMin += d;
          m_fXMax += d;
        }
      } else {
        // The next page would begin past the last sample, so the index goes back and the range
        // stays.
        m_lFirst = toIntSat(m_lFirst - a);
      }
      break;
    case cmd::LastPage:
      if (n > a) {
        // Using 95 % of a page leaves a twentieth of it empty after the last sample: 10000 samples
        // with 3000 per page start at 7150 and the page reaches 10150.
        m_lFirst = toIntSat(n - 0.95 * a);
        if (m_bScanData) {
          m_fXMax = m_fScanEnd - static_cast<float>(m_lFirst) * m_fScanStep;
          m_fXMin = m_fXMax - d;
        } else {
          m_fXMin = static_cast<float>(static_cast<double>(m_lFirst) * period() / 60000.0);
          m_fXMax = m_fXMin + d;
        }
      }
      break;
    default:
      return;
  }
  UpdateScale();
  repaint(true);
}

// ---- attenuation and zeroing ---------------------------------------------------------

void ChromDisplay::OnBaselinePos(int id) {
  // Applies the stored position again, which ZeroBaseline relies on to bring the curve back into
  // view.
  if (id == cmd::BaselineToZero) id = cmd::Baseline10 + m_nBaselinePos;
  if (id < cmd::Baseline10 || id > cmd::Baseline0) return;
  m_nBaselinePos = id - cmd::Baseline10;
  // This choice is remembered without moving the range or saving the setting.
  if (id == cmd::Baseline0) return;
  const int n = sampleCount();
  if (n == 0) return;
  float c = 0.0f;
  if (inAcquisitionFrame()) {
    c = m_vSamples.back();
  } else {
    const float mps = minutesPerSample();
    const int from = std::max(0, toIntSat(m_fXMin / mps));
    const int to = std::min(n, toIntSat(m_fXMax / mps));
    bool any = false;
    for (int i = from; i < to; ++i) {
      const float v = m_vSamples[static_cast<std::size_t>(i)];
      // The first value is taken whatever its sign, so a view with negative samples throughout
      // yields its own maximum and not 0.
      if (!any || v > c) c = v;
      any = true;
    }
  }
  c += zeroOffset();
  // Whole divisions from the range's bottom to the value, counted in 64 bits: a value far from
  // the range (a damaged file's first sample) is never counted past the integers' end.
  const double q = (static_cast<double>(m_fYMin) - c) / m_fYStep;
  // Steps one division away from zero, then the test on r takes it back if that overshot by half a
  // division or more. With bottom 0, value 2.3 and step 1, q is -2.3, g becomes -3, r is -0.7 and
  // g ends at -2.
  std::int64_t g = q > 0 ? toInt64Sat(q) + 1 : toInt64Sat(q) - 1;
  const double r = static_cast<double>(g) * m_fYStep - (static_cast<double>(m_fYMin) - c);
  if (0.5 * m_fYStep <= r)
    g -= 1;
  else if (-0.5 * m_fYStep >= r)
    g += 1;
  const double p = 0.1 * (m_nBaselinePos + 1);
  // Places the value the chosen tenths above the bottom. Continuing with 10 divisions and position
  // 0, the shift is 1 - 2 = -1, so the bottom rises from 0 to 1 and 2.3 lies close to the first
  // division line.
  const float shift = static_cast<float>(m_fYStep * (m_nYDiv * p + static_cast<double>(g)));
  const float yMax = m_fYMax - shift, yMin = m_fYMin - shift;
  // A value no range of this span can show (not a number, infinite, or so large that the span
  // vanishes in it) leaves the range as it is.
  if (!std::isfinite(yMax) || !std::isfinite(yMin) || !(yMax > yMin)) return;
  PushZoomState(1);
  m_fYMax = yMax;
  m_fYMin = yMin;
  UpdateScale();
  repaint(true);
  SaveAttenuation(0, 1);
}

void ChromDisplay::ApplyAttenuationFactor(int a) {
  AttenuationRange(a, m_nBaselinePos, m_fYMax, m_fYMin);
}

// Without a host the factor is 0. X is untouched, so just the Y divisions are counted again, and
// the factor alone is saved.
void ChromDisplay::OnAttenuationChanged() {
  const int a = host_ ? host_->attenuation() : 0;
  m_nAtteFactor = std::clamp(a, kAtteMin, kAtteMax);
  ApplyAttenuationFactor(m_nAtteFactor);
  m_nYDiv = YDivisionsFor(0.0f);
  UpdateScale();
  repaint(true);
  SaveAttenuation(1, 0);
}

void ChromDisplay::ZeroBaseline(int on) {
  if (!m_pParam) return;
  m_pParam->UseZero = on;
  // Cleared before the last sample is read, so that the previous offset does not enter the new
  // one.
  m_pParam->ZeroValue = 0.0f;
  const float last = GetLastSample();
  if (on) {
    if (m_nBaselinePos != 4) {
      m_pParam->ZeroValue = -last;
      // Zero goes one division above the bottom: step 0.1 with 10 divisions gives -0.1 to 0.9.
      m_fYMin = -m_fYStep;
      m_fYMax = m_fYStep * static_cast<float>(m_nYDiv - 1);
      UpdateScale();
      repaint(true);
    }
    // The detector is told to zero even with position 4, where offset and range stay as they are.
    if (host_) host_->sendDetectorZero();
  } else if (last < m_fYMin || last > m_fYMax) {
    OnBaselinePos(cmd::BaselineToZero);
  }
}

void ChromDisplay::SetZeroFlag(int v) {
  if (m_pParam) m_pParam->UseZero = v;
  repaint(true);
}

// ---- settings ---------------------------------------------------------------------------

void ChromDisplay::LoadSettings(int kind, int apply) {
  if (apply) PushZoomState(1);
  std::optional<plat::reg::Key> key = settingsKey();
  if (!key) return;
  if (kind == 0 || kind == 1) {
    if (auto v = key->getDword("BackColor")) m_crBack = *v;
    if (auto v = key->getDword("LineColor")) m_crLine = *v;
    if (auto v = key->getDword("BaseColor")) m_crBase = *v;
  }
  if (kind == 0 || kind == 2) {
    auto number = [&](const char* name, float& member) {
      plat::reg::SzResult r = key->getSz(name, 32);
      if (r.status == plat::reg::SzStatus::Missing) return;
      const double v = plat::atofC(r.text);
      // Text that yields an infinite value or not a number is ignored, so it cannot reach the
      // range.
      if (std::isfinite(v)) member = static_cast<float>(v);
    };
    number("YMaxValue", m_fYMax);
    number("YMinValue", m_fYMin);
    number("XMaxValue", m_fXMax);
    number("XMinValue", m_fXMin);
    // The span is kept but moved to start at 0: a saved 2 to 7 becomes 0 to 5.
    if (m_fXMin != 0.0f) {
      m_fXMax -= m_fXMin;
      m_fXMin = 0.0f;
    }
    UpdateFirstIndex();
    UpdateDivisions();
  }
  if (kind == 0 || kind == 3) {
    // The position has to be read before the attenuation is applied, because it picks the table
    // column. This group follows the ranges, so an attenuation in use replaces the Y range loaded
    // above.
    if (auto v = key->getDword("BLZeroFactor"))
      m_nBaselinePos = std::clamp(static_cast<int>(static_cast<std::int32_t>(*v)), 0, 4);
    auto used = key->getDword("AtteUsed");
    if (used && *used != 0) {
      if (auto v = key->getDword("AtteFactor"))
        m_nAtteFactor =
            std::clamp(static_cast<int>(static_cast<std::int32_t>(*v)), kAtteMin, kAtteMax);
      ApplyAttenuationFactor(m_nAtteFactor);
      m_nYDiv = YDivisionsFor(0.0f);
    }
  }
  if (auto v = key->getDword("XCordChange")) m_bXCordChange = static_cast<std::int32_t>(*v);
  if (apply) UpdateScale();
}

// A negative factor is stored as its unsigned 32-bit pattern, and LoadSettings casts it back
// through a signed type: -2 is written as 0xFFFFFFFE.
void ChromDisplay::SaveAttenuation(int factor, int position) const {
  std::optional<plat::reg::Key> key = settingsKey();
  if (!key) return;
  if (factor) key->setDword("AtteFactor", static_cast<std::uint32_t>(m_nAtteFactor));
  if (position) key->setDword("BLZeroFactor", static_cast<std::uint32_t>(m_nBaselinePos));
}

void ChromDisplay::SetRanges(float xMin, float xMax, float yMin, float yMax) {
  ClearZoomHistory();
  m_fXMin = xMin;
  m_fXMax = xMax;
  m_fYMin = yMin;
  m_fYMax = yMax;
  UpdateFirstIndex();
  UpdateDivisions();
  UpdateScale();
  repaint(true);
}

// ---- readouts --------------------------------------------------------------------------

void ChromDisplay::ShowCursorPosition(Point p) const {
  if (!host_) return;
  const float x = m_fXMin + XPixelsToValue(p.x);
  // Pixels count down from the top while values grow upwards, so the height is turned round first.
  const float y = m_fYMin + YPixelsToValue(plotHeight() - p.y);
  host_->setStatusPaneText(4, m_bScanData ? plat::fmt("%d", RoundToInt(x)) : plat::fmt("%.3f", x));
  host_->setStatusPaneText(6, plat::fmt("%.3f", y));
}

void ChromDisplay::ShowScanPoint(int i) const {
  if (!host_) return;
  // Index 0 is the scan end: with end 400 and step 0.5, index 10 is 395 and shows as 395.00, since
  // steps below 1 get two decimals.
  const float lambda = m_fScanEnd - static_cast<float>(i) * m_fScanStep;
  host_->setStatusPaneText(
      4, m_fScanStep >= 1.0f ? plat::fmt("%d", RoundToInt(lambda)) : plat::fmt("%.2f", lambda));
  host_->setStatusPaneText(6, plat::fmt("%.3f", sampleAtClamped(i)));
}

int ChromDisplay::ScanCursorHome(int* x, int* y) const {
  const int n = sampleCount();
  if (x) *x = dividedWidth();
  if (y) *y = m_lFirst >= 0 && m_lFirst < n ? ValueToY(m_vSamples[m_lFirst]) : 0;
  ShowScanPoint(m_lFirst);
  return m_lFirst;
}

int ChromDisplay::ScanCursorFirstPeak(int* x, int* y) const {
  // The outputs are filled before the peak check, so a caller without peaks still gets a usable
  // position along with index 0.
  if (x) *x = dividedWidth();
  if (y) *y = 0;
  if (m_vPeaks.empty()) return 0;
  const int i = RoundToInt(m_vPeaks[0].fRetTime * 60000.0f / period());
  if (x) *x = SampleToX(i);
  if (y) *y = ValueToY(sampleAtClamped(i));
  ShowScanPoint(i);
  return i;
}

void ChromDisplay::ScanCursorPrev(int* index, int* x, int* y, int byPeak) const {
  if (!index) return;
  if (byPeak) {
    for (std::size_t k = 0; k < m_vPeaks.size(); ++k) {
      // By peak, the cursor must lie strictly inside a peak to move. On the first peak, or outside
      // them all, the index and outputs stay untouched.
      if (m_vPeaks[k].lStart < *index && *index < m_vPeaks[k].lEnd) {
        if (k == 0) return;
        *index = RoundToInt(m_vPeaks[k - 1].fRetTime * 60000.0f / period());
        break;
      }
      if (k + 1 == m_vPeaks.size()) return;
    }
    if (m_vPeaks.empty()) return;
  } else {
    *index = std::max(0, *index - 1);
  }
  if (x) *x = SampleToX(*index);
  if (y) *y = ValueToY(sampleAtClamped(*index));
  ShowScanPoint(*index);
}

void ChromDisplay::ScanCursorNext(int* index, int* x, int* y, int byPeak) const {
  if (!index) return;
  if (byPeak) {
    const int k = FindPeakAt(*index);
    // Stops without changes when the cursor is on no peak or on the last one. Stepping by sample
    // halts at the last sample, or at 0 when there are none.
    if (k < 0 || k + 1 >= peakCount()) return;
    *index = RoundToInt(m_vPeaks[static_cast<std::size_t>(k) + 1].fRetTime * 60000.0f / period());
  } else {
    *index = std::min(*index + 1, std::max(0, sampleCount() - 1));
  }
  if (x) *x = SampleToX(*index);
  if (y) *y = ValueToY(sampleAtClamped(*index));
  ShowScanPoint(*index);
}

}  // namespace kv
