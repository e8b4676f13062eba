/*
 * Holds the result rows of one report table, stores them, and paints them either as a run of rows
 * or spread over pages. The setters or the archive reader fill peaks_ and groups_; rebuildShown
 * then filters the peaks into shown_, and countShownColumns derives the number that the table's
 * width is divided by. Both results are cached, so a changed filter or mask takes effect once they
 * are rebuilt. Painting works from these caches and asks peakCell and groupCell for the texts. Set
 * the row options and the scan mode before the result lists, since the filter depends on both.
 */
#include "report/draw_ar.h"

#include <algorithm>
#include <bit>

#include "results/texts.h"
#include "report/texts.h"
#include "data/float_math.h"
#include "data/units.h"
#include "plat/core/format.h"
#include "report/report_doc.h"
#include "report/report_records.h"

namespace kv {

namespace {

// A column mask of 0 read from a file shows the name, time, height, area and amount.
constexpr std::int16_t kStoredMaskZero = 91;
// Columns a mask can show: the peak number and one per mask bit 0..8.
constexpr int kMaskColumns = 10;
// Also the upper bound for a scan's column count that comes from a file, see countShownColumns.
constexpr int kScanColumns = 3;

// The thousandths of the signal units the unit line can name instead of "uV".
constexpr std::string_view kThousandths[] = {"", "fA", "uAU", "pA", "nA"};

plat::gbk f1(float v) { return plat::fmt("%.1f", v); }
plat::gbk f3(float v) { return plat::fmt("%.3f", v); }
plat::gbk f4(float v) { return plat::fmt("%.4f", v); }
plat::gbk f1(double v) { return plat::fmt("%.1f", v); }
plat::gbk f4(double v) { return plat::fmt("%.4f", v); }

// An amount of -1 marks a row without one: its cell stays blank and addTotals leaves it out of the
// sum.
bool hasAmount(const PeakResult& p) { return !FloatEqual(p.fContent, -1.0f); }

// Cells that peak and group rows share (height and beyond).
plat::gbk sharedCell(const PeakResult& p, int column) {
  // Column k belongs to mask bit k - 1. The callers handle the number, time and half width (0, 2,
  // 3); column 9 has no case and stays blank. Heights and areas are scaled for print: a stored
  // height of 0.5 gives 500.0, an area of 0.01 gives 600.0.
  switch (column) {
    case 1:
      return plat::getField(p.szName);
    case 4:
      return f1(p.fHeight * 1000.0f);
    case 5:
      return f1(p.fArea * 60000.0f);
    case 6:
      return f4(p.fAreaPct);
    case 7:
      return hasAmount(p) ? f4(p.fContent) : plat::gbk();
    case 8:
      return plat::getField(p.szType);
    default:
      return {};
  }
}

}  // namespace

// --- Data --------------------------------------------------------------------------------------

void CDrawAR::SetResultLists(const std::vector<PeakResult>& peaks,
                             const std::vector<PeakResult>& groups) {
  // peaks_ keeps the unnamed peaks too, because the archive stores the full list; the filter acts
  // on the copy in shown_.
  peaks_ = peaks;
  groups_ = groups;
  rebuildShown();
  pages_.rowsOnFirstPage = std::int32_t(shown_.size());
}

// No setter turns the scan form off again. shown_ is not rebuilt here, although a scan ignores the
// named-only filter, so this call belongs before SetResultLists.
void CDrawAR::SetScanMode(int samplePeriodMs, float scanEnd, float scanStep) {
  scanMode_ = 1;
  columnCount_ = kScanColumns;
  samplePeriod_ = samplePeriodMs;
  scanEnd_ = scanEnd;
  scanStep_ = scanStep;
  countShownColumns();  // the columns chosen before no longer apply
}

// The unit index matters for the amount column's unit text only; the mask decides the columns of
// the normal form and is ignored by a scan.
void CDrawAR::SetColumns(int concUnit, std::int16_t columnMask) {
  concUnit_ = concUnit;
  columnMask_ = columnMask;
  countShownColumns();
}

// Both options are reduced to 0 or 1 because they are stored as single bytes, where a value such
// as 256 would turn into 0. The named-only filter acts at the next rebuildShown; the group option
// is read when the totals are painted.
void CDrawAR::SetRowOptions(int namedOnly, int groupsInTotal) {
  namedOnly_ = namedOnly != 0 ? 1 : 0;
  groupsInTotal_ = groupsInTotal != 0 ? 1 : 0;
}

// The codes index kThousandths. An unlisted unit keeps the code set before instead of resetting
// it; the initial 0 leaves "uV" in place.
void CDrawAR::SetSignalUnit(std::string_view unit) {
  if (unit == "pA") signalUnit_ = 1;
  if (unit == "mAU") signalUnit_ = 2;
  if (unit == "nA") signalUnit_ = 3;
  if (unit == "uA") signalUnit_ = 4;
}

// Rows are numbered by their place in shown_, so peaks "A", unnamed and "B" with the named-only
// option become rows 1 and 2.
void CDrawAR::rebuildShown() {
  shown_.clear();
  for (const PeakResult& p : peaks_)
    if (namedOnly_ == 0 || scanMode_ != 0 || p.szName[0] != 0) shown_.push_back(p);
}

// A scan's count may come from a file, so it is held to 1..3; the column width is a division by
// it.
void CDrawAR::countShownColumns() {
  if (scanMode_ != 0) {
    shownColumns_ = std::int16_t(std::clamp<int>(columnCount_, 1, kScanColumns));
    return;
  }
  // The peak number has no bit and adds the 1. Mask 91 has bits 0, 1, 3, 4 and 6 set, which gives
  // 6 columns. Bits above 8 have no column and are dropped, or the columns would come out too
  // narrow.
  shownColumns_ = std::int16_t(1 + std::popcount(std::uint16_t(columnMask_) & 0x1FFu));
}

// Must agree with countShownColumns: a column shown here but not counted there would run past the
// frame.
bool CDrawAR::columnShown(int column) const {
  if (scanMode_ != 0) return column < shownColumns_;
  return column == 0 || (column < kMaskColumns && (columnMask_ >> (column - 1) & 1) != 0);
}

// --- Archive -----------------------------------------------------------------------------------

void CDrawAR::serialize(plat::ArchiveWriter& ar) const {
  // Order and width of the fields have to match the reader below. A placeholder ends after the
  // common record.
  CDrawObj::serialize(ar);
  if (placeholder() != 0) return;
  writePageFields(ar);
  ar.u16(std::uint16_t(columnCount_));
  ar.u16(std::uint16_t(columnMask_));
  ar.i32(scanMode_);
  ar.i32(samplePeriod_);
  ar.f32(scanEnd_);
  ar.f32(scanStep_);
  ar.i32(pages_.firstPage);
  ar.i32(signalUnit_);
  ar.u8(quantMethod_);
  ar.u8(groupListPresent_);
  ar.u8(namedOnly_);
  ar.u8(groupsInTotal_);
  ar.i32(concUnit_);
  // The unfiltered list is written; shown_ is not stored, as the reader derives it again from
  // namedOnly_.
  ar.i32(std::int32_t(peaks_.size()));
  for (const PeakResult& p : peaks_) WritePeakResult(ar, p);
  // A record that says it has no group list must end here, or its reader would take the group
  // count for the next object.
  if (groupListPresent_ == 0) return;
  ar.i32(std::int32_t(groups_.size()));
  for (const PeakResult& g : groups_) WritePeakResult(ar, g);
}

void CDrawAR::serialize(plat::ArchiveReader& ar) {
  CDrawObj::serialize(ar);
  if (placeholder() != 0) return;
  readPageFields(ar);
  columnCount_ = std::int16_t(ar.u16());
  columnMask_ = std::int16_t(ar.u16());
  scanMode_ = ar.i32();
  samplePeriod_ = ar.i32();
  scanEnd_ = ar.f32();
  scanStep_ = ar.f32();
  pages_.firstPage = ar.i32();
  signalUnit_ = ar.i32();
  quantMethod_ = ar.u8();
  groupListPresent_ = ar.u8();
  namedOnly_ = ar.u8();
  groupsInTotal_ = ar.u8();
  concUnit_ = ar.i32();
  peaks_.assign(std::size_t(table::readRowCount(ar, kPeakResultForm)), PeakResult{});
  for (PeakResult& p : peaks_) ReadPeakResult(ar, p);
  // An object that is read into again must not keep its former groups when the record has none.
  groups_.clear();
  if (groupListPresent_ != 0) {
    groups_.assign(std::size_t(table::readRowCount(ar, kPeakResultForm)), PeakResult{});
    for (PeakResult& g : groups_) ReadPeakResult(ar, g);
  }
  // The derived state comes last: the filter needs the scan mode, the named-only flag and the
  // peaks, and the count needs the mask after its zero has been replaced.
  rebuildShown();
  if (columnMask_ == 0) columnMask_ = kStoredMaskZero;
  countShownColumns();
}

// --- Texts -------------------------------------------------------------------------------------

plat::gbk CDrawAR::peakCell(int i, int column) const {
  // i counts the shown peaks, not the stored ones; a row outside the list gives an empty text.
  if (i < 0 || i >= int(shown_.size())) return {};
  const PeakResult& p = shown_[std::size_t(i)];
  if (column == 0) return plat::fmt("%d", i + 1);
  if (scanMode_ != 0) {
    if (column == 2) return f1(p.fHeight);
    if (column != 1 || samplePeriod_ <= 0) return {};  // no sampling period, no wavelength
    // The period is in milliseconds, so this is period / 60000. With 50 ms, a retention time of
    // 0.1 min is sample 120; from a scan end of 700 with step 1 the wavelength is 700 - 120 = 580.
    // Steps below 1 print two decimals, since whole numbers could not tell neighbouring samples
    // apart.
    const double minutesPerSample = samplePeriod_ * 0.1 / 6000.0;
    const float wave = float(scanEnd_ - (double(p.fRetTime) / minutesPerSample) * scanStep_);
    if (scanStep_ >= 1.0f) return plat::fmt("%d", RoundToInt(wave));
    return plat::fmt("%.2f", wave);
  }
  if (column == 2) return f3(p.fRetTime);
  if (column == 3) return f3(p.fHalfWidth);
  return sharedCell(p, column);
}

plat::gbk CDrawAR::groupCell(int j, int column) const {
  if (j < 0 || j >= int(groups_.size())) return {};
  // Group numbers continue after the shown peaks: with three of them, the first group is row 4.
  if (column == 0) return plat::fmt("%d", int(shown_.size()) + j + 1);
  if (column == 2 || column == 3) return {};
  return sharedCell(groups_[std::size_t(j)], column);
}

std::vector<plat::gbk> CDrawAR::headerFields() const {
  return table::fields(
      table::label(scanMode_ != 0 ? txt::results::scanColumns : txt::report::resultColumns));
}

std::vector<plat::gbk> CDrawAR::unitFields() const {
  plat::gbk line = table::text(txt::report::resultUnits);
  // The code may come from a file, so it is checked before it indexes the table; 0 and unknown
  // codes keep "uV".
  if (signalUnit_ >= 1 && signalUnit_ <= 4) {
    const std::string_view unit = kThousandths[signalUnit_];
    for (std::size_t from = 0;;) {
      const std::size_t at = plat::findGbk(std::string_view(line).substr(from), "uV");
      if (at == plat::gbk::npos) break;
      line.replace(from + at, 2, unit);
      // The search resumes behind the inserted unit. The position found is relative to from, and
      // the line may change length: "uAU" is one byte longer than "uV".
      from += at + unit.size();
    }
  }
  std::vector<plat::gbk> out = table::fields(line);
  // The amount column is recognised by its exact default text. Methods 0 and 1 report a
  // percentage, the others the chosen concentration unit.
  for (plat::gbk& f : out) {
    if (f != "[ug/L]") continue;
    f = quantMethod_ <= 1 ? plat::gbk("[%]") : plat::fmt("[%s]", ConcUnitName(concUnit_));
  }
  return out;
}

// --- Painting ----------------------------------------------------------------------------------

long long CDrawAR::frameRight() const {
  const RptRect r = position_.normalized();
  // The frame ends with the last whole column, not at the block's edge: a width of 1000 with 6
  // columns gives 166 each, so the right line is at left + 996. columns() and addTotals use the
  // same division and have to stay in step with it.
  return shownColumns_ > 0 ? r.left + 1LL * shownColumns_ * (r.width() / shownColumns_) : r.left;
}

// Packs the shown columns side by side without gaps. Each keeps its original index k, by which the
// header and cell texts are looked up: mask 91 gives k = 0, 1, 2, 4, 5, 7 in slots 0 to 5.
std::vector<table::Column> CDrawAR::columns() const {
  const RptRect r = position_.normalized();
  const long long w = shownColumns_ > 0 ? r.width() / shownColumns_ : 0;
  std::vector<table::Column> out;
  long long x = r.left;
  const int walk = std::min<int>(columnCount_, scanMode_ != 0 ? kScanColumns : kMaskColumns);
  for (int k = 0; k < walk; ++k) {
    if (!columnShown(k)) continue;
    out.push_back({k, x, x + w});
    x += w;
  }
  return out;
}

// A scan has no unit line, yet headerLines_ is 2 in both forms, so its second header row stays
// empty.
void CDrawAR::addHeader(PaintList& out, const std::vector<table::Column>& cols, long long y,
                        int s) const {
  table::addHeader(out, cols, headerFields(), columnCount_, y, s);
  if (scanMode_ == 0)
    table::addHeader(out, cols, unitFields(), columnCount_, y + 1LL * table::kRowHeight * s, s);
}

void CDrawAR::addTotals(PaintList& out, long long y, int s) const {
  double height = 0, area = 0, percent = 0, amount = 0;
  auto add = [&](const PeakResult& p) {
    height += p.fHeight;
    area += p.fArea;
    percent += p.fAreaPct;
    if (hasAmount(p)) amount += p.fContent;
  };
  for (const PeakResult& p : shown_) add(p);
  if (groupsInTotal_ != 0)
    for (const PeakResult& g : groups_) add(g);
  const RptRect r = position_.normalized();
  const long long w = shownColumns_ > 0 ? r.width() / shownColumns_ : 0;
  // Finds the slot just before the height. Column 0 fills slot 0, so counting the shown columns
  // among 1 to 3 gives the last slot before it; with mask 91 that is slot 2 for the label, and the
  // height follows in slot 3. The cells below must stay in column order, as each one moves x on.
  int c = 0;
  for (int k = 1; k <= 3; ++k) c += columnShown(k) ? 1 : 0;
  long long x = r.left + c * w;
  auto cell = [&](plat::gbk t) {
    out.text({toCoord(x), toCoord(y + s), toCoord(x + w), toCoord(y + 21LL * s)}, std::move(t),
             TextPlacement::Cell);
    x += w;
  };
  cell(table::text(txt::results::totalsLabel));
  if (columnShown(4)) cell(f1(height * 1000.0));
  if (columnShown(5)) cell(f1(area * 60000.0));
  if (columnShown(6)) cell(f4(percent));
  if (columnShown(7)) cell(f4(amount));
}

PaintList CDrawAR::paint(int first, int last) const {
  PaintList out;
  out.fillWhite = true;
  // A table that spans pages ignores first and last.
  if (table::isPaged(pages_.pageCount, pages_.pageHeight)) {
    paintPaged(out);
    return out;
  }
  const int s = fontScale();
  const RptRect r = position_.normalized();
  const std::vector<table::Column> cols = columns();
  const long long x2 = frameRight();
  const int P = int(shown_.size());
  const int G = scanMode_ != 0 ? 0 : int(groups_.size());
  // A table without rows gets a frame with room for ten.
  const int total = P + G == 0 ? 10 : P + G;
  const bool whole = first == 0 && last == 0;
  if (whole) last = total;
  // The rows are half-open and counted from 0 over peaks and then groups. With 5 peaks and 3
  // groups, first = 4 and last = 7 paints peak 4 and groups 0 and 1; the totals wait for the part
  // whose last reaches 8.
  const bool totalsInRange = whole || last >= P + G;
  // Only the part that starts with row 0 carries the title, so later parts begin one scaled unit
  // below the block's top.
  const long long T = r.top + 1LL * (first == 0 ? table::kTitleHeight : 1) * s;
  const long long row = 1LL * table::kRowHeight * s;
  const long long h = headerLines_;
  std::vector<long long> ys = {T + s, T + s + h * row, T + s + (h + last - first) * row};
  if (totalsInRange && P + G > 0) ys.push_back(ys.back() + row);
  table::addLinesAbove(out, r.left, x2, ys, r.bottom);
  if (first == 0) table::addTitle(out, r, s, table::label(txt::results::resultSheet));
  addHeader(out, cols, T, s);
  // A placeholder shows the frame, the title and the header without any values.
  if (placeholder() != 0) return out;
  long long y = T + h * row;
  for (int i = std::max(first, 0); i < std::min(last, P); ++i, y += row)
    table::addRow(
        out, cols, [&](int k) { return peakCell(i, k); }, y, s);
  if (P <= last) {
    for (int j = std::max(0, first - P); j < G && P + j < last; ++j, y += row)
      table::addRow(
          out, cols, [&](int k) { return groupCell(j, k); }, y, s);
  }
  if (totalsInRange && scanMode_ == 0 && P > 0) addTotals(out, y, s);
  return out;
}

void CDrawAR::paintPaged(PaintList& out) const {
  const int s = fontScale();
  const RptRect r = position_.normalized();
  const std::vector<table::Column> cols = columns();
  const long long x2 = frameRight();
  const int P = int(shown_.size());
  const int G = scanMode_ != 0 ? 0 : int(groups_.size());
  const int total = P + G == 0 ? 10 : P + G;
  const long long H = pages_.pageHeight;
  const long long row = 1LL * table::kRowHeight * s;
  const long long h = headerLines_;
  const long long top = r.top + 1LL * table::kTitleHeight * s;
  table::addPagedFrame(out, r.left, x2, top, total, pages_.pageCount, pages_.firstPage,
                       pages_.pageHeight, headerLines_, P > 0);
  table::addTitle(out, r, s, table::label(txt::results::resultSheet));
  addHeader(out, cols, top, s);
  if (placeholder() != 0) return;

  // y stands one line below the header's top; the remaining h - 1 header lines are added before
  // the first row and again after each break.
  long long y = top + row;
  long long p = pages_.firstPage;
  bool broken = false;
  // p * H is the lower edge of page p. A row that would cross the margin above it moves to the
  // next page, below that page's margin and a repeated header; broken then tells the loop to step
  // over the rest of the header.
  auto breakIfFull = [&] {
    if (p * H - table::kPageMargin * s >= y + row) return;
    y = p * H + 1LL * table::kPageMargin * s;
    addHeader(out, cols, y, s);
    ++p;
    y += row;
    broken = true;
  };
  // Ten empty slots only for a table without any rows: group rows follow the header directly
  // when no peak is shown, as on a single page.
  const int peakSlots = P > 0 ? P : (G > 0 ? 0 : 10);
  for (int i = 0; i < peakSlots; ++i) {
    breakIfFull();
    if (i == 0 || broken) y += (h - 1) * row;
    broken = false;
    if (i < P)
      table::addRow(
          out, cols, [&](int k) { return peakCell(i, k); }, y, s);
    y += row;
  }
  // The first group adds h - 1 header lines again, which is one row with two header lines.
  // Stepping back first cancels that, so the groups follow the peaks without a gap.
  if (G > 0 && peakSlots > 0) y -= row;
  for (int j = 0; j < G; ++j) {
    breakIfFull();
    if (j == 0 || broken) y += (h - 1) * row;
    broken = false;
    table::addRow(
        out, cols, [&](int k) { return groupCell(j, k); }, y, s);
    y += row;
  }
  if (scanMode_ == 0 && P > 0) addTotals(out, y, s);
}

}  // namespace kv
