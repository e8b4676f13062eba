#pragma once
// File names and titles cut out of stored paths (GBK-aware).
#include <string>
#include <string_view>

namespace kv {
// The part after the last path separator ('\' or '/', never a GBK trail byte); the whole text
// when there is none.
std::string GetFileNameOfPath(std::string_view path);
// The text before the last '.', then only the part after its last '-' when there is one;
// empty when there is no '.'.
std::string GetFileTitleOfPath(std::string_view path);

}  // namespace kv
