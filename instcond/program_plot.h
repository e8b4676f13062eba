#pragma once
// What the two program plots of the condition pages set on the chart base, and the points they
// draw, in data units (minutes or seconds across, percent or nanometres up). The plot windows
// map the points through the chart base and paint them.
#include <cstdint>
#include <string_view>
#include <vector>

namespace kv {

struct PlotPoint {
  double x = 0;
  double y = 0;

  bool operator==(const PlotPoint&) const = default;
};
using PlotPoints = std::vector<PlotPoint>;

struct PlotRange {
  double min = 0;
  double max = 0;

  bool operator==(const PlotRange&) const = default;
};

// The chart base's settings that a program plot changes; the others keep the base's defaults.
struct PlotSetup {
  std::vector<std::uint32_t> colours;  // COLORREF 0x00BBGGRR, one per curve
  int xDivisions = 10;
  int yDivisions = 5;
  std::string_view xUnit;
  std::string_view yUnit;
  PlotRange x;  // until a program is set
  PlotRange y;
  int marginLeft = 35, marginRight = 20, marginBottom = 20, marginTop = 5;
  bool xDecimals = true;  // tick labels "%.2f"; false: the whole part as "%d"
  bool yDecimals = true;
};

}  // namespace kv
