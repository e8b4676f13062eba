#pragma once
// Names for the rows of parameterised tests. gtest takes only letters, digits and '_', and
// each name once; the row's number comes first, so labels may repeat.
//
//   INSTANTIATE_TEST_SUITE_P(Rules, Lines, ::testing::ValuesIn(kCases),
//   kv::test::named(&Case::what));
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

namespace kv::test {

// "7_one_pair_through_origin" for row 7 labelled "one pair through origin".
inline std::string caseName(std::size_t index, std::string_view label) {
  std::string name = std::to_string(index);
  bool gap = true;
  for (const unsigned char c : label) {
    if (std::isalnum(c)) {
      if (gap) name += '_';
      name += static_cast<char>(c);
      gap = false;
    } else {
      gap = true;
    }
  }
  return name;
}

// A name generator taking each row's label from one of its members.
template <class Case, class Label>
auto named(Label Case::*label) {
  return [label](const ::testing::TestParamInfo<Case>& info) {
    return caseName(info.index, std::string_view(info.param.*label));
  };
}

}  // namespace kv::test
