#pragma once
// Libraries of named records ("analysis.pty" of the methods, "Instcond.pty" of the instrument
// conditions): in memory a map from name to record, ordered by name (byte-wise, case-sensitive);
// on disk entries of the float tag 1.4 followed by one record's disk form, until the end of the
// file, with no header and no count. Adding appends an entry, so a name may be stored twice (the
// later entry counts); other changes rewrite the whole file, one entry per name in name order.
//
// Reading stops at an entry whose tag is not 1.4 or whose fixed part is cut short. An entry whose
// arrays are cut short (or counted beyond the file) ends the reading too; whether it is kept
// without them is the record kind's choice. Every write builds the complete new file beside the
// old one and renames it over it, so a failed write leaves the old file whole; an entry appended
// to a damaged file follows its readable part, where it can be read back. A change reaches the
// library in memory only once the file holds it: after a failed write both are as they were, so
// what is shown is what the next start reads.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/float_math.h"
#include "data/record_io.h"
#include "plat/core/bytes.h"
#include "plat/core/files.h"
#include "plat/core/gbk.h"

namespace kv {

template <class Record>
struct LibraryCodec {
  bool (*write)(ByteSink&, const Record&);
  int (*read)(ByteSource&, Record&);
};

template <class Record>
struct LibraryContent {
  std::vector<Record> records;  // the whole entries, in file order
  std::optional<Record> cut;    // the entry after them whose arrays were cut short
  std::size_t validBytes = 0;   // length of the whole entries
  bool whole = true;            // every byte belonged to a whole entry
};

// One entry: the tag and the record's disk form; empty when the record cannot be stored.
template <class Record>
std::string libraryEntry(const Record& r, const LibraryCodec<Record>& codec) {
  plat::bytes::Writer w;
  w.f32(kRecordVersion);
  std::string out = w.take();
  StringSink sink(out);
  if (!codec.write(sink, r)) return {};
  return out;
}

template <class Record>
LibraryContent<Record> parseLibrary(std::string_view data, const LibraryCodec<Record>& codec) {
  LibraryContent<Record> out;
  MemorySource src(data);
  while (src.remaining() > 0) {
    char tag[4];
    if (!src.readExact(tag, sizeof tag)) break;
    if (!FloatEqual(plat::bytes::getF32(tag, 0), kRecordVersion)) break;
    Record r;
    const std::size_t start = src.position();
    if (codec.read(src, r) != 1) break;
    // The reader drops an array the file cannot hold and skips to the end: the bytes it took
    // then differ from the record's own length. Nothing behind such an entry can be read.
    const std::string encoded = libraryEntry(r, codec);
    if (encoded.empty() || src.position() - start != encoded.size() - sizeof tag) {
      out.cut = std::move(r);
      break;
    }
    out.records.push_back(std::move(r));
    out.validBytes = src.position();
  }
  out.whole = out.validBytes == data.size();
  return out;
}

// Writes the library file at `path` (its folder made when missing): with `append`, the readable
// entries of the old file followed by `entries`; without, `entries` alone. `validBytes` tells
// how much of a file is readable. False when an entry is empty, when the file exists but cannot
// be read (what it holds was never loaded), or when the new file cannot be written.
bool writeLibraryFile(const std::string& path, const std::vector<std::string>& entries, bool append,
                      std::size_t (*validBytes)(std::string_view));

// Traits of a record kind:
//   static constexpr LibraryCodec<Record> kCodec;  its disk form
//   static constexpr bool kKeepCut;                an entry with cut arrays is kept without them
//   static constexpr std::size_t kNameBytes;       the name field's bytes, less its zero
//   static const char* nameField(const Record&);   the name (zero-terminated within the field)
//   static void setName(Record&, std::string_view);
template <class Record, class Traits>
class RecordLibrary {
 public:
  enum class Change { Done, Refused, WriteFailed };

  const std::string& filePath() const { return path_; }
  // True when the last read of the file ignored bytes after an unreadable entry.
  bool fileWasDamaged() const { return damaged_; }

  // True when a record of exactly that name is held; it is then copied into `out` if given.
  bool findCopy(std::string_view name, Record* out) const {
    const Record* r = find(name);
    if (r && out) *out = *r;
    return r != nullptr;
  }
  const Record* find(std::string_view name) const {
    const auto it = records_.find(plat::gbk(name));
    return it == records_.end() ? nullptr : &it->second;
  }
  std::vector<plat::gbk> names() const {
    std::vector<plat::gbk> out;
    out.reserve(records_.size());
    for (const auto& [name, r] : records_) out.push_back(name);
    return out;
  }
  std::size_t size() const { return records_.size(); }

  // The records of library file bytes in file order (the cut one last when it is kept).
  static LibraryContent<Record> parse(std::string_view bytes) {
    LibraryContent<Record> content = parseLibrary(bytes, Traits::kCodec);
    if (Traits::kKeepCut && content.cut) {
      content.records.push_back(std::move(*content.cut));
      content.cut.reset();
    }
    return content;
  }
  static std::string entry(const Record& r) { return libraryEntry(r, Traits::kCodec); }

  // Names of the library. With `reload` the library is emptied first. A library in memory gives
  // its names in name order; an empty one reads the file and gives the names of its entries in
  // file order (a name stored twice appears twice).
  std::vector<plat::gbk> load(bool reload) {
    if (reload) records_.clear();
    if (!records_.empty()) return names();
    std::vector<plat::gbk> list;
    damaged_ = false;
    const auto data = plat::fs::readFile(path_);
    if (!data) return list;
    LibraryContent<Record> content = parse(*data);
    damaged_ = !content.whole;
    for (Record& r : content.records) {
      plat::gbk name = nameOf(r);
      list.push_back(name);
      records_.insert_or_assign(std::move(name), std::move(r));
    }
    return list;
  }
  // With a record: appends its entry. Without: rewrites the file from the whole library.
  bool save(const Record* r) {
    std::vector<std::string> entries;
    if (r)
      entries.push_back(entry(*r));
    else
      for (const auto& [name, rec] : records_) entries.push_back(entry(rec));
    return writeLibraryFile(path_, entries, r != nullptr, &validLength);
  }
  // Sets the entry of the record's name (replacing one) and appends an entry to the file.
  bool add(const Record& r) {
    if (!save(&r)) return false;
    records_.insert_or_assign(nameOf(r), r);
    return true;
  }
  // The edited record of a properties sheet: a changed name drops the old entry.
  bool replace(std::string_view oldName, const Record& r) {
    Records next = records_;
    const plat::gbk name = nameOf(r);
    if (name != oldName) next.erase(plat::gbk(oldName));
    next.insert_or_assign(name, r);
    return rewrite(std::move(next));
  }
  bool remove(std::string_view name) {
    Records next = records_;
    next.erase(plat::gbk(name));
    return rewrite(std::move(next));
  }
  bool removeAll() { return rewrite({}); }
  // Refused for an empty name or one the library holds (nothing changes); the name is cut to
  // what the record holds first.
  Change rename(std::string_view oldName, std::string_view newName) {
    const plat::gbk name = plat::cutGbk(newName, Traits::kNameBytes);
    if (name.empty() || records_.count(name)) return Change::Refused;
    Records next = records_;
    const auto it = next.find(plat::gbk(oldName));
    if (it != next.end()) {
      Record r = std::move(it->second);
      next.erase(it);
      Traits::setName(r, name);
      next.emplace(name, std::move(r));
    }
    return rewrite(std::move(next)) ? Change::Done : Change::WriteFailed;
  }

 protected:
  explicit RecordLibrary(std::string path) : path_(std::move(path)) {}

  static plat::gbk nameOf(const Record& r) {
    return plat::getField(Traits::nameField(r), Traits::kNameBytes + 1);
  }
  static std::size_t validLength(std::string_view data) { return parse(data).validBytes; }

  using Records = std::map<plat::gbk, Record>;
  // Writes the file from `next`, which becomes the library once it is written.
  bool rewrite(Records next) {
    std::vector<std::string> entries;
    for (const auto& [name, rec] : next) entries.push_back(entry(rec));
    if (!writeLibraryFile(path_, entries, false, &validLength)) return false;
    records_ = std::move(next);
    return true;
  }

  Records records_;

 private:
  std::string path_;
  bool damaged_ = false;
};

}  // namespace kv
