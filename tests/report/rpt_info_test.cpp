#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "plat/core/gbk.h"
#include "report/draw_info.h"
#include "report/draw_inst_info.h"
#include "tests/report/object_archive.h"

namespace {

using kv::CDrawInfo;
using kv::CDrawInstInfo;
using kv::RptRect;

std::string zh(const char* utf8) { return plat::utf8ToGbk(utf8); }

kv::SampleInfoRecord sampleRecord(const char* path, const char* file) {
  kv::SampleInfoRecord r;
  plat::setField(r.sampleName, zh("样品一"));
  plat::setField(r.experimenter, zh("张三"));
  plat::setField(r.laboratory, zh("质检室"));
  plat::setField(r.submitter, zh("送验单位甲"));
  plat::setField(r.filePath, path);
  plat::setField(r.fileName, file);
  plat::setField(r.batchNo, "A1-0312-0915");
  r.sampleTime = {2026, 3, 4, 12, 9, 15, 7, 250};
  r.slope = 12.25f;
  r.peakWidth = 5.0f;
  r.runMinutes = 25.0f;
  r.quantMethod = 3;
  return r;
}

CDrawInfo infoBlock(const char* path, const char* file, int options) {
  CDrawInfo info({10, 20, 710, 190}, 0);
  info.SetData(sampleRecord(path, file), options);
  return info;
}

TEST(SampleInfoBlock, ArchiveRoundTripAndLayoutFromThePath) {
  struct Row {
    const char* path;
    const char* file;
    bool newLayout;
  };
  for (const Row& r :
       {Row{"D:\\data\\p1\\A1.src", "A1.src", true}, Row{"D:\\data\\p1\\A1.src", "", true},
        Row{"D:\\data\\p1\\long-name-cut.s", "long-name-cut.src", false}}) {
    SCOPED_TRACE(r.file);
    const std::string bytes = kvtest::archiveBytes(infoBlock(r.path, r.file, 3));
    EXPECT_EQ(kvtest::recordOf(bytes, "CDrawInfo").size(), 52u + 544 + 4);
    auto back = kvtest::readBack<CDrawInfo>(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(kvtest::archiveBytes(*back), bytes);
    EXPECT_EQ(back->newLayout(), r.newLayout);
    EXPECT_EQ(back->options(), 3);
    // The day of week and the milliseconds are not stored.
    EXPECT_EQ(back->record().sampleTime.second, 7);
  }
  // A block stored without its options, as the last data, keeps options 0.
  const std::string full = kvtest::archiveBytes(infoBlock("p", "", 3));
  auto old = kvtest::readBack<CDrawInfo>(full.substr(0, full.size() - 4));
  ASSERT_TRUE(old);
  EXPECT_EQ(old->options(), 0);
}

TEST(SampleInfoBlock, ValuesByLayoutAndOptions) {
  // New layout, no options: column 1 keeps experimenter and submitting unit only.
  CDrawInfo plain = infoBlock("D:\\data\\p1\\A1.src", "A1.src", 0);
  EXPECT_EQ(plain.Values(0),
            (std::vector<std::string>{zh("样品一"), zh("质检室"), zh("外标法"),
                                      "2026-03-12 09:15:07", "25.00", "D:\\data\\p1\\A1.src"}));
  EXPECT_EQ(plain.Values(1), (std::vector<std::string>{"", zh("张三"), zh("送验单位甲"), "", ""}));
  EXPECT_EQ(plain.Labels(1),
            (std::vector<std::string>{"", zh("实验人:"), zh("送验单位:"), "", ""}));
  CDrawInfo all = infoBlock("D:\\data\\p1\\A1.src", "A1.src", 3);
  EXPECT_EQ(all.Values(1), (std::vector<std::string>{"A1-0312-0915", zh("张三"), zh("送验单位甲"),
                                                     "12.3", "5.0"}));
  // Old layout (the path was cut before the file name): the values follow the old labels, so
  // the experimenter is not printed as the submitting unit.
  auto old = kvtest::readBack<CDrawInfo>(
      kvtest::archiveBytes(infoBlock("D:\\data\\p1\\cut", "A1.src", 3)));
  ASSERT_TRUE(old);
  EXPECT_EQ(old->Labels(1)[0], zh("实验人:"));
  EXPECT_EQ(old->Values(1), (std::vector<std::string>{zh("张三"), zh("送验单位甲"),
                                                      "D:\\data\\p1\\cut", "12.3", "5.0"}));
  EXPECT_EQ(old->Values(0)[5], "");
  // A method outside 0..4 has no name.
  kv::SampleInfoRecord odd = sampleRecord("p", "");
  odd.quantMethod = 7;
  plain.SetData(odd, 0);
  EXPECT_EQ(plain.Values(0)[2], "");
}

TEST(SampleInfoBlock, PlaceholderAndScaledDrawing) {
  CDrawInfo ph({0, 0, 700, 170}, 1);
  EXPECT_EQ(kvtest::recordOf(kvtest::archiveBytes(ph), "CDrawInfo").size(), 52u);
  const kv::Scene sc = ph.BuildScene();
  EXPECT_NE(sc.findText(zh("样品信息")), nullptr);
  EXPECT_NE(sc.findText(zh("样品名称:")), nullptr);
  EXPECT_EQ(sc.findText(zh("批次:")), nullptr);
  EXPECT_EQ(sc.findText(zh("斜率:")), nullptr);

  CDrawInfo block = infoBlock("D:\\data\\p1\\A1.src", "A1.src", 3);
  const kv::Scene screen = block.BuildScene();
  // The export paints the block at ten times its size.
  block.SetFontScale(10);
  block.MoveTo({100, 200, 7100, 1900}, nullptr);
  const kv::Scene scaled = block.BuildScene();
  const kv::SceneText* a = screen.findText("A1-0312-0915");
  const kv::SceneText* b = scaled.findText("A1-0312-0915");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(b->at.y, 10 * a->at.y);
  EXPECT_EQ(b->font.height, 10 * a->font.height);
  // The rule: one pixel on screen, five times the line width at scale 10.
  EXPECT_EQ(screen.lines()[0]->pen.width, 0);
  EXPECT_EQ(scaled.lines()[0]->pen.width, 5);
  EXPECT_EQ(scaled.lines()[0]->from.y, 400);
}

// A row below a short block is left out whole: its value never stands without its label.
TEST(SampleInfoBlock, ARowBelowTheBlockIsLeftOutWhole) {
  for (const auto& [height, pathShown] : {std::pair{140, false}, std::pair{170, true}}) {
    CDrawInfo block({0, 0, 700, height}, 0);
    block.SetData(sampleRecord("/data/p1/A1.src", "A1.src"), 0);
    const kv::Scene sc = block.BuildScene();
    EXPECT_EQ(sc.findText(zh("谱图路径:")) != nullptr, pathShown) << height;
    EXPECT_EQ(sc.findText("/data/p1/A1.src") != nullptr, pathShown) << height;
  }
}

kv::RptInstRecord instRecord(int detMode, int pumpMode) {
  kv::RptInstRecord r;
  plat::setField(r.instName, "KV7400");
  plat::setField(r.columnModel, "C18");
  plat::setField(r.columnSpec, "4.6x250");
  plat::setField(r.mobilePhase, zh("甲醇:水=80:20"));
  r.ovenTemp = 30;
  r.flow1 = pumpMode == 0 ? 1.0f : 3.0f;
  r.flow2 = pumpMode == 0 ? 0.5f : 0.0f;
  r.pumpMode = pumpMode;
  r.pumpCount = 2;
  r.detMode = detMode;
  r.wavelength = 254;
  r.scanLow = 190;
  r.scanHigh = 700;
  r.scanStep = 1;
  return r;
}

kv::PumpGradStep step(float time, short function, float a, float b, float flow = 3.0f) {
  kv::PumpGradStep s;
  s.StepTime = time;
  s.StepFlow = flow;
  s.StepFunction = function;
  s.StepRatio[0] = a;
  s.StepRatio[1] = b;
  return s;
}

TEST(InstrumentBlock, ArchiveRoundTrip) {
  kv::RptInstRecord r = instRecord(1, 1);
  r.gradSteps = {step(0, 0, 100, 0), step(0, 1, 100, 0), step(10, 0, 50, 50)};
  r.gradStepCount = 3;
  r.waveSteps = {{60, 254, 0}, {120, 280, 0}};
  r.waveStepCount = 2;
  CDrawInstInfo block({0, 0, 700, 300}, 0);
  block.SetData(r);
  const std::string bytes = kvtest::archiveBytes(block);
  EXPECT_EQ(kvtest::recordOf(bytes, "CDrawInstInfo").size(), 52u + 208 + 3 * 76 + 2 * 12);
  auto back = kvtest::readBack<CDrawInstInfo>(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(kvtest::archiveBytes(*back), bytes);
  EXPECT_EQ(back->record().waveSteps.size(), 2u);
  CDrawInstInfo ph({0, 0, 700, 300}, 1);
  EXPECT_EQ(kvtest::recordOf(kvtest::archiveBytes(ph), "CDrawInstInfo").size(), 52u);
}

TEST(InstrumentBlock, GradientRows) {
  struct Row {
    const char* name;
    std::vector<kv::PumpGradStep> steps;
    std::vector<std::pair<std::string, std::vector<std::string>>> rows;
  };
  const Row rows[] = {
      {"one interval", {step(0, 0, 100, 0), step(10, 0, 50, 50)}, {{"0-10", {"3.0", "0.0"}}}},
      {"ramp",
       {step(0, 0, 100, 0), step(0, 1, 100, 0), step(10, 0, 50, 50)},
       {{"0-10", {"3.0-1.5", "0.0-1.5"}}}},
      {"times cut toward zero",
       {step(2.7f, 0, 100, 0), step(5.9f, 0, 0, 100)},
       {{"2-5", {"3.0", "0.0"}}}},
      // Two steps at one time that are not a ramp: the row is named by the two times.
      {"equal times", {step(0, 0, 100, 0), step(0, 2, 0, 100)}, {{"0-0", {"3.0", "0.0"}}}},
      {"single step", {step(0, 0, 100, 0)}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    kv::RptInstRecord r = instRecord(0, 1);
    r.gradSteps = row.steps;
    r.gradStepCount = int(row.steps.size());
    CDrawInstInfo block({0, 0, 700, 300}, 0);
    block.SetData(r);
    const auto got = block.GradientRows();
    ASSERT_EQ(got.size(), row.rows.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].label, row.rows[i].first);
      EXPECT_EQ(got[i].cells, row.rows[i].second);
    }
  }
}

TEST(InstrumentBlock, ValuesByDetectorMode) {
  auto yOf = [](const kv::Scene& sc, const std::string& s) {
    const kv::SceneText* t = sc.findText(s);
    return t ? t->at.y : -1;
  };
  // Isocratic: both flows; mode 0: the wavelength row; the gradient title at 130.
  kv::RptInstRecord iso = instRecord(0, 0);
  iso.gradSteps = {step(0, 0, 100, 0), step(10, 0, 50, 50)};
  iso.gradStepCount = 2;
  CDrawInstInfo block({0, 0, 700, 300}, 0);
  block.SetData(iso);
  kv::Scene sc = block.BuildScene();
  EXPECT_NE(sc.findText("1.0 , 0.5"), nullptr);
  EXPECT_EQ(yOf(sc, "254.0"), 90);
  EXPECT_EQ(yOf(sc, zh("梯度:")), 2 + 130);
  EXPECT_EQ(yOf(sc, "0-10"), 2 + 170);
  // A binary gradient shows the total flow.
  block.SetData(instRecord(0, 1));
  EXPECT_NE(block.BuildScene().findText("3.0"), nullptr);
  // Mode 3: no mode name, no wavelength row, the gradient still at 130.
  kv::RptInstRecord odd = iso;
  odd.detMode = 3;
  block.SetData(odd);
  sc = block.BuildScene();
  EXPECT_EQ(sc.findText("254.0"), nullptr);
  EXPECT_EQ(sc.findText(zh("单波长")), nullptr);
  EXPECT_EQ(yOf(sc, zh("梯度:")), 2 + 130);
  // Time program: the items from row 7, the gradient 40 below the last one.
  kv::RptInstRecord prog = iso;
  prog.detMode = 1;
  prog.waveSteps = {{60, 254, 0}, {120, 280, 0}};
  prog.waveStepCount = 2;
  block.SetData(prog);
  sc = block.BuildScene();
  EXPECT_EQ(sc.findText("280.0")->box.top, 170);
  EXPECT_EQ(yOf(sc, zh("梯度:")), 2 + 210);
  // Scan: wavelengths low to high whichever way the record holds them, no gradient table.
  kv::RptInstRecord scan = iso;
  scan.detMode = 2;
  std::swap(scan.scanLow, scan.scanHigh);
  block.SetData(scan);
  sc = block.BuildScene();
  EXPECT_EQ(sc.findText("190.0")->at.x, 2 + 110);
  EXPECT_EQ(sc.findText(zh("梯度:")), nullptr);
  EXPECT_NE(sc.findText(zh("波长扫描")), nullptr);
  // At scale 10 the gradient rows are 200 apart.
  block.SetData(iso);
  block.SetFontScale(10);
  sc = block.BuildScene();
  EXPECT_EQ(yOf(sc, "0-10") - yOf(sc, zh("梯度:")), 400);
}

TEST(InstrumentBlock, PlaceholderShowsTheSingleWavelengthLabels) {
  CDrawInstInfo ph({0, 0, 700, 300}, 1);
  ph.SetData(instRecord(0, 0));
  const kv::Scene sc = ph.BuildScene();
  EXPECT_NE(sc.findText(zh("波长:")), nullptr);
  EXPECT_NE(sc.findText(zh("仪器名称:")), nullptr);
  EXPECT_EQ(sc.findText("KV7400"), nullptr);
}

// A block spanning the whole coordinate range (more than 2^31 units across) lays its values and
// gradient table out in 64 bits, saturated once: no cell is turned inside out.
TEST(InstrumentBlock, AFarWideBlockDoesNotWrapItsTable) {
  kv::RptInstRecord r = instRecord(0, 1);
  r.pumpCount = 2;
  r.gradSteps = {step(0, 0, 100, 0), step(10, 0, 50, 50), step(20, 0, 0, 100)};
  r.gradStepCount = 3;
  CDrawInstInfo block({INT32_MIN, 0, INT32_MAX, 300}, 0);
  block.SetData(r);
  const kv::Scene sc = block.BuildScene();
  EXPECT_EQ(sc.width, INT32_MAX);
  int cells = 0;
  for (const kv::SceneText* t : sc.texts()) {
    if (t->place != kv::TextPlace::BoxCentre) continue;
    EXPECT_LE(t->box.left, t->box.right) << t->text;
    EXPECT_LE(t->box.top, t->box.bottom) << t->text;
    ++cells;
  }
  EXPECT_GE(cells, 2 * 2) << "two gradient rows of two pumps";
}

}  // namespace
