// Chromatogram files (".src") as a chromatogram window takes them (src_file_steps.h).
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/fuzz_env.h"
#include "fuzz/src_file_steps.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  kvfuzz::startQt(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Built once, on the first input; later inputs reuse the same file, which "wb" empties.
  static const std::string path = std::string(std::getenv("KV7400_HOME")) + "/input.src";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  const bool written = std::fwrite(data, 1, size, f) == size;
  // fclose runs even after a short write, and its result counts because buffered bytes may reach
  // the file only then.
  if (std::fclose(f) != 0 || !written) return 0;
  kv::CDrawPic chart;
  kvfuzz::exerciseSrcFile(chart, path);
  return 0;
}
