/*
 * Translates actions on list rows into calls on the overlay model, while holding one colour per
 * list position, so that a colour belongs to the place and not to the file. Row changes copy the
 * curve's descriptor, alter the copy and send it back through apply, with recompute 1 for check
 * marks and offsets and 0 for colours. After the model's curves change from outside, refresh must
 * run so that the position colours match again.
 */
#include "display/overlay_file_list.h"

#include <cmath>
#include <cstdlib>

#include "plat/core/files.h"

namespace kv {

COLORREF OverlayFileList::colourAt(int position) const {
  // Positions outside the colour table fall back to the curve's own colour, or to 0 when there is
  // no such curve.
  if (position < 0 || position >= kMaxOverlayCurves)
    return valid(position) ? info(position).crColor : 0;
  return colours_[static_cast<std::size_t>(position)];
}

std::array<std::string, 5> OverlayFileList::cells(int row) const {
  if (!valid(row)) return {};
  return fileListCells(info(row), row + 1);
}

bool OverlayFileList::isShown(int row) const { return valid(row) && info(row).bShow != 0; }

OverlayFileList::AddOutcome OverlayFileList::addFiles(const std::vector<std::string>& paths) {
  AddOutcome out;
  for (const std::string& path : paths) {
    if (isFull()) break;  // of a larger choice only the files that fit are added
    plat::SysTime injected;
    // A file without a readable creation time is still offered to the model, with a default
    // SysTime.
    if (const std::optional<std::time_t> t = plat::fs::creationTime(path))
      injected = plat::SysTime::fromTimeT(*t);
    // rowCount() is read again for each file, so a refused file does not use up a position's
    // colour.
    const AddCurveResult r = d_.AddMultiCurve(path, colourAt(rowCount()), injected, 0, 0, 1);
    if (r == AddCurveResult::Added)
      ++out.added;
    else
      out.refused.emplace_back(path, r);
  }
  return out;
}

void OverlayFileList::apply(int row, const CurveInfo& c, int recompute) {
  d_.SetCurveParams(row, c.file(), c.crColor, c.fXOffset, c.fYOffset, c.bShow, recompute);
}

bool OverlayFileList::removeRow(int row) {
  if (!valid(row)) return false;
  d_.RemoveCurve(row, info(row).file());
  // Rows above the removed one keep their positions. After removing row 1 of four, the former rows
  // 2 and 3 are now 1 and 2 and take those colours.
  for (int k = row; k < rowCount(); ++k) {
    CurveInfo c = info(k);
    c.crColor = colourAt(k);
    apply(k, c, 0);
  }
  return true;
}

bool OverlayFileList::clear() {
  d_.ClearCurves();
  return true;
}

bool OverlayFileList::setColour(int position, COLORREF c) {
  if (position < 0 || position >= kMaxOverlayCurves ||
      colours_[static_cast<std::size_t>(position)] == c)
    return false;
  colours_[static_cast<std::size_t>(position)] = c;
  if (valid(position)) {
    CurveInfo ci = info(position);
    ci.crColor = c;
    apply(position, ci, 0);
  }
  return true;
}

bool OverlayFileList::edit(int row, const std::function<void(CurveInfo&)>& change) {
  if (!valid(row)) return false;
  CurveInfo c = info(row);
  change(c);
  // Only these three fields count as a change; a callback that altered something else alone would
  // have its work dropped.
  if (c.bShow == info(row).bShow && c.fXOffset == info(row).fXOffset &&
      c.fYOffset == info(row).fYOffset)
    return false;
  apply(row, c, 1);
  return true;
}

bool OverlayFileList::setShown(int row, bool shown) {
  return edit(row, [&](CurveInfo& c) { c.bShow = shown ? 1 : 0; });
}

bool OverlayFileList::setXOffset(int row, float seconds) {
  return edit(row, [&](CurveInfo& c) { c.fXOffset = seconds; });
}

bool OverlayFileList::setYOffset(int row, float value) {
  return edit(row, [&](CurveInfo& c) { c.fYOffset = value; });
}

float OverlayFileList::parseOffset(std::string_view text) {
  const std::string s(text);
  // strtod needs a terminated string, hence the copy. "12.5s" reads as 12.5, text without a
  // leading number as 0, and "1e999" overflows to infinity and becomes 0.
  const double v = std::strtod(s.c_str(), nullptr);
  return std::isfinite(v) ? static_cast<float>(v) : 0.0f;
}

bool OverlayFileList::acceptsOffsetKey(char c) {
  return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '\b';
}

bool OverlayFileList::toggleRtUseXOffset() {
  const bool on = !d_.m_bRtUseXOffset;
  // The other option goes off before this one comes on, so the model never holds both. The peak
  // number is passed along unchanged and is still there when the alignment is switched on again.
  if (on && d_.m_bAutoOffset) d_.SetAutoOffset(0, d_.m_nAutoPeakNo);
  d_.SetRtUseXOffset(on ? 1 : 0);
  return true;
}

bool OverlayFileList::toggleAutoOffset() {
  const bool on = !d_.m_bAutoOffset;
  if (on && d_.m_bRtUseXOffset) d_.SetRtUseXOffset(0);
  d_.SetAutoOffset(on ? 1 : 0, d_.m_nAutoPeakNo);
  return true;
}

bool OverlayFileList::setPeakNo(int k) {
  if (k == d_.m_nAutoPeakNo) return false;
  d_.SetAutoOffset(d_.m_bAutoOffset, k);
  return true;
}

bool OverlayFileList::setRtWindow(int percent) {
  if (percent == d_.m_nRtWindow) return false;
  d_.SetRtWindow(percent);
  return true;
}

void OverlayFileList::refresh() {
  for (int i = 0; i < rowCount() && i < kMaxOverlayCurves; ++i)
    colours_[static_cast<std::size_t>(i)] = info(i).crColor;
}

}  // namespace kv
