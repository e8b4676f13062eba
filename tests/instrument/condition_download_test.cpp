// The condition download: what each module is sent, in which order, with which pauses.
#include "instrument/condition_download.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "instrument/inst_commands.h"

namespace {

using inst::Command;
using inst::DownloadSteps;

// Builds the step lists for a condition record and compares them with packets assembled through
// buildCommand. A list mixes commands and pauses, so an index into it counts both, and where a
// pause follows each command the commands sit at even positions. Some checks compare whole
// packets, others only modules, commands and pauses through shape. projectDownloadSteps lays out
// the sequence for a whole project, and queueDownload passes it to a sink unless a channel
// acquires.
constexpr std::uint8_t kAddr = 0x20;

Command cmd(std::uint8_t module, std::uint8_t command, const InstCmdParam& p) {
  return inst::buildCommand(kAddr, module, command, p);
}
// The first byte tells the kind of packet, such as 3 for pressure limits, and the two longs carry
// its values; the three bytes between stay zero.
InstCmdParam set(std::uint8_t b0, std::int32_t l4, std::int32_t l8) {
  InstCmdParam p;
  p.Set(b0, 0, 0, 0, l4, l8);
  return p;
}
InstCmdParam longs(std::int32_t a, std::int32_t b, std::int32_t c) {
  InstCmdParam p;
  p.SetLongs(a, b, c);
  return p;
}
// Closes a program: it is expected with command 0x81 behind the last row, and not at all when
// there are no rows.
InstCmdParam programEnd() {
  InstCmdParam p;
  p.SetCommand(0x24, 0);
  return p;
}

// Commands only, in order; a pause shows as "P".
std::vector<std::string> shape(const DownloadSteps& steps) {
  std::vector<std::string> out;
  for (const auto& s : steps) {
    // A step without a command is a pause.
    if (!s.command) {
      out.push_back("P" + std::to_string(s.pauseMs));
      continue;
    }
    char b[16];
    // Bytes 1 and 2 of a packet are the module and the command. Parameters are left out, so the
    // limits and the flow of pump A both show as "c0/20" and only their position tells them apart.
    std::snprintf(b, sizeof b, "%02x/%02x", (*s.command)[1], (*s.command)[2]);
    out.push_back(b);
  }
  return out;
}

kv::InstCondRecord conditions() {
  kv::InstCondRecord c;
  c.SetDefaults();
  return c;
}

TEST(ConditionDownload, PressureLimitsScaleByUnit) {
  // Limits of every unit end up on one scale, thousandths of unit 0: 40 in unit 0 gives 40000, 40
  // in unit 1 gives 4000, and 100 in unit 2 gives 690. An unknown unit such as 7 is treated like
  // unit 0.
  struct Row {
    int unit;
    double limit;
    std::int32_t param;
  } rows[] = {{1, 0.5, 50}, {1, 40.0, 4000}, {0, 40.0, 40000}, {2, 100.0, 690}, {7, 2.0, 2000}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.unit);
    EXPECT_EQ(inst::pressureLimitParam(r.unit, r.limit), r.param);
  }
}

// One check for every sender: 0 to 42 MPa in the limits' unit, the lower one below the upper
// one. Limits that fail it are left out of every download; the rest goes as before.
TEST(ConditionDownload, LimitsThatFailTheCheckAreNeverSent) {
  using F = inst::LimitFault;
  // The same ceiling is 42 in unit 0, 420 in unit 1 and lies between 6090 and 6100 in unit 2.
  // Equal limits fail too. The NaN row matters because NaN compares false with everything: a check
  // that only asked whether the upper limit exceeds the ceiling would let it through.
  struct Row {
    double lower, upper;
    int unit;
    std::optional<F> fault;
  } rows[] = {{0, 42, 0, {}},
              {0, 42.001, 0, F::UpperOutOfRange},
              {0, 99999, 0, F::UpperOutOfRange},
              {-5, 25, 0, F::LowerOutOfRange},
              {25, 25, 0, F::LowerNotBelowUpper},
              {0, 0, 0, F::LowerNotBelowUpper},
              {0, 420, 1, {}},
              {0, 421, 1, F::UpperOutOfRange},
              {0, 6090, 2, {}},
              {0, 6100, 2, F::UpperOutOfRange},
              {0, std::nan(""), 0, F::UpperOutOfRange}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.upper);
    EXPECT_EQ(inst::pressureLimitFault(r.lower, r.upper, r.unit), r.fault);
  }

  auto c = conditions();
  c.UpperPressure = 99999;
  c.CmcLowerPressure = -5;
  EXPECT_FALSE(inst::conditionLimitsSendable(c, false));
  c.UpperPressure = 25;
  EXPECT_TRUE(inst::conditionLimitsSendable(c, false));
  // The flag brings the CMC limits into the check: with the upper limit back at 25 the record
  // passes without them, but the CMC lower limit of -5 still fails it.
  EXPECT_FALSE(inst::conditionLimitsSendable(c, true));

  // The flows go, the limits do not: those of pumps A and B and of the CMC pump.
  c.LowerPressure = -5;
  c.FlowA = 1.2f;
  const auto pumps = inst::pumpSteps(kAddr, c, inst::PumpSelector::AandB);
  EXPECT_EQ(shape(pumps), (std::vector<std::string>{"c0/20", "P50", "c1/20", "P50"}));
  // Flows are sent in thousandths, so 1.2 goes as 1200.
  EXPECT_EQ(*pumps[0].command, cmd(0xC0, 0x20, longs(1, 1200, 0)));
  // When only limits are asked for and they fail the check, nothing remains, not even a pause.
  EXPECT_TRUE(inst::pumpSteps(kAddr, c, inst::PumpSelector::A, true).empty());
  EXPECT_EQ(shape(inst::cmcPumpSteps(kAddr, c)), (std::vector<std::string>{"e0/20", "P50"}));
}

TEST(ConditionDownload, BinaryGradientRowsGoToBothPumps) {
  auto c = conditions();
  c.PumpMode = 1;
  c.PressureUnit = 1;
  c.LowerPressure = 0.5f;
  c.UpperPressure = 40.0f;
  kv::PumpGradStep row;
  row.StepTime = 2.5f;
  row.StepFlow = 1.0f;
  row.StepRatio[0] = 30;
  row.StepRatio[1] = 70;
  c.GradSteps = {row};
  const auto steps = inst::pumpSteps(kAddr, c, inst::PumpSelector::AandB);
  // The row's time goes out in milliseconds, 2.5 minutes as 150000, and its flow is split by
  // ratio: 30 percent of 1.0 gives pump A 300 and 70 percent gives pump B 700. Each pump gets its
  // limits, its rows and its program end before the next pump starts.
  const DownloadSteps expected = {
      {cmd(0xC0, 0x20, set(3, 50, 4000))},    {std::nullopt, 50},
      {cmd(0xC0, 0x21, set(1, 150000, 300))}, {std::nullopt, 50},
      {cmd(0xC0, 0x81, programEnd())},        {std::nullopt, 50},
      {cmd(0xC1, 0x20, set(3, 50, 4000))},    {std::nullopt, 50},
      {cmd(0xC1, 0x21, set(1, 150000, 700))}, {std::nullopt, 50},
      {cmd(0xC1, 0x81, programEnd())},        {std::nullopt, 50},
  };
  EXPECT_EQ(steps, expected);
  // A stop row sends kind 0 and no value; limits only sends each pump's limits.
  c.GradSteps[0].StepFunction = 2;
  // Index 2 is the row, behind the limits and their pause.
  EXPECT_EQ(*inst::pumpSteps(kAddr, c, inst::PumpSelector::A)[2].command,
            cmd(0xC0, 0x21, set(0, 150000, 0)));
  // In gradient mode selecting pump B still addresses both pumps, unlike the isocratic case, where
  // the selection decides whose limits are sent.
  EXPECT_EQ(shape(inst::pumpSteps(kAddr, c, inst::PumpSelector::B, true)),
            (std::vector<std::string>{"c0/20", "P50", "c1/20", "P50"}));
  // No rows: neither rows nor a program end, the limits all the same.
  c.GradSteps.clear();
  EXPECT_EQ(shape(inst::pumpSteps(kAddr, c, inst::PumpSelector::AandB)),
            (std::vector<std::string>{"c0/20", "P50", "c1/20", "P50"}));
}

TEST(ConditionDownload, IsocraticPumpsAndQuaternaryUnit) {
  auto c = conditions();
  c.PumpMode = 0;
  c.FlowA = 1.2f;
  c.FlowB = 0.3f;
  // Limits only with both pumps: pump A's limits and nothing more.
  EXPECT_EQ(shape(inst::pumpSteps(kAddr, c, inst::PumpSelector::AandB, true)),
            (std::vector<std::string>{"c0/20", "P50"}));
  // Both pumps get their limits first, at indices 0 and 2, and only then their flows, at 4 and 6.
  const auto both = inst::pumpSteps(kAddr, c, inst::PumpSelector::AandB);
  ASSERT_EQ(shape(both), (std::vector<std::string>{"c0/20", "P50", "c1/20", "P50", "c0/20", "P50",
                                                   "c1/20", "P50"}));
  EXPECT_EQ(*both[4].command, cmd(0xC0, 0x20, longs(1, 1200, 0)));
  EXPECT_EQ(*both[6].command, cmd(0xC1, 0x20, longs(1, 300, 0)));
  // An override flow goes to both; pump A alone is followed by the quaternary unit's ratios.
  c.QuatRatio[0] = 250;
  c.QuatRatio[3] = 750;
  // Only pump A's limits are sent, but the override of 2.0 replaces both stored flows, so pump B
  // receives 2000 instead of 300.
  const auto a = inst::pumpSteps(kAddr, c, inst::PumpSelector::A, false, 2.0, true);
  ASSERT_EQ(shape(a), (std::vector<std::string>{"c0/20", "P50", "c0/20", "P50", "c1/20", "P50",
                                                "d0/20", "P50"}));
  EXPECT_EQ(*a[4].command, cmd(0xC1, 0x20, longs(1, 2000, 0)));
  InstCmdParam ratios;
  // These ratios go out as stored, 250 and 750, because they are already in tenths; the ratios of
  // gradient rows are multiplied by ten on the way.
  ratios.SetFiveShorts(0, 0, 0, 250, 0, 0, 750);
  EXPECT_EQ(*a[6].command, cmd(0xD0, 0x20, ratios));
}

TEST(ConditionDownload, QuaternaryGradientInSecondsAndTenths) {
  auto c = conditions();
  c.PumpMode = 2;
  kv::PumpGradStep row;
  row.StepTime = 10.0f;
  row.StepFunction = 1;
  row.Reserved = 0x0305;  // curve 5 in the low byte
  row.StepRatio[0] = 12.5f;
  row.StepRatio[1] = 37.5f;
  row.StepRatio[2] = 40;
  row.StepRatio[3] = 10;
  c.GradSteps = {row};
  const auto steps = inst::quatGradSteps(kAddr, c);
  InstCmdParam p;
  // Time is in seconds here, not in the milliseconds of the binary pumps: 10 minutes give 600.
  // Ratios become tenths, 12.5 giving 125, and only the low byte of 0x0305 is taken as the curve.
  p.SetFiveShorts(8, 5, 600, 125, 375, 400, 100);
  EXPECT_EQ(steps, (DownloadSteps{{cmd(0xD0, 0x21, p)},
                                  {std::nullopt, 50},
                                  {cmd(0xD0, 0x81, programEnd())},
                                  {std::nullopt, 50}}));
  c.PumpMode = 1;
  // The row is still in the record, but in mode 1 the rows belong to the binary pumps.
  EXPECT_TRUE(inst::quatGradSteps(kAddr, c).empty());
}

TEST(ConditionDownload, DetectorModes) {
  auto c = conditions();
  c.DetMode = 0;
  c.Wavelength = 254.9f;
  // The wavelength is cut to whole nanometres, not rounded: 254.9 gives 254. Detector steps bring
  // no pauses of their own; the project sequence puts them around.
  EXPECT_EQ(inst::detectorSteps(kAddr, c), (DownloadSteps{{cmd(0x70, 0x22, longs(254, 0, 0))}}));
  c.DetMode = 2;
  c.ScanStep = 0.25f;
  c.ScanStart = 700;
  c.ScanEnd = 190;
  // The scan step is sent in hundredths, 0.25 as 25, while start and end go as whole numbers.
  EXPECT_EQ(inst::detectorSteps(kAddr, c), (DownloadSteps{{cmd(0x70, 0x23, longs(25, 700, 190))}}));
  c.DetMode = 1;
  // A time program without steps sends nothing, not even its end.
  EXPECT_TRUE(inst::detectorSteps(kAddr, c).empty());
  // Times in a wavelength program are in seconds, so 1.5 gives 1500 milliseconds, where a pump row
  // would count minutes.
  c.WaveSteps = {{1.5f, 220.7f, 0}};
  EXPECT_EQ(inst::detectorSteps(kAddr, c),
            (DownloadSteps{{cmd(0x70, 0x21, set(1, 1500, 220))}, {cmd(0x70, 0x81, programEnd())}}));
}

TEST(ConditionDownload, ExtractionAndCmcPrograms) {
  auto c = conditions();
  c.ExtractMode = 1;
  // The third field of a step selects the packet kind and how the second is sent: 0 gives kind 2
  // with the value unscaled, 1 gives kind 1 with a flow in thousandths (0.5 as 500), and 2 gives
  // kind 8.
  c.ExtractSteps = {{1.0f, 1.0f, 0, 0}, {2.0f, 0.5f, 1, 0}, {3.0f, 0, 2, 0}};
  const auto ex = inst::pumpSteps(kAddr, c, inst::PumpSelector::Extraction);
  ASSERT_EQ(commandCount(ex), 5u);
  EXPECT_EQ(*ex[2].command, cmd(0xC2, 0x21, set(2, 60000, 1)));
  EXPECT_EQ(*ex[4].command, cmd(0xC2, 0x21, set(1, 120000, 500)));
  EXPECT_EQ(*ex[6].command, cmd(0xC2, 0x21, set(8, 180000, 0)));

  c.CmcPressureUnit = 0;
  c.CmcLowerPressure = 1;
  c.CmcUpperPressure = 20;
  c.CmcFlow = 0.8f;
  c.TenPortValve = 1;
  c.CmcSteps = {{0.5f, 1, 0, 0}, {1.0f, 0, 1, 0}, {2.0f, 1.5f, 2, 0}};
  const auto cmc = inst::cmcPumpSteps(kAddr, c);
  ASSERT_EQ(commandCount(cmc), 6u);
  EXPECT_EQ(*cmc[0].command, cmd(0xE0, 0x20, set(3, 1000, 20000)));
  InstCmdParam valves;
  valves.Set(1, 0, 1, 0, 800, 0);
  // Flow and valve settings share one packet, with 0.8 sent as 800 beside the valve bytes.
  EXPECT_EQ(*cmc[2].command, cmd(0xE0, 0x20, valves));
  // The CMC pump numbers its functions differently from the extraction pump: here 2 is the flow,
  // sent as kind 1, and 1 becomes kind 3. The two mappings cannot be exchanged.
  EXPECT_EQ(*cmc[4].command, cmd(0xE0, 0x21, set(2, 30000, 1)));
  EXPECT_EQ(*cmc[6].command, cmd(0xE0, 0x21, set(3, 60000, 0)));
  EXPECT_EQ(*cmc[8].command, cmd(0xE0, 0x21, set(1, 120000, 1500)));
  EXPECT_EQ(commandCount(inst::cmcPumpSteps(kAddr, c, true)), 1u);
}

TEST(ConditionDownload, ProjectOrderFollowsInstalledModules) {
  auto c = conditions();
  c.PumpMode = 0;
  // The two pauses in a row come from different places: the pump steps end with one of their own
  // and the sequence adds another before it goes on.
  const std::vector<std::string> plain = {"P50",   "70/22", "P50",   "c0/20", "P50",
                                          "c1/20", "P50",   "c0/20", "P50",   "c1/20",
                                          "P50",   "P50",   "01/20", "P50"};
  EXPECT_EQ(shape(inst::projectDownloadSteps(kAddr, c, {})), plain);
  // The steps of installed modules are inserted behind the pumps; the pause, 01/20 and pause at
  // the end stay last.
  const auto all = shape(inst::projectDownloadSteps(kAddr, c, {true, true, true, true}));
  const std::vector<std::string> expected = {
      "P50", "70/22", "P50",   "c0/20", "P50",   "c1/20", "P50",   "c0/20", "P50", "c1/20",
      "P50", "P50",   "c2/20", "P50",   "c2/20", "P50",   "01/20", "01/20", "P50", "e0/20",
      "P50", "e0/20", "P50",   "e0/2a", "P50",   "P50",   "01/20", "P50"};
  EXPECT_EQ(all, expected);
}

TEST(ConditionDownload, NothingIsQueuedWhileAChannelAcquires) {
  const auto steps = inst::projectDownloadSteps(kAddr, conditions(), {});
  std::vector<Command> sent;
  std::vector<std::uint32_t> pauses;
  inst::DownloadSink sink{[&](std::span<const std::uint8_t> p) {
                            Command c{};
                            // The span only lends the packet's bytes, so they are copied to
                            // outlast the call.
                            std::copy(p.begin(), p.end(), c.begin());
                            sent.push_back(c);
                          },
                          [&](std::uint32_t ms) { pauses.push_back(ms); }};
  // Starts at a value no result here has, so the 0 below shows that the count is written even when
  // nothing is queued.
  std::size_t queued = 99;
  EXPECT_EQ(inst::queueDownload(
                steps, sink, [] { return true; }, &queued),
            inst::DownloadResult::Acquiring);
  EXPECT_EQ(queued, 0u);
  EXPECT_TRUE(sent.empty() && pauses.empty());
  EXPECT_EQ(inst::queueDownload(
                steps, sink, [] { return false; }, &queued),
            inst::DownloadResult::Queued);
  // The count covers commands only: the plain sequence has 14 steps, 6 commands and 8 pauses.
  EXPECT_EQ(queued, 6u);
  EXPECT_EQ(sent.size(), 6u);
  EXPECT_EQ(pauses.size(), 8u);
}

TEST(ConditionDownload, FixedCommands) {
  // The flag picks the leading byte, 1 for true and 2 for false; the number 12 passes through
  // unchanged.
  EXPECT_EQ(inst::downloadBracket(kAddr, true, 12), cmd(0x00, 0x01, set(1, 12, 0)));
  EXPECT_EQ(inst::downloadBracket(kAddr, false, 12), cmd(0x00, 0x01, set(2, 12, 0)));
  EXPECT_EQ(inst::characteristicWavelengthScan(kAddr), cmd(0x70, 0x24, InstCmdParam{}));
  InstCmdParam sw;
  sw.SetShortsLong(8, 0, 1, 0, 0, 0, 0);
  EXPECT_EQ(*inst::cmcOvenSwitchSteps(kAddr, true)[0].command, cmd(0xE0, 0x81, sw));
  EXPECT_EQ(*inst::pressureAdjustSteps(kAddr, 3)[0].command, cmd(0xE0, 0x26, InstCmdParam{}));
  // A number outside the accepted range yields no step rather than a packet: 3 still has a
  // command, 4 has none.
  EXPECT_TRUE(inst::pressureAdjustSteps(kAddr, 4).empty());
  EXPECT_EQ(*inst::lampSwitchSteps(kAddr, true)[0].command, cmd(0x70, 0x28, set(1, 0, 0)));
}

}  // namespace
