#pragma once
// Comma-separated number lists and CR LF text lines.
#include <span>
#include <string>
#include <string_view>

namespace kv {
// Comma-separated numbers (classic atof/atoi) into values, at most values.size(); a piece is
// cut to 63 characters; an empty last piece adds nothing; entries not supplied are unchanged.
// Returns the number of values written.
int ParseFloatList(std::string_view text, std::span<float> values);
int ParseIntList(std::string_view text, std::span<int> values);

// 1 + the number of line feeds; a line feed in the very first position ends the count.
int CountTextLines(std::string_view text);
// Line n (from 1) of a CR LF text; empty for n below 1 or beyond the last line.
std::string GetTextLine(std::string_view text, int n);

}  // namespace kv
