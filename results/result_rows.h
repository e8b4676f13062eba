#pragma once
// The texts of the result panel's two lists, in list order of their columns: one row per peak,
// then one per group result and, when there are peaks, the totals row; a wavelength scan has
// its three columns and no totals. GBK texts.
#include <vector>

#include "plat/core/gbk.h"

namespace kv {

class CAnaResult;

using ListRow = std::vector<plat::gbk>;

// A peak number with the letter of its group ('?' for a group without one), e.g. "3B".
plat::gbk groupedPeakNumber(int number, int group);
// `groupOf` gives the group letter index of each peak row (-1 none), as the group events
// labelled them; a shorter vector counts as none.
std::vector<ListRow> resultListRows(const CAnaResult& result, const std::vector<int>& groupOf);
// The system-evaluation list: number, name, retention time, half width, plates, resolution,
// tailing; empty for a scan.
std::vector<ListRow> evaluationRows(const CAnaResult& result);

}  // namespace kv
