/*
 * Cuts the file name or the title out of a stored path and returns it as a fresh string.
 */
#include "data/path_names.h"

#include "plat/core/gbk.h"

namespace kv {

std::string GetFileNameOfPath(std::string_view path) {
  std::size_t after = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto c = static_cast<unsigned char>(path[i]);
    // A lead byte without a valid trail byte after it falls through and is treated as a single
    // byte.
    if (plat::isLeadByte(c) && i + 1 < path.size() &&
        plat::isTrailByte(static_cast<unsigned char>(path[i + 1]))) {
      ++i;  // a trail byte may equal '\' and never separates
      continue;
    }
    if (c == '\\' || c == '/') after = i + 1;
  }
  return std::string(path.substr(after));
}

std::string GetFileTitleOfPath(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string_view title = path.substr(0, dot);
  // "run-12-a.dat" gives "a"; "run.dat" has no dash and gives "run".
  const std::size_t dash = title.rfind('-');
  if (dash != std::string_view::npos) title = title.substr(dash + 1);
  return std::string(title);
}

}  // namespace kv
