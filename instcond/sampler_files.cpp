/*
 * Moves the autosampler's records between memory and fixed-size records on disk. Methods and
 * parameters are read as one bounded prefix, then decoded; samples and user names are streamed
 * through eachRecord into a collector that filters by tray position. The three method loaders
 * share readMethodFile and methodAt and differ in what they supply for a method the file does not
 * hold. Savers encode everything into one buffer before the file is touched.
 */
#include "instcond/sampler_files.h"

#include <cstdio>
#include <cstring>
#include <functional>

#include "instcond/texts.h"
#include "plat/core/files.h"
#include "plat/core/format.h"
#include "plat/core/gbk.h"
#include "plat/core/strings.h"

namespace kv {

namespace {

constexpr std::size_t kMethodBytes = disk::kAsMethod.size;
constexpr std::size_t kSampleBytes = disk::kSample.size;
constexpr std::size_t kUserBytes = disk::kAsUser.size;
// The first value past the tray: 179 is accepted, 180 is not.
constexpr int kNotATrayPosition = kTrayPositions;

using RecordFn = std::function<void(const std::uint8_t*)>;

// Hands every whole record of the file to `take`, read one record at a time: true when the file
// ends inside a record, nullopt when it does not open.
std::optional<bool> eachRecord(const std::string& path, std::size_t size, const RecordFn& take) {
  plat::fs::FilePtr f = plat::fs::openRead(path);
  if (!f) return std::nullopt;
  std::vector<std::uint8_t> block(size);
  while (true) {
    const std::size_t n = std::fread(block.data(), 1, size, f.get());
    // The count is in bytes, so a short read tells a clean end from a cut one: with 40-byte
    // records a 100-byte file reads 40, 40, 20 and gives true, an 80-byte file ends on 0 and gives
    // false.
    if (n < size) return n != 0;
    take(block.data());
  }
}

// The records of `count` methods, as much of them as the file holds; nullopt without the file.
std::optional<std::string> readMethodFile(const std::string& folder) {
  return plat::fs::readPrefix(samplerFilePath(folder, kSamplerMethodFile),
                              kSamplerMethods * kMethodBytes);
}

// Method i of the file bytes, when the file holds it whole.
std::optional<AsMethodRecord> methodAt(std::string_view file, std::size_t i) {
  // The decoder is given no length, so the whole record must be known to be there first: method
  // index 2 needs three records' worth of bytes.
  if ((i + 1) * kMethodBytes > file.size()) return std::nullopt;
  AsMethodRecord m;
  disk::kAsMethod.decode(reinterpret_cast<const std::uint8_t*>(file.data()) + i * kMethodBytes, m);
  return m;
}

// Sorts records by their first byte, the position, before decoding. The position is tested ahead
// of the row limit, so a bad record counts as skipped even when the list is full, and overflow
// speaks only of valid samples. The member is a reference because std::function copies the
// collector; the results still reach the caller's SampleFile.
struct SampleCollector {
  SampleFile& file;
  void operator()(const std::uint8_t* b) const {
    if (b[0] >= kNotATrayPosition) {
      ++file.skipped;
      return;
    }
    if (file.samples.size() >= std::size_t(kTrayPositions)) {
      file.overflow = true;
      return;
    }
    disk::kSample.decode(b, file.samples.emplace_back());
  }
};

struct UserCollector {
  UserRecords& records;
  void operator()(const std::uint8_t* b) const {
    if (b[0] >= kNotATrayPosition) return;
    // Indexing the map creates the entry or finds the earlier one, which is how a later record for
    // the same position wins.
    disk::kAsUser.decode(b, records[b[0]]);
  }
};

}  // namespace

std::string samplerFilePath(const std::string& folder, std::string_view name) {
  return folder + "/" + std::string(name);
}

std::string writeFailedMessage(const std::string& path) {
  return plat::fmt(txt::instcond::writeFailed, path);
}

std::string defaultMethodName(int number) {
  return plat::utf8ToGbk(plat::fmt(txt::instcond::samplerMethodN, number));
}

float unstoredMethodTime(int index) { return 10.0f * float(index + 1); }

bool LoadSamplerMethods(SamplerMethods& methods, const std::string& folder) {
  const std::optional<std::string> file = readMethodFile(folder);
  if (!file) {
    // Fills in names alone; the other fields stay as the caller set them. A file that opens but is
    // short does not come through here, so methods past its end keep even an empty name.
    for (std::size_t i = 0; i < methods.size(); ++i)
      if (methods[i].name[0] == '\0')
        plat::setField(methods[i].name, defaultMethodName(int(i) + 1));
    return false;
  }
  for (std::size_t i = 0; i < methods.size(); ++i)
    if (auto m = methodAt(*file, i)) methods[i] = *m;
  return true;
}

bool LoadSamplerMethodNames(std::vector<std::string>& names, const std::string& folder) {
  names.clear();
  const std::optional<std::string> file = readMethodFile(folder);
  for (std::size_t i = 0; i < std::size_t(kSamplerMethods); ++i) {
    // A missing file, a missing record and an empty stored name all end as an empty string here
    // and get the default name below.
    const std::optional<AsMethodRecord> m = file ? methodAt(*file, i) : std::nullopt;
    std::string name = m ? plat::getField(m->name) : std::string();
    names.push_back(name.empty() ? defaultMethodName(int(i) + 1) : std::move(name));
  }
  return file.has_value();
}

bool LoadSamplerMethodTimes(std::vector<float>& times, const std::string& folder) {
  const std::optional<std::string> file = readMethodFile(folder);
  for (std::size_t i = 0; i < std::size_t(kSamplerMethods); ++i) {
    if (!file) {
      times.push_back(unstoredMethodTime(int(i)));
      continue;
    }
    // Times are appended without clearing the list, unlike the names above. Index 2 gives 30 when
    // there is no file, but the default record's 10 when the file holds only two methods.
    times.push_back(methodAt(*file, i).value_or(AsMethodRecord{}).analysisMinutes());
  }
  return file.has_value();
}

bool LoadSamplerPara(AsParaRecord& para, const std::string& folder) {
  const auto bytes =
      plat::fs::readPrefix(samplerFilePath(folder, kSamplerParaFile), disk::kAsPara.size);
  if (!bytes || bytes->size() < disk::kAsPara.size) return false;
  disk::kAsPara.decode(reinterpret_cast<const std::uint8_t*>(bytes->data()), para);
  return true;
}

bool SaveSamplerPara(const AsParaRecord& para, const std::string& folder) {
  const auto b = disk::kAsPara.bytes(para);
  return plat::fs::writeFileAtomic(samplerFilePath(folder, kSamplerParaFile),
                                   {reinterpret_cast<const char*>(b.data()), b.size()});
}

bool SaveSamplerMethods(const SamplerMethods& methods, const std::string& folder) {
  std::string bytes(methods.size() * kMethodBytes, '\0');
  disk::kAsMethod.encodeArray(methods.data(), methods.size(),
                              reinterpret_cast<std::uint8_t*>(bytes.data()));
  return plat::fs::writeFileAtomic(samplerFilePath(folder, kSamplerMethodFile), bytes);
}

std::optional<SampleFile> readSampleFile(const std::string& path) {
  SampleFile file;
  const std::optional<bool> cut = eachRecord(path, kSampleBytes, SampleCollector{file});
  // Tests whether the file opened, not the flag inside: a file cut in its last record still
  // returns the samples before the cut.
  if (!cut) return std::nullopt;
  file.cut = *cut;
  return file;
}

bool writeSampleFile(const std::string& path, const std::vector<SampleRecord>& samples) {
  std::string bytes(samples.size() * kSampleBytes, '\0');
  disk::kSample.encodeArray(samples.data(), samples.size(),
                            reinterpret_cast<std::uint8_t*>(bytes.data()));
  return plat::fs::writeFileAtomic(path, bytes);
}

UserRecords readUserFile(const std::string& path) {
  UserRecords records;
  eachRecord(path, kUserBytes, UserCollector{records});
  return records;
}

bool writeUserFile(const std::string& path, const UserRecords& records) {
  std::string bytes;
  bytes.reserve(records.size() * kUserBytes);
  // The map key itself is not written. readUserFile takes it back from the record's first byte, so
  // each record must carry the position it is filed under.
  for (const auto& [position, r] : records) {
    const auto b = disk::kAsUser.bytes(r);
    bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
  }
  return plat::fs::writeFileAtomic(path, bytes);
}

}  // namespace kv
