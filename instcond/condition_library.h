#pragma once
// The instrument-condition library "Instcond.pty" in the data folder (data/record_library.h):
// entries of the float 1.4 followed by an InstCondRecord disk form. A file damaged part way (a
// wrong tag, an entry cut short, counts beyond the file) keeps the conditions before the damage;
// the damaged entry itself is left out, since a condition missing part of its programs must not
// reach an instrument as if it were whole. An entry whose values the condition pages do not
// accept (condition_limits.h) is damaged too: it is left out, and the entries after it are read.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "data/record_library.h"
#include "data/records.h"
#include "plat/core/gbk.h"

namespace kv {

inline constexpr std::string_view kConditionLibraryFileName = "Instcond.pty";

struct ConditionRecordTraits {
  static constexpr LibraryCodec<InstCondRecord> kCodec{&WriteInstCondRecord, &ReadInstCondRecord};
  static constexpr bool kKeepCut = false;
  static constexpr std::size_t kNameBytes = sizeof(InstCondRecord::CondName) - 1;
  static const char* nameField(const InstCondRecord& c) { return c.CondName; }
  static void setName(InstCondRecord& c, std::string_view name) { c.setCondName(name); }
};

// One entry: the tag and the condition's disk form; empty when it cannot be stored (more than
// 255 extraction or CMC steps).
std::string conditionLibraryEntry(const InstCondRecord& c);

class ConditionLibrary : public RecordLibrary<InstCondRecord, ConditionRecordTraits> {
 public:
  // The library of "Instcond.pty" in `folder` (not read yet).
  explicit ConditionLibrary(const std::string& folder);

  // The names of the library. With `reload` the library is emptied first. A library already in
  // memory gives its names in name order; an empty one reads the file and gives each name once,
  // in the order of its first entry.
  std::vector<plat::gbk> LoadInstCondLibrary(bool reload);
  // True when the last read of the file left a damaged entry out.
  bool fileWasDamaged() const { return RecordLibrary::fileWasDamaged() || valuesRefused_; }
  // True when a condition of exactly that name is held; it is then copied into `out` if given.
  bool FindInstCond(std::string_view name, InstCondRecord* out) const {
    return findCopy(name, out);
  }

  struct Stored {
    bool isNew = false;  // the name was not in the library before (a tree item is added)
    bool written = false;
  };
  // Stores the condition under its name (replacing one) and appends an entry to the file; a
  // failed write stores nothing.
  Stored AddInstCond(const InstCondRecord& condition);
  // With a condition: appends its entry. Without: rewrites the file from the whole library.
  bool SaveInstCondLibrary(const InstCondRecord* condition) { return save(condition); }

  // A new condition from the property sheet: refused (nothing stored) for an empty name or one
  // the library holds.
  Change addNew(const InstCondRecord& condition);
  // The edited condition of a properties sheet: a changed name drops the old entry.
  bool replaceInstCond(std::string_view oldName, const InstCondRecord& condition) {
    return replace(oldName, condition);
  }
  bool removeInstCond(std::string_view name) { return remove(name); }
  Change renameInstCond(std::string_view oldName, std::string_view newName) {
    return rename(oldName, newName);
  }

  struct Imported {
    bool opened = false;           // the file could be read
    bool damaged = false;          // part of it could not, or held values out of range
    std::vector<plat::gbk> names;  // added, in file order
    bool written = true;           // the added entries are in the library file
  };
  // Adds each condition of a library file whose name the library does not hold (the first entry
  // of a name in that file); their entries are appended to the library file. Nothing is
  // written when nothing was added, and nothing is added when the write failed.
  Imported ImportInstCondFile(const std::string& path);

 private:
  bool valuesRefused_ = false;
};

}  // namespace kv
