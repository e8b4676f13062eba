// The detector page's blank corrections against the simulated instrument: the commands the
// model plans go to the simulator, its answers through the program's packet dispatcher, and the
// model takes the values the dispatcher collected.
#include <gtest/gtest.h>

#include "instcond/detector_model.h"
#include "instrument/packet_dispatch.h"
#include "sim/instrument_model.h"
#include "tests/instcond/no_frame.h"

using namespace kv;

namespace {

class BlankAgainstSimulator : public ::testing::Test {
 protected:
  static sim::InstrumentModel::Options options() {
    sim::InstrumentModel::Options o;
    o.periodicStatus = false;
    o.detectorData = false;
    o.greeting = false;
    return o;
  }
  // The commands go to the instrument, whose answers of the next `ms` reach the dispatcher.
  void run(const BlankStart& start, std::uint32_t ms) {
    if (start.reset == BlankStart::Reset::ScanValues) dispatcher_.resetScan();
    if (start.reset == BlankStart::Reset::BlankValues) dispatcher_.resetBlank();
    for (const auto& step : start.steps)
      if (step.command)
        for (const auto& o : instrument_.receive(*step.command, now_)) dispatch(o);
    advance(ms);
  }
  void advance(std::uint32_t ms) {
    for (std::uint32_t end = now_ + ms; now_ < end;) {
      now_ += 100;
      for (const auto& o : instrument_.advance(now_)) dispatch(o);
    }
  }
  void dispatch(const sim::Output& o) {
    ASSERT_EQ(dispatcher_.dispatch(o.bytes), 0);
    ++answers_;
  }

  sim::InstrumentModel instrument_{options(), {}};
  kvtest::NoFrame frame_;
  inst::PacketDispatcher dispatcher_{frame_};
  std::uint32_t now_ = 0;
  int answers_ = 0;
};

TEST_F(BlankAgainstSimulator, TimeProgramFillsTheBlankColumn) {
  DetectorModel d;
  d.detMode = 1;
  d.grid.setCell(1, 2, "100");
  d.grid.setCell(1, 3, "254");
  d.grid.setCell(2, 2, "200");
  d.grid.setCell(2, 3, "280");
  d.grid.setCell(3, 2, "150");
  d.grid.setCell(3, 3, "254");
  const BlankStart start = d.startProgramBlank(0x20, false);
  ASSERT_TRUE(start.started());
  run(start, 2000);
  EXPECT_EQ(answers_, 3);  // one value per program wavelength, 254 twice
  ASSERT_TRUE(d.takeProgramBlanks(dispatcher_.scanValues()));
  // 5 + 0.1 x (700 - nm) mAU in the simulated mobile phase.
  EXPECT_EQ(d.grid.cell(1, 1), "49.600");
  EXPECT_EQ(d.grid.cell(2, 1), "47.000");
  EXPECT_EQ(d.grid.cell(3, 1), "49.600");
  d.readGrid();
  EXPECT_TRUE(d.validate(0).empty());
}

TEST_F(BlankAgainstSimulator, ScanCompletesAtTheExpectedCount) {
  DetectorModel d;
  d.detMode = 2;
  d.scanStep = 0.5f;
  const BlankStart start = d.startScanBlank(0x20, false);
  ASSERT_TRUE(start.progress);
  run(start, 1000);
  const auto part = start.progress->tick(int(dispatcher_.blankValues().size()));
  EXPECT_FALSE(part.done);
  EXPECT_GT(part.percent, 0);
  advance(5000);
  const int n = int(dispatcher_.blankValues().size());
  EXPECT_EQ(n, 1021);
  EXPECT_TRUE(start.progress->tick(n).done);
  EXPECT_TRUE(d.validate(n).empty());
  d.scanStep = 1;
  EXPECT_EQ(d.validate(n).size(), 1u);
}

TEST_F(BlankAgainstSimulator, SingleWavelengthGivesOneValue) {
  DetectorModel d;
  d.wavelength = 280;
  BlankStart request;
  request.steps = d.sendSettings(0x20, false).steps;
  request.steps.push_back({inst::blankRequest(0x20), 0});
  run(request, 500);
  ASSERT_EQ(dispatcher_.scanValues().size(), 1u);
  EXPECT_NEAR(dispatcher_.scanValues().at(280), 47.0f, 1e-3);
}

}  // namespace
