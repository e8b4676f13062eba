/*
 * Converts between cell texts and numbers, filters typed keys and builds the grid that the method
 * pages share.
 */
#include "methods/ui/grid_cells.h"

#include <cstdlib>
#include <string>

#include "plat/ui/grid.h"
#include "plat/ui/item_view_width.h"
#include "plat/ui/text.h"

namespace kv::ui {

double cellNumber(const QString& text) {
  const std::string s = text.toStdString();
  // strtod stops at the first character that does not fit, so "12.5abc" gives 12.5 and an empty
  // cell gives 0.
  return std::strtod(s.c_str(), nullptr);
}

QString cellText(const char* format, double value) { return QString::asprintf(format, value); }

// Judges single keys, not the whole text: "1.2.3" can be typed, and cellNumber reads it as 1.2.
bool numericKey(int key, bool signedFloat) {
  if ((key >= '0' && key <= '9') || key == '.' || key == 8) return true;
  return signedFloat && (key == '-' || key == '+' || key == 'e' || key == 'E');
}

plat::ui::Grid* makeTableGrid(QWidget* parent, std::span<const plat::TextId> headers,
                              std::span<const int> widths) {
  auto* grid = new plat::ui::Grid(parent);
  const int cols = static_cast<int>(headers.size());
  grid->setCols(cols);
  grid->setFixedCols(1);
  grid->setRows(1);
  for (int c = 0; c < cols; ++c) {
    grid->setText(0, c, plat::ui::qtext(headers[c]));
    // The width list may be shorter than the headers; columns beyond it keep the default.
    if (c < static_cast<int>(widths.size()) && widths[c]) grid->setColWidth(c, widths[c]);
  }
  grid->setEditable(2);
  // Every column in sight, also as values widen them: only the rows scroll.
  plat::ui::keepColumnsInSight(*grid);
  return grid;
}

}  // namespace kv::ui
