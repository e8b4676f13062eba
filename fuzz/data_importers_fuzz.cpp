// Other systems' data files as the import reads them: every reader on the same bytes, and the
// header the import would write from what each gives.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "project/data_import.h"
#include "project/importers.h"

namespace {

std::string inputPath() {
  char pattern[] = "/tmp/kv7400-fuzz-import-XXXXXX";
  const char* made = ::mkdtemp(pattern);
  if (!made) std::abort();
  return std::string(made) + "/input.bin";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = inputPath();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  const bool written = std::fwrite(data, 1, size, f) == size;
  if (std::fclose(f) != 0 || !written) return 0;
  for (int source = 0; source < kv::kImportSourceCount; ++source) {
    const kv::ImportSource& s = kv::importSource(source);
    if (!s.read) continue;
    const kv::ImportedData got = s.read(path);
    // No reader gives more values than the file could hold.
    if (got.samples.size() > size) std::abort();
    (void)kv::importedHeader(got);
  }
  return 0;
}
