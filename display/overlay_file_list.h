#pragma once
// The file list of the overlay window, without widgets: the colour of each list position,
// adding chosen files, removing a row (the rows below take the colours of their new
// positions), check marks and offsets typed into the rows, and the alignment options, whose
// two check boxes are never both set. Every change goes to the overlay model, which keeps the
// curves and the options; the list keeps only the colours of the positions.
//
// Operations return whether the document changed (the window marks it modified).
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "display/multi_chrom_display.h"
#include "display/repeat_table.h"

namespace kv {

class OverlayFileList {
 public:
  explicit OverlayFileList(MultiChromDisplay& d) : d_(d) {}

  const MultiChromDisplay& model() const { return d_; }
  int rowCount() const { return d_.curveCount(); }
  // Twelve curves: adding shows 62333 instead of the file dialog.
  bool isFull() const { return rowCount() >= kMaxOverlayCurves; }
  COLORREF colourAt(int position) const;
  std::array<std::string, 5> cells(int row) const;
  bool isShown(int row) const;

  struct AddOutcome {
    int added = 0;
    // Files that were not added, each with the reason (messageOf gives the text to show).
    std::vector<std::pair<std::string, AddCurveResult>> refused;
  };
  // Adds the files in order with the colours of the next positions, up to twelve curves; the
  // injection time is each file's creation time.
  AddOutcome addFiles(const std::vector<std::string>& paths);
  bool removeRow(int row);
  bool clear();
  // A colour chosen for a position: its curve, when it has one, takes it.
  bool setColour(int position, COLORREF c);
  bool setShown(int row, bool shown);
  bool setXOffset(int row, float seconds);
  bool setYOffset(int row, float value);
  // The text of an offset cell as a number (as atof reads it), and the keys its editor takes.
  static float parseOffset(std::string_view text);
  static bool acceptsOffsetKey(char c);

  bool toggleRtUseXOffset();
  bool toggleAutoOffset();
  bool setPeakNo(int k);
  bool setRtWindow(int percent);

  // The model's curves changed from outside (a file was read): the positions take the colours
  // of their curves.
  void refresh();

 private:
  const CurveInfo& info(int row) const { return d_.m_vCurves[static_cast<std::size_t>(row)].info; }
  bool valid(int row) const { return row >= 0 && row < rowCount(); }
  void apply(int row, const CurveInfo& c, int recompute);
  // A check mark or offset of a row changed by the user: the statistics follow. False when
  // nothing changed.
  bool edit(int row, const std::function<void(CurveInfo&)>& change);

  MultiChromDisplay& d_;
  std::array<COLORREF, kMaxOverlayCurves> colours_ = kOverlayColours;
};

}  // namespace kv
