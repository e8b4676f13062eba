/*
 * Fills and reads the fixed text arrays of PeakResult.
 */
#include "data/peak_records.h"

#include "plat/core/gbk.h"

namespace kv {

namespace {
// Stops at n when no zero byte is found. The view points into the record, so it must not outlive
// it.
std::string_view bounded(const char* p, std::size_t n) {
  std::size_t len = 0;
  while (len < n && p[len] != '\0') ++len;
  return {p, len};
}
}  // namespace

void PeakResult::setName(std::string_view name) { plat::setField(szName, name); }
void PeakResult::setType(std::string_view type) { plat::setField(szType, type); }
std::string_view PeakResult::name() const { return bounded(szName, sizeof szName); }
std::string_view PeakResult::type() const { return bounded(szType, sizeof szType); }

}  // namespace kv
