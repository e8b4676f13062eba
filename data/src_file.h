#pragma once
// The ".src" chromatogram file: a 72-byte header, float32 samples, the analysis record
// (trailer) and, once results were computed, four result sections (baselines, peaks,
// tail-peak ranges, groups). All little-endian.
//
// A chromatogram file needs all 72 header bytes with the marker "Version1.", format number 2,
// a sample count of at least 0 and a positive sampling value; anything else is "not a
// chromatogram file". Counts read from a file are refused when negative and bounded by the
// bytes left, so a damaged file reads as a short one.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "data/peak_records.h"
#include "data/record_io.h"
#include "data/records.h"

namespace kv {

inline constexpr std::int32_t kTailSectionMarker = 9876;

namespace disk {

inline constexpr auto kSrcHeader = record<SrcFileHeader, 72>(
    field<&SrcFileHeader::Magic>(0), field<&SrcFileHeader::Kind>(9),
    field<&SrcFileHeader::Reserved>(10), field<&SrcFileHeader::SampleCount>(12),
    field<&SrcFileHeader::YMax>(16), field<&SrcFileHeader::YMin>(20),
    field<&SrcFileHeader::XMax>(24), field<&SrcFileHeader::XMin>(28),
    field<&SrcFileHeader::BkColor>(32), field<&SrcFileHeader::CurveColor>(36),
    field<&SrcFileHeader::BaselineColor>(40), field<&SrcFileHeader::SampleValue>(44),
    field<&SrcFileHeader::SignalUnit>(48), field<&SrcFileHeader::FormatNumber>(68));

inline constexpr auto kPeakResult = record<PeakResult, 124>(
    field<&PeakResult::szName>(0), field<&PeakResult::fRetTime>(32),
    field<&PeakResult::fHalfWidth>(36), field<&PeakResult::fHeight>(40),
    field<&PeakResult::fArea>(44), field<&PeakResult::fAreaPct>(48),
    field<&PeakResult::fContent>(52), field<&PeakResult::lPositive>(56),
    field<&PeakResult::szType>(60), plat::layout::padding<&PeakResult::bPad>(65),
    field<&PeakResult::lStart>(68), field<&PeakResult::lEnd>(72),
    field<&PeakResult::fStartValue>(76), field<&PeakResult::fEndValue>(80),
    field<&PeakResult::fFactor1>(84), field<&PeakResult::fFactor2>(88),
    field<&PeakResult::lPlates>(92), field<&PeakResult::fResolution>(96),
    field<&PeakResult::fTailing>(100), field<&PeakResult::fCapacity>(104),
    field<&PeakResult::fReserved>(108), field<&PeakResult::bManual>(112),
    field<&PeakResult::bReserved>(113));

inline constexpr auto kBaseLine =
    record<BaseLine, 16>(field<&BaseLine::lStart>(0), field<&BaseLine::lEnd>(4),
                         field<&BaseLine::fStartValue>(8), field<&BaseLine::fEndValue>(12));

}  // namespace disk

inline constexpr std::size_t kSrcHeaderDiskSize = disk::kSrcHeader.size;
inline constexpr std::size_t kPeakResultDiskSize = disk::kPeakResult.size;
inline constexpr std::size_t kBaseLineDiskSize = disk::kBaseLine.size;

// ---- header ----
bool WriteSrcHeader(ByteSink& out, const SrcFileHeader& h);
// True when 72 bytes were read and they form a valid chromatogram header (h is then set).
bool ReadSrcHeader(ByteSource& in, SrcFileHeader& h);
// The file opens and starts with a valid chromatogram header.
bool IsSrcFile(const std::string& path);

// ---- samples ----
// Writes the samples from index `from` to the end.
bool WriteSampleBlock(const std::vector<float>& samples, ByteSink& out, std::size_t from = 0);
// Appends up to `count` floats, bounded by the bytes present; returns the number appended.
std::size_t ReadSampleBlock(std::vector<float>& samples, ByteSource& in, std::int64_t count);
// Reads up to `count` floats into the front of a vector already sized for them (bounded by the
// vector's size and the bytes present); returns the number read.
std::size_t ReadSampleBlockInPlace(std::vector<float>& samples, ByteSource& in, std::int64_t count);

// C stream forms.
bool WriteSrcHeader(std::FILE* f, const SrcFileHeader& h);
bool ReadSrcHeader(std::FILE* f, SrcFileHeader& h);
bool WriteSampleBlock(const std::vector<float>& samples, std::FILE* f, std::size_t from = 0);
std::size_t ReadSampleBlock(std::vector<float>& samples, std::FILE* f, std::int64_t count);
std::size_t ReadSampleBlockInPlace(std::vector<float>& samples, std::FILE* f, std::int64_t count);

// ---- peak records ----
inline void encodePeakResult(const PeakResult& p, std::uint8_t* out /* 124 */) {
  disk::kPeakResult.encode(p, out);
}

// ---- result sections ----
// int32 n and the n segments of the first map in key order, then int32 m and the drop lines.
bool WriteBaseLines(ByteSink& out, const BaseLineMap& baseLines, const DropLineMap& dropLines);
// int32 n and n records (the peak list; WritePeakList2 writes the group list the same way).
bool WritePeakList(ByteSink& out, const std::vector<PeakResult>& peaks);
inline bool WritePeakList2(ByteSink& out, const std::vector<PeakResult>& groups) {
  return WritePeakList(out, groups);
}
// Always the marked form: 9876, m_bTailPeak, n, n pairs (first, last).
bool WriteSplitSection(ByteSink& out, std::int32_t tailPeak,
                       const std::vector<std::int32_t>& starts,
                       const std::vector<std::int32_t>& ends);
bool WriteSplitSection(ByteSink& out, const TailRangeSection& tails);
// All four sections in file order.
bool WriteResultSections(ByteSink& out, const ResultSections& results);

// Empties both maps and reads the section; keys are rebuilt from the values. -1 when a count
// cannot be read (or is negative), else 0; a short entry ends its list.
int ReadBaseLines(ByteSource& in, BaseLineMap& baseLines, DropLineMap& dropLines);
// Empties the vector and reads the list; -1 when the count cannot be read (or is negative),
// else 1; a short record ends the list.
int ReadPeakList(ByteSource& in, std::vector<PeakResult>& peaks);
// Reads the tail-peak ranges in either form (the short form of old files: flag, one pair). The
// pairs are kept as stored; tailPeak ends as the engine's appending leaves it (1 once a pair
// was read). 1 when the section was whole, 0 when it was short or its count negative.
int ReadSplitRanges(ByteSource& in, TailRangeSection& tails);
// Reads and discards the section; 1 when whole, 0 when short.
int SkipSplitSection(ByteSource& in);

// C stream forms with the classic null-stream results.
bool WriteBaseLines(std::FILE* f, const BaseLineMap& baseLines, const DropLineMap& dropLines);
bool WritePeakList(std::FILE* f, const std::vector<PeakResult>& peaks);
inline bool WritePeakList2(std::FILE* f, const std::vector<PeakResult>& groups) {
  return WritePeakList(f, groups);
}
bool WriteSplitSection(std::FILE* f, const TailRangeSection& tails);
bool WriteSplitSection(std::FILE* f, std::int32_t tailPeak, const std::vector<std::int32_t>& starts,
                       const std::vector<std::int32_t>& ends);
int ReadBaseLines(std::FILE* f, BaseLineMap& baseLines,
                  DropLineMap& dropLines);                       // null: -1, maps unchanged
int ReadPeakList(std::FILE* f, std::vector<PeakResult>& peaks);  // null: -1, vector unchanged
int ReadSplitRanges(std::FILE* f, TailRangeSection& tails);      // null: 1
int SkipSplitSection(std::FILE* f);                              // null: 1

// ---- whole files ----

enum class SrcStatus {
  Ok,
  OpenFailed,       // the file does not open (or cannot be created)
  NotChromatogram,  // header missing, cut or invalid
  Refused,          // the request does not fit the file (samples beyond its end, too many rows)
  WriteFailed,      // a write, flush, sync or rename failed; the old file is unchanged
  Cancelled,        // the reader's observer stopped the reading
};

enum class SrcReadDepth {
  Record,   // header, samples and trailer (the display)
  Results,  // and the four result sections
};

struct SrcFile {
  SrcFileHeader header;
  // The samples present; fewer than header.SampleCount when the file was cut.
  std::vector<float> samples;
  AnalysisRecord record;
  int recordStatus = 0;  // ReadAnalysisRecord: 1 read (or no trailer: defaults), 0 other version
  int baseLinesStatus = -1;  // outcomes of the section readers (see above)
  int peaksStatus = -1;
  int tailsStatus = 0;
  int groupsStatus = -1;
  ResultSections results;
  // Results were stored with the file: the last section read has its count.
  bool hasStoredResults() const { return groupsStatus >= 0; }
};

// Hears the samples come in: after each stretch of them it gets the samples read so far and
// how many the file holds; returning false stops the reading (SrcStatus::Cancelled, `out`
// unchanged). Long runs are read in stretches of kSampleStretch.
using SrcSampleObserver =
    std::function<bool(const std::vector<float>& samples, std::size_t expected)>;
inline constexpr std::size_t kSampleStretch = std::size_t{1} << 14;

// Reads a chromatogram from a source positioned at its header.
SrcStatus readSrcFile(ByteSource& in, SrcFile& out, SrcReadDepth depth = SrcReadDepth::Results,
                      bool withSamples = true, const SrcSampleObserver& observer = {});
// Reads a file. withSamples false skips the samples (callers that need only the record and
// results). The result sections are read only when the trailer was read.
SrcStatus readSrcFile(const std::string& path, SrcFile& out,
                      SrcReadDepth depth = SrcReadDepth::Results, bool withSamples = true,
                      const SrcSampleObserver& observer = {});

// Writes a new file (header, samples, trailer, and the result sections when given), built
// beside the target and renamed over it. SampleCount is taken from the samples.
SrcStatus writeSrcFile(const std::string& path, const SrcFileHeader& header,
                       const std::vector<float>& samples, const AnalysisRecord& record,
                       const ResultSections* results = nullptr);

// Replaces trailer and result sections of an existing file, keeping its samples; the file ends
// right after the groups section. The header's format number becomes 2; when displayHeader is
// given, its axis ranges and colours replace the stored ones (the sample count stays). Refused
// when the samples reach beyond the end of the file, and, when expectedSamples is not negative,
// when the file holds another number of samples (results belong to the samples they were found
// in; a file replaced meanwhile must not take them). A read-only file does not open. The new file
// is built beside the old one and renamed over it, so a failure leaves the old file intact.
SrcStatus rewriteSrcResults(const std::string& path, const AnalysisRecord& record,
                            const ResultSections& results,
                            const SrcFileHeader* displayHeader = nullptr,
                            std::int64_t expectedSamples = -1);

}  // namespace kv
