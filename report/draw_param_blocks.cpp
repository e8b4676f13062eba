/*
 * Stores and paints three blocks of labelled text, each backed by one fixed record. Reading and
 * writing begin with the common object record, because its placeholder flag decides whether the
 * block's own record follows. Painting turns a record into a list of positioned texts and, for a
 * placeholder, stops after the labels. The two parameter blocks format their values into two
 * columns and share one layout routine; the summary lays out its own label and wrapped text.
 */
#include "report/draw_param_blocks.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "report/texts.h"
#include "plat/core/format.h"
#include "report/report_pages.h"
#include "report/table_layout.h"

namespace kv {

namespace {

// A float printed as a whole number: truncated, saturated at the int range, NaN as 0.
int truncated(float v) {
  if (std::isnan(v)) return 0;
  // The limits are tested before the cast because converting an out-of-range float to int is
  // undefined. The constant rounds to 2^31 as a float, so the largest value that reaches the cast
  // is 2147483520.
  if (v >= 2147483647.0f) return INT32_MAX;
  if (v <= -2147483648.0f) return INT32_MIN;
  return int(v);
}

// The block layout of the integration and quantitation parameters: a title, two columns of
// labels and their values beside them.
PaintList paintParameters(const CDrawObj& obj, plat::TextId titleId,
                          const plat::TextId (&labelIds)[2],
                          const std::vector<plat::gbk> (&values)[2]) {
  PaintList out;
  out.fillWhite = true;
  const RptRect r = obj.GetPosition().normalized();
  // Positions are computed in 64 bits, so that scaled offsets cannot overflow an int before
  // toCoord.
  const long long s = obj.fontScale();
  table::addTitle(out, r, int(s), table::label(titleId));
  // For a width of 710 at scale 1, c is 350: labels start 10 and 360 units from the left edge,
  // values at 110 and 450, or at 170 and 510 with the wider English labels.
  const long long c = (r.width() - 10 * s) / 2;
  const long long row = table::kRowHeight * s;
  for (int g = 0; g < 2; ++g) {
    const long long x = r.left + 10 * s + g * c;
    long long y = r.top + table::kTitleHeight * s;
    // One label text holds a whole column, split into fields. The nth value is painted beside the
    // nth field, so the callers' value order must follow the label text.
    for (const plat::gbk& f : table::fields(table::label(labelIds[g]))) {
      if (y > r.bottom) break;
      out.text({toCoord(x), toCoord(y), r.right, toCoord(y + row)}, f + ":", TextPlacement::Point);
      y += row;
    }
  }
  if (obj.placeholder() != 0) return out;
  const bool english = IsEnglishLabels();
  const long long valueX[2] = {r.left + (english ? 170 : 110) * s,
                               r.left + c + (english ? 160 : 100) * s};
  for (int g = 0; g < 2; ++g) {
    long long y = r.top + table::kTitleHeight * s;
    for (const plat::gbk& v : values[g]) {
      out.text({toCoord(valueX[g]), toCoord(y), r.right, toCoord(y + row)}, v,
               TextPlacement::Point);
      y += row;
    }
  }
  return out;
}

}  // namespace

// --- Experiment summary ------------------------------------------------------------------------

void CDrawExpIntr::serialize(plat::ArchiveWriter& ar) const {
  // The base record goes first, since the reader needs its placeholder flag to know whether the
  // text follows. The whole fixed array is written, whatever the length of the summary.
  CDrawObj::serialize(ar);
  if (placeholder() == 0) ar.bytes(record_.text, sizeof record_.text);
}

void CDrawExpIntr::serialize(plat::ArchiveReader& ar) {
  CDrawObj::serialize(ar);
  if (placeholder() == 0) ar.bytes(record_.text, sizeof record_.text);
}

void CDrawExpIntr::SetRecord(const ExpIntrRecord* record) {
  // A null record leaves the present one unchanged.
  if (record) record_ = *record;
}

plat::gbk CDrawExpIntr::summary() const { return plat::getField(record_.text); }

void CDrawExpIntr::setSummary(std::string_view text) {
  const plat::gbk cut = plat::cutGbk(text, kEditedBytes);
  // Clearing the array first removes the tail of a longer earlier summary and leaves zeros after
  // the new one. kEditedBytes must stay below the array size for a terminator to remain.
  std::memset(record_.text, 0, sizeof record_.text);
  std::memcpy(record_.text, cut.data(), cut.size());
  InvalidateViews();
  setModified();
}

void CDrawExpIntr::OnOpen(RptViewLink* view) {
  if (!view) return;
  plat::gbk text = summary();
  // The dialog works on a copy, so cancelling changes nothing and does not mark the report
  // modified.
  if (view->EditExperimentText(text)) setSummary(text);
}

PaintList CDrawExpIntr::paint() const {
  PaintList out;
  out.fillWhite = true;
  const RptRect r = GetPosition().normalized();
  const long long s = fontScale();
  out.text({toCoord(r.left + 10 * s), r.top, r.right, toCoord(r.top + table::kRowHeight * s)},
           table::label(txt::report::summaryLabel), TextPlacement::Point);
  // The text begins 100 units right of the label, wraps 10 units short of the right edge and may
  // use the block's full height.
  if (placeholder() == 0)
    out.text({toCoord(r.left + 110 * s), r.top, toCoord(r.right - 10 * s), r.bottom}, summary(),
             TextPlacement::Wrapped);
  return out;
}

// --- Integration parameters --------------------------------------------------------------------

void CDrawJFInfo::serialize(plat::ArchiveWriter& ar) const {
  CDrawObj::serialize(ar);
  // The test is the reverse of the one in the other two blocks. The reader must use the same test,
  // or it would take 36 bytes belonging to whatever comes next in the archive, or leave them
  // unread.
  if (placeholder() == 0) return;
  for (float v : {record_.slope, record_.drift, record_.minWidth, record_.minArea,
                  record_.minHeight, record_.lockTime, record_.stopTime, record_.varParamTime})
    ar.f32(v);
  ar.i32(record_.useHandEvents);
}

void CDrawJFInfo::serialize(plat::ArchiveReader& ar) {
  CDrawObj::serialize(ar);
  // The flag was just read by the base call. For a built report record_ is not touched, so paint
  // then formats whatever it already held.
  if (placeholder() == 0) return;
  for (float* v : {&record_.slope, &record_.drift, &record_.minWidth, &record_.minArea,
                   &record_.minHeight, &record_.lockTime, &record_.stopTime, &record_.varParamTime})
    *v = ar.f32();
  record_.useHandEvents = ar.i32();
}

void CDrawJFInfo::SetRecord(const JFInfoRecord* record) {
  if (record) record_ = *record;
}

PaintList CDrawJFInfo::paint() const {
  const JFInfoRecord& j = record_;
  // Slope, minimum height and minimum area lose their fraction rather than being rounded: 99.9
  // prints as 99.
  const std::vector<plat::gbk> values[2] = {
      {plat::fmt("%.2f", j.lockTime), plat::fmt("%.2f", j.varParamTime),
       plat::fmt("%d", truncated(j.slope)), plat::fmt("%d", truncated(j.minHeight)),
       table::label(j.useHandEvents != 0 ? txt::report::yes : txt::report::no)},
      {plat::fmt("%.2f", j.stopTime), plat::fmt("%.2f", j.drift), plat::fmt("%.1f", j.minWidth),
       plat::fmt("%d", truncated(j.minArea))}};
  return paintParameters(*this, txt::report::integrationParameters,
                         {txt::report::integrationLabels, txt::report::integrationMoreLabels},
                         values);
}

// --- Quantitation parameters -------------------------------------------------------------------

void CDrawDLInfo::serialize(plat::ArchiveWriter& ar) const {
  CDrawObj::serialize(ar);
  if (placeholder() != 0) return;
  // This field order is the archive layout and must match the reader's. The name is stored as its
  // full fixed array.
  ar.f32(record_.sampleAmount);
  ar.f32(record_.istdAmount);
  ar.i32(record_.quantBasis);
  ar.i32(record_.quantMethod);
  ar.i32(record_.concUnit);
  ar.bytes(record_.adjustName, sizeof record_.adjustName);
}

void CDrawDLInfo::serialize(plat::ArchiveReader& ar) {
  CDrawObj::serialize(ar);
  if (placeholder() != 0) return;
  record_.sampleAmount = ar.f32();
  record_.istdAmount = ar.f32();
  record_.quantBasis = ar.i32();
  record_.quantMethod = ar.i32();
  record_.concUnit = ar.i32();
  ar.bytes(record_.adjustName, sizeof record_.adjustName);
}

void CDrawDLInfo::SetRecord(const DLInfoRecord* record) {
  if (record) record_ = *record;
}

PaintList CDrawDLInfo::paint() const {
  const DLInfoRecord& d = record_;
  // The quantitation method and concentration unit are stored but not painted.
  const std::vector<plat::gbk> values[2] = {
      {plat::fmt("%.2f", d.sampleAmount),
       table::label(d.quantBasis != 0 ? txt::report::height : txt::report::area)},
      {plat::fmt("%.2f", d.istdAmount), plat::getField(d.adjustName)}};
  return paintParameters(*this, txt::report::quantParameters,
                         {txt::report::quantLabels, txt::report::quantMoreLabels}, values);
}

}  // namespace kv
