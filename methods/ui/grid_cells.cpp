#include "methods/ui/grid_cells.h"

#include <cstdlib>
#include <string>

namespace kv::ui {

double cellNumber(const QString& text) {
  const std::string s = text.toStdString();
  return std::strtod(s.c_str(), nullptr);
}

QString cellText(const char* format, double value) { return QString::asprintf(format, value); }

bool numericKey(int key, bool signedFloat) {
  if ((key >= '0' && key <= '9') || key == '.' || key == 8) return true;
  return signedFloat && (key == '-' || key == '+' || key == 'e' || key == 'E');
}

}  // namespace kv::ui
