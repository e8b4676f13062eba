// The parameter blocks (experiment summary, integration and quantitation parameters) and the gas
// and heat block: what they print, how the summary is edited and what their records keep in a
// report file.
#include <algorithm>
#include <cstring>
#include <memory>

#include "report/draw_gas_heat.h"
#include "report/draw_param_blocks.h"
#include "report/report_pages.h"
#include "tests/report/mock_view.h"
#include "tests/report/report_fixture.h"

namespace {

using kv::CDrawDLInfo;
using kv::CDrawExpIntr;
using kv::CDrawGasHeat;
using kv::CDrawJFInfo;
using kv::PaintList;
using kv::RptRect;
using kv::TextFont;
using kv::TextPlacement;
using kvtest::putCommon;
using kvtest::putFonts;
using kvtest::putHead;
using kvtest::putNewClass;
using ReportBlocks = kvtest::ReportTest;

// Chinese expectations pass through here because the blocks hold and paint GBK text. Plain ASCII
// literals are compared directly, as their bytes are the same in both encodings.
plat::gbk g(const char* utf8) { return plat::utf8ToGbk(utf8); }

// The fractions are chosen to show how numbers are cut: slope 12.7 prints as "12", minimum height
// -3.9 as "-3" and minimum area 100.9 as "100". That is truncation toward zero; rounding would
// give 13, -4 and 101.
kv::JFInfoRecord integration() {
  kv::JFInfoRecord j;
  j.slope = 12.7f;
  j.drift = 0.5f;
  j.minWidth = 5.2f;
  j.minArea = 100.9f;
  j.minHeight = -3.9f;
  j.lockTime = 0.5f;
  j.stopTime = 30.0f;
  j.varParamTime = 2.25f;
  j.useHandEvents = 1;
  return j;
}

// quantMethod and concUnit are non-zero so that the file round trip can tell a kept record from a
// cleared one. quantBasis 0 prints as area.
kv::DLInfoRecord quantitation() {
  kv::DLInfoRecord d;
  d.sampleAmount = 1.5f;
  d.istdAmount = 0.25f;
  d.quantBasis = 0;
  d.quantMethod = 3;
  d.concUnit = 2;
  plat::setField(d.adjustName, g("标准曲线"));
  return d;
}

// Label texts (ending in ':') and the value texts of a block, each with its position.
struct Printed {
  std::vector<std::pair<plat::gbk, RptRect>> labels, values;
};
// Splits painted texts by their last character and keeps paint order within both lists, so tests
// can address them by index. A value ending in ':' would land among the labels, so the records
// used here must not contain one.
Printed printed(const PaintList& list) {
  Printed p;
  for (const auto& t : list.texts) {
    // The title belongs to neither list and would shift the indexes. In the next statement the
    // empty() test keeps back() off an empty string, which then counts as a value.
    if (t.font == TextFont::Title) continue;
    (!t.text.empty() && t.text.back() == ':' ? p.labels : p.values).push_back({t.text, t.rect});
  }
  return p;
}
std::vector<plat::gbk> textsOf(const std::vector<std::pair<plat::gbk, RptRect>>& v) {
  std::vector<plat::gbk> out;
  for (const auto& x : v) out.push_back(x.first);
  return out;
}

TEST_F(ReportBlocks, IntegrationAndQuantitationValues) {
  CDrawJFInfo jf({0, 0, 610, 200}, 0);
  jf.SetRecord(integration());
  const Printed j = printed(jf.paint());
  // Values and labels come in the same order, so index i pairs them: 0 to 4 are the first column,
  // 5 to 8 the second. Index 5, the stop time 30.00, is therefore the top of the second column.
  EXPECT_EQ(textsOf(j.values), (std::vector<plat::gbk>{"0.50", "2.25", "12", "-3", g("是"), "30.00",
                                                       "0.50", "5.2", "100"}));
  EXPECT_EQ(textsOf(j.labels),
            (std::vector<plat::gbk>{g("锁定时间:"), g("变参时间:"), g("斜率:"), g("最小峰高:"),
                                    g("使用手动事件:"), g("结束时间:"), g("漂移:"), g("峰宽:"),
                                    g("最小面积:")}));
  // Column 1 of labels starts half the inner width along; its values 100 further.
  EXPECT_EQ(j.labels[5].second.left, 10 + 300);
  // In the first column a value starts at 10 + 100 = 110; in the second at 300 + 100 = 400,
  // without the extra 10 that its label has.
  EXPECT_EQ(j.values[0].second.left, 110);
  EXPECT_EQ(j.values[5].second.left, 300 + 100);
  EXPECT_EQ(j.values[1].second.top, 50);

  CDrawDLInfo dl({0, 0, 610, 200}, 0);
  dl.SetRecord(quantitation());
  EXPECT_EQ(textsOf(printed(dl.paint()).values),
            (std::vector<plat::gbk>{"1.50", g("面积"), "0.25", g("标准曲线")}));
  kv::DLInfoRecord height = quantitation();
  // A basis of -2 still prints as peak height, so that text is not tied to the value 1.
  height.quantBasis = -2;
  dl.SetRecord(&height);
  EXPECT_EQ(textsOf(printed(dl.paint()).values)[1], g("峰高"));
}

TEST_F(ReportBlocks, ShortBlockStopsItsLabelsButPrintsEveryValue) {
  // A height of 60 admits two label rows, the second at 50, in both columns: four labels in all.
  // The values do not follow this limit, hence nine of them below.
  CDrawJFInfo jf({0, 0, 610, 60}, 0);
  jf.SetRecord(integration());
  const Printed p = printed(jf.paint());
  EXPECT_EQ(textsOf(p.labels),
            (std::vector<plat::gbk>{g("锁定时间:"), g("变参时间:"), g("结束时间:"), g("漂移:")}));
  EXPECT_EQ(p.values.size(), 9u);
}

TEST_F(ReportBlocks, EnglishLabelsMoveTheValues) {
  CDrawDLInfo dl({0, 0, 610, 200}, 0);
  dl.SetRecord(quantitation());
  // The language is read when a block paints, so one block can give both versions. The switch
  // outlasts the block and has to be turned off again, or later tests that expect Chinese labels
  // would fail.
  kv::SetEnglishLabels(true);
  const Printed english = printed(dl.paint());
  kv::SetEnglishLabels(false);
  const Printed chinese = printed(dl.paint());
  EXPECT_EQ(english.labels[0].first, "Sample weight:");
  EXPECT_EQ(english.values[1].first, "Area");
  for (std::size_t i = 0; i < chinese.values.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(english.values[i].second.left, chinese.values[i].second.left + 60);
  }
}

TEST_F(ReportBlocks, BuiltIntegrationBlockComesBackEmptyButTemplatesKeepTheirRecords) {
  kv::CDrawRptDoc doc;
  // Size of a report without objects. Subtracting it from the expected total leaves just the bytes
  // that the five objects add.
  const std::size_t empty = doc.saveBytes().size();
  auto add = [&](std::unique_ptr<kv::CDrawObj> obj) { doc.AddObject(std::move(obj)); };
  auto jf = std::make_unique<CDrawJFInfo>(RptRect{0, 0, 600, 200}, 0);
  jf->SetRecord(integration());
  add(std::move(jf));
  // The last constructor argument is 1 for a template block and 0 for a built one. It decides
  // which blocks archive a record: integration does so as a template, quantitation when built.
  auto jfTemplate = std::make_unique<CDrawJFInfo>(RptRect{0, 200, 600, 400}, 1);
  jfTemplate->SetRecord(integration());
  add(std::move(jfTemplate));
  auto dl = std::make_unique<CDrawDLInfo>(RptRect{0, 400, 600, 600}, 0);
  dl->SetRecord(quantitation());
  add(std::move(dl));
  add(std::make_unique<CDrawDLInfo>(RptRect{0, 600, 600, 800}, 1));
  auto exp = std::make_unique<CDrawExpIntr>(RptRect{0, 800, 600, 900}, 0);
  kv::ExpIntrRecord text;
  std::memset(text.text, 'x', sizeof text.text);  // unterminated: printed up to the field's end
  exp->SetRecord(&text);
  add(std::move(exp));

  const std::string bytes = doc.saveBytes();
  // Tags and common records, then 36 bytes for the template integration block, 52 for the
  // filled quantitation block and 1024 for the summary.
  const std::size_t tags = (6 + 11) + 2 + (6 + 11) + 2 + (6 + 12);
  // A class seen for the first time costs 2 bytes each for tag, schema and name length, plus its
  // name: 6 + 11 = 17. A second object of that class costs a 2-byte tag. The sum is 17 + 2 + 17 +
  // 2 + 18 = 56. The quantitation template adds nothing beyond its common record.
  EXPECT_EQ(bytes.size(), empty + tags + 5 * kv::CDrawObj::kCommonRecordBytes + 36 + 52 + 1024);

  kv::CDrawRptDoc back;
  back.loadBytes(bytes);
  // The bytes match although the built integration block has lost its values, because the file
  // never held them.
  EXPECT_EQ(back.saveBytes(), bytes);
  const auto& o = back.objects();
  const auto* builtJf = dynamic_cast<const CDrawJFInfo*>(o.at(0).get());
  const auto* templateJf = dynamic_cast<const CDrawJFInfo*>(o.at(1).get());
  const auto* builtDl = dynamic_cast<const CDrawDLInfo*>(o.at(2).get());
  const auto* builtExp = dynamic_cast<const CDrawExpIntr*>(o.at(4).get());
  ASSERT_TRUE(builtJf && templateJf && builtDl && builtExp);
  // With no record in the file the block falls back to zeros, and a zero useHandEvents prints as
  // "no".
  EXPECT_EQ(
      textsOf(printed(builtJf->paint()).values),
      (std::vector<plat::gbk>{"0.00", "0.00", "0", "0", g("否"), "0.00", "0.00", "0.0", "0"}));
  EXPECT_EQ(templateJf->record().varParamTime, 2.25f);
  EXPECT_EQ(templateJf->record().useHandEvents, 1);
  EXPECT_EQ(plat::getField(builtDl->record().adjustName), g("标准曲线"));
  EXPECT_EQ(builtDl->record().quantMethod, 3);
  EXPECT_EQ(builtDl->record().concUnit, 2);
  // All 1024 bytes come back with no terminator among them, so reading has to stop at the field's
  // size.
  EXPECT_EQ(builtExp->summary(), std::string(1024, 'x'));
}

TEST_F(ReportBlocks, EditedSummaryIsCutAtACharacterBoundary) {
  kv::CDrawRptDoc doc;
  // The document owns the block; this pointer is valid only while doc lives.
  auto* exp = static_cast<CDrawExpIntr*>(
      doc.AddObject(std::make_unique<CDrawExpIntr>(RptRect{0, 0, 600, 100}, 0)));
  testing::NiceMock<kvtest::MockRptView> view;
  struct Case {
    plat::gbk text;
    std::size_t kept;
  } cases[] = {
      {std::string(1500, 'a'), 1022},
      {"ten bytes.", 10},
      // One byte, then double-byte characters: byte 1022 would split one of them.
      {"a" +
           [] {
             plat::gbk s;
             for (int i = 0; i < 700; ++i) s += g("样");
             return s;
           }(),
       1021},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kept);
    // Cleared before each edit, so the check below sees the mark set by this edit and not by
    // AddObject or an earlier case.
    doc.SetModifiedFlag(false);
    EXPECT_CALL(view, EditExperimentText).WillOnce(kvtest::okWith(c.text));
    exp->OnOpen(&view);
    EXPECT_EQ(exp->summary(), c.text.substr(0, c.kept));
    EXPECT_TRUE(doc.IsModified());
  }
  // Cancel leaves everything as it was.
  EXPECT_CALL(view, EditExperimentText).WillOnce(testing::Return(false));
  doc.SetModifiedFlag(false);
  exp->OnOpen(&view);
  // 1021 is what the last case above left behind, so reordering the cases changes this number.
  EXPECT_EQ(exp->summary().size(), 1021u);
  EXPECT_FALSE(doc.IsModified());
  // The summary sits beside its label; a template shows the label only.
  const PaintList list = exp->paint();
  ASSERT_EQ(list.texts.size(), 2u);
  EXPECT_EQ(list.texts[0].text, g("实验简介:"));
  EXPECT_EQ(list.texts[1].placement, TextPlacement::Wrapped);
  EXPECT_EQ(list.texts[1].rect, (RptRect{110, 0, 590, 100}));
  EXPECT_EQ(CDrawExpIntr({0, 0, 600, 100}, 1).paint().texts.size(), 1u);
}

// Writes the file by hand in the order the reader takes it: head, object count, class head, common
// record, 18 floats, fonts. The array reference makes the compiler refuse a record of another
// length.
std::string gasHeatReport(const float (&values)[18]) {
  plat::bytes::Writer w;
  putHead(w);
  w.u16(1);
  putNewClass(w, "CDrawGasHeat");
  putCommon(w, 0, 0, 700, 400);
  for (float v : values) w.f32(v);
  putFonts(w);
  return w.take();
}

TEST_F(ReportBlocks, GasHeatPrintsValuesWithTheirKilocalories) {
  float values[18] = {};
  values[0] = 16.5f;
  // 37 MJ/m3 is 37000 kJ, and 37000 / 4.1868 = 8837.298 kcal. With 4.184 kJ per kilocalorie the
  // result would be about 8843.2, so the expected text pins the factor.
  values[5] = 37.0f;
  values[9] = 4.6f;
  values[12] = 190.5f;
  values[14] = 1.5f;
  values[17] = -2.0f;  // kept but not printed
  const std::string bytes = gasHeatReport(values);
  kv::CDrawRptDoc doc;
  doc.loadBytes(bytes);
  EXPECT_EQ(doc.saveBytes(), bytes);
  const auto* block = dynamic_cast<const CDrawGasHeat*>(doc.objects().at(0).get());
  ASSERT_NE(block, nullptr);
  // Converted back to UTF-8 so that the literals below can be searched for as they stand in the
  // source.
  const std::string text = plat::gbkToUtf8(block->text());
  EXPECT_NE(text.find("平均分子量=16.500 \n"), std::string::npos);
  EXPECT_NE(text.find("体积发热量(高位)=37.000(MJ/m3)=8837.298(KCal/m3)"), std::string::npos);
  // The line takes the temperature from index 12 and the pressure from index 9, so printed order
  // is not record order.
  EXPECT_NE(text.find("临界温度=190.500(K) , 临界压力=4.600Mpa\n"), std::string::npos);
  EXPECT_EQ(block->record().values[17], -2.0f);
  // A zero record prints zeros, kilocalories included; the text sits 5 units inside.
  const CDrawGasHeat fresh({0, 0, 700, 400}, 0);
  EXPECT_NE(plat::gbkToUtf8(fresh.text()).find("=0.000(MJ/m3)=0.000(KCal/m3)"), std::string::npos);
  const PaintList list = fresh.paint();
  ASSERT_EQ(list.texts.size(), 1u);
  EXPECT_EQ(list.texts[0].rect, (RptRect{5, 5, 695, 395}));
  EXPECT_EQ(list.texts[0].placement, TextPlacement::Lines);
}

}  // namespace
