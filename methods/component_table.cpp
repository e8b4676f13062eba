/*
 * Edits the method's component rows and rebuilds them from two outside sources: the peaks of a
 * result and a calibration. Taking peaks is a sequence: beginTakePeaks sets the current rows
 * aside, then AddComponentAtTime runs once per peak and draws on them by name. ApplyCalibration
 * either refreshes marks and factors in place or replaces the rows. Names are compared in their
 * stored field form, and the row order is the table order throughout.
 */
#include "methods/component_table.h"

#include <algorithm>
#include <cmath>

#include "plat/core/strings.h"
#include "methods/texts.h"

namespace kv {

namespace {
plat::gbk rowName(const ComponentRow& r) { return plat::getField(r.CompName); }
}  // namespace

plat::gbk firstGroupName() {
  // The group names are the result computation's text; its usual form stands in until the
  // table holds it.
  std::string format = plat::strings().has(txt::methods::groupName.key())
                           ? plat::text(txt::methods::groupName)
                           : std::string("组_%c");
  // The placeholder is filled with 'A' while the text is UTF-8; the conversion to GBK comes last
  // because row names and calibration keys are compared in GBK.
  return plat::utf8ToGbk(plat::fmt(format, 'A'));
}

void ComponentTable::removeUnnamed() {
  std::erase_if(rows, [](const ComponentRow& r) { return r.CompName[0] == '\0'; });
}

std::size_t ComponentTable::appendRow() {
  rows.push_back(newRow());
  return rows.size() - 1;
}

std::size_t ComponentTable::insertRow(std::size_t at) {
  if (at > rows.size()) at = rows.size();
  rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), newRow());
  return at;
}

void ComponentTable::removeRow(std::size_t at) {
  if (at < rows.size()) rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(at));
}

bool ComponentTable::moveUp(std::size_t at) {
  if (at == 0 || at >= rows.size()) return false;
  std::swap(rows[at - 1], rows[at]);
  return true;
}

bool ComponentTable::moveDown(std::size_t at) {
  if (at + 1 >= rows.size()) return false;
  std::swap(rows[at], rows[at + 1]);
  return true;
}

bool ComponentTable::SetComponentTime(std::size_t at, std::string_view name, float time) {
  // The name check guards against an index that no longer belongs to the dragged marker, for
  // example after rows were moved or removed.
  if (at >= rows.size() || rowName(rows[at]) != name) return false;
  rows[at].RetTime = time;
  return true;
}

bool ComponentTable::importFile(const std::string& path) {
  // A file that cannot be read takes nothing away.
  auto read = readComponentFile(path);
  if (!read) return false;
  rows = std::move(*read);
  return true;
}

ComponentSave ComponentTable::exportFile(const std::string& path) {
  removeUnnamed();
  return writeComponentFile(path, rows);
}

const ComponentRow* ComponentTable::find(std::string_view name) const {
  for (const auto& r : rows)
    if (rowName(r) == name) return &r;
  return nullptr;
}

void ComponentTable::beginTakePeaks() {
  removeUnnamed();
  // Replaces what an earlier run set aside. Unnamed rows are dropped first, so they cannot match a
  // peak that has an empty name.
  known_ = std::move(rows);
  rows.clear();
}

// The time check looks only at rows already added in this run, so when two peaks are closer than
// 0.005 min the one offered first wins. With a row at 2.500, a peak at 2.503 is refused and one at
// 2.510 is added.
std::optional<std::size_t> ComponentTable::AddComponentAtTime(float time, std::string_view name) {
  for (const auto& r : rows)
    if (std::fabs(double(r.RetTime) - double(time)) < 0.005) return std::nullopt;
  // Stored names are limited to the field, so the peak's name is cut the same way before
  // comparing; an overlong name would otherwise never match its own row.
  const plat::gbk key = plat::cutGbk(name, sizeof(ComponentRow::CompName) - 1);
  auto known = std::find_if(known_.begin(), known_.end(),
                            [&](const ComponentRow& r) { return rowName(r) == key; });
  if (known != known_.end()) {
    // The row keeps its stored retention time, not the peak's, and later peaks are checked against
    // that stored time.
    rows.push_back(*known);
  } else {
    ComponentRow row = newRow(key);
    row.RetTime = time;
    rows.push_back(row);
  }
  return rows.size() - 1;
}

void ComponentTable::ApplyCalibration(const CalibrationEntry* cal) {
  removeUnnamed();
  if (!cal) return;
  const auto& comps = cal->components;
  // The test for rows is needed because all_of is true for an empty table, which must be filled
  // instead. With 3 rows that are all calibrated, a calibration of 3 components matches; one of 5
  // matches only if it carries the first group name, and otherwise the table is rebuilt.
  bool matches = !rows.empty() && std::all_of(rows.begin(), rows.end(), [&](const ComponentRow& r) {
    return comps.count(rowName(r)) > 0;
  }) && (comps.size() == rows.size() || comps.count(firstGroupName()) > 0);
  if (matches) {
    // Only the mark and the two factors change here; retention times, windows and row order set by
    // the analyst survive. The at() lookup cannot fail, since the match test found each name.
    for (auto& r : rows) {
      const CalibratedComponent& c = comps.at(rowName(r));
      r.IsIstd = static_cast<float>(c.isIstd);
      r.Factor1 = c.slope;
      r.Factor2 = c.intercept;
    }
    return;
  }
  // Ordered by retention time; equal times stay in name order and all are kept.
  std::vector<const CalibratedComponent*> ordered;
  for (const auto& [name, c] : comps) ordered.push_back(&c);
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const CalibratedComponent* a, const CalibratedComponent* b) {
                     return a->retTime < b->retTime;
                   });
  rows.clear();
  for (const CalibratedComponent* c : ordered) {
    ComponentRow row(c->name);
    row.RetTime = c->retTime;
    row.Window = defTimeWindow;
    row.WindowKind = 0;
    row.IsIstd = static_cast<float>(c->isIstd);
    row.Factor1 = c->slope;
    row.Factor2 = c->intercept;
    row.IstdAmount = 0;
    rows.push_back(row);
  }
}

}  // namespace kv
