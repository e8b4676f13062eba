// The detector page's model: the program grid's edit rules, the combos, the settings it sends and
// the two blank corrections with their checks.
#include "instcond/detector_model.h"

#include <gtest/gtest.h>

#include "tests/instcond/command_hex.h"

using namespace kv;

namespace {

// Both blank corrections end their list of commands with this request.
constexpr const char* kBlankRequest = "20 70 81 C9 25 00 00 00 00 00 00 00 00 00 00 00";

// Each pair is a duration and a wavelength, written to columns 2 and 3 from row 1 on. Column 1,
// the blank value, is left for the test to set.
void fillRows(ProgramGrid& g, std::vector<std::pair<const char*, const char*>> rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    g.setCell(int(i) + 1, 2, rows[i].first);
    g.setCell(int(i) + 1, 3, rows[i].second);
  }
}

TEST(ProgramGrid, EditRules) {
  struct Row {
    int column;
    const char* text;
    const char* refusal;  // empty: accepted
  };
  // Column 3 takes whole wavelengths from 190 to 700, column 2 whole durations from 1 to 3600. The
  // rows try both limits, the values just outside them, fractions and an empty text.
  const Row rows[] = {
      {3, "189", "62341"},   {3, "701", "62341"}, {3, "190", ""},      {3, "700", ""},
      {3, "254.5", "62341"}, {3, "", "62341"},    {2, "0", "62342"},   {2, "3601", "62342"},
      {2, "1", ""},          {2, "3600", ""},     {2, "1.5", "62342"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.column) + " " + row.text);
    const auto refusal = ProgramGrid::checkEdit(row.column, row.text);
    EXPECT_EQ(refusal ? refusal->key : "", row.refusal);
  }
  // Letters never reach the editor; digits, the point and backspace do.
  EXPECT_FALSE(ProgramGrid::acceptsKey(U'a'));
  EXPECT_FALSE(ProgramGrid::acceptsKey(U'-'));
  EXPECT_TRUE(ProgramGrid::acceptsKey(U'7'));
  // The key filter passes the point even though checkEdit refuses "1.5" and "254.5": keys and
  // finished texts are judged separately.
  EXPECT_TRUE(ProgramGrid::acceptsKey(U'.'));
  EXPECT_TRUE(ProgramGrid::acceptsKey(U'\b'));
  // Blank values are measured, never typed.
  EXPECT_FALSE(ProgramGrid::mayEdit(1));
  EXPECT_TRUE(ProgramGrid::mayEdit(2));
}

TEST(ProgramGrid, RowsBecomeStepsOnlyWithDurationAndWavelength) {
  ProgramGrid g;
  // Rows 1 and 2 each have one zero and are skipped, so grid rows 3 and 4 become steps 0 and 1.
  fillRows(g, {{"60", "0"}, {"0", "254"}, {"120", "254"}, {"30", "280"}});
  g.setCell(3, 1, "1.250");
  const auto steps = g.read();
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].StepTime, 120.0f);
  EXPECT_EQ(steps[0].StepBlank, 1.25f);
  EXPECT_EQ(steps[1].StepWavelength, 280.0f);

  // Filling closes the gaps: the steps move to rows 1 and 2, the blank is written with three
  // decimals, and rows without a step show zeros.
  g.fill(steps);
  EXPECT_EQ(g.cell(1, 1), "1.250");
  EXPECT_EQ(g.cell(1, 2), "120");
  EXPECT_EQ(g.cell(2, 3), "280");
  EXPECT_EQ(g.cell(3, 2), "0");
  EXPECT_EQ(g.cell(11, 1), "");  // ten rows
}

TEST(ProgramGrid, ChangedWavelengthNeedsANewBlank) {
  DetectorModel d;
  fillRows(d.grid, {{"60", "230"}, {"60", "254"}});
  d.grid.setCell(2, 1, "3.000");
  // commitEdit is handed the steps along with the new text, so they are first brought level with
  // the grid.
  d.readGrid();
  d.grid.commitEdit(2, 3, "254", d.steps);  // the same wavelength: the blank stays
  EXPECT_EQ(d.grid.cell(2, 1), "3.000");
  d.grid.commitEdit(2, 3, "280", d.steps);
  EXPECT_EQ(d.grid.cell(2, 1), "0");
  EXPECT_EQ(d.grid.cell(2, 3), "280");
  // Row 4 has no step whose wavelength could match, so its blank is dropped as well.
  d.grid.setCell(4, 1, "9.000");
  d.grid.commitEdit(4, 3, "300", d.steps);  // a row without a step
  EXPECT_EQ(d.grid.cell(4, 1), "0");
}

TEST(ProgramGrid, DeletingRowThreeOfFive) {
  ProgramGrid g;
  fillRows(g, {{"1", "201"}, {"2", "202"}, {"3", "203"}, {"4", "204"}, {"5", "205"}});
  // The rows below move up one place: 204 goes to row 3 and 205 to row 4, leaving row 5 as zeros.
  g.deleteRow(3);
  const char* left[] = {"201", "202", "204", "205"};
  for (int r = 1; r <= 4; ++r) EXPECT_EQ(g.cell(r, 3), left[r - 1]) << r;
  for (int r = 5; r <= 10; ++r)
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(g.cell(r, c), "0") << r << "," << c;
  g.clear();
  EXPECT_TRUE(g.read().empty());
}

TEST(DetectorCombos, ItemsAndSelections) {
  EXPECT_EQ(DetectorModel::responseItems(),
            (std::vector<std::string>{"0.1", "0.5", "1.0", "2.0", "4.0", "8.0", "10.0"}));
  DetectorModel d;
  EXPECT_EQ(d.responseIndex(), 2);
  d.responseTime = 10;
  EXPECT_EQ(d.responseIndex(), 6);
  d.responseTime = 0.1f;
  EXPECT_EQ(d.responseIndex(), 0);  // found after wrapping round
  d.responseTime = 3;               // from a record: no item, the value stays
  EXPECT_EQ(d.responseIndex(), -1);
  // The argument is an index into the items; index 4 happens to be the item "4.0".
  d.chooseResponse(4);
  EXPECT_EQ(d.responseTime, 4.0f);

  for (auto [step, index] : {std::pair{0.25f, 0}, {0.5f, 1}, {1.0f, 2}, {2.0f, 3}}) {
    d.scanStep = step;
    EXPECT_EQ(d.scanStepIndex(), index) << step;
  }
  d.chooseScanStep(0);
  EXPECT_EQ(d.scanStep, 0.25f);
}

TEST(DetectorSettings, EachModeSendsItsOwnValues) {
  DetectorModel d;
  d.detMode = 0;
  d.wavelength = 280;
  // The wavelength goes out low byte first: 280 is 0x118, hence 18 01.
  EXPECT_EQ(kvtest::commandHex(d.sendSettings(0x20, false).steps),
            std::vector<std::string>{"20 70 22 34 18 01 00 00 00 00 00 00 00 00 00 00"});

  d.detMode = 2;  // step 1 nm x 100, start 700, end 190
  EXPECT_EQ(kvtest::commandHex(d.sendSettings(0x20, false).steps),
            std::vector<std::string>{"20 70 23 6C 64 00 00 00 BC 02 00 00 BE 00 00 00"});

  // The second argument says that a channel is acquiring. The plan then carries a refusal and no
  // commands, so a caller has nothing to send.
  const SendPlan refused = d.sendSettings(0x20, true);
  ASSERT_TRUE(refused.refused());
  EXPECT_EQ(refused.refusal->key, "62433");
  EXPECT_TRUE(refused.steps.empty());
}

TEST(ProgramBlank, SendsTheProgramAndTheRequestThenTakesTheValues) {
  DetectorModel d;
  d.detMode = 1;
  // Durations are in seconds: 100 goes out as 100000 ms, 0x186A0, in the bytes A0 86 01 00. 254 is
  // used twice to show that one measured value serves both rows.
  fillRows(d.grid, {{"100", "254"}, {"200", "280"}, {"150", "254"}});
  d.grid.setCell(1, 1, "5.000");
  // No readGrid call comes first: starting the correction takes the steps from the grid itself.
  const BlankStart start = d.startProgramBlank(0x20, false);
  ASSERT_FALSE(start.refusal);
  EXPECT_EQ(start.reset, BlankStart::Reset::ScanValues);
  EXPECT_TRUE(start.pollProgram);
  // Rows: kind 1, duration in ms at 4, wavelength at 8; the end of the program; the request.
  EXPECT_EQ(
      kvtest::commandHex(start.steps),
      (std::vector<std::string>{"20 70 21 28 01 00 00 00 A0 86 01 00 FE 00 00 00",
                                "20 70 21 E4 01 00 00 00 40 0D 03 00 18 01 00 00",
                                "20 70 21 14 01 00 00 00 F0 49 02 00 FE 00 00 00",
                                "20 70 81 CA 24 00 00 00 00 00 00 00 00 00 00 00", kBlankRequest}));
  // Every blank was cleared before the measurement.
  EXPECT_EQ(d.grid.cell(1, 1), "0");
  EXPECT_EQ(d.steps[0].StepBlank, 0.0f);

  // The poll ends once each distinct wavelength has its value (254 twice, 280 once).
  EXPECT_FALSE(d.takeProgramBlanks({{254, 12.5f}}));
  // Values are entered as they arrive, even while the poll has to go on for 280.
  EXPECT_EQ(d.grid.cell(1, 1), "12.500");
  EXPECT_EQ(d.grid.cell(2, 1), "0");
  EXPECT_TRUE(d.takeProgramBlanks({{254, 12.5f}, {280, 7.25f}}));
  EXPECT_EQ(d.grid.cell(2, 1), "7.250");
  EXPECT_EQ(d.grid.cell(3, 1), "12.500");
  // Saving reads the measured values into the steps.
  d.readGrid();
  // The frame count of 0 does not matter in this mode; what counts is that each step has its
  // blank.
  EXPECT_TRUE(d.validate(0).empty());
}

TEST(ProgramBlank, RefusedWhileAcquiringAndIdleInOtherModes) {
  DetectorModel d;
  d.detMode = 1;
  fillRows(d.grid, {{"100", "254"}});
  d.grid.setCell(1, 1, "5.000");
  // The acquisition check comes before the clearing, so a refusal leaves the measured blanks in
  // place.
  const BlankStart refused = d.startProgramBlank(0x20, true);
  ASSERT_TRUE(refused.refusal);
  EXPECT_EQ(refused.refusal->key, "62433");
  EXPECT_FALSE(refused.started());
  EXPECT_EQ(d.grid.cell(1, 1), "5.000");  // nothing changed

  d.detMode = 0;
  const BlankStart idle = d.startProgramBlank(0x20, false);
  EXPECT_FALSE(idle.refusal);
  // No refusal does not mean that something was started; a caller has to look at both.
  EXPECT_FALSE(idle.started());
  EXPECT_EQ(d.grid.cell(1, 1), "0");  // the blanks are cleared all the same
}

TEST(ScanBlank, HalfNanometreStepsFrom700To190) {
  DetectorModel d;
  d.detMode = 2;
  d.scanStart = 700;
  d.scanEnd = 190;
  d.scanStep = 0.5f;
  const BlankStart start = d.startScanBlank(0x20, false);
  ASSERT_FALSE(start.refusal);
  EXPECT_EQ(start.reset, BlankStart::Reset::BlankValues);
  EXPECT_EQ(
      kvtest::commandHex(start.steps),
      (std::vector<std::string>{"20 70 23 9E 32 00 00 00 BC 02 00 00 BE 00 00 00", kBlankRequest}));
  ASSERT_TRUE(start.progress);
  const ScanBlankProgress& p = *start.progress;
  // (700 - 190) / 0.5 + 1 = 1021, as both ends are measured.
  EXPECT_EQ(p.expected(), 1021);
  // The bar counts in scan steps: 190 / 0.5 = 380 and 700 / 0.5 = 1400.
  EXPECT_EQ(p.low(), 380);
  EXPECT_EQ(p.high(), 1400);
  EXPECT_EQ(p.barStep(), 1);
  EXPECT_FALSE(p.tick(0).done);
  // 510 of 1021 is 49.95 percent, cut to 49. The first value stands at the low end, so the
  // position is 380 + 510 - 1 = 889.
  const auto half = p.tick(510);
  EXPECT_EQ(half.percent, 49);
  EXPECT_EQ(half.position, 889);
  const auto last = p.tick(1021);
  EXPECT_TRUE(last.done);
  EXPECT_EQ(last.percent, 100);
  EXPECT_EQ(last.position, 1400);
  EXPECT_EQ(ScanBlankProgress::text(49), "正在进行波长扫描的空白校正, 完成49%,请稍候...");

  // The frame holds all 1021 values: OK passes; a changed step needs a new correction.
  EXPECT_TRUE(d.validate(1021).empty());
  // One value short is enough for a refusal.
  EXPECT_EQ(d.validate(1020).size(), 1u);
  // A 1 nm scan has only 511 points, yet the 1021 values held do not satisfy it, since they were
  // taken at 0.5 nm.
  d.scanStep = 1;
  const auto refused = d.validate(1021);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].key, "62343");
  EXPECT_EQ(refused[0].focus, detector_control::kScanBlank);
  // The energy signal needs no blank values.
  d.scanSignal = 1;
  EXPECT_TRUE(d.validate(0).empty());
}

TEST(ScanBlank, CheckedBeforeAnythingIsSent) {
  struct Row {
    const char* what;
    float start, end, step;
    bool acquiring;
    const char* key;
  };
  // Equal ends are refused here, although validate accepts them.
  const Row rows[] = {
      {"start below end", 190, 700, 1, false, "62339"},
      {"start equal to end", 400, 400, 1, false, "62339"},
      {"step 0", 700, 190, 0, false, "62339"},
      {"acquiring", 700, 190, 1, true, "62433"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    DetectorModel d;
    d.detMode = 2;
    d.scanStart = row.start;
    d.scanEnd = row.end;
    d.scanStep = row.step;
    // Made-up values that match none of the rows, so that an overwritten reference would show.
    d.blankScan = {1, 2, 3};
    const BlankStart start = d.startScanBlank(0x20, row.acquiring);
    ASSERT_TRUE(start.refusal);
    EXPECT_EQ(start.refusal->key, row.key);
    EXPECT_FALSE(start.started());
    EXPECT_FALSE(start.progress);
    EXPECT_EQ(d.blankScan.step, 3.0f);  // the reference is untouched
  }
  // The smaller wavelength comes first here: 510 / 0.25 + 1 = 2041.
  EXPECT_EQ(ScanBlankProgress(190, 700, 0.25f).expected(), 2041);
  EXPECT_EQ(ScanBlankProgress(190, 700, 1).expected(), 511);
  // With the ends swapped the first tick already reports the end, so a progress dialog would not
  // wait for values.
  EXPECT_TRUE(ScanBlankProgress(700, 190, 1).tick(0).done);  // nothing to wait for
}

TEST(DetectorValidation, ChecksInOrder) {
  DetectorModel d;
  d.detMode = 1;
  d.scanStart = 190;
  d.scanEnd = 700;
  d.steps = {{60, 254, 0}};
  // validate gathers its refusals instead of stopping at the first, and checks the scan range even
  // in time program mode.
  const auto refused = d.validate(0);
  ASSERT_EQ(refused.size(), 2u);
  EXPECT_EQ(refused[0], (Notice{"62339", {}, detector_control::kScanStart}));
  EXPECT_EQ(refused[1], (Notice{"62343", {}, detector_control::kProgramBlank}));
  d.scanStart = d.scanEnd;  // equal ends pass
  // A blank of 0 counts as not measured, so any value other than 0 will do here.
  d.steps[0].StepBlank = 0.5f;
  EXPECT_TRUE(d.validate(0).empty());
}

TEST(DetectorRecord, LoadingReplacesTheProgramAndCountsAsBlankCorrected) {
  InstCondRecord r;
  r.SetDefaults();
  r.DetMode = 2;
  r.ScanStep = 2;
  r.WaveSteps = {{60, 254, 1}, {30, 280, 2}};
  DetectorModel d;
  // This step must be gone after loading: two steps are expected, not three.
  d.steps = {{10, 230, 0}};
  d.loadInstCond(r);
  EXPECT_EQ(d.steps.size(), 2u);
  // A loaded scan needs no new correction while the frame holds the values.
  EXPECT_TRUE(d.validate(expectedScanPoints(700, 190, 2)).empty());
  // Saving into a fresh record shows that the values come from the model and not from the record
  // it was loaded from.
  InstCondRecord out;
  d.saveInstCond(out);
  EXPECT_EQ(out.WaveStepCount(), 2);
  EXPECT_EQ(out.ScanStep, 2.0f);
  EXPECT_EQ(out.ResponseTime, 1.0f);
}

}  // namespace
