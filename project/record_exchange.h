#pragma once
// Exchanging the analysis method or the instrument conditions of a project or a chromatogram
// file with the method and condition libraries. The libraries belong to their own trees; the
// project tree reaches them through RecordLibraries.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/records.h"

namespace kv {

// The part of an analysis record that is exchanged.
enum class RecordPart { Method, Conditions };

// The stored name of the part (GBK).
std::string partName(const AnalysisRecord& record, RecordPart part);
// Sets it, cut to its field at a character boundary.
void setPartName(AnalysisRecord& record, RecordPart part, std::string_view name);
// `to` takes the part of `from`.
void copyPart(const AnalysisRecord& from, AnalysisRecord& to, RecordPart part);

// The method and condition libraries as the project tree uses them. The part travels in an
// analysis record: add() stores the record's method or conditions under their name.
class RecordLibraries {
 public:
  virtual ~RecordLibraries() = default;
  // Whether the library of the part is there at all.
  virtual bool available(RecordPart /*part*/) const { return true; }
  // The names the library holds, as its tree lists them.
  virtual std::vector<std::string> names(RecordPart part) = 0;
  // Copies the entry of that name into the record's part; false when the library lacks it.
  virtual bool find(RecordPart part, std::string_view name, AnalysisRecord& into) = 0;
  // Stores the record's part, replacing an entry of the same name; false when not written.
  virtual bool add(RecordPart part, const AnalysisRecord& from) = 0;
};

}  // namespace kv
