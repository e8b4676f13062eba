#pragma once
// What a report data object draws, computed without widgets: fills, frames, lines and texts in
// the object's own coordinates (origin at the top-left corner of its normalised position, y
// downwards). The report windows replay a scene on their drawing layer; tests read it.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "plat/core/gbk.h"
#include "plat/core/text_id.h"
#include "report/geometry.h"

namespace kv {

enum class ScenePenStyle { Solid, Dash, Dot, DashDot, GridDots, None };

// Width 0 is the thinnest line the device draws.
struct ScenePen {
  ScenePenStyle style = ScenePenStyle::Solid;
  int width = 0;
  std::uint32_t color = 0;  // COLORREF
  bool operator==(const ScenePen&) const = default;
};

struct SceneFont {
  int height = 0;
  int angle = 0;  // degrees, counter-clockwise; 90 reads upwards
  bool bold = false;
  plat::gbk face;  // empty: the object's own face
  bool operator==(const SceneFont&) const = default;
};

struct SceneFill {
  RptRect rect;
  std::uint32_t color = 0xFFFFFF;
};

// A rectangle outlined with the pen and filled white; right and bottom edges excluded.
struct SceneFrame {
  RptRect rect;
  ScenePen pen;
};

// From `from` to `to`, the end point itself left out.
struct SceneLine {
  RptPoint from;
  RptPoint to;
  ScenePen pen;
};

struct ScenePolyline {
  std::vector<RptPoint> points;
  ScenePen pen;
};

enum class TextPlace {
  TopLeft,      // `at` is the top-left corner (before rotation)
  TopCentre,    // `at` is the middle of the top edge
  BoxCentre,    // centred horizontally in `box`, top at box.top, single line
  BoxRightMid,  // right-aligned and vertically centred in `box`, single line
};

struct SceneText {
  RptPoint at;
  RptRect box;
  TextPlace place = TextPlace::TopLeft;
  plat::gbk text;
  SceneFont font;
  std::uint32_t color = 0;
};

using SceneOp = std::variant<SceneFill, SceneFrame, SceneLine, ScenePolyline, SceneText>;

struct Scene {
  int width = 0;  // the object's normalised size
  int height = 0;
  bool clip = true;          // false: texts may run past the object's edges
  std::vector<SceneOp> ops;  // in drawing order

  void fill(const RptRect& r, std::uint32_t color) { ops.emplace_back(SceneFill{r, color}); }
  void frame(const RptRect& r, const ScenePen& pen) { ops.emplace_back(SceneFrame{r, pen}); }
  void line(RptPoint a, RptPoint b, const ScenePen& pen) { ops.emplace_back(SceneLine{a, b, pen}); }
  void text(RptPoint at, plat::gbk s, const SceneFont& font, std::uint32_t color = 0) {
    ops.emplace_back(SceneText{at, {}, TextPlace::TopLeft, std::move(s), font, color});
  }
  void placedText(RptPoint at, const RptRect& box, TextPlace place, plat::gbk s,
                  const SceneFont& font, std::uint32_t color = 0) {
    ops.emplace_back(SceneText{at, box, place, std::move(s), font, color});
  }

  // Test helpers: the texts, and the lines drawn with a pen.
  std::vector<const SceneText*> texts() const;
  std::vector<const SceneLine*> lines() const;
  const SceneText* findText(std::string_view s) const;
};

// The pen of an object's outline (its stored style, colour and width) as a scene pen.
ScenePen scenePenOf(std::uint32_t gdiStyle, int width, std::uint32_t color);
// A report label in GBK: the English twin of the id when the report shows English labels.
plat::gbk reportLabel(plat::TextId id);
// The labels of a label list ("a|b||c|").
std::vector<plat::gbk> reportLabels(plat::TextId id);

// A report object that draws itself as a scene.
class SceneSource {
 public:
  virtual ~SceneSource() = default;
  virtual Scene BuildScene() const = 0;
};

}  // namespace kv
