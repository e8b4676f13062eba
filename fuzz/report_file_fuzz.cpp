// Report files (".rpt", ".pan") as the report window takes them (report_file_steps.h).
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_env.h"
#include "fuzz/report_file_steps.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  kvfuzz::startQt(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kv::ReportDocument doc;
  kv::CDrawRptView view;
  kvfuzz::exerciseReportFile(doc, view,
                             std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
