#pragma once
// A real run's peak table as another data system reported it, and how the engine's peaks read
// against it: matched rows, area deviations and the baseline marks. The table is tab-separated
// with a header line: rt_min, start_min, end_min, area_uV_s, height_uV, mark (a V in it: the peak
// starts at a drop line in a valley; S, T: a tailing peak and its riders).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "data/engine/peak_process.h"
#include "plat/core/files.h"

namespace kv::test {

struct TableRow {
  double rt = 0, start = 0, end = 0;  // minutes
  double area = 0;                    // uV x s
  double height = 0;                  // uV
  std::string mark;
};

// How much later (min) the table's system places a sample than the file does, for a run sampled
// every periodMs: half a period (it places sample n at n + 0.5 periods).
inline double tableShift(int periodMs) { return 0.5 * periodMs / 60000.0; }

// The rows of a table file; empty when it cannot be read.
inline std::vector<TableRow> readTable(const std::string& path) {
  std::vector<TableRow> rows;
  const std::string text = plat::fs::readFile(path).value_or("");
  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);  // the header
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::vector<std::string> f;
    std::size_t from = 0;
    for (;;) {
      const std::size_t tab = line.find('\t', from);
      f.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
      if (tab == std::string::npos) break;
      from = tab + 1;
    }
    if (f.size() < 5) continue;
    TableRow r;
    r.rt = std::stod(f[0]);
    r.start = std::stod(f[1]);
    r.end = std::stod(f[2]);
    r.area = std::stod(f[3]);
    r.height = std::stod(f[4]);
    r.mark = f.size() > 5 ? f[5] : "";
    rows.push_back(r);
  }
  return rows;
}

// How the engine's peaks read against the table.
struct TableReading {
  int rows = 0, matched = 0;
  double median = 0, p90 = 0;  // of the matched rows' absolute relative area deviations
  // Matched rows whose start agrees: a drop line (a V in the table's mark, a V for the start in the
  // peak's code) or a baseline point.
  int marksAgree = 0;
  std::vector<int> peakOf;        // per row: the matched peak, -1 when none
  std::vector<double> deviation;  // per row: relative area deviation (NaN when unmatched)
};

// A reported peak matches a row when its apex lies within max(0.02 min, a quarter of the row's
// width) of the row's time; each peak matches one row at most, the nearest pairs first. shift is
// added to the engine's times (the other system may place its samples half a period later).
inline TableReading readAgainst(const std::vector<TableRow>& rows, const CPeakProcess& e,
                                double shift) {
  TableReading out;
  out.rows = static_cast<int>(rows.size());
  out.peakOf.assign(rows.size(), -1);
  out.deviation.assign(rows.size(), NAN);
  struct Pair {
    double distance;
    int row, peak;
  };
  std::vector<Pair> pairs;
  const double mps = e.minutesPerSample();
  for (int r = 0; r < out.rows; ++r) {
    const double reach = std::max(0.02, 0.25 * (rows[r].end - rows[r].start));
    for (int k = 0; k < e.peakCount(); ++k) {
      const double t = e.apexIndexOf(e.m_vPeaks[k]) * mps + shift;
      if (std::fabs(t - rows[r].rt) <= reach) pairs.push_back({std::fabs(t - rows[r].rt), r, k});
    }
  }
  std::sort(pairs.begin(), pairs.end(),
            [](const Pair& a, const Pair& b) { return a.distance < b.distance; });
  std::vector<bool> taken(static_cast<std::size_t>(e.peakCount()), false);
  for (const Pair& p : pairs) {
    if (out.peakOf[p.row] >= 0 || taken[p.peak]) continue;
    out.peakOf[p.row] = p.peak;
    taken[p.peak] = true;
  }
  std::vector<double> errors;
  for (int r = 0; r < out.rows; ++r) {
    const int k = out.peakOf[r];
    if (k < 0) continue;
    const PeakResult& p = e.m_vPeaks[k];
    out.deviation[r] = p.fArea * 60000.0 / rows[r].area - 1.0;
    errors.push_back(std::fabs(out.deviation[r]));
    // The table marks a peak whose start is a drop line; the peak's own code names its start
    // first, after the tailing letter where it has one.
    const bool tableV = rows[r].mark.find('V') != std::string::npos;
    const std::string_view code = p.type();
    const std::size_t at = !code.empty() && (code[0] == 'S' || code[0] == 'T') ? 1 : 0;
    const bool ownV = code.size() > at && code[at] == 'V';
    out.marksAgree += tableV == ownV;
  }
  out.matched = static_cast<int>(errors.size());
  std::sort(errors.begin(), errors.end());
  if (!errors.empty()) {
    out.median = errors.size() % 2
                     ? errors[errors.size() / 2]
                     : 0.5 * (errors[errors.size() / 2 - 1] + errors[errors.size() / 2]);
    out.p90 = errors[std::min(errors.size() - 1, errors.size() * 9 / 10)];
  }
  return out;
}

// One line per row (verbose), then the figures.
inline void printReading(const std::vector<TableRow>& rows, const CPeakProcess& e,
                         const TableReading& r, double shift, bool verbose) {
  if (verbose)
    for (std::size_t k = 0; k < rows.size(); ++k) {
      const TableRow& row = rows[k];
      std::printf("  %7.3f %7.3f..%-7.3f %-3s %10.0f", row.rt, row.start, row.end,
                  row.mark.empty() ? "-" : row.mark.c_str(), row.area);
      if (const int j = r.peakOf[k]; j >= 0) {
        const PeakResult& p = e.m_vPeaks[j];
        const double mps = e.minutesPerSample();
        std::printf("   %7.3f..%-7.3f %-4s %10.0f %+8.1f %%\n", p.lStart * mps + shift,
                    p.lEnd * mps + shift, p.szType, p.fArea * 60000.0, 100 * r.deviation[k]);
      } else {
        std::printf("   not matched\n");
      }
    }
  std::printf("%d of %d matched, median %.2f %%, 90th percentile %.2f %%, B/V agree on %d of %d\n",
              r.matched, r.rows, 100 * r.median, 100 * r.p90, r.marksAgree, r.matched);
}

}  // namespace kv::test
