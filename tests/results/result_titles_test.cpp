// Titles of the result list: signal units in the height and area titles, the content title and
// the header line the exports take.
#include "results/result_titles.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

namespace {

plat::gbk g(std::string_view utf8) { return plat::utf8ToGbk(utf8); }

// A tab ends every title, the last one too. The content title has no unit until one is set, and
// the scan columns replace the nine titles by three.
TEST(ResultTitles, HeaderLineIsTheTrimmedTitlesInDisplayOrder) {
  kv::ResultTitles t;
  EXPECT_EQ(t.headerLine(), g("峰序\t组分名\t保留时间[min]\t半峰宽[min]\t峰高[uV]\t峰面积[uV*s]"
                              "\t峰面积[%]\t含量\t峰类型\t"));
  t.setScanColumns();
  EXPECT_EQ(t.headerLine(), g("峰序\t波长[nm]\t峰高[mAU]\t"));
}

struct UnitCase {
  const char* unit;
  const char* height;
  const char* area;
};
void PrintTo(const UnitCase& c, std::ostream* os) { *os << c.unit; }
// The lists show a thousandth of the signal unit, so mV gives uV and nA gives pA. Nothing below fA
// is known, and the brackets stay empty.
const UnitCase kUnitCases[] = {
    {"mV", "峰高[uV]", "峰面积[uV*s]"}, {"mAU", "峰高[uAU]", "峰面积[uAU*s]"},
    {"pA", "峰高[fA]", "峰面积[fA*s]"}, {"nA", "峰高[pA]", "峰面积[pA*s]"},
    {"uA", "峰高[nA]", "峰面积[nA*s]"}, {"fA", "峰高[]", "峰面积[*s]"}};

class ResultTitlesUnit : public ::testing::TestWithParam<UnitCase> {};

// Height and area, titles 4 and 5, follow the unit; the retention time stays in minutes.
TEST_P(ResultTitlesUnit, SignalUnitReplacesMicrovolts) {
  const UnitCase& c = GetParam();
  kv::ResultTitles t;
  t.setUnitLabels(c.unit);
  EXPECT_EQ(t.titles()[4], g(c.height)) << c.unit;
  EXPECT_EQ(t.titles()[5], g(c.area)) << c.unit;
  EXPECT_EQ(t.titles()[2], g("保留时间[min]")) << c.unit;
}
INSTANTIATE_TEST_SUITE_P(Units, ResultTitlesUnit, ::testing::ValuesIn(kUnitCases),
                         kv::test::named(&UnitCase::unit));

TEST(ResultTitles, ContentTitleCarriesTheUnitOfTheMethod) {
  kv::ResultTitles t;
  // The arguments are the method and then the unit's index, where 3 is ug/mL. An index outside the
  // units leaves empty brackets.
  t.setContentHeader(2, 3);
  EXPECT_EQ(t.titles()[7], g("含量[ug/mL]"));
  t.setContentHeader(1, 3);  // normalisation: percent whatever the unit
  EXPECT_EQ(t.titles()[7], g("含量[%]"));
  t.setContentHeader(3, 14);  // no such unit
  EXPECT_EQ(t.titles()[7], g("含量[]"));
}

}  // namespace
