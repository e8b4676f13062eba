// The ".pgr" gradient programs and ".cgr" pump programs: fixtures written by hand from the file
// layout, read through the pages' models and written back byte for byte.
#include <gtest/gtest.h>

#include "instcond/pump_model.h"
#include "instcond/pump_program_model.h"
#include "plat/core/files.h"
#include "tests/data/bytes_builder.h"
#include "tests/support/temp_home.h"

using namespace kv;

namespace {

// A ".pgr" step at index k: offsets 4 + 28k onwards.
void gradStep(kvtest::Bytes& b, int k, float time, float flow, std::int16_t function,
              std::array<float, 4> pct) {
  // The step count fills the first four bytes, so step 1 starts at 4 + 28 = 32. Within a step the
  // time is at +0, the flow at +4, the function at +8 and two zero bytes at +10; the four
  // proportions run from +12 to +27.
  const std::size_t at = 4 + 28 * std::size_t(k);
  b.f32(at, time).f32(at + 4, flow).i16(at + 8, function).i16(at + 10, 0);
  for (std::size_t i = 0; i < 4; ++i) b.f32(at + 12 + 4 * i, pct[i]);
}

// A ".cgr" step at index k: offsets 4 + 12k onwards.
void progStep(kvtest::Bytes& b, int k, float time, float value, std::int16_t operation) {
  // The same four-byte count comes first, but a step has no proportions and takes 12 bytes: step 2
  // starts at 4 + 24 = 28 and ends with byte 39.
  const std::size_t at = 4 + 12 * std::size_t(k);
  b.f32(at, time).f32(at + 4, value).i16(at + 8, operation).i16(at + 10, 0);
}

// All three steps carry one flow because saving writes a single total flow into every step; a
// fixture with mixed flows could not come back unchanged. The middle step is a function step and
// has zero proportions, as a stored one does.
kvtest::Bytes threeStepGradient(float flow) {
  kvtest::Bytes b;
  b.i32(0, 3);
  gradStep(b, 0, 0.0f, flow, 0, {30, 70, 0, 0});
  gradStep(b, 1, 5.0f, flow, 1, {0, 0, 0, 0});
  gradStep(b, 2, 10.0f, flow, 0, {80, 20, 0, 0});
  return b;
}

class ProgramFiles : public kv::test::HomeTest {
 protected:
  // Writes a file into the test's folder; returns its path.
  std::string put(const std::string& name, const std::string& bytes) {
    const std::string path = home_ + "/" + name;
    // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a function
    // returning a string does not allow.
    EXPECT_TRUE(plat::fs::writeFileAtomic(path, bytes));
    return path;
  }
};

TEST_F(ProgramFiles, GradientProgramReadsAndWritesBackByteForByte) {
  const kvtest::Bytes fixture = threeStepGradient(1.5f);
  ASSERT_EQ(fixture.size(), 4u + 3u * 28u);
  PumpModel pump;
  // These three differ from what the load must leave behind (1.5, 0 and 0), so a load that forgot
  // to set one of them would show.
  pump.totalFlow = 3.0f;
  pump.stepTime = 4;
  pump.stepFunction = 2;
  ASSERT_EQ(pump.loadProgram(put("in.pgr", fixture.str())), ProgramFileStatus::Ok);
  ASSERT_EQ(pump.table.size(), 3u);
  EXPECT_EQ(pump.table.at(1)->StepFunction, 1);
  EXPECT_EQ(pump.table.at(2)->StepRatio[0], 80.0f);
  // The program's flow becomes the total flow; the editor starts over.
  EXPECT_EQ(pump.totalFlow, 1.5f);
  EXPECT_EQ(pump.stepTime, 0.0f);
  EXPECT_EQ(pump.stepFunction, 0);

  // Saved under another name, so the comparison cannot pass merely because the input file was left
  // alone.
  const std::string out = home_ + "/out.pgr";
  ASSERT_EQ(pump.saveProgram(out), ProgramFileStatus::Ok);
  EXPECT_EQ(read(out), fixture.str()) << kvtest::firstDiff(read(out), fixture.str());
}

TEST_F(ProgramFiles, SavingGivesEveryStepTheTotalFlow) {
  PumpModel pump;
  ASSERT_EQ(pump.loadProgram(put("in.pgr", threeStepGradient(1.5f).str())), ProgramFileStatus::Ok);
  // The loaded steps still hold 1.5 here; only the total flow changes, and saving has to carry 2.0
  // into all three steps.
  pump.totalFlow = 2.0f;
  const std::string out = home_ + "/out.pgr";
  ASSERT_EQ(pump.saveProgram(out), ProgramFileStatus::Ok);
  EXPECT_EQ(read(out), threeStepGradient(2.0f).str());
  EXPECT_EQ(pump.table.at(0)->StepFlow, 2.0f);  // the table keeps it
}

TEST_F(ProgramFiles, FunctionStepIsStoredWithZeroProportions) {
  PumpModel pump;
  pump.pumpMode = 1;
  pump.totalFlow = 1.0f;
  pump.stepFunction = 1;
  pump.stepTime = 2.5f;
  pump.stepPct = {10, 60, 20, 10};  // whatever the editor shows
  // Stored as a new step with no row selected. The proportions set above add up to 100 and must
  // still be dropped, because the function is not 0.
  ASSERT_TRUE(pump.storeStep(false, std::nullopt));

  kvtest::Bytes expected;
  expected.i32(0, 1);
  gradStep(expected, 0, 2.5f, 1.0f, 1, {0, 0, 0, 0});
  const std::string out = home_ + "/f.pgr";
  ASSERT_EQ(pump.saveProgram(out), ProgramFileStatus::Ok);
  EXPECT_EQ(read(out), expected.str());
}

// The file is 4 + 2 × 28 + 10 = 70 bytes long, so the number of whole steps comes from its length:
// 66 / 28 gives 2, and the 10 bytes left over are ignored rather than making the file damaged.
TEST_F(ProgramFiles, CountBeyondTheFileGivesTheStepsPresent) {
  kvtest::Bytes b;
  b.i32(0, 1000000);  // no allocation is asked for from it
  gradStep(b, 0, 0.0f, 1.0f, 0, {100, 0, 0, 0});
  gradStep(b, 1, 3.0f, 1.0f, 2, {0, 0, 0, 0});
  b.append(std::string(10, '\x7f'));  // part of a third step
  PumpModel pump;
  ASSERT_EQ(pump.loadProgram(put("long.pgr", b.str())), ProgramFileStatus::Ok);
  ASSERT_EQ(pump.table.size(), 2u);
  EXPECT_EQ(pump.table.at(1)->StepTime, 3.0f);
}

// A step's key is its time together with its function. Steps 0 and 1 share (1.0, 0), so the second
// is dropped and the ratio 10 stays, not 20; step 2 has the key (1.0, 2) and becomes the second
// row. The load still counts as Ok.
TEST_F(ProgramFiles, FirstStepOfAKeyStays) {
  kvtest::Bytes b;
  b.i32(0, 3);
  gradStep(b, 0, 1.0f, 1.0f, 0, {10, 90, 0, 0});
  gradStep(b, 1, 1.0f, 1.0f, 0, {20, 80, 0, 0});
  gradStep(b, 2, 1.0f, 1.0f, 2, {0, 0, 0, 0});  // the same time, another function
  PumpModel pump;
  ASSERT_EQ(pump.loadProgram(put("dup.pgr", b.str())), ProgramFileStatus::Ok);
  ASSERT_EQ(pump.table.size(), 2u);
  EXPECT_EQ(pump.table.at(0)->StepRatio[0], 10.0f);
  EXPECT_EQ(pump.table.at(1)->StepFunction, 2);
}

TEST_F(ProgramFiles, UnusableFileKeepsTheProgramBeingEdited) {
  kvtest::Bytes negative;
  negative.i32(0, -1);
  kvtest::Bytes badFunction;
  badFunction.i32(0, 1);
  gradStep(badFunction, 0, 0, 1, 7, {100, 0, 0, 0});
  kvtest::Bytes noNumber;
  noNumber.i32(0, 1);
  // NaN compares false with every number, so a check for "below the minimum or above the maximum"
  // would let it through, and it has no place in a table ordered by time.
  gradStep(noNumber, 0, std::numeric_limits<float>::quiet_NaN(), 1, 0, {100, 0, 0, 0});
  struct Row {
    const char* what;
    std::string path;
    ProgramFileStatus status;
    const char* message;
  };
  // The files are written while this array is built, before the first load. The "too short"
  // literal becomes a string that ends at its first zero byte, so that file holds one byte, less
  // than the count needs.
  const Row rows[] = {
      {"missing", home_ + "/none.pgr", ProgramFileStatus::CannotOpen, "cond.program_read_failed"},
      {"too short", put("short.pgr", "\x01\x00"), ProgramFileStatus::Damaged,
       "cond.program_damaged"},
      {"negative count", put("neg.pgr", negative.str()), ProgramFileStatus::Damaged,
       "cond.program_damaged"},
      {"function 7", put("f7.pgr", badFunction.str()), ProgramFileStatus::Damaged,
       "cond.program_damaged"},
      {"time NaN", put("nan.pgr", noNumber.str()), ProgramFileStatus::Damaged,
       "cond.program_damaged"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A fresh model for each row, filled from a good file first, so there is a program that the
    // failing load could spoil.
    PumpModel pump;
    ASSERT_EQ(pump.loadProgram(put("good.pgr", threeStepGradient(1.5f).str())),
              ProgramFileStatus::Ok);
    // Moved away from the file's 1.5, so the check below also proves that an edit made after the
    // last good load survives.
    pump.totalFlow = 2.0f;
    EXPECT_EQ(pump.loadProgram(row.path), row.status);
    EXPECT_EQ(pump.table.size(), 3u);
    EXPECT_EQ(pump.totalFlow, 2.0f);
    const auto notice = programFileNotice(row.status, row.path);
    // Fatal, because the notice is dereferenced right after.
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->key, row.message);
    EXPECT_EQ(notice->args, std::vector<std::string>{row.path});
  }
}

// A count of zero is valid, unlike a negative one: the load succeeds and replaces the three steps
// with none. There is no step to take a flow from, so the total flow stays at 1.5.
TEST_F(ProgramFiles, EmptyProgramIsAProgram) {
  PumpModel pump;
  ASSERT_EQ(pump.loadProgram(put("good.pgr", threeStepGradient(1.5f).str())),
            ProgramFileStatus::Ok);
  kvtest::Bytes empty;
  empty.i32(0, 0);
  EXPECT_EQ(pump.loadProgram(put("empty.pgr", empty.str())), ProgramFileStatus::Ok);
  EXPECT_TRUE(pump.table.empty());
  EXPECT_EQ(pump.totalFlow, 1.5f);
}

TEST_F(ProgramFiles, FailedWriteLeavesTheOldFile) {
  PumpModel pump;
  const std::string path = put("keep.pgr", threeStepGradient(1.5f).str());
  ASSERT_EQ(pump.loadProgram(path), ProgramFileStatus::Ok);
  // With the table emptied, a save that got through would leave a file with no steps, which the
  // comparison below would notice.
  pump.table.clear();
  plat::fs::failWritesAfter(1);
  // Not fatal, so that the line which switches the write failures off again is reached even when
  // the status is wrong; later tests write files too.
  EXPECT_EQ(pump.saveProgram(path), ProgramFileStatus::CannotWrite);
  plat::fs::failWritesAfter(0);
  EXPECT_EQ(read(path), threeStepGradient(1.5f).str());
  EXPECT_EQ(programFileNotice(ProgramFileStatus::CannotWrite, path)->key,
            "cond.program_write_failed");
}

TEST_F(ProgramFiles, PumpProgramRoundTrip) {
  kvtest::Bytes b;
  b.i32(0, 3);
  progStep(b, 0, 0.0f, 1.0f, 0);  // ten-port valve LOAD
  progStep(b, 1, 1.5f, 0.8f, 2);  // CMC pump 0.8 mL/min
  progStep(b, 2, 1.5f, 0.0f, 1);  // six-port valve INJECT, the same time: ordered by operation
  ASSERT_EQ(b.size(), 4u + 36u);
  // Rows are ordered by time and then by operation, so the file's steps 1 and 2, both at 1.5 min,
  // change places on loading.
  CmcModel cmc;
  ASSERT_EQ(cmc.loadProgram(put("in.cgr", b.str())), ProgramFileStatus::Ok);
  ASSERT_EQ(cmc.table.size(), 3u);
  EXPECT_EQ(cmc.table.at(1)->StepOperation, 1);
  EXPECT_EQ(cmc.table.at(2)->StepOperation, 2);
  EXPECT_EQ(cmc.stepValue, 1.0f);  // the first step's value

  // What is written is the table's order, not the input's, so the expected file has operation 1
  // before operation 2.
  kvtest::Bytes ordered;
  ordered.i32(0, 3);
  progStep(ordered, 0, 0.0f, 1.0f, 0);
  progStep(ordered, 1, 1.5f, 0.0f, 1);
  progStep(ordered, 2, 1.5f, 0.8f, 2);
  const std::string out = home_ + "/out.cgr";
  ASSERT_EQ(cmc.saveProgram(out), ProgramFileStatus::Ok);
  EXPECT_EQ(read(out), ordered.str());
}

TEST_F(ProgramFiles, PumpProgramOfMoreThan255StepsIsRefused) {
  kvtest::Bytes b;
  b.i32(0, 256);
  // The times 0 to 255 are all different, so no step can be dropped as a repeated key and only the
  // number of steps is at issue.
  for (int k = 0; k < 256; ++k) progStep(b, k, float(k), 1.0f, 2);
  ExtractPumpModel page;
  page.stepTime = 1;
  // One step of the page's own; the refused load must leave exactly this one and not the first 255
  // of the file.
  ASSERT_TRUE(page.storeStep(false, std::nullopt).position);
  EXPECT_EQ(page.loadProgram(put("many.cgr", b.str())), ProgramFileStatus::TooManySteps);
  EXPECT_EQ(page.table.size(), 1u);
  EXPECT_EQ(programFileNotice(ProgramFileStatus::TooManySteps, "p")->key, "cond.program_too_long");

  // 255 steps load.
  kvtest::Bytes most;
  most.i32(0, 255);
  for (int k = 0; k < 255; ++k) progStep(most, k, float(k), 1.0f, 2);
  EXPECT_EQ(page.loadProgram(put("most.cgr", most.str())), ProgramFileStatus::Ok);
  // 255 and not 256: a load replaces the page's own step instead of adding to it.
  EXPECT_EQ(page.table.size(), 255u);

  kvtest::Bytes badOperation;
  badOperation.i32(0, 1);
  // Operations 0, 1 and 2 load in the tests above; 3 makes the whole file damaged, and the 255
  // steps stay.
  progStep(badOperation, 0, 0, 1, 3);
  EXPECT_EQ(page.loadProgram(put("op3.cgr", badOperation.str())), ProgramFileStatus::Damaged);
  EXPECT_EQ(page.table.size(), 255u);
}

TEST_F(ProgramFiles, APumpProgramWithValuesNoPageTakesIsUnusable) {
  struct Row {
    const char* what;
    float time, value;
    bool usable;
  } rows[] = {
      {"flow 1e30", 1, 1e30f, false}, {"flow -1", 1, -1, false},       {"at -1 min", -1, 1, false},
      {"at 1e9 min", 1e9f, 1, false}, {"flow 9.999", 1, 9.999f, true}, {"at 546 min", 546, 0, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    kvtest::Bytes b;
    b.i32(0, 1);
    // Operation 2 throughout, so the value is a flow and not a valve state.
    progStep(b, 0, r.time, r.value, 2);
    CmcModel cmc;
    // The page's own step sits at 3 min, a time no row uses. The table has one step either way, so
    // the time tells whether the file replaced it (1 or 546) or was refused (3).
    cmc.stepTime = 3;
    ASSERT_TRUE(cmc.storeStep(false, std::nullopt).position);
    EXPECT_EQ(cmc.loadProgram(put("p.cgr", b.str())),
              r.usable ? ProgramFileStatus::Ok : ProgramFileStatus::Damaged);
    ASSERT_EQ(cmc.table.size(), 1u);
    EXPECT_EQ(cmc.table.at(0)->StepTime, r.usable ? r.time : 3.0f);
  }
}

}  // namespace
