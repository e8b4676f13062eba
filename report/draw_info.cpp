/*
 * Stores a sample record and lays it out as a title, a double rule and two columns of labels and
 * values. Labels and Values each build one column as a list of rows, and BuildScene draws both
 * lists at the same heights, so row r of one must belong to row r of the other. Two row orders
 * exist, and the reader picks one from the stored path. Rows that are switched off become empty
 * texts and keep their place.
 */
#include "report/draw_info.h"

#include "data/texts.h"
#include "report/texts.h"
#include "plat/core/format.h"
#include "report/report_pages.h"
#include "report/report_records.h"

namespace kv {

namespace {
// Indexed by column, 0 for the left and 1 for the right.
constexpr plat::TextId kNewLabels[2] = {txt::report::sampleInfoLabels,
                                        txt::report::sampleInfoMoreLabels};
constexpr plat::TextId kOldLabels[2] = {txt::report::oldSampleInfoLabels,
                                        txt::report::oldSampleInfoMoreLabels};
}  // namespace

// The number may come straight from a stored record, so it is checked before it indexes the names.
plat::gbk quantMethodLabel(std::int32_t method) {
  if (method < 0 || method > 4) return {};
  return reportLabel(txt::data::quantMethodNames[method]);
}

void CDrawInfo::SetData(const SampleInfoRecord& record, std::int32_t options) {
  m_sampleInfo = record;
  m_infoOptions = options;
}

void CDrawInfo::serialize(plat::ArchiveReader& ar) {
  CDrawObj::serialize(ar);
  if (placeholder() != 0) return;
  ReadSampleInfo(ar, m_sampleInfo);
  m_infoOptions = ar.bytesLeft() >= 4 ? ar.i32() : 0;
  // Reports whose path was cut before the file name use the labels without the path row.
  const plat::gbk name = plat::getField(m_sampleInfo.fileName);
  // The layout is not stored but inferred: a path that still contains the file name, such as
  // "D:\data\run1.dat" with "run1.dat", selects the new labels, a path cut before the name the old
  // ones. SetData and the dialog leave the choice as it is.
  m_bNewLayout = plat::findGbk(plat::getField(m_sampleInfo.filePath), name) != std::string::npos;
}

void CDrawInfo::serialize(plat::ArchiveWriter& ar) const {
  CDrawObj::serialize(ar);
  if (placeholder() != 0) return;
  WriteSampleInfo(ar, m_sampleInfo);
  ar.i32(m_infoOptions);
}

void CDrawInfo::OnOpen(RptViewLink* view) {
  if (!view) return;
  // The dialog works on a copy, so a cancelled edit leaves the record and the modified state
  // untouched.
  SampleInfoRecord edited = m_sampleInfo;
  if (!view->EditSampleInfo(edited)) return;
  m_sampleInfo = edited;
  InvalidateViews();
  setModified();
}

// The column is used as an index unchecked and must be 0 or 1. Hidden labels are cleared, not
// erased, because erasing one would move the rows below it away from their values.
std::vector<plat::gbk> CDrawInfo::Labels(int column) const {
  std::vector<plat::gbk> out = reportLabels(newLayout() ? kNewLabels[column] : kOldLabels[column]);
  for (plat::gbk& l : out)
    if (!l.empty()) l += ':';
  if (column == 1) {
    // The batch row belongs to the new layout; the old one has the experimenter there.
    if (out.size() > 0 && newLayout() && !ShowBatch()) out[0].clear();
    // Slope and width are rows 3 and 4 in both layouts.
    for (std::size_t r : {3u, 4u})
      if (out.size() > r && !ShowSlopeWidth()) out[r].clear();
  }
  return out;
}

// The order must match Labels for the same column and layout. The path is the last row on the left
// in the new layout and the third row on the right in the old one.
std::vector<plat::gbk> CDrawInfo::Values(int column) const {
  const SampleInfoRecord& r = m_sampleInfo;
  if (column == 0) {
    const plat::SysTime& t = r.sampleTime;
    return {plat::getField(r.sampleName),
            plat::getField(r.laboratory),
            quantMethodLabel(r.quantMethod),
            plat::fmt("%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                      t.second),
            plat::fmt("%.2f", r.runMinutes),
            newLayout() ? plat::getField(r.filePath) : plat::gbk()};
  }
  const plat::gbk slope = ShowSlopeWidth() ? plat::fmt("%.1f", r.slope) : plat::gbk();
  const plat::gbk width = ShowSlopeWidth() ? plat::fmt("%.1f", r.peakWidth) : plat::gbk();
  if (!newLayout())
    // The old labels: experimenter, submitter, path, slope, width.
    return {plat::getField(r.experimenter), plat::getField(r.submitter), plat::getField(r.filePath),
            slope, width};
  return {ShowBatch() ? plat::getField(r.batchNo) : plat::gbk(), plat::getField(r.experimenter),
          plat::getField(r.submitter), slope, width};
}

Scene CDrawInfo::BuildScene() const {
  // Scene coordinates start at the block's own corner; a scale below 1 would collapse the
  // distances computed from it.
  const int s = std::max(1, fontScale());
  const RptRect n = position_.normalized();
  Scene sc;
  sc.width = n.width();
  sc.height = n.height();
  sc.clip = false;  // long values may run past the block, as they always have
  sc.fill({0, 0, sc.width, sc.height}, 0xFFFFFF);
  const SceneFont title{(largeFontSize() + 4) * s, 0, true, {}};
  sc.placedText({sc.width / 2, 10 * s}, {}, TextPlace::TopCentre,
                placeholder() != 0 ? reportLabel(txt::report::sampleInfo)
                                   : plat::getField(m_sampleInfo.sampleName),
                title);
  // The double rule: one pixel on screen, five times the line width in the export.
  const ScenePen rule = hasPen() ? scenePenOf(pen().style, pen().widthX * (s / 2), pen().color)
                                 : ScenePen{ScenePenStyle::None, 0, 0};
  sc.line({5 * s, 40 * s}, {sc.width - 5 * s, 40 * s}, rule);
  sc.line({5 * s, 42 * s}, {sc.width - 5 * s, 42 * s}, rule);

  const SceneFont body{fontSize() * s, 0, false, {}};
  const int w2 = (sc.width - 10 * s) / 2;
  for (int c = 0; c < 2; ++c) {
    const std::vector<plat::gbk> labels = Labels(c);
    for (std::size_t r = 0; r < labels.size(); ++r) {
      const int y = 50 * s + static_cast<int>(r) * 20 * s;
      // With scale 1 and a height of 120, rows 0 to 3 start at 50, 70, 90 and 110; row 4 would
      // start at 130 and is dropped.
      if (y > sc.height) break;
      if (!labels[r].empty()) sc.text({10 * s + c * w2, y}, labels[r], body);
    }
  }
  // A placeholder ends here, with its labels but no values.
  if (placeholder() != 0) return sc;
  const bool english = IsEnglishLabels();
  // The values start 20 units further right beside English labels.
  const int x[2] = {(english ? 130 : 110) * s, w2 + (english ? 120 : 100) * s};
  for (int c = 0; c < 2; ++c) {
    const std::vector<plat::gbk> values = Values(c);
    for (std::size_t r = 0; r < values.size(); ++r) {
      // A row below the block is left out whole, as its label is: never a value without it.
      const int y = 50 * s + static_cast<int>(r) * 20 * s;
      if (y > sc.height) break;
      if (!values[r].empty()) sc.text({x[c], y}, values[r], body);
    }
  }
  return sc;
}

}  // namespace kv
