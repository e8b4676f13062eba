/*
 * Checks names before they become parts of paths. The three validators differ only in their byte
 * limit, while childPath takes its limit from the caller and tests the joined path against the
 * folder as well.
 */
#include "project/names.h"

#include "plat/core/folders.h"

namespace kv {

bool isValidProjectName(std::string_view name) {
  return plat::isValidComponent(name, kProjectNameBytes);
}
bool isValidGroupName(std::string_view name) {
  return plat::isValidComponent(name, kGroupNameBytes);
}
bool isValidFileName(std::string_view name) { return plat::isValidComponent(name, kFileNameBytes); }

std::optional<std::string> childPath(const std::string& folder, std::string_view name,
                                     std::size_t maxBytes) {
  if (folder.empty() || !plat::isValidComponent(name, maxBytes)) return std::nullopt;
  std::string path = plat::joinPath(folder, name);
  if (!plat::isInside(folder, path)) return std::nullopt;
  return path;
}

}  // namespace kv
