#pragma once
// Display choices shared by every chromatogram picture of the program.

namespace kv {

// Bits of ViewOptionMask (toggled by the View menu of the main frame).
namespace viewopt {
constexpr int NoPeakInfo = 1 << 0, PeakNumber = 1 << 1, RetTime = 1 << 2, CompName = 1 << 3,
              PeakHeight = 1 << 4, StartEndMarks = 1 << 5, Grid = 1 << 6, Baseline = 1 << 7,
              SystemEval = 1 << 8, SamplePoints = 1 << 9, CompTable = 1 << 10;
}

inline int ViewOptionMask = 0x1C6;
inline int TestViewOption(int bits) { return bits & ViewOptionMask; }

// The mouse tool of the chromatogram views: 0 none, 1 pan, 2 zoom in by rectangle, 3 zoom out
// by rectangle; other values belong to the views.
inline int ChartToolMode = 0;

// The manual-integration tool of the chromatogram views: its command's offset from the first
// tool command (0 add peak ... 16 group), -1 none.
inline int ManualToolIndex = -1;

}  // namespace kv
