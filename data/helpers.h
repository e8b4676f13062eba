#pragma once
// Numeric, axis, rounding, search, text, time and unit helpers used across the program.
// They keep no state. Texts are GBK bytes.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plat/core/gbk.h"

namespace kv {

// ---- comparison and rounding ----

// The program's equality test for floats: |a - b| <= 1e-6.
int FloatEqual(float a, float b);
// The same with the bound 1e-38 (calibration curves and formulas).
int FloatEqualExact(float a, float b);
// |a - b| < 0.001.
int FloatNear(float a, float b);
// A signal beyond the detector range.
bool IsSignalOverRange(float x);

// Half away from zero; saturates at the int range, NaN gives 0.
int RoundToInt(float x);
// The same rounding, narrowed to 16 bits (modular, as the instrument words expect).
std::int16_t RoundToShort(float x);
// x rounded half away from zero to n decimals, n clamped to 0..4.
float RoundToDecimals(float x, int n);
// Truncates x, then moves it to the next multiple of step above (up) or below it on the number
// line unless it is one already. A step of 0 leaves the truncated value.
int RoundToMultiple(float x, int step, bool up);
// Widens [min, max] to whole numbers with a margin of at least a tenth of the span.
void WidenRangeToIntegers(float& max, float& min);

// ---- axis scaling ----

int GetRoundStep(float x);
// Number of grid divisions for an axis span.
int GetAxisDivisions(float span);
// Tick step: a tenth of the next half or whole power of ten; 1.0 when none fits.
float GetAxisTickStep(float x);

// ---- searches in sample vectors ----

// Smallest and largest value; an empty vector leaves both unchanged.
void GetMinMax(const std::vector<float>& v, float& min, float& max);
// Both start at v[from]; indices from..to-1 (below the size) update them. Returns false and
// writes nothing when from lies outside the vector.
bool GetMinMaxInRange(const std::vector<float>& v, int from, int to, float& min, float& max);
// Largest (smallest) value and its index over from..to, both included and clipped to the
// vector; the first of equal values wins. Nothing is written (false) when from equals to or
// the range holds no element.
bool GetMaxInRange(const std::vector<float>& v, int from, int to, float& max, int& index);
bool GetMinInRange(const std::vector<float>& v, int from, int to, float& min, int& index);
// Clips a drawn range against another: lo and hi become the two middle values of the four,
// the one that came from the incoming pair first.
void OverlapRange(int& lo, int& hi, int a, int b);

// Index of the first item whose name (byte-wise) equals `name`, -1 when none.
template <typename T, typename NameOf>
int FindByName(const std::vector<T>& items, std::string_view name, NameOf nameOf) {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (std::string_view(nameOf(items[i])) == name) return static_cast<int>(i);
  return -1;
}
// For records whose first field is a fixed name array, e.g. FindByName(rows, "a",
// &ComponentRow::CompName).
template <typename T, std::size_t N>
int FindByName(const std::vector<T>& items, std::string_view name, char (T::*field)[N]) {
  return FindByName(items, name, [field](const T& t) { return plat::getField(t.*field); });
}
int FindByName(const std::vector<std::string>& items, std::string_view name);

// ---- texts ----

// Comma-separated numbers (classic atof/atoi) into values, at most values.size(); a piece is
// cut to 63 characters; an empty last piece adds nothing; entries not supplied are unchanged.
// Returns the number of values written.
int ParseFloatList(std::string_view text, std::span<float> values);
int ParseIntList(std::string_view text, std::span<int> values);

std::string FormatSecondsHms(int seconds);    // "hh:mm:ss", hours not limited to 24
std::string FormatSecondsShort(int seconds);  // "hh:mm:ss" from one hour, else "mm:ss"
std::string FormatYymmddDate(int yymmdd);     // 140305 -> "2014-03-05"

// 1 + the number of line feeds; a line feed in the very first position ends the count.
int CountTextLines(std::string_view text);
// Line n (from 1) of a CR LF text; empty for n below 1 or beyond the last line.
std::string GetTextLine(std::string_view text, int n);
// The part after the last path separator ('\' or '/', never a GBK trail byte); the whole text
// when there is none.
std::string GetFileNameOfPath(std::string_view path);
// The text before the last '.', then only the part after its last '-' when there is one;
// empty when there is no '.'.
std::string GetFileTitleOfPath(std::string_view path);

// ---- units and modules ----

inline constexpr int kConcUnitCount = 14;
// "%", "mg/mL", ... "ug/m3"; empty outside 0..13.
std::string ConcUnitName(int index);
bool IsVolumeConcUnit(unsigned index);
bool IsMassUnit(int index);
bool IsFractionUnit(int index);
// 0x20 -> 1, 0x50 -> 2, 0x90 -> 3, 0x92 -> 4, 0x11 -> 5, other -> 0.
int ModuleIndexFromAddress(std::uint8_t address);

}  // namespace kv
