/*
 * Splits text into comma-separated numbers or lines. Both number parsers share one template and
 * differ only in the conversion passed in, so they treat empty pieces and full spans alike.
 * Counting looks for line feeds, fetching a line for CR LF pairs.
 */
#include "data/text_lists.h"

#include <vector>

#include "plat/core/format.h"

namespace kv {

namespace {
template <typename T, typename Convert>
int parseList(std::string_view text, std::span<T> values, Convert convert) {
  int written = 0;
  std::size_t start = 0;
  while (static_cast<std::size_t>(written) < values.size()) {
    const std::size_t comma = text.find(',', start);
    const bool last = comma == std::string_view::npos;
    std::string_view piece = text.substr(start, last ? std::string_view::npos : comma - start);
    // With "5," the last piece is empty and the result is 1; an empty piece before a comma, as in
    // "1,,3", is still converted and takes a slot.
    if (last && piece.empty()) break;
    values[static_cast<std::size_t>(written++)] = convert(piece.substr(0, 63));
    if (last) break;
    start = comma + 1;
  }
  return written;
}
}  // namespace

int ParseFloatList(std::string_view text, std::span<float> values) {
  return parseList(text, values,
                   [](std::string_view s) { return static_cast<float>(plat::atofC(s)); });
}

int ParseIntList(std::string_view text, std::span<int> values) {
  return parseList(text, values, [](std::string_view s) { return plat::atoiC(s); });
}

int CountTextLines(std::string_view text) {
  int count = 1;
  std::size_t pos = text.find('\n');
  while (pos != std::string_view::npos && pos > 0) {
    ++count;
    pos = text.find('\n', pos + 1);
  }
  return count;
}

std::string GetTextLine(std::string_view text, int n) {
  if (n < 1) return {};
  std::vector<std::size_t> seps;
  std::size_t pos = text.find("\r\n");
  while (pos != std::string_view::npos && pos > 0) {
    seps.push_back(pos);
    pos = text.find("\r\n", pos + 2);
  }
  const std::size_t k = static_cast<std::size_t>(n);
  if (k > seps.size() + 1) return {};
  const std::size_t begin = k == 1 ? 0 : seps[k - 2] + 2;
  const std::size_t end = k - 1 < seps.size() ? seps[k - 1] : text.size();
  return std::string(text.substr(begin, end - begin));
}

}  // namespace kv
