#pragma once
// The column titles of the result list as the panel shows them and the exports take them: the
// nine chromatogram titles (or the three of a wavelength scan), the signal unit put into the
// height and area titles, and the content title with its unit. GBK texts.
#include <string_view>
#include <vector>

#include "plat/core/gbk.h"

namespace kv {

class ResultTitles {
 public:
  // Chromatogram columns in list order: name, peak number, retention time, half width, height,
  // area, area percent, content, peak type.
  static constexpr int kColumnCount = 9;
  static constexpr int kContentColumn = 7;

  ResultTitles() { reset(); }

  // The chromatogram titles of the string table.
  void reset();
  // The three wavelength-scan titles replace all columns.
  void setScanColumns();
  bool isScan() const { return scan_; }

  // Titles are written for signals in mV: "uV" becomes the thousandth of `signalUnit`
  // ("pA" -> "fA", "mAU" -> "uAU", "nA" -> "pA", "uA" -> "nA"), stays for "mV" and goes for any
  // other unit.
  void setUnitLabels(std::string_view signalUnit);
  // The content title's first word followed by "[%]" for the normalisation methods (0, 1), else
  // by the concentration unit in brackets.
  void setContentHeader(int quantMethod, int unitIndex);

  // Titles in list order.
  const std::vector<plat::gbk>& titles() const { return titles_; }
  // List order -> display order: the peak number comes first.
  std::vector<int> displayOrder() const;
  // Every title in display order, trimmed, each followed by a tab: the first line of the exports.
  plat::gbk headerLine() const;

 private:
  std::vector<plat::gbk> titles_;
  bool scan_ = false;
};

// Trims blanks (and tabs) at both ends.
std::string_view trimBlanks(std::string_view s);

}  // namespace kv
