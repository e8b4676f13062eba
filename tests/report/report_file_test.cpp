// Report files: byte-exact writing, reading back, the strict reader's refusals and the
// settings a new report takes.
#include <climits>
#include <cstring>
#include <memory>

#include "report/draw_shapes.h"
#include "report/report_settings.h"
#include "tests/report/report_fixture.h"

namespace {

using kv::CDrawRect;
using kv::CDrawRptDoc;
using kv::RptRect;
using kvtest::putCommon;
using kvtest::putFonts;
using kvtest::putHead;
using kvtest::putNewClass;
using ReportFile = kvtest::ReportTest;

std::string emptyReport() {
  plat::bytes::Writer w;
  putHead(w);
  w.u16(0);  // no objects
  putFonts(w);
  return w.take();
}

std::string oneLineReport() {
  plat::bytes::Writer w;
  putHead(w);
  w.u16(1);
  putNewClass(w, "CDrawRect");
  putCommon(w, 500, 300, 100, 200);  // drawn from bottom right to top left
  w.u16(3);                          // line
  w.i32(16);
  w.i32(16);
  putFonts(w);
  return w.take();
}

TEST_F(ReportFile, EmptyReportIsWrittenAndReadBackByteForByte) {
  CDrawRptDoc doc;  // no printer: 201 x 288 mm
  EXPECT_EQ(doc.saveBytes(), emptyReport());
  CDrawRptDoc back;
  back.loadBytes(emptyReport());
  EXPECT_TRUE(back.objects().empty());
  EXPECT_EQ(back.saveBytes(), emptyReport());
}

TEST_F(ReportFile, OneLineIsWrittenAndReadBackByteForByte) {
  CDrawRptDoc doc;
  auto line = std::make_unique<CDrawRect>(kv::RptRect{500, 300, 100, 200});
  line->setShape(CDrawRect::Line);
  doc.AddObject(std::move(line));
  EXPECT_EQ(doc.saveBytes(), oneLineReport());

  CDrawRptDoc back;
  back.loadBytes(oneLineReport());
  ASSERT_EQ(back.objects().size(), 1u);
  auto* read = dynamic_cast<CDrawRect*>(back.objects()[0].get());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->document(), &back);
  EXPECT_TRUE(read->IsLine());
  // The line keeps its direction; its handle 2 is still its end.
  EXPECT_EQ(read->GetHandle(2), (kv::RptPoint{100, 200}));
  EXPECT_TRUE(read->Intersects({290, 240, 310, 260}));
  EXPECT_EQ(back.saveBytes(), oneLineReport());
}

TEST_F(ReportFile, LaterObjectsOfAClassReferToItsIndex) {
  CDrawRptDoc doc;
  doc.AddObject(std::make_unique<CDrawRect>(kv::RptRect{0, 0, 10, 10}));
  doc.AddObject(std::make_unique<kv::CDrawEdit>(kv::RptRect{0, 0, 10, 10}));
  doc.AddObject(std::make_unique<CDrawRect>(kv::RptRect{0, 0, 10, 10}));
  const std::string bytes = doc.saveBytes();
  // Rect class 1, its object 2, edit class 3, its object 4: the second rect is tagged 0x8001.
  const std::size_t objects = 31 + 2;
  const std::size_t secondRect = objects + (6 + 9 + 52 + 10) + (6 + 9 + 52 + 6);
  EXPECT_EQ(plat::bytes::getU16(bytes.data(), secondRect), 0x8001);
  CDrawRptDoc back;
  back.loadBytes(bytes);
  EXPECT_EQ(back.objects().size(), 3u);
  EXPECT_EQ(back.saveBytes(), bytes);
}

TEST_F(ReportFile, StrictReaderRefusesWhatItCannotTrust) {
  const std::string good = oneLineReport();
  const std::size_t tag = 31 + 2;  // the first object's tag
  auto patched = [&](std::size_t at, std::string_view with) {
    std::string s = good;
    s.replace(at, with.size(), with);
    return s;
  };
  auto withTag = [&](std::uint16_t t) {
    std::string s = good.substr(0, tag);
    s.append(reinterpret_cast<const char*>(&t), 2);
    return s + good.substr(tag + 2 + 6 + 9);  // the tag instead of the class head
  };
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"version 1", patched(0, "\x01")},
      {"version 3", patched(0, "\x03")},
      {"null tag", withTag(0)},
      {"back-reference to an object", withTag(2)},
      {"class index naming nothing", withTag(0x8005)},
      {"class outside the report classes", patched(tag + 6, std::string("CFileXxxx", 9))},
      {"schema 1", patched(tag + 2, std::string("\x01\x00", 2))},
      {"class name of length 0", patched(tag + 4, std::string("\x00\x00", 2))},
      {"no pages", patched(5, std::string(4, '\0'))},
      {"page height 0", patched(23, std::string(4, '\0'))},
      {"page wider than 2.54 m", patched(19, std::string("\x11\x27\x00\x00", 4))},
      {"1001 pages", patched(5, std::string("\xE9\x03\x00\x00", 4))},
      {"object count beyond the data", patched(31, std::string("\x40\x00", 2))},
      {"wide-character text", patched(17, std::string("\xFF\xFE\xFF", 3))},
      {"end of data inside a record", good.substr(0, tag + 2 + 6 + 9 + 30)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CDrawRptDoc doc;
    const std::string before = doc.saveBytes();
    EXPECT_THROW(doc.loadBytes(c.bytes), plat::ArchiveError);
    EXPECT_EQ(doc.saveBytes(), before);  // a refused file changes nothing
  }
}

// An object whose place lies far beyond the pages (a damaged file's) is moved to at most a
// page beside them, each coordinate on its own, so a line keeps its direction; the document's
// font sizes are bytes, other numbers keep the settings' sizes.
TEST_F(ReportFile, PlacesBeyondThePagesAreMovedBesideThem) {
  CDrawRptDoc doc;
  auto line = std::make_unique<CDrawRect>(RptRect{INT32_MAX, 100, INT32_MIN, -2000000000});
  line->setShape(CDrawRect::Line);
  doc.AddObject(std::move(line));
  doc.AddObject(std::make_unique<CDrawRect>(RptRect{10, 20, 300, 400}));
  std::string bytes = doc.saveBytes();
  const std::int32_t absurd = INT32_MIN;
  std::memcpy(bytes.data() + bytes.size() - 8, &absurd, 4);  // the body font size
  CDrawRptDoc back;
  back.loadBytes(bytes);
  const kv::RptSize page = back.GetPageSize();
  ASSERT_EQ(back.objects().size(), 2u);
  EXPECT_EQ(back.objects()[0]->GetPosition(), (RptRect{2 * page.cx, 100, -page.cx, -page.cy}));
  EXPECT_EQ(back.objects()[0]->GetPosition().width(), -3 * page.cx);
  EXPECT_EQ(back.objects()[1]->GetPosition(), (RptRect{10, 20, 300, 400}));
  EXPECT_EQ(back.bodyFontSize(), doc.bodyFontSize());
}

TEST_F(ReportFile, TemplatePlaceholdersOfDataObjectsAreKept) {
  plat::bytes::Writer w;
  putHead(w);
  w.u16(3);
  putNewClass(w, "CDrawAR");
  putCommon(w, 10, 10, 700, 300, 1);  // a placeholder table: nothing after the common part
  putNewClass(w, "CDrawJFInfo");
  putCommon(w, 10, 310, 700, 400, 1);  // the integration block keeps its record as placeholder
  for (int i = 0; i < 9; ++i) w.i32(i + 1);
  w.u16(0x8003);  // a filled integration block archives nothing of its own
  putCommon(w, 10, 410, 700, 500, 0);
  putFonts(w);
  CDrawRptDoc doc;
  doc.loadBytes(w.data());
  ASSERT_EQ(doc.objects().size(), 3u);
  EXPECT_STREQ(doc.objects()[0]->className(), "CDrawAR");
  EXPECT_EQ(doc.FindObjectOfKind(14), doc.objects()[1].get());
  EXPECT_EQ(doc.FindObjectOfKind(9), nullptr);
  EXPECT_EQ(doc.saveBytes(), w.data());

  // A filled table cut short: the file is refused, not misread.
  plat::bytes::Writer filled;
  putHead(filled);
  filled.u16(1);
  putNewClass(filled, "CDrawAR");
  putCommon(filled, 10, 10, 700, 300, 0);
  filled.i32(0);
  putFonts(filled);
  CDrawRptDoc other;
  EXPECT_THROW(other.loadBytes(filled.data()), plat::ArchiveError);
}

TEST_F(ReportFile, FileEndingAfterTheObjectsTakesTheSettingsFonts) {
  settings().setSz("ReportFont", plat::utf8ToGbk("楷体"));
  settings().setDword("ReportFontSize", 0x1810);
  plat::bytes::Writer w;
  putHead(w);
  w.u16(0);
  CDrawRptDoc doc;
  doc.loadBytes(w.data());
  EXPECT_EQ(doc.bodyFont(), plat::utf8ToGbk("楷体"));
  EXPECT_EQ(doc.bodyFontSize(), 16);
  EXPECT_EQ(doc.GetPageHeadFontSize(), 24);
  // Written back complete.
  plat::bytes::Writer full;
  putHead(full);
  full.u16(0);
  kvtest::putString(full, plat::utf8ToGbk("楷体"));
  kvtest::putString(full, plat::utf8ToGbk("黑体"));
  full.i32(16);
  full.i32(24);
  EXPECT_EQ(doc.saveBytes(), full.data());
}

TEST_F(ReportFile, NewReportTakesSettingsAndPrinterPaper) {
  {
    CDrawRptDoc fresh;  // nothing stored: header and footer shown (ReportShow 1551)
    EXPECT_NE(fresh.headerSwitch(), 0);
    EXPECT_NE(fresh.footerSwitch(), 0);
    EXPECT_EQ(fresh.GetUserText(), "");
  }
  settings().setDword("ReportShow", 0x200);
  settings().setSz("ReportHead", "Lab 3");
  kv::setPrinterPaperSource([] { return kv::PaperMm{210, 297, 2}; });
  CDrawRptDoc doc;
  EXPECT_EQ(doc.headerSwitch(), 0x200);
  EXPECT_EQ(doc.footerSwitch(), 0);
  EXPECT_EQ(doc.head(), "Lab 3");
  EXPECT_EQ(doc.GetPageSize(), (kv::RptSize{827, 1169}));
  EXPECT_EQ(doc.GetOrientation(), 2);
  // The switches as stored survive the file.
  CDrawRptDoc back;
  back.loadBytes(doc.saveBytes());
  EXPECT_EQ(back.headerSwitch(), 0x200);
  EXPECT_EQ(back.footerSwitch(), 0);
  EXPECT_EQ(back.GetPageSize(), (kv::RptSize{827, 1169}));
}

TEST_F(ReportFile, SettingsChangesAreToldApart) {
  kv::ReportSettings before;
  before.load();
  kv::ReportSettings after = before;
  EXPECT_FALSE(kv::compareSettings(before, after).any());
  after.note = 4;
  EXPECT_TRUE(kv::compareSettings(before, after).contents);
  EXPECT_FALSE(kv::compareSettings(before, after).fonts);
  after = before;
  after.font = "Arial";
  EXPECT_TRUE(kv::compareSettings(before, after).fonts);
  EXPECT_FALSE(kv::compareSettings(before, after).pageHeadFont);
  after.fontSize = 0x1810;
  EXPECT_TRUE(kv::compareSettings(before, after).pageHeadFont);
}

}  // namespace
