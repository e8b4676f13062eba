#pragma once
// ".zf" component files: the 48-byte component rows back to back in table order, no header.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/records.h"

namespace kv {

std::string componentRowBytes(const std::vector<ComponentRow>& rows);
// Whole records only; a trailing partial record is ignored.
std::vector<ComponentRow> parseComponentRows(std::string_view bytes);

// The rows a method can hold.
inline constexpr std::size_t kMaxComponentRows = 65535;

// The rows of a ".zf" file; none when it cannot be read or holds more rows than a method can.
std::optional<std::vector<ComponentRow>> readComponentFile(const std::string& path);

enum class ComponentSave { Saved, Empty, Failed };
// Writes the rows (temporary file renamed over `path`). An empty table writes nothing and
// leaves an existing file as it was.
ComponentSave writeComponentFile(const std::string& path, const std::vector<ComponentRow>& rows);

}  // namespace kv
