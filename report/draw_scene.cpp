#include "report/draw_scene.h"

#include <cmath>
#include <limits>

namespace kv {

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
  for (const SceneText* t : texts())
    if (t->text == s) return t;
  return nullptr;
}

int truncSat(double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  if (v <= static_cast<double>(std::numeric_limits<int>::min()))
    return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

}  // namespace kv
