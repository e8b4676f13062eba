/*
 * Keeps the condition library in memory in step with its file. Reading the library and importing
 * another file both drop conditions whose values fail acceptable, and both report that something
 * was left out. Adding and importing append entries to the library file, and an import changes the
 * records in memory only after that write has succeeded.
 */
#include "instcond/condition_library.h"

#include <algorithm>

#include "instcond/condition_limits.h"
#include "plat/core/files.h"
#include "plat/core/folders.h"

namespace kv {

std::string conditionLibraryEntry(const InstCondRecord& c) { return ConditionLibrary::entry(c); }

ConditionLibrary::ConditionLibrary(const std::string& folder)
    : RecordLibrary(plat::joinPath(folder, kConditionLibraryFileName)) {}

std::vector<plat::gbk> ConditionLibrary::LoadInstCondLibrary(bool reload) {
  // Has to be taken before load, which fills records_. Records already in memory are not filtered
  // again, and valuesRefused_ then keeps the answer of the last read.
  const bool fromFile = reload || records_.empty();
  std::vector<plat::gbk> names = load(reload);
  if (fromFile) {
    valuesRefused_ = false;
    for (auto it = records_.begin(); it != records_.end();) {
      if (acceptable(it->second)) {
        ++it;
        continue;
      }
      valuesRefused_ = true;
      it = records_.erase(it);
    }
  }
  std::vector<plat::gbk> list;
  // The names from load can include conditions erased above; the lookup in records_ drops those,
  // and the search in list drops repeats.
  for (plat::gbk& name : names)
    if (records_.count(name) && std::find(list.begin(), list.end(), name) == list.end())
      list.push_back(std::move(name));
  return list;
}

ConditionLibrary::Stored ConditionLibrary::AddInstCond(const InstCondRecord& condition) {
  Stored out;
  // Asked before add, because afterwards a stored name would be found in any case.
  out.isNew = !find(nameOf(condition));
  out.written = add(condition);
  return out;
}

ConditionLibrary::Change ConditionLibrary::addNew(const InstCondRecord& condition) {
  const plat::gbk name = nameOf(condition);
  if (name.empty() || find(name)) return Change::Refused;
  return add(condition) ? Change::Done : Change::WriteFailed;
}

ConditionLibrary::Imported ConditionLibrary::ImportInstCondFile(const std::string& path) {
  Imported out;
  const auto data = plat::fs::readFile(path);
  if (!data) return out;
  out.opened = true;
  LibraryContent<InstCondRecord> content = parse(*data);
  out.damaged = !content.whole;
  std::vector<std::string> entries;
  Records added;
  std::vector<plat::gbk> names;
  for (InstCondRecord& c : content.records) {
    if (!acceptable(c)) {
      out.damaged = true;
      continue;
    }
    plat::gbk name = nameOf(c);
    if (records_.count(name) || added.count(name)) continue;  // held, or earlier in this file
    // The entry and the name are copied before the moves below empty c and name.
    entries.push_back(entry(c));
    names.push_back(name);
    added.emplace(std::move(name), std::move(c));
  }
  if (entries.empty()) return out;
  // Nothing is added unless the library file holds it.
  out.written = writeLibraryFile(filePath(), entries, true, &validLength);
  if (!out.written) return out;
  // Moves every record over, as names already held were skipped above.
  records_.merge(added);
  out.names = std::move(names);
  return out;
}

}  // namespace kv
