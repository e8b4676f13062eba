#include "app/pane_layout.h"

#include <algorithm>

namespace {
// A window smaller than a fixed pane leaves that pane the whole height, never a negative row.
RowHeights rows(int row0, int row1) { return {std::max(0, row0), std::max(0, row1)}; }
}  // namespace

RowHeights calibrationRows(int height) { return rows(height * 2 / 5 + 5, height * 3 / 5 - 5); }

RowHeights overlayRows(int height) { return rows(height / 2 + 30, height / 2 - 30); }

RowHeights arithmeticRows(int height) { return rows(height * 3 / 4, height / 4); }

std::optional<RowHeights> AcquisitionPanes::onSize(int height) const {
  if (height <= 0 || !shown_ || userSized()) return std::nullopt;
  return rows(height - kStatusHeight, kStatusHeight);
}

RowHeights AcquisitionPanes::toggleStatus(int height) {
  shown_ = !shown_;
  row1_ = 0;
  if (!shown_) {
    row0_ = height;  // the chart fills the window and stays so on resizes
    return rows(height, 0);
  }
  row0_ = 0;
  if (height >= kSmallHeight) return rows(height - kStatusHeight, kStatusHeight);
  return rows(height * 3 / 5, height * 2 / 5);
}

void AcquisitionPanes::splitterMoved(int row0, int row1) {
  row0_ = row0;
  row1_ = row1;
}
