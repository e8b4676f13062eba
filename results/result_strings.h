#pragma once
// Ids of the string-table texts the analysis results use.
#include <cstdint>

namespace kv::results {

inline constexpr std::uint32_t kResultColumns = 62296;  // result list titles, '|'-separated
inline constexpr std::uint32_t kScanColumns = 62255;    // wavelength-scan titles
inline constexpr std::uint32_t kResultSheet = 62301;  // "分析结果": sheet name of the workbook
inline constexpr std::uint32_t kAskRewrite = 62368;   // write the changed results back? (Yes/No)
inline constexpr std::uint32_t kGroupName = 62830;    // "组_%c": name of an unidentified group
inline constexpr std::uint32_t kComponentPrefix = 62188;  // "组份": name of a taken unnamed peak
inline constexpr std::uint32_t kTotalsLabel = 62369;      // "总计:" of the totals row

// Messages of failed writes (format: the path).
inline constexpr const char* kWriteFailed = "results.write_failed";
// The file no longer holds the samples the results were found in.
inline constexpr const char* kWriteRefused = "results.write_refused";
inline constexpr const char* kTextExportFailed = "results.text_export_failed";
inline constexpr const char* kXlsExportFailed = "results.xls_export_failed";

}  // namespace kv::results
