#pragma once
// "adjust.pty" in the data folder: every calibration of the workstation, one block per
// calibration in list order, no header. A block is the 48-byte head, its component entries,
// then each standard (292 bytes) followed by its points (80 bytes each).
#include <string>
#include <string_view>
#include <vector>

#include "methods/adjust_records.h"

namespace kv {

inline constexpr std::string_view kAdjustFileName = "adjust.pty";

enum class AdjustReadStatus {
  Ok,       // the whole file was read (or it is empty)
  Missing,  // no file, or it cannot be read: no calibrations
  Cut,      // the file ends inside a block: what was whole is kept, the rest is ignored
};

// Appends the calibrations stored in `bytes` to `list`. Counts are bounded by the bytes left:
// a count that the rest of the file cannot hold ends reading after the whole entries present.
AdjustReadStatus parseAdjustFile(std::string_view bytes, std::vector<AdjustInfo>& list);
// The file image of `list`; the stored counts are taken from the lists.
std::string adjustFileBytes(const std::vector<AdjustInfo>& list);

// Reads "adjust.pty" in `folder` and appends its calibrations to `list`; without the file the
// list stays as it was.
AdjustReadStatus LoadAdjustFile(const std::string& folder, std::vector<AdjustInfo>& list);
// Rewrites "adjust.pty" in `folder` from `list` (temporary file renamed over the old one).
// False when it could not be written; the old file is then unchanged.
bool saveAdjustFile(const std::string& folder, const std::vector<AdjustInfo>& list);

}  // namespace kv
