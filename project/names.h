#pragma once
// Names that become path components: project, group and sample-file names. Each must be one
// component fit to create (no separators or reserved characters, not "." or "..", no trailing
// dot or blank, no device name, within its byte length) and the path made from it must lie
// inside its folder.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

// Byte lengths: the project name field of a record holds 31 bytes and its terminator; group
// and file names have no field of their own.
inline constexpr std::size_t kProjectNameBytes = 31;
inline constexpr std::size_t kGroupNameBytes = 127;
inline constexpr std::size_t kFileNameBytes = 255;

bool isValidProjectName(std::string_view name);
bool isValidGroupName(std::string_view name);
bool isValidFileName(std::string_view name);

// folder + "/" + name when name is one valid component of at most maxBytes bytes and the
// result lies inside folder; nullopt otherwise.
std::optional<std::string> childPath(const std::string& folder, std::string_view name,
                                     std::size_t maxBytes);

}  // namespace kv
