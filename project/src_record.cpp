/*
 * Splices a new analysis record, or only a new record head, into a chromatogram file without
 * interpreting what follows it. An operation opens the file, finds the record start from the
 * header and sample count, and validates the old bytes; a change then writes old front, new middle
 * and old tail to an atomic file. RecordSpan carries the offsets between these steps. The stream
 * position is shared too: locating leaves it at the record start, and the read that follows relies
 * on that, while the copying seeks for itself.
 */
#include "project/src_record.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "data/float_math.h"
#include "data/record_io.h"
#include "plat/core/file_set.h"
#include "plat/core/files.h"
#include "plat/core/gbk.h"

namespace kv {

namespace {

using plat::fs::FilePtr;
using plat::fs::openRead;

// Where the record of a chromatogram file lies.
struct RecordSpan {
  std::uint64_t start = 0;  // first byte of the record (header and samples before it)
  // Still 0 after locateRecordStart; it must be set before it serves as a tail offset, or the
  // whole old file would be copied again behind the new record.
  std::uint64_t end = 0;    // first byte after it
  std::uint64_t fileSize = 0;
  // Says only that bytes follow the samples, not that they form a valid record.
  bool present = false;
};

bool seekTo(std::FILE* f, std::uint64_t pos) {
  return ::fseeko(f, static_cast<off_t>(pos), SEEK_SET) == 0;
}

// Header check and sample extent; the stream is left at the start of the record.
SrcStatus locateRecordStart(std::FILE* f, RecordSpan& span) {
  FileSource in(f);
  SrcFileHeader h;
  if (!ReadSrcHeader(in, h)) return SrcStatus::NotChromatogram;
  // Widened before multiplying, so the product is formed in 64 bits. With 1000 samples it is 4000:
  // 3999 bytes left are refused, 4000 mean no record, 4001 mean something follows.
  const std::uint64_t sampleBytes = static_cast<std::uint64_t>(h.SampleCount) * sizeof(float);
  const std::uint64_t left = in.remaining();
  if (sampleBytes > left) return SrcStatus::Refused;
  span.start = kSrcHeaderDiskSize + sampleBytes;
  span.fileSize = kSrcHeaderDiskSize + left;
  if (!seekTo(f, span.start)) return SrcStatus::OpenFailed;
  span.present = left > sampleBytes;
  return SrcStatus::Ok;
}

// Reads the whole record and checks that it encodes back to the stored bytes.
SrcStatus readRecordAt(std::FILE* f, RecordSpan& span, AnalysisRecord& record) {
  // The subtraction cannot wrap: locateRecordStart has already refused samples that run past the
  // end of the file.
  if (span.fileSize - span.start < kHeadDiskSize) return SrcStatus::Refused;
  FileSource in(f);
  // Read into a local, so the caller's record stays unchanged on every refusal.
  AnalysisRecord read;
  if (ReadAnalysisRecord(in, read) != 1) return SrcStatus::Refused;
  // The record's end is where the reader stopped; it becomes the start of the tail that a rewrite
  // keeps.
  const off_t end = ::ftello(f);
  if (end < 0) return SrcStatus::OpenFailed;
  span.end = static_cast<std::uint64_t>(end);
  const std::string expected = recordBytes(read);
  if (span.end - span.start != expected.size()) return SrcStatus::Refused;
  std::string stored(expected.size(), '\0');
  if (!seekTo(f, span.start) || std::fread(stored.data(), 1, stored.size(), f) != stored.size())
    return SrcStatus::Refused;
  // A rewrite stores the encoded form, so bytes that do not survive decoding and encoding would be
  // lost by an edit.
  if (stored != expected) return SrcStatus::Refused;
  record = std::move(read);
  return SrcStatus::Ok;
}

// Copies bytes [from, to) of the old file into the new one.
bool copyRange(std::FILE* f, plat::fs::AtomicFile& out, std::uint64_t from, std::uint64_t to) {
  // An empty range is a success, as when nothing follows the old record.
  if (to <= from) return true;
  if (!seekTo(f, from)) return false;
  std::vector<char> chunk(std::size_t{1} << 20);
  for (std::uint64_t left = to - from; left > 0;) {
    const std::size_t n = static_cast<std::size_t>(left < chunk.size() ? left : chunk.size());
    if (std::fread(chunk.data(), 1, n, f) != n) return false;  // the file changed under us
    if (!out.write(chunk.data(), n)) return false;
    left -= n;
  }
  return true;
}

// The new file: old bytes before `span.start`, `middle`, old bytes from `tail` to the end.
bool writeRebuilt(std::FILE* f, plat::fs::AtomicFile& out, const RecordSpan& span,
                  std::string_view middle, std::uint64_t tail) {
  // The order of the calls is the layout of the new file; the first failure stops the rest.
  return copyRange(f, out, 0, span.start) && out.write(middle) &&
         copyRange(f, out, tail, span.fileSize);
}

SrcStatus rebuild(std::FILE* f, const std::string& path, const RecordSpan& span,
                  std::string_view middle, std::uint64_t tail) {
  plat::fs::AtomicFile out(path);
  // Leaving here skips the commit, the only step that puts the new file in place.
  if (!out.isOpen() || !writeRebuilt(f, out, span, middle, tail)) return SrcStatus::WriteFailed;
  return out.commit() ? SrcStatus::Ok : SrcStatus::WriteFailed;
}

// A read-only run file is not rewritten, as an update open of it would fail.
FilePtr openForRewrite(const std::string& path) {
  return plat::fs::isReadOnly(path) ? nullptr : openRead(path);
}

}  // namespace

SrcStatus readSrcRecord(const std::string& path, AnalysisRecord& record) {
  FilePtr f = openRead(path);
  if (!f) return SrcStatus::OpenFailed;
  RecordSpan span;
  if (const SrcStatus s = locateRecordStart(f.get(), span); s != SrcStatus::Ok) return s;
  if (!span.present) return SrcStatus::Refused;
  return readRecordAt(f.get(), span, record);
}

SrcStatus editSrcRecord(const std::string& path, const std::function<bool(AnalysisRecord&)>& edit) {
  FilePtr f = openForRewrite(path);
  if (!f) return SrcStatus::OpenFailed;
  RecordSpan span;
  if (const SrcStatus s = locateRecordStart(f.get(), span); s != SrcStatus::Ok) return s;
  if (!span.present) return SrcStatus::Refused;
  AnalysisRecord record;
  if (const SrcStatus s = readRecordAt(f.get(), span, record); s != SrcStatus::Ok) return s;
  if (!edit(record)) return SrcStatus::Ok;
  // The tail starts at the old record's end whatever the new size: if 500 bytes at 4100 become
  // 700, the tail is read from 4600 and lands at 4800.
  return rebuild(f.get(), path, span, recordBytes(record), span.end);
}

SrcStatus WriteSrcTrailer(const std::string& path, const AnalysisRecord& record) {
  FilePtr f = openForRewrite(path);
  if (!f) return SrcStatus::OpenFailed;
  RecordSpan span;
  if (const SrcStatus s = locateRecordStart(f.get(), span); s != SrcStatus::Ok) return s;
  if (span.present) {
    // Read only to validate the old record and find its end; none of its content is carried over.
    AnalysisRecord old;
    if (const SrcStatus s = readRecordAt(f.get(), span, old); s != SrcStatus::Ok) return s;
  } else {
    // Nothing follows the samples here, so start equals the file size and the tail is empty.
    span.end = span.start;
  }
  return rebuild(f.get(), path, span, recordBytes(record), span.end);
}

SrcStatus stageProjectRename(const std::string& path, std::string_view name,
                             plat::fs::FileSet& set) {
  FilePtr f = openForRewrite(path);
  if (!f) return SrcStatus::OpenFailed;
  RecordSpan span;
  if (const SrcStatus s = locateRecordStart(f.get(), span); s != SrcStatus::Ok) return s;
  // Also covers a file without a record, where the difference is 0.
  if (span.fileSize - span.start < kHeadDiskSize) return SrcStatus::Refused;
  std::array<std::uint8_t, kHeadDiskSize> head;
  if (std::fread(head.data(), 1, head.size(), f.get()) != head.size()) return SrcStatus::Refused;
  if (!FloatEqual(disk::kHead.read<&AnalysisRecord::Version>(head.data()), kRecordVersion))
    return SrcStatus::Refused;
  // Only the name changes: every other byte of the head stays as stored.
  plat::setField(
      reinterpret_cast<char*>(head.data()) + disk::kHead.offsetOf<&AnalysisRecord::ProjectName>(),
      sizeof(AnalysisRecord::ProjectName), name);
  const std::string_view middle(reinterpret_cast<const char*>(head.data()), head.size());
  // The callback borrows the stream, span and head buffer of this call, so it must not run after
  // this function returns.
  const bool staged = set.stage(path, [&](plat::fs::AtomicFile& out) {
    return writeRebuilt(f.get(), out, span, middle, span.start + kHeadDiskSize);
  });
  return staged ? SrcStatus::Ok : SrcStatus::WriteFailed;
}

SrcStatus RenameProjectInSrc(const std::string& path, std::string_view name) {
  plat::fs::FileSet set;
  // A set of one file: if staging fails, the set is dropped uncommitted.
  if (const SrcStatus s = stageProjectRename(path, name, set); s != SrcStatus::Ok) return s;
  return set.commit() ? SrcStatus::Ok : SrcStatus::WriteFailed;
}

}  // namespace kv
