/*
 * Reads and writes a chromatogram file as one sequential stream: header, float samples, analysis
 * record, then the result sections in the fixed order baselines with drop lines, peaks, tail
 * ranges, groups. No offsets are stored here, so each reader has to leave the stream where the
 * next part begins, and the order of calls is the format. The section functions work on a
 * ByteSource or ByteSink, and the FILE forms wrap a handle for them after a null check. The
 * whole-file writers go through an AtomicFile and report Ok only after its commit succeeds.
 */
#include "data/src_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "data/le_bytes.h"
#include "plat/core/files.h"

namespace kv {

using namespace le;

// ---- header ----------------------------------------------------------------------------------

bool WriteSrcHeader(ByteSink& out, const SrcFileHeader& h) {
  const auto b = disk::kSrcHeader.bytes(h);
  return out.write(b.data(), b.size());
}

bool ReadSrcHeader(ByteSource& in, SrcFileHeader& h) {
  std::array<std::uint8_t, kSrcHeaderDiskSize> b;
  if (!in.readExact(b.data(), b.size())) return false;
  // Decoded into a scratch header so that h keeps its old content when the bytes are not a valid
  // header. The source has moved past them in either case.
  SrcFileHeader scratch;
  disk::kSrcHeader.decode(b.data(), scratch);
  if (!scratch.isValid()) return false;
  h = scratch;
  return true;
}

using plat::fs::FilePtr;
using plat::fs::openRead;

bool WriteSrcHeader(std::FILE* f, const SrcFileHeader& h) {
  if (!f) return false;
  FileSink out(f);
  return WriteSrcHeader(out, h);
}

bool ReadSrcHeader(std::FILE* f, SrcFileHeader& h) {
  if (!f) return false;
  FileSource in(f);
  return ReadSrcHeader(in, h);
}

// Only the header is examined, so a file that breaks off within its samples still counts as one.
bool IsSrcFile(const std::string& path) {
  FilePtr f = openRead(path);
  if (!f) return false;
  FileSource in(f.get());
  SrcFileHeader h;
  return ReadSrcHeader(in, h);
}

// ---- samples ---------------------------------------------------------------------------------

// Floats are IEEE single precision and the host is little-endian (plat/core/bytes.h), so the sample
// block is the bytes of the vector.
bool WriteSampleBlock(const std::vector<float>& samples, ByteSink& out, std::size_t from) {
  // Starting at or past the end is a success with nothing to write, which also covers an empty
  // vector.
  if (from >= samples.size()) return true;
  return out.write(samples.data() + from, (samples.size() - from) * sizeof(float));
}

// Appends to samples and returns how many values were added, which may be fewer than count;
// existing values stay in front.
std::size_t ReadSampleBlock(std::vector<float>& samples, ByteSource& in, std::int64_t count) {
  if (count <= 0) return 0;
  // The stored count is capped by the bytes really present before anything is reserved, so a
  // damaged header cannot ask for gigabytes. A count of 1000 with 40 bytes left gives n = 10.
  const std::uint64_t fit = in.remaining() / sizeof(float);
  const std::size_t n =
      static_cast<std::size_t>(static_cast<std::uint64_t>(count) < fit ? count : fit);
  // Read through a small buffer and appended: resizing first would fill the whole vector with
  // zeros only to overwrite them, which costs more than the read itself on a long run.
  samples.reserve(samples.size() + n);
  // 16384 floats make a 64 KiB buffer on the stack.
  constexpr std::size_t kChunk = 16384;
  float chunk[kChunk];
  std::size_t got = 0;
  while (got < n) {
    const std::size_t want = std::min(kChunk, n - got);
    // The division drops a trailing partial float, so only whole values are appended.
    const std::size_t read = in.read(chunk, want * sizeof(float)) / sizeof(float);
    samples.insert(samples.end(), chunk, chunk + read);
    got += read;
    // Fewer values than asked for means the source is exhausted or failing; another turn could
    // loop without progress.
    if (read < want) break;
  }
  return got;
}

// Overwrites from element 0 and never changes the size of the vector. Elements past the returned
// number keep their earlier values, so the caller has to look at the result.
std::size_t ReadSampleBlockInPlace(std::vector<float>& samples, ByteSource& in,
                                   std::int64_t count) {
  if (count <= 0) return 0;
  std::uint64_t n = static_cast<std::uint64_t>(count);
  if (n > samples.size()) n = samples.size();
  const std::uint64_t fit = in.remaining() / sizeof(float);
  if (n > fit) n = fit;
  return in.read(samples.data(), static_cast<std::size_t>(n) * sizeof(float)) / sizeof(float);
}

bool WriteSampleBlock(const std::vector<float>& samples, std::FILE* f, std::size_t from) {
  if (!f) return false;
  FileSink out(f);
  return WriteSampleBlock(samples, out, from);
}

std::size_t ReadSampleBlock(std::vector<float>& samples, std::FILE* f, std::int64_t count) {
  if (!f) return 0;
  FileSource in(f);
  return ReadSampleBlock(samples, in, count);
}

std::size_t ReadSampleBlockInPlace(std::vector<float>& samples, std::FILE* f, std::int64_t count) {
  if (!f) return 0;
  FileSource in(f);
  return ReadSampleBlockInPlace(samples, in, count);
}

// ---- result sections -------------------------------------------------------------------------

namespace {

bool readI32(ByteSource& in, std::int32_t& v) {
  std::uint8_t b[4];
  if (!in.readExact(b, 4)) return false;
  v = getI32(b, 0);
  return true;
}

// Counts are stored as signed 32-bit integers, and the readers take a negative one as a failure.
bool countFits(std::size_t n) { return n <= 0x7FFFFFFF; }

// Reads up to n records of `size` bytes, bounded by the bytes present, handing each to `take`.
// A short list consumes the partial record, as a short read would.
template <typename Take>
void readRecords(ByteSource& in, std::int32_t n, std::size_t size, Take take) {
  if (n <= 0) return;
  // Bounds the buffer by what the source can deliver. With size 8, n 5 and 20 bytes left, fit is
  // 2: two records are taken, and the skip at the end discards the remaining 4 bytes.
  const std::uint64_t fit = in.remaining() / size;
  const std::uint64_t k = static_cast<std::uint64_t>(n) < fit ? static_cast<std::uint64_t>(n) : fit;
  std::vector<std::uint8_t> buf(static_cast<std::size_t>(k * size));
  const std::size_t got = in.read(buf.data(), buf.size()) / size;
  for (std::size_t i = 0; i < got; ++i) take(buf.data() + i * size);
  // Leaves the source at its end after a short list, so that a following section fails on its
  // count instead of decoding the tail of a broken record.
  if (k < static_cast<std::uint64_t>(n)) in.skip(in.remaining());
}

}  // namespace

bool WriteBaseLines(ByteSink& out, const BaseLineMap& baseLines, const DropLineMap& dropLines) {
  if (!countFits(baseLines.size()) || !countFits(dropLines.size())) return false;
  // The 8 bytes are the two counts, one in front of each list. Both lists are built in one buffer
  // and go out in a single write.
  std::vector<std::uint8_t> buf(8 + (baseLines.size() + dropLines.size()) * kBaseLineDiskSize);
  std::uint8_t* p = buf.data();
  putI32(p, 0, static_cast<std::int32_t>(baseLines.size()));
  p += 4;
  for (const auto& [key, seg] : baseLines) {
    // The map key is not stored; ReadBaseLines rebuilds it from lStart and lEnd of the segment, so
    // a key that differs from its segment would not survive a round trip.
    disk::kBaseLine.encode(seg, p);
    p += kBaseLineDiskSize;
  }
  putI32(p, 0, static_cast<std::int32_t>(dropLines.size()));
  p += 4;
  for (const auto& [key, seg] : dropLines) {
    disk::kBaseLine.encode(seg, p);
    p += kBaseLineDiskSize;
  }
  return out.write(buf.data(), buf.size());
}

bool WritePeakList(ByteSink& out, const std::vector<PeakResult>& peaks) {
  if (!countFits(peaks.size())) return false;
  std::vector<std::uint8_t> buf(4 + peaks.size() * kPeakResultDiskSize);
  putI32(buf.data(), 0, static_cast<std::int32_t>(peaks.size()));
  for (std::size_t i = 0; i < peaks.size(); ++i)
    disk::kPeakResult.encode(peaks[i], buf.data() + 4 + i * kPeakResultDiskSize);
  return out.write(buf.data(), buf.size());
}

bool WriteSplitSection(ByteSink& out, std::int32_t tailPeak,
                       const std::vector<std::int32_t>& starts,
                       const std::vector<std::int32_t>& ends) {
  // Pairs are formed up to the shorter list and surplus entries are dropped: 3 starts and 2 ends
  // give 2 pairs.
  const std::size_t n = starts.size() < ends.size() ? starts.size() : ends.size();
  if (!countFits(n)) return false;
  // Marker, flag and count take 12 bytes, each pair another 8, so two pairs make 28 bytes.
  std::vector<std::uint8_t> buf(12 + n * 8);
  putI32(buf.data(), 0, kTailSectionMarker);
  putI32(buf.data(), 4, tailPeak);
  putI32(buf.data(), 8, static_cast<std::int32_t>(n));
  for (std::size_t i = 0; i < n; ++i) {
    putI32(buf.data(), 12 + 8 * i, starts[i]);
    putI32(buf.data(), 16 + 8 * i, ends[i]);
  }
  return out.write(buf.data(), buf.size());
}

bool WriteSplitSection(ByteSink& out, const TailRangeSection& tails) {
  std::vector<std::int32_t> starts, ends;
  starts.reserve(tails.ranges.size());
  ends.reserve(tails.ranges.size());
  for (const auto& [first, last] : tails.ranges) {
    starts.push_back(first);
    ends.push_back(last);
  }
  return WriteSplitSection(out, tails.tailPeak, starts, ends);
}

// The order here has to match the reading order in readSrcFile. The first failing section stops
// the chain, leaving the earlier ones already in the sink.
bool WriteResultSections(ByteSink& out, const ResultSections& r) {
  return WriteBaseLines(out, r.baseLines, r.dropLines) && WritePeakList(out, r.peaks) &&
         WriteSplitSection(out, r.tails) && WritePeakList2(out, r.groups);
}

// Returns 0 when both counts were readable and -1 otherwise. A short baseline list uses up the
// source, so the drop-line count then fails with -1, whereas a short drop-line list still returns
// 0. Segments read before a failure stay in the maps.
int ReadBaseLines(ByteSource& in, BaseLineMap& baseLines, DropLineMap& dropLines) {
  baseLines.clear();
  dropLines.clear();
  std::int32_t n = 0;
  if (!readI32(in, n) || n < 0) return -1;
  readRecords(in, n, kBaseLineDiskSize, [&](const std::uint8_t* b) {
    BaseLine s;
    disk::kBaseLine.decode(b, s);
    // A later record with the same start and end replaces the earlier one. Drop lines below are
    // keyed by lStart alone, so there an equal start is enough.
    baseLines[{s.lStart, s.lEnd}] = s;
  });
  std::int32_t m = 0;
  if (!readI32(in, m) || m < 0) return -1;
  readRecords(in, m, kBaseLineDiskSize, [&](const std::uint8_t* b) {
    BaseLine s;
    disk::kBaseLine.decode(b, s);
    dropLines[s.lStart] = s;
  });
  return 0;
}

// Success is 1 here, not 0 as in ReadBaseLines. A list cut short also returns 1, with the whole
// records that were present.
int ReadPeakList(ByteSource& in, std::vector<PeakResult>& peaks) {
  peaks.clear();
  std::int32_t n = 0;
  if (!readI32(in, n) || n < 0) return -1;
  const std::uint64_t fit = in.remaining() / kPeakResultDiskSize;
  peaks.reserve(static_cast<std::size_t>(
      static_cast<std::uint64_t>(n) < fit ? static_cast<std::uint64_t>(n) : fit));
  readRecords(in, n, kPeakResultDiskSize, [&](const std::uint8_t* b) {
    peaks.emplace_back();
    disk::kPeakResult.decode(b, peaks.back());
  });
  return 1;
}

namespace {
// Reads the section; `keep` receives each whole pair.
template <typename Keep>
int readSplit(ByteSource& in, std::int32_t& flag, Keep keep) {
  std::int32_t v = 0;
  if (!readI32(in, v)) return 0;
  // Stays 1 for the old layout, which has no count field.
  std::int32_t n = 1;
  // The first integer tells the layouts apart: the marker is followed by flag, count and pairs,
  // while any other value is already the flag.
  if (v == kTailSectionMarker) {
    if (!readI32(in, flag) || !readI32(in, n) || n < 0) return 0;
  } else {
    flag = v;  // old files: the flag itself and exactly one pair
  }
  std::int32_t read = 0;
  readRecords(in, n, 8, [&](const std::uint8_t* b) {
    keep(getI32(b, 0), getI32(b, 4));
    ++read;
  });
  // Succeeds only when every announced pair arrived. A count of 3 with 20 bytes left hands over
  // two pairs and returns 0; a count of 0 returns 1.
  return read == n ? 1 : 0;
}
}  // namespace

// Starts from a default section, so nothing of an earlier file remains. Pairs read before a
// shortage are kept even though the result is 0.
int ReadSplitRanges(ByteSource& in, TailRangeSection& tails) {
  tails = TailRangeSection();
  const int r = readSplit(in, tails.tailPeak, [&](std::int32_t first, std::int32_t last) {
    tails.ranges.emplace_back(first, last);
  });
  if (!tails.ranges.empty()) tails.tailPeak = 1;  // appending a range sets the flag
  return r;
}

// Runs the same parser with a callback that discards the pairs, so skipping moves the source
// exactly as far as ReadSplitRanges does, in both layouts.
int SkipSplitSection(ByteSource& in) {
  std::int32_t flag = 0;
  return readSplit(in, flag, [](std::int32_t, std::int32_t) {});
}

bool WriteBaseLines(std::FILE* f, const BaseLineMap& baseLines, const DropLineMap& dropLines) {
  if (!f) return false;
  FileSink out(f);
  return WriteBaseLines(out, baseLines, dropLines);
}
bool WritePeakList(std::FILE* f, const std::vector<PeakResult>& peaks) {
  if (!f) return false;
  FileSink out(f);
  return WritePeakList(out, peaks);
}
bool WriteSplitSection(std::FILE* f, const TailRangeSection& tails) {
  if (!f) return false;
  FileSink out(f);
  return WriteSplitSection(out, tails);
}
bool WriteSplitSection(std::FILE* f, std::int32_t tailPeak, const std::vector<std::int32_t>& starts,
                       const std::vector<std::int32_t>& ends) {
  if (!f) return false;
  FileSink out(f);
  return WriteSplitSection(out, tailPeak, starts, ends);
}
int ReadBaseLines(std::FILE* f, BaseLineMap& baseLines, DropLineMap& dropLines) {
  if (!f) return -1;
  FileSource in(f);
  return ReadBaseLines(in, baseLines, dropLines);
}
int ReadPeakList(std::FILE* f, std::vector<PeakResult>& peaks) {
  if (!f) return -1;
  FileSource in(f);
  return ReadPeakList(in, peaks);
}
int ReadSplitRanges(std::FILE* f, TailRangeSection& tails) {
  if (!f) return 1;
  FileSource in(f);
  return ReadSplitRanges(in, tails);
}
int SkipSplitSection(std::FILE* f) {
  if (!f) return 1;
  FileSource in(f);
  return SkipSplitSection(in);
}

// ---- whole files -----------------------------------------------------------------------------

SrcStatus readSrcFile(const std::string& path, SrcFile& out, SrcReadDepth depth, bool withSamples,
                      const SrcSampleObserver& observer) {
  FilePtr f = openRead(path);
  if (!f) return SrcStatus::OpenFailed;
  // The source works on the handle owned by f, so f has to stay alive until the reading is done.
  FileSource in(f.get());
  return readSrcFile(in, out, depth, withSamples, observer);
}

namespace {

// The samples in stretches, each shown to the observer; false when it stopped the reading.
bool readObservedSamples(std::vector<float>& samples, ByteSource& in, std::int64_t count,
                         const SrcSampleObserver& observer) {
  const std::uint64_t fit = in.remaining() / sizeof(float);
  const std::size_t n =
      count <= 0 ? 0
                 : static_cast<std::size_t>(static_cast<std::uint64_t>(count) < fit ? count : fit);
  // With no samples to read the observer is still called once, with a total of 0, and can still
  // cancel.
  if (n == 0) return observer(samples, 0);
  samples.reserve(n);  // once: each stretch then appends without moving the earlier ones
  // The vector's size is the progress counter, so samples has to be empty on entry.
  while (samples.size() < n) {
    const std::size_t want = std::min(kSampleStretch, n - samples.size());
    const std::size_t got = ReadSampleBlock(samples, in, static_cast<std::int64_t>(want));
    // The observer gets all samples so far and the expected total. It is asked before the
    // short-read test, so a last incomplete stretch is shown too; running out of data is not a
    // cancellation.
    if (!observer(samples, n)) return false;
    if (got < want) break;
  }
  return true;
}

}  // namespace

SrcStatus readSrcFile(ByteSource& in, SrcFile& out, SrcReadDepth depth, bool withSamples,
                      const SrcSampleObserver& observer) {
  // Everything is gathered in a local file and moved to out at the end, so a bad header or a
  // cancelled read leaves the caller's data as it was.
  SrcFile file;
  if (!ReadSrcHeader(in, file.header)) return SrcStatus::NotChromatogram;
  if (withSamples && observer) {
    if (!readObservedSamples(file.samples, in, file.header.SampleCount, observer))
      return SrcStatus::Cancelled;
  } else if (withSamples) {
    ReadSampleBlock(file.samples, in, file.header.SampleCount);
  } else {
    // Widened to 64 bits before multiplying, because a large count times 4 does not fit in 32
    // bits. The record that follows can only be found by passing over the samples.
    in.skip(static_cast<std::uint64_t>(file.header.SampleCount) * sizeof(float));
  }
  file.recordStatus = ReadAnalysisRecord(in, file.record);
  // The sections start where the record ends, so they are tried only after the record was read
  // with status 1. Their own failures are kept in the status fields and do not change the Ok
  // result.
  if (depth == SrcReadDepth::Results && file.recordStatus == 1) {
    file.baseLinesStatus = ReadBaseLines(in, file.results.baseLines, file.results.dropLines);
    file.peaksStatus = ReadPeakList(in, file.results.peaks);
    file.tailsStatus = ReadSplitRanges(in, file.results.tails);
    file.groupsStatus = ReadPeakList(in, file.results.groups);
  }
  out = std::move(file);
  return SrcStatus::Ok;
}

SrcStatus writeSrcFile(const std::string& path, const SrcFileHeader& header,
                       const std::vector<float>& samples, const AnalysisRecord& record,
                       const ResultSections* results) {
  if (samples.size() > 0x7FFFFFFF) return SrcStatus::Refused;
  SrcFileHeader h = header;
  // The count comes from the vector, whatever the caller's header says, because readers locate the
  // record by it.
  h.SampleCount = static_cast<std::int32_t>(samples.size());
  h.FormatNumber = 2;
  plat::fs::AtomicFile file(path);
  if (!file.isOpen()) return SrcStatus::OpenFailed;
  AtomicSink out(file);
  // Without results the file ends after the record; reading it back at Results depth still gives
  // Ok, with the missing sections shown in their statuses.
  const bool ok = WriteSrcHeader(out, h) && WriteSampleBlock(samples, out) &&
                  WriteAnalysisRecord(out, record) &&
                  (!results || WriteResultSections(out, *results));
  if (!ok) return SrcStatus::WriteFailed;
  return file.commit() ? SrcStatus::Ok : SrcStatus::WriteFailed;
}

// Replaces everything behind the samples with the new record and results, while the sample bytes
// are carried over unchanged.
SrcStatus rewriteSrcResults(const std::string& path, const AnalysisRecord& record,
                            const ResultSections& results, const SrcFileHeader* displayHeader,
                            std::int64_t expectedSamples) {
  if (plat::fs::isReadOnly(path)) return SrcStatus::OpenFailed;  // as an update open would fail
  FilePtr f = openRead(path);
  if (!f) return SrcStatus::OpenFailed;
  FileSource in(f.get());
  SrcFileHeader h;
  if (!ReadSrcHeader(in, h)) return SrcStatus::NotChromatogram;
  const std::uint64_t sampleBytes = static_cast<std::uint64_t>(h.SampleCount) * sizeof(float);
  // The sample block has to be complete, as it is copied whole: 1000 samples need 4000 bytes after
  // the header.
  if (sampleBytes > in.remaining()) return SrcStatus::Refused;
  // A negative expectedSamples turns this check off; otherwise a file with a different count is
  // refused before anything is written.
  if (expectedSamples >= 0 && h.SampleCount != expectedSamples) return SrcStatus::Refused;
  // Only the axis limits and colours are taken over. Kind, sample count, sampling value and unit
  // stay as the file has them, since they describe the copied samples.
  if (displayHeader) {
    h.YMax = displayHeader->YMax;
    h.YMin = displayHeader->YMin;
    h.XMax = displayHeader->XMax;
    h.XMin = displayHeader->XMin;
    h.BkColor = displayHeader->BkColor;
    h.CurveColor = displayHeader->CurveColor;
    h.BaselineColor = displayHeader->BaselineColor;
  }
  h.FormatNumber = 2;

  // The old file is still being read through f while the new one is written for the same path, so
  // this relies on AtomicFile leaving the old content in place until commit.
  plat::fs::AtomicFile file(path);
  if (!file.isOpen()) return SrcStatus::OpenFailed;
  AtomicSink out(file);
  if (!WriteSrcHeader(out, h)) return SrcStatus::WriteFailed;
  // Copying raw bytes through a 1 MiB buffer keeps memory use independent of the run length.
  // 300000 samples are 1200000 bytes: one full chunk of 1048576, then 151424.
  std::vector<std::uint8_t> chunk(std::size_t{1} << 20);
  for (std::uint64_t left = sampleBytes; left > 0;) {
    const std::size_t n = static_cast<std::size_t>(left < chunk.size() ? left : chunk.size());
    if (!in.readExact(chunk.data(), n)) return SrcStatus::WriteFailed;  // the file changed under us
    if (!out.write(chunk.data(), n)) return SrcStatus::WriteFailed;
    left -= n;
  }
  if (!WriteAnalysisRecord(out, record) || !WriteResultSections(out, results))
    return SrcStatus::WriteFailed;
  return file.commit() ? SrcStatus::Ok : SrcStatus::WriteFailed;
}

}  // namespace kv
