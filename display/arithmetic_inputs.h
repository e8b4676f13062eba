#pragma once
// The inputs of the chromatogram arithmetic window: the two source paths, the operation, the
// colours, the offsets and the time windows; which of them each operation needs, when the
// sources are read again, and how a saved ".osr" gives them back. The window's form is a thin
// shell over this.
#include <array>
#include <string>
#include <vector>

#include "display/multi_chrom_display.h"

namespace kv {

// The inputs an operation shows: the X offset (difference, sum), the time windows (segments),
// the Y shift; the second file is needed unless the operation works on the first alone.
struct ArithmeticControls {
  bool x = false, windows = false, y = false, secondFile = true;
  bool operator==(const ArithmeticControls&) const = default;
};
ArithmeticControls controlsFor(int op);

// A window whose end lies before its start (equal ends are an empty segment).
enum class WindowError { None, First, Second };
WindowError checkWindows(const std::array<float, 4>& windows);

class ArithmeticInputs {
 public:
  std::array<std::string, 2> m_strFile;      // the sources (UTF-8 paths)
  std::array<std::string, 2> m_strLastFile;  // the sources of the last computation
  int m_nOperation = 1;                      // CurveOp: sum
  std::array<COLORREF, 3> m_vColors{0xFF0000, 0x00FF00, 0x0000FF};  // sources, result
  float m_fXOffset = 0.0f;  // seconds, the second source (difference, sum, segments)
  float m_fYOffset = 0.0f;  // the Y shift
  std::array<float, 4> m_fWindows{};

  // Computes on the display; NoSource when a needed path is empty (nothing happens). The files
  // are read again only when a path changed since the last computation; windows are the
  // caller's to check first.
  CombineResult compute(MultiChromDisplay& d);
  // A new colour for source i (0, 1) or the result (2). The curve keeps its offsets.
  void setColour(MultiChromDisplay& d, int i, COLORREF c);
  // Takes the inputs stored with the three curves of an ".osr"; false (nothing taken) unless
  // there are exactly three.
  bool restoreFrom(const std::vector<OverlayCurve>& curves);
};

}  // namespace kv
