/*
 * Converts component rows to and from their on-disk records and moves them through whole files;
 * encoding and decoding are left to the record layer, and this code sets the limits.
 */
#include "methods/component_file.h"

#include "data/record_io.h"
#include "plat/core/files.h"

namespace kv {

std::string componentRowBytes(const std::vector<ComponentRow>& rows) {
  return encodeComponentRows(rows.data(), rows.size());
}

std::vector<ComponentRow> parseComponentRows(std::string_view data) {
  // Integer division drops a partial tail: 100 bytes give two 48-byte rows, and the last 4 bytes
  // are never decoded.
  std::vector<ComponentRow> rows(data.size() / kComponentRowDiskSize);
  disk::kComponentRow.decodeArray(reinterpret_cast<const std::uint8_t*>(data.data()), rows.size(),
                                  rows.data());
  return rows;
}

std::optional<std::vector<ComponentRow>> readComponentFile(const std::string& path) {
  // The limit leaves room for a partial record after the largest table, but not for one more whole
  // row.
  auto data = plat::fs::readFile(
      path, kMaxComponentRows * kComponentRowDiskSize + kComponentRowDiskSize - 1);
  if (!data) return std::nullopt;
  return parseComponentRows(*data);
}

ComponentSave writeComponentFile(const std::string& path, const std::vector<ComponentRow>& rows) {
  if (rows.empty()) return ComponentSave::Empty;
  return WriteComponentVector(path, rows) ? ComponentSave::Saved : ComponentSave::Failed;
}

}  // namespace kv
