#pragma once
// The autosampler's files in the data folder: "asmethod.pty" (the ten methods), "aspara.pty"
// (the parameters), "sampler.pty" (the sequence confirmed last), "samplerud.pty" (the names last
// given to each tray position), and the sequences a person saves as ".spl" files. Each file is
// its records back to back (sampler_records.h).
//
// A missing file is normal: the loaders say so and leave defaults. Only whole records are taken,
// texts are read within their fields, and nothing is allocated from what a file claims. Every
// file is written whole beside itself and renamed over the old one; a writer that fails leaves
// the old file and says so.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "instcond/sampler_records.h"

namespace kv {

inline constexpr std::string_view kSamplerMethodFile = "asmethod.pty";
inline constexpr std::string_view kSamplerParaFile = "aspara.pty";
inline constexpr std::string_view kSampleQueueFile = "sampler.pty";
inline constexpr std::string_view kSamplerUserFile = "samplerud.pty";
inline constexpr std::string_view kSequenceExtension = ".spl";

// <folder>/<name>.
std::string samplerFilePath(const std::string& folder, std::string_view name);

// The message (UTF-8) of a file that could not be written: the old file is kept and nothing was
// sent.
std::string writeFailedMessage(const std::string& path);

// The name of method number 1..10 that has none of its own: "进样方法%d" (string 62928), GBK.
std::string defaultMethodName(int number);

// Reads up to ten whole records of "asmethod.pty" over `methods` (the others keep what the
// caller put there) and returns true. Without the file every method whose name is empty gets
// its default name, and the result is false.
bool LoadSamplerMethods(SamplerMethods& methods, const std::string& folder);
// Replaces `names` with one name per method: the stored one, or the default name when it is
// empty or the file holds no such record. False (and the ten default names) without the file.
bool LoadSamplerMethodNames(std::vector<std::string>& names, const std::string& folder);
// The analysis time in minutes of method index 0..9 while there is no "asmethod.pty": 10, 20 … 100.
float unstoredMethodTime(int index);
// Appends one analysis time in minutes per method; a method the file does not hold counts as a
// default record (10.0). Without the file appends the unstored times and returns false.
bool LoadSamplerMethodTimes(std::vector<float>& times, const std::string& folder);
// One record of "aspara.pty" into `para`; false, `para` untouched, without a whole record.
bool LoadSamplerPara(AsParaRecord& para, const std::string& folder);
// Whole-file writes; false when the file could not be written (the old one is kept).
bool SaveSamplerPara(const AsParaRecord& para, const std::string& folder);
bool SaveSamplerMethods(const SamplerMethods& methods, const std::string& folder);

// A sample file ("sampler.pty" or ".spl"): the whole records whose position is a tray position,
// in file order, at most one per table row.
struct SampleFile {
  std::vector<SampleRecord> samples;
  int skipped = 0;        // whole records with a position of 180 or more
  bool cut = false;       // the file ends inside a record
  bool overflow = false;  // samples beyond the 180th were left out
};
// nullopt when the file does not open.
std::optional<SampleFile> readSampleFile(const std::string& path);
bool writeSampleFile(const std::string& path, const std::vector<SampleRecord>& samples);

// "samplerud.pty": one record per tray position, a later record replacing an earlier one.
using UserRecords = std::map<int, AsUserRecord>;
// Empty when the file does not open.
UserRecords readUserFile(const std::string& path);
// Every record in ascending position order.
bool writeUserFile(const std::string& path, const UserRecords& records);

}  // namespace kv
