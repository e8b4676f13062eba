#pragma once
// Readers of other chromatography data systems' files, plain text tables and this program's own
// safety copies (".tmp"): each turns one file into float samples and the sampling interval the
// chromatogram header will carry. None of them changes the file.
//
// Binary files are read under fixed rules: little-endian, offsets and counts checked against the
// file's size before use (a count never allocates anything; values are read while the file has
// them), record sizes bounded. A file that does not fit its layout gives no samples and says why;
// one that holds fewer values than it announces gives what it holds and says so.
//
// The text reader keeps the word rules analysts know from earlier versions, and they are meant
// to be read loosely: a header line is searched for unit and time words as plain substrings, so
// "Minutes" (it holds "s") selects seconds, "Sample name" (it holds "na") selects nA, and a
// line holding "uV" scales the lines after it by 0.001 while the unit stays "mV". The interval
// is the X span divided by the number of points (not by the gaps between them), and a last line
// without a line end is not read. A unit written in brackets beside a column's name above the
// numbers ("Time (min)", "Time[s]", "(sec)", "(ms)") is no guess: it decides the time unit over
// the words. Without one the unit the words give (minutes when none) is an assumption, and the
// import says so.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plat/core/text_id.h"

namespace kv {

enum class ImportProblem {
  None,
  OpenFailed,        // the file does not open (or is larger than any data file)
  FileTypeError,     // "File Type Error": not the kind of file the chosen source writes
  FileVersionError,  // "File Version Error": a version this reader does not know
  Damaged,           // an offset, size or count points outside the file or is negative
  Short,             // fewer values than the file announces; those it holds were read
  ScanTooShort,      // a wavelength scan of fewer than two points has no step
};

enum class TimeUnit { Milliseconds, Seconds, Minutes };

struct ImportedData {
  std::vector<float> samples;
  // Milliseconds between samples; a wavelength scan: its step in nm x 100.
  std::int32_t interval = 20;
  std::string unit = "mV";  // GBK
  // A wavelength scan (text files whose header names "nm"): samples run from the highest
  // wavelength down, as chromatogram files keep scans.
  bool scan = false;
  float highWavelength = 0;  // nm, whole numbers
  float lowWavelength = 0;
  // Text tables over time: the unit of the time column, and whether it was assumed (no unit
  // stood beside the column's name).
  TimeUnit timeUnit = TimeUnit::Minutes;
  bool timeUnitAssumed = false;
  ImportProblem problem = ImportProblem::None;
  // Short: the number of values the file announced.
  std::int64_t announced = 0;
};

// Larger files are no data file of any source: every reader refuses them (OpenFailed) before
// reading, so that a wrong choice cannot fill the memory.
inline constexpr std::uint64_t kMaxImportBytes = std::uint64_t{1} << 30;

// The readers, one per source format. A file that does not open gives no samples and the
// reader's own interval.
ImportedData ImportTmpFile(const std::string& path);         // float32 to the end, 20 ms
ImportedData ImportOrgStdFile(const std::string& path);      // ".org"/".std", 50 or 100 ms
ImportedData ImportDatPairsFile(const std::string& path);    // ".dat" value pairs, 100 ms
ImportedData ImportSgSigFile(const std::string& path);       // ".sg"/".sig", 100 ms
ImportedData ImportRawFile(const std::string& path);         // ".raw", 50 ms
ImportedData ImportSrdFile(const std::string& path);         // ".srd", 16 ms
ImportedData ImportDatScaledFile(const std::string& path);   // ".dat" scaled counts, 50 ms
ImportedData ImportHwFile(const std::string& path);          // ".hw", 50 ms
ImportedData ImportSlaSlbFile(const std::string& path);      // ".sla"/".slb" 24-bit, 110 ms
ImportedData ImportOrgStdScanFile(const std::string& path);  // ".org"/".std" by search, 100 ms
ImportedData ImportCheFile(const std::string& path);         // ".che", 50 or 100 ms
// Two numeric columns (time or wavelength, signal) under free header lines. `unit` is the unit
// when the header names none.
ImportedData ImportTextFile(const std::string& path, std::string_view unit = "mV");

// The sources the import dialog offers, by the index of its list: 0 this program's safety
// copies, 1 text files, 2 to 16 other data systems.
inline constexpr int kImportSourceCount = 17;

struct ImportSource {
  // The file dialog's filter.
  plat::TextId filter;
  // Null for an index outside the list: nothing can be read then.
  ImportedData (*read)(const std::string& path);
};

// The source of a list index; any other index gives the text filter and no reader.
const ImportSource& importSource(int index);

}  // namespace kv
