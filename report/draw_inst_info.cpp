/*
 * Stores an instrument record and draws it as labelled values, followed where they apply by a
 * wavelength program and a pump gradient table. The detector mode chooses the form: 0 has a single
 * wavelength, 1 a program, 2 a scan with its own labels and no gradient. BuildScene draws the
 * labels, then drawValues puts the values beside them and returns the height at which
 * drawGradientTable starts. GradientRows turns the pump steps into the intervals of that table.
 */
#include "report/draw_inst_info.h"

#include <algorithm>
#include <cmath>

#include "data/texts.h"
#include "report/texts.h"
#include "data/float_math.h"
#include "plat/core/format.h"
#include "report/report_pages.h"
#include "report/report_records.h"

namespace kv {

namespace {
// Row height before scaling; labels and values both use it, so they stay level.
constexpr int kRow = 20;

plat::gbk modeName(std::int32_t mode) {
  return mode >= 0 && mode <= 2 ? reportLabel(txt::data::detectorModeNames[mode]) : plat::gbk();
}

// A pump's share of the total flow, the ratio being a percentage: a flow of 1.0 at 30 gives 0.3.
float pumpFlow(const PumpGradStep& step, int pump) {
  return step.StepFlow * step.StepRatio[pump] / 100.0f;
}
}  // namespace

void CDrawInstInfo::serialize(plat::ArchiveReader& ar) {
  CDrawObj::serialize(ar);
  if (placeholder() != 0) return;
  // Must read what WriteRptInstRecord writes below; a placeholder has no instrument record at all.
  ReadRptInstRecord(ar, m_instInfo);
}

void CDrawInstInfo::serialize(plat::ArchiveWriter& ar) const {
  CDrawObj::serialize(ar);
  if (placeholder() != 0) return;
  WriteRptInstRecord(ar, m_instInfo);
}

std::vector<CDrawInstInfo::GradientRow> CDrawInstInfo::GradientRows() const {
  const RptInstRecord& r = m_instInfo;
  // The counts may come from a file. The pump number indexes StepRatio and is held to 0..4; the
  // step count is limited by the steps really held, and a negative one counts as 0.
  const int pumps = std::clamp(r.pumpCount, 0, 4);
  const std::size_t count =
      std::min<std::size_t>(r.gradSteps.size(), std::size_t(std::max(0, r.gradStepCount)));
  std::vector<GradientRow> rows;
  if (count == 0) return rows;
  // Each row covers the interval from the previous step p to the current step c, so a single step
  // gives no row.
  PumpGradStep p = r.gradSteps[0];
  // Set by a function step, it makes the next interval print start and end flow. With flow 1.0 and
  // a first pump at 20 at time 0, a function step at 0 with the same ratio and a step at 10 with
  // ratio 80, the row is "0-10" with "0.2-0.8".
  bool ramp = false;
  for (std::size_t i = 1; i < count; ++i) {
    const PumpGradStep& c = r.gradSteps[i];
    if (p.StepTime == c.StepTime && c.StepFunction == 1) {
      // A function step at the time of the step before: the next interval shows the change.
      ramp = true;
      p = c;
      continue;
    }
    GradientRow row;
    row.label = plat::fmt("%d-%d", toIntSat(p.StepTime), toIntSat(c.StepTime));
    for (int m = 0; m < pumps; ++m)
      row.cells.push_back(ramp ? plat::fmt("%.1f-%.1f", pumpFlow(p, m), pumpFlow(c, m))
                               : plat::fmt("%.1f", pumpFlow(p, m)));
    rows.push_back(std::move(row));
    // The change applies to one interval; the following ones show the constant flow of their first
    // step again.
    ramp = false;
    p = c;
  }
  return rows;
}

Scene CDrawInstInfo::BuildScene() const {
  const int s = std::max(1, fontScale());
  const RptRect n = position_.normalized();
  const RptInstRecord& r = m_instInfo;
  Scene sc;
  sc.width = n.width();
  sc.height = n.height();
  sc.clip = false;
  sc.fill({0, 0, sc.width, sc.height}, 0xFFFFFF);
  const SceneFont body{fontSize() * s, 0, false, {}};
  const bool scan = r.detMode == 2;
  // The scan layout sits 2 units inside the block.
  const int inset = scan ? 2 : 0;
  const int width = sc.width - 2 * inset;

  const std::vector<plat::gbk> labels =
      reportLabels(scan ? txt::report::scanInstrumentLabels : txt::report::instrumentLabels);
  // Labels alternate between the left and right halves, so index 5 is row 2 on the right. An empty
  // label is skipped but still uses up its place.
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (labels[i].empty()) continue;
    sc.text({inset + 10 * s + int(i % 2) * (width / 2), inset + 10 * s + int(i / 2) * kRow * s},
            labels[i] + ":", body);
  }
  if (r.detMode == 0) {
    // The height of row 4, where drawValues puts the wavelength: 10 + 4 * 20 = 90.
    sc.text({10 * s, 90 * s}, reportLabel(txt::report::wavelength) + ":", body);
  } else if (r.detMode == 1) {
    sc.text({10 * s, 110 * s}, reportLabel(txt::data::detectorModeNames[1]) + ":", body);
    const std::vector<plat::gbk> head = reportLabels(txt::report::programColumns);
    for (std::size_t i = 0; i < head.size() && i < 2; ++i) {
      const int x = -10 * s + int(i) * (width / 3);
      sc.placedText({}, {x, 130 * s, x + width / 3, 130 * s + kRow * s}, TextPlace::BoxCentre,
                    head[i], body);
    }
  }
  if (placeholder() != 0) return sc;
  // The values come first because the length of the wavelength program decides where the gradient
  // table starts.
  const std::int64_t gradientY = drawValues(sc, s, width);
  if (!scan && r.gradStepCount != 0) drawGradientTable(sc, s, gradientY);
  return sc;
}

// The values beside the labels; the y where the gradient table starts. Rows are counted in 64
// bits and each coordinate saturated once, so that a damaged file's step count cannot wrap.
std::int64_t CDrawInstInfo::drawValues(Scene& sc, int s, int width) const {
  const RptInstRecord& r = m_instInfo;
  const SceneFont body{fontSize() * s, 0, false, {}};
  const bool english = IsEnglishLabels();
  const bool scan = r.detMode == 2;
  const int inset = scan ? 2 : 0;
  const int x0 = inset + (english ? 130 : 110) * s;
  const int x1 = toCoord(inset + width / 2 + (english ? 120LL : 100LL) * s);
  auto row = [&](int i, const plat::gbk& left, const plat::gbk& right) {
    // The same formula as for the labels in BuildScene; change both together.
    const int y = inset + 10 * s + i * kRow * s;
    if (!left.empty()) sc.text({x0, y}, left, body);
    if (!right.empty()) sc.text({x1, y}, right, body);
  };
  row(0, plat::getField(r.instName), plat::fmt("%.1f", r.ovenTemp));
  row(1, plat::getField(r.columnModel), plat::getField(r.columnSpec));
  if (scan) {
    // The record may name the two wavelengths either way round.
    row(2, plat::fmt("%.1f", std::min(r.scanLow, r.scanHigh)),
        plat::fmt("%.1f", std::max(r.scanLow, r.scanHigh)));
    row(3, plat::fmt("%.1f", r.scanStep), modeName(2));
    // The caller draws no gradient table for a scan, so this height is not used.
    return 0;
  }
  row(2, plat::getField(r.mobilePhase), {});
  // Pump mode 0 shows two flows, any other mode just the first.
  row(3, modeName(r.detMode),
      r.pumpMode == 0 ? plat::fmt("%.1f , %.1f", r.flow1, r.flow2) : plat::fmt("%.1f", r.flow1));
  if (r.detMode == 0) row(4, plat::fmt("%.1f", r.wavelength), {});
  if (r.detMode != 1) return 130 * s;
  // The wavelength program from row 7: wavelength and duration, each centred in its cell.
  std::int64_t y = 130 * s;  // the program's header row
  const std::size_t items =
      std::min<std::size_t>(r.waveSteps.size(), std::size_t(std::max(0, r.waveStepCount)));
  for (std::size_t i = 0; i < items; ++i) {
    // Moving down before drawing puts the first step under the header row. With scale 1, three
    // steps land at 150, 170 and 190, and the gradient starts at 230.
    y += kRow * s;
    const WaveProgStep& w = r.waveSteps[i];
    const plat::gbk cells[2] = {plat::fmt("%.1f", w.StepWavelength), plat::fmt("%.1f", w.StepTime)};
    for (int c = 0; c < 2; ++c) {
      // The same thirds as the header cells drawn in BuildScene.
      const std::int64_t x = -10LL * s + c * (width / 3);
      sc.placedText({}, {toCoord(x), toCoord(y), toCoord(x + width / 3), toCoord(y + kRow * s)},
                    TextPlace::BoxCentre, cells[c], body);
    }
  }
  return y + 40 * s;
}

void CDrawInstInfo::drawGradientTable(Scene& sc, int s, std::int64_t y) const {
  const RptInstRecord& r = m_instInfo;
  const SceneFont body{fontSize() * s, 0, false, {}};
  // The table sits 2 units inside the block.
  const std::int64_t inset = 2;
  const std::int64_t width = sc.width - 2 * inset;
  const int pumps = std::clamp(r.pumpCount, 0, 4);
  // One column for the time and one per pump, so the division below has a divisor of at least 1
  // even without pumps.
  const int n = pumps + 1;
  const std::int64_t cw = (width - 40LL * s) / n;
  const std::int64_t row = kRow * s;
  auto cell = [](std::int64_t l, std::int64_t t, std::int64_t w, std::int64_t h) {
    return RptRect{toCoord(l), toCoord(t), toCoord(l + w), toCoord(t + h)};
  };
  sc.text({toCoord(inset + 10LL * s), toCoord(inset + y)}, reportLabel(txt::report::gradientLabel),
          body);
  y += row;
  const std::vector<plat::gbk> head = reportLabels(txt::report::gradientColumns);
  // Stops at the shorter of the two, so surplus heads are not drawn and missing ones leave their
  // column without a title.
  for (int i = 0; i < n && i < int(head.size()); ++i)
    sc.placedText({}, cell(inset + i * cw, inset + y, cw, row), TextPlace::BoxCentre,
                  head[std::size_t(i)], body);
  for (const GradientRow& g : GradientRows()) {
    y += row;
    sc.text({toCoord(inset + cw / 2 - 20LL * s), toCoord(inset + y)}, g.label, body);
    // Pump m belongs in column m + 1, as column 0 holds the interval.
    for (std::size_t m = 0; m < g.cells.size(); ++m)
      sc.placedText({}, cell(inset + 10LL * s + std::int64_t(m + 1) * cw, inset + y, cw, row),
                    TextPlace::BoxCentre, g.cells[m], body);
  }
}

}  // namespace kv
