// The readers of binary data files. Each file is read whole (data files are small beside the
// samples they give) and every offset and count is checked against its size before use.
#include <array>
#include <cstring>
#include <optional>

#include "plat/core/bytes.h"
#include "plat/core/files.h"
#include "project/importers.h"

namespace kv {

namespace {

// Records of ".org"/".std" files are a few bytes; a larger size is a damaged header.
constexpr std::uint64_t kMaxRecordBytes = std::uint64_t{1} << 20;
constexpr float kMilli = 0.001f;

class FileBytes {
 public:
  explicit FileBytes(std::string_view b) : b_(b) {}
  std::uint64_t size() const { return b_.size(); }
  bool has(std::uint64_t offset, std::uint64_t n) const {
    return offset <= b_.size() && b_.size() - offset >= n;
  }
  // Callers check has() first.
  std::int32_t i32(std::uint64_t offset) const { return plat::bytes::getI32(b_.data(), offset); }
  std::uint32_t u32(std::uint64_t offset) const { return plat::bytes::getU32(b_.data(), offset); }
  float f32(std::uint64_t offset) const { return plat::bytes::getF32(b_.data(), offset); }
  std::uint8_t u8(std::uint64_t offset) const { return plat::bytes::getU8(b_.data(), offset); }
  std::string_view text(std::uint64_t offset, std::uint64_t n) const {
    return b_.substr(offset, n);
  }

 private:
  std::string_view b_;
};

// The file's bytes; nullopt (and the problem set) when it does not open or is too large.
std::optional<std::string> load(const std::string& path, ImportedData& out) {
  // The size is asked first: an oversized file is not read at all.
  const bool tooLarge = plat::fs::fileSize(path).value_or(0) > kMaxImportBytes;
  auto bytes = tooLarge ? std::nullopt : plat::fs::readFile(path, kMaxImportBytes);
  if (!bytes) {
    out.problem = ImportProblem::OpenFailed;
    return std::nullopt;
  }
  return bytes;
}

// Reads the file with `read` (the file's bytes, the result to fill); a file that does not open
// gives no samples and the reader's own interval.
template <class Read>
ImportedData readWith(const std::string& path, std::int32_t interval, Read read) {
  ImportedData out;
  out.interval = interval;
  if (const auto bytes = load(path, out)) read(FileBytes(*bytes), out);
  return out;
}

// How many items of `stride` bytes start at `from` and have their first `need` bytes in the file.
std::uint64_t itemsPresent(const FileBytes& f, std::uint64_t from, std::uint64_t stride,
                           std::uint64_t need) {
  if (!f.has(from, need)) return 0;
  return (f.size() - from - need) / stride + 1;
}

// Appends the value of each item from `from` on: at most `count` of them (none announced: to
// the end of the file). Fewer present than announced: Short.
template <class Value>
void appendItems(const FileBytes& f, std::uint64_t from, std::uint64_t stride, std::uint64_t need,
                 std::optional<std::uint64_t> count, Value value, ImportedData& out) {
  std::uint64_t n = itemsPresent(f, from, stride, need);
  if (count && *count < n) n = *count;
  if (count && *count > n) {
    out.problem = ImportProblem::Short;
    out.announced = static_cast<std::int64_t>(*count);
  }
  out.samples.reserve(out.samples.size() + n);  // bounded by the file, never by the count
  for (std::uint64_t i = 0; i < n; ++i) out.samples.push_back(value(from + i * stride));
}

// A count stored at `at`: nullopt (Damaged) when it is missing or negative.
std::optional<std::uint64_t> countAt(const FileBytes& f, std::uint64_t at, ImportedData& out) {
  if (!f.has(at, 4) || f.i32(at) < 0) {
    out.problem = ImportProblem::Damaged;
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(f.i32(at));
}

// An offset stored at `at` that must lie inside the file: nullopt (Damaged) otherwise.
std::optional<std::uint64_t> offsetAt(const FileBytes& f, std::uint64_t at, ImportedData& out) {
  if (!f.has(at, 4) || f.i32(at) < 0 || static_cast<std::uint64_t>(f.i32(at)) > f.size()) {
    out.problem = ImportProblem::Damaged;
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(f.i32(at));
}

// int32 values x 0.001, the form most of these systems store.
auto milli(const FileBytes& f) {
  return [&f](std::uint64_t at) { return static_cast<float>(f.i32(at)) * kMilli; };
}

// A layout of a count at one offset followed by int32 values.
ImportedData countedInt32(const std::string& path, std::int32_t interval, std::uint64_t countOffset,
                          std::uint64_t dataOffset) {
  return readWith(path, interval, [&](const FileBytes& f, ImportedData& out) {
    if (const auto count = countAt(f, countOffset, out))
      appendItems(f, dataOffset, 4, 4, count, milli(f), out);
  });
}

}  // namespace

ImportedData ImportTmpFile(const std::string& path) {
  return readWith(path, 20, [](const FileBytes& f, ImportedData& out) {
    appendItems(
        f, 0, 4, 4, std::nullopt, [&f](std::uint64_t at) { return f.f32(at); }, out);
  });
}

ImportedData ImportOrgStdFile(const std::string& path) {
  return readWith(path, 100, [](const FileBytes& f, ImportedData& out) {
    const std::uint32_t version = f.has(0, 4) ? f.u32(0) : 0;
    if (version == 262) out.interval = 50;
    const bool typed = f.has(4, 3) && (f.text(4, 3) == "ORG" || f.text(4, 3) == "STD");
    if (!typed) {
      out.problem = ImportProblem::FileTypeError;
      return;
    }
    if (version < 258 || version > 262) {
      out.problem = ImportProblem::FileVersionError;
      return;
    }
    const auto block = offsetAt(f, 104, out);
    if (!block) return;
    if (!f.has(*block, 12)) {
      out.problem = ImportProblem::Damaged;
      return;
    }
    const std::int32_t recordSize = f.i32(*block + 4);
    // A record must hold the value it is read for.
    if (recordSize < 4) {
      out.problem = ImportProblem::FileTypeError;
      return;
    }
    if (static_cast<std::uint64_t>(recordSize) > kMaxRecordBytes) {
      out.problem = ImportProblem::Damaged;
      return;
    }
    const auto count = countAt(f, *block, out);
    if (!count) return;
    const auto r = static_cast<std::uint64_t>(recordSize);
    appendItems(f, *block + 12, r, r, count, milli(f), out);  // records are read whole
  });
}

ImportedData ImportDatPairsFile(const std::string& path) {
  return readWith(path, 100, [](const FileBytes& f, ImportedData& out) {
    // A final record of only its value still counts.
    appendItems(f, 0, 8, 4, std::nullopt, milli(f), out);
  });
}

ImportedData ImportSgSigFile(const std::string& path) {
  return readWith(path, 100, [](const FileBytes& f, ImportedData& out) {
    for (const std::uint64_t h : {16u, 368u, 384u}) {
      const bool accepted =
          f.has(h, 4) && f.has(h + 52, 4) && f.i32(h + 8) == 0 && f.i32(h + 52) == 100;
      if (!accepted) continue;
      // The count includes two records that hold no sample.
      const std::int64_t records = static_cast<std::int64_t>(f.i32(h)) - 2;
      if (records < 0) {
        out.problem = ImportProblem::Damaged;
        return;
      }
      appendItems(f, h + 4, 44, 4, static_cast<std::uint64_t>(records), milli(f), out);
      return;
    }
    appendItems(f, 48, 4, 4, std::nullopt, milli(f), out);
  });
}

ImportedData ImportRawFile(const std::string& path) {
  return readWith(path, 50, [](const FileBytes& f, ImportedData& out) {
    if (const auto block = offsetAt(f, 11, out))
      appendItems(f, *block + 4, 4, 4, std::nullopt, milli(f), out);
  });
}

ImportedData ImportSrdFile(const std::string& path) { return countedInt32(path, 16, 13, 17); }

ImportedData ImportDatScaledFile(const std::string& path) {
  return readWith(path, 50, [](const FileBytes& f, ImportedData& out) {
    // In 64 bits: a value near the int32 limits must not overflow.
    const auto scaled = [&f](std::uint64_t at) {
      const auto v = static_cast<float>(static_cast<std::int64_t>(f.i32(at)) - 1000);
      return v * 23.5f * kMilli;
    };
    if (const auto count = countAt(f, 40, out)) appendItems(f, 44, 4, 4, count, scaled, out);
  });
}

ImportedData ImportHwFile(const std::string& path) { return countedInt32(path, 50, 13, 17); }

ImportedData ImportSlaSlbFile(const std::string& path) {
  return readWith(path, 110, [](const FileBytes& f, ImportedData& out) {
    const auto value = [&f](std::uint64_t at) {
      std::int32_t v = f.u8(at) | (f.u8(at + 1) << 8) | (f.u8(at + 2) << 16);
      if (v & 0x800000) v -= 0x1000000;  // two's complement in 24 bits
      return static_cast<float>(v) * kMilli;
    };
    if (const auto count = countAt(f, 0, out)) appendItems(f, 256, 3, 3, count, value, out);
  });
}

ImportedData ImportOrgStdScanFile(const std::string& path) {
  return readWith(path, 100, [](const FileBytes& f, ImportedData& out) {
    // The data block is found as the first run of 101 small values (a zero starts a run anew):
    // its first value is the block's mark, the second its count.
    std::uint64_t pos = 0;
    int run = 0;
    bool found = false;
    while (f.has(pos, 4)) {
      const std::int32_t v = f.i32(pos);
      pos += 4;
      if (v > -65536 && v < 65536) {
        if (v == 0) run = 0;
        ++run;
      } else {
        run = 0;
      }
      if (run > 100) {
        pos -= 400;
        found = true;
        break;
      }
    }
    if (!found) {
      out.problem = ImportProblem::Damaged;
      return;
    }
    if (const auto count = countAt(f, pos, out))
      appendItems(f, pos + 4, 4, 4, count, milli(f), out);
  });
}

ImportedData ImportCheFile(const std::string& path) {
  return readWith(path, 100, [](const FileBytes& f, ImportedData& out) {
    const auto count = countAt(f, 254, out);
    if (!count) return;
    appendItems(
        f, 258, 4, 4, count, [&f](std::uint64_t at) { return f.f32(at) * kMilli; }, out);
    // The rate mark lies 56 bytes after the first value beyond the count; a file that ends at
    // its count has none.
    if (itemsPresent(f, 258, 4, 4) > *count) {
      const std::uint64_t mark = 258 + 4 * (*count + 1) + 56;
      if (f.has(mark, 4) && f.f32(mark) == 20.0f) out.interval = 50;
    }
  });
}

}  // namespace kv
