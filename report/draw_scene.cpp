/*
 * Searches a finished scene for its texts and lines, turns stored outline styles into scene pens,
 * and fetches report labels as GBK text after TranslateLabelId has chosen the id.
 */
#include "report/draw_scene.h"

#include <cmath>
#include <limits>

#include "plat/core/strings.h"
#include "report/report_pages.h"

namespace kv {

// The pointers lead into ops and dangle once an operation is added or the scene is gone.
std::vector<const SceneText*> Scene::texts() const {
  std::vector<const SceneText*> out;
  for (const SceneOp& op : ops)
    if (auto* t = std::get_if<SceneText>(&op)) out.push_back(t);
  return out;
}

std::vector<const SceneLine*> Scene::lines() const {
  std::vector<const SceneLine*> out;
  for (const SceneOp& op : ops)
    if (auto* l = std::get_if<SceneLine>(&op)) out.push_back(l);
  return out;
}

const SceneText* Scene::findText(std::string_view s) const {
  // With equal texts, the one drawn first is returned.
  for (const SceneText* t : texts())
    if (t->text == s) return t;
  return nullptr;
}

ScenePen scenePenOf(std::uint32_t gdiStyle, int width, std::uint32_t color) {
  static constexpr ScenePenStyle kStyles[] = {ScenePenStyle::Solid, ScenePenStyle::Dash,
                                              ScenePenStyle::Dot,   ScenePenStyle::DashDot,
                                              ScenePenStyle::Dot,   ScenePenStyle::None};
  // Style 4, dash-dot-dot in GDI, has no scene style and becomes Dot; 5 draws nothing, and numbers
  // from 6 up become Solid.
  const ScenePenStyle style = gdiStyle < 6 ? kStyles[gdiStyle] : ScenePenStyle::Solid;
  return ScenePen{style, width, color};
}

plat::gbk reportLabel(plat::TextId id) { return plat::utf8ToGbk(plat::text(TranslateLabelId(id))); }

std::vector<plat::gbk> reportLabels(plat::TextId id) {
  // Split before converting: a GBK trail byte can equal '|'.
  std::vector<plat::gbk> out;
  for (const std::string& label : plat::splitBar(plat::text(TranslateLabelId(id))))
    out.push_back(plat::utf8ToGbk(label));
  return out;
}

}  // namespace kv
