#pragma once
// Cell texts of the method grids: numbers are read as the C library reads them (the leading
// number of the text, 0 when there is none) and written with printf formats.
#include <QString>
#include <span>

#include "plat/core/text_id.h"

class QWidget;
namespace plat::ui {
class Grid;
}

namespace kv::ui {

double cellNumber(const QString& text);
QString cellText(const char* format, double value);
// Keys the numeric cells take: digits, "." and backspace; `signedFloat` adds "-", "+" and
// "e" so that negative and "%e" values can be typed again.
bool numericKey(int key, bool signedFloat = false);

// A method table: one fixed header row of string-table texts and column widths in twips
// (0 keeps the grid's default), edited in place, as wide as its columns.
plat::ui::Grid* makeTableGrid(QWidget* parent, std::span<const plat::TextId> headers,
                              std::span<const int> widths);

}  // namespace kv::ui
