#pragma once
// Cell texts of the method grids: numbers are read as the C library reads them (the leading
// number of the text, 0 when there is none) and written with printf formats.
#include <QString>

namespace kv::ui {

double cellNumber(const QString& text);
QString cellText(const char* format, double value);
// Keys the numeric cells take: digits, "." and backspace; `signedFloat` adds "-", "+" and
// "e" so that negative and "%e" values can be typed again.
bool numericKey(int key, bool signedFloat = false);

}  // namespace kv::ui
