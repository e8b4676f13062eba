/*
 * Converts between tray positions, labels and vial numbers, and resets and compares method records
 * with bytes 62..63 left out.
 */
#include "instcond/sampler_records.h"

#include <algorithm>
#include <cstring>

#include "plat/core/format.h"

namespace kv {

std::string trayLabel(int position) {
  if (position < 0 || position >= kTrayPositions) return {};
  return position < kTrayAPositions ? plat::fmt("A%02d", position + 1)
                                    : plat::fmt("B%02d", position - kTrayAPositions + 1);
}

// "B12" gives 96 + 12 - 1 = 107. At most three digits are accepted, so the number cannot overflow;
// a lone letter is refused.
std::optional<int> positionOfLabel(std::string_view label) {
  if (label.size() < 2) return std::nullopt;
  const bool trayA = label[0] == 'A';
  const std::string_view digits = label.substr(1);
  if (digits.size() > 3 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  const int number = plat::atoiC(digits);
  const int count = trayA ? kTrayAPositions : kTrayBPositions;
  if (number < 1 || number > count) return std::nullopt;
  return (trayA ? 0 : kTrayAPositions) + number - 1;
}

// Counts from 1, unlike trayLabel: vial 97 reads "B01".
std::string vialLabel(int vial) {
  return vial <= kTrayAPositions ? plat::fmt("A%02d", vial)
                                 : plat::fmt("B%02d", vial - kTrayAPositions);
}

void AsMethodRecord::SetDefaults() {
  AsMethodRecord fresh;
  // Carried into the fresh record first, since the assignment below overwrites everything.
  std::copy(std::begin(unused62), std::end(unused62), std::begin(fresh.unused62));
  *this = fresh;
}

bool AsMethodRecord::IsSameAs(const AsMethodRecord& other) const {
  auto a = disk::kAsMethod.bytes(*this);
  auto b = disk::kAsMethod.bytes(other);
  // Clears the copies only. Name bytes after the terminator still count as differences.
  a[62] = a[63] = b[62] = b[63] = 0;
  return a == b;
}

bool isNoGroup(std::string_view group) { return group.empty() || group == " "; }

}  // namespace kv
