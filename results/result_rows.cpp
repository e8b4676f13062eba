/*
 * Builds the result panel's texts from the peaks and groups held by the analysis result. The
 * result list takes one of two forms: a scan gives number, wavelength and height, while a
 * chromatogram gives nine columns and sums its totals in the same loop that writes the peak rows.
 * Cells without a value stay as empty texts, so that the columns remain aligned.
 */
#include "results/result_rows.h"

#include "data/float_math.h"
#include "results/ana_result.h"
#include "results/texts.h"
#include "plat/core/format.h"
#include "plat/core/strings.h"

namespace kv {

namespace {

// Group 0 is A and 25 is Z; an index outside that range gives '?'.
char groupLetter(int g) { return g >= 0 && g < 26 ? static_cast<char>('A' + g) : '?'; }

ListRow scanRow(const CAnaResult& r, const PeakResult& p, int number) {
  // Milliseconds to minutes, so time divided by this is the sample's position in the scan, which
  // runs down from the start: at 600 ms (0.01 min) a peak at 0.5 min is sample 50, and a start of
  // 400 with step 2 gives 300. A period of 0 can't be divided by, so the start itself is shown.
  const float minutesPerSample = static_cast<float>(r.m_lSamplePeriod) / 60000.0f;
  const float wavelength = minutesPerSample > 0 ? r.scanStartWavelength() -
                                                      (p.fRetTime / minutesPerSample) * r.scanStep()
                                                : r.scanStartWavelength();
  return {plat::fmt("%d", number),
          r.scanStep() >= 1.0f ? plat::fmt("%d", RoundToInt(wavelength))
                               : plat::fmt("%.2f", static_cast<double>(wavelength)),
          plat::fmt("%.1f", static_cast<double>(p.fHeight))};
}

}  // namespace

plat::gbk groupedPeakNumber(int number, int group) {
  return plat::fmt("%d%c", number, groupLetter(group));
}

std::vector<ListRow> resultListRows(const CAnaResult& r, const std::vector<int>& groupOf) {
  std::vector<ListRow> rows;
  const auto& peaks = r.m_vPeaks;
  if (r.m_bScanData) {
    for (std::size_t k = 0; k < peaks.size(); ++k)
      rows.push_back(scanRow(r, peaks[k], static_cast<int>(k) + 1));
    return rows;
  }
  auto d = [](float v) { return static_cast<double>(v); };
  // Raw values are summed and scaled only for the totals row, which can therefore differ in the
  // last digit from the sum of the rounded rows.
  float height = 0, area = 0, percent = 0, content = 0;
  for (std::size_t k = 0; k < peaks.size(); ++k) {
    const PeakResult& p = peaks[k];
    const int number = static_cast<int>(k) + 1;
    const int g = k < groupOf.size() ? groupOf[k] : -1;
    // -1 marks a peak without content: its cell is blank and it stays out of the total, which
    // would otherwise drop by 1 for each.
    const bool noContent = FloatEqual(p.fContent, -1.0f);
    rows.push_back(
        {plat::gbk(p.name()), g >= 0 ? groupedPeakNumber(number, g) : plat::fmt("%d", number),
         plat::fmt("%.3f", d(p.fRetTime)), plat::fmt("%.3f", d(p.fHalfWidth)),
         plat::fmt("%.1f", d(p.fHeight * 1000.0f)), plat::fmt("%.1f", d(p.fArea * 60000.0f)),
         plat::fmt("%.4f", d(p.fAreaPct)),
         noContent ? plat::gbk() : plat::fmt("%.4f", d(p.fContent)), plat::gbk(p.type())});
    // Single precision, as the totals always were.
    height += p.fHeight;
    area += p.fArea;
    percent += p.fAreaPct;
    if (!noContent) content += p.fContent;
  }
  // Group rows don't enter the totals, which were summed over the peaks above.
  for (std::size_t g = 0; g < r.m_vGroupPeaks.size(); ++g) {
    const PeakResult& p = r.m_vGroupPeaks[g];
    rows.push_back({plat::gbk(p.name()),
                    plat::fmt("%c", groupLetter(static_cast<int>(g))),
                    {},
                    {},
                    plat::fmt("%.1f", d(p.fHeight * 1000.0f)),
                    plat::fmt("%.1f", d(p.fArea * 60000.0f)),
                    plat::fmt("%.4f", d(p.fAreaPct)),
                    plat::fmt("%.4f", d(p.fContent)),
                    {}});
  }
  if (!peaks.empty()) {
    rows.push_back({{},
                    {},
                    {},
                    plat::utf8ToGbk(plat::text(txt::results::totalsLabel)),
                    plat::fmt("%.1f", d(height * 1000.0f)),
                    plat::fmt("%.1f", d(area * 60000.0f)),
                    plat::fmt("%.4f", d(percent)),
                    plat::fmt("%.4f", d(content)),
                    {}});
  }
  return rows;
}

std::vector<ListRow> evaluationRows(const CAnaResult& r) {
  std::vector<ListRow> rows;
  if (r.m_bScanData) return rows;
  auto d = [](float v) { return static_cast<double>(v); };
  for (std::size_t k = 0; k < r.m_vPeaks.size(); ++k) {
    const PeakResult& p = r.m_vPeaks[k];
    rows.push_back({plat::fmt("%d", static_cast<int>(k) + 1), plat::gbk(p.name()),
                    plat::fmt("%.3f", d(p.fRetTime)), plat::fmt("%.3f", d(p.fHalfWidth)),
                    plat::fmt("%d", p.lPlates), plat::fmt("%.3f", d(p.fResolution)),
                    plat::fmt("%.3f", d(p.fTailing))});
  }
  return rows;
}

}  // namespace kv
