// The simulated instrument's model: scenarios, answers, status and detector data.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

#include "instrument/inst_commands.h"
#include "instrument/inst_packet.h"
#include "instrument/packet_value.h"
#include "sim/instrument_model.h"
#include "sim/scenario.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

sim::InstrumentModel::Options quiet() {
  sim::InstrumentModel::Options o;
  o.periodicStatus = false;
  o.detectorData = false;
  o.greeting = false;
  return o;
}

Bytes toBytes(const inst::Command& c) { return {c.begin(), c.end()}; }

Bytes command(std::uint8_t module, std::uint8_t cmd, const InstCmdParam& p = {}) {
  const auto c = inst::buildCommand(0x20, module, cmd, p);
  return {c.begin(), c.end()};
}

TEST(Scenario, ParsesEventsInTimeOrder) {
  const auto s = sim::Scenario::parse(R"(# a scenario
noise 0.5
peak 1.5 40 4
at 200 send 20 70 80 -- 00 00
start-run 100
inject 150 3
at 50 split 4 20C08000 0110
at 10 junk ff 00
)");
  ASSERT_TRUE(s);
  EXPECT_DOUBLE_EQ(s->noiseMau, 0.5);
  ASSERT_EQ(s->peaks.size(), 1u);
  EXPECT_DOUBLE_EQ(s->peaks[0].sigmaSeconds, 4);
  ASSERT_EQ(s->events.size(), 5u);
  std::uint32_t last = 0;
  for (const auto& e : s->events) {
    EXPECT_GE(e.atMs, last);
    last = e.atMs;
  }
  EXPECT_EQ(s->events[1].kind, sim::ScenarioEvent::Kind::Split);
  EXPECT_EQ(s->events[1].splitSize, 4);
  EXPECT_EQ(s->events[1].bytes, (Bytes{0x20, 0xC0, 0x80, 0x00, 0x01, 0x10}));
  EXPECT_EQ(s->events[4].checksumAt, std::vector<int>{3});
  EXPECT_EQ(s->events[3].sample, 3);
}

TEST(Scenario, RefusesMalformedLines) {
  const char* bad[] = {
      "noise -1",         "peak 1 2",           "peak 1 2 0",        "at x send 2070",
      "at 5 send 2",      "at 5 send zz00aa00", "at 5 fly 20708000", "at 5 split 0 20708000",
      "at 5 send 207080", "inject 5",           "bogus 1",           "inject 5 1e20",
      "inject 5 -3e9",
  };
  for (const char* line : bad) {
    std::string error;
    EXPECT_FALSE(sim::Scenario::parse(std::string("# ok\n") + line, &error)) << line;
    EXPECT_EQ(error.rfind("line 2:", 0), 0u) << error;
  }
}

using Answers = std::vector<std::pair<int, int>>;  // (module, command) of each answer

Answers answersTo(const Bytes& cmd) {
  sim::InstrumentModel model(quiet(), {});
  Answers answers;
  for (const sim::Output& o : model.receive(cmd, 0)) {
    const CInstPacket p(o.bytes);
    EXPECT_TRUE(p.VerifyChecksum());
    EXPECT_EQ(p.GetAddress(), 0x20);
    answers.emplace_back(p.GetModule(), p.GetCommand());
  }
  return answers;
}

TEST(InstrumentModel, AnswersTheProgramsQuestions) {
  InstCmdParam kind2;
  kind2.Set(2, 0, 0, 0, 0, 0);
  const struct {
    Bytes cmd;
    Answers answers;
  } cases[] = {
      // A pump asked for its programme answers it and its adjustment.
      {command(0xC0, 0x25), {{0xC0, 0x85}, {0xC0, 0x8A}}},
      {command(0xE0, 0x25), {{0xE0, 0x85}, {0xE0, 0x8A}}},
      {command(0x01, 0x25), {{0x01, 0x85}}},
      {command(0x70, 0x87), {{0x70, 0x87}}},
      {command(0xC1, 0x23), {{0xC1, 0x84}}},
      {command(0xD0, 0x84), {{0xD0, 0x84}}},
      {command(0xA0, 0x86, kind2), {{0xA0, 0x86}}},
      {command(0xA0, 0x20), {{0xA0, 0x20}}},
      {command(0xA0, 0x21), {{0xA0, 0x21}}},
      {command(0xA0, 0x22), {{0xA0, 0x22}}},
      {command(0xA0, 0x86), {}},  // only kind 2 is asked for
      {toBytes(inst::acquisitionControl(0x20, true)), {}},
      {toBytes(inst::sampleRate(0x20, 1, 100)), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CInstPacket(c.cmd).ToHexString());
    EXPECT_EQ(answersTo(c.cmd), c.answers);
  }
}

TEST(InstrumentModel, InstrumentNumberAndSamplerEchoes) {
  sim::InstrumentModel model(quiet(), {});
  InstCmdParam kind2;
  kind2.Set(2, 0, 0, 0, 0, 0);
  const auto number = model.receive(command(0xA0, 0x86, kind2), 0);
  ASSERT_EQ(number.size(), 1u);
  EXPECT_EQ(CInstPacket(number[0].bytes).GetByte4(), 2);
  EXPECT_EQ(CInstPacket(number[0].bytes).GetText5(), "AS5520-0001");
  // Setting the sampler's parameters is echoed; asking with zeros returns what was set.
  InstCmdParam params;
  params.SetLongs(7, 8, 9);
  model.receive(command(0xA0, 0x20, params), 0);
  const auto asked = model.receive(command(0xA0, 0x20), 0);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(CInstPacket(asked[0].bytes).GetLong8(), 8u);
}

TEST(InstrumentModel, BlankValuesInTheDetectorModeLastDownloaded) {
  sim::InstrumentModel model(quiet(), {});
  InstCmdParam blank;
  blank.SetCommand(0x25, 0);
  // Answers of a blank request made at `at`: (command, value of bytes 12..15) each.
  auto measure = [&](std::uint32_t at) {
    std::vector<std::pair<std::uint8_t, std::uint32_t>> out;
    EXPECT_TRUE(model.receive(command(0x70, 0x81, blank), at).empty());
    for (const auto& o : model.advance(at + 10000)) {
      const CInstPacket p(o.bytes);
      EXPECT_TRUE(p.VerifyChecksum());
      EXPECT_EQ(p.GetModule(), 0x70);
      out.emplace_back(p.GetCommand(), p.GetLong12());
    }
    return out;
  };
  using Answers = std::vector<std::pair<std::uint8_t, std::uint32_t>>;
  // A time program of 254, 280 and 254 nm: one value a wavelength, carrying it.
  for (std::int32_t nm : {254, 280, 254}) {
    InstCmdParam row;
    row.Set(1, 0, 0, 0, 60000, nm);
    model.receive(command(0x70, 0x21, row), 0);
  }
  InstCmdParam end;
  end.SetCommand(0x24, 0);
  model.receive(command(0x70, 0x81, end), 0);
  EXPECT_EQ(measure(0), (Answers{{0xA1, 254}, {0xA1, 280}, {0xA1, 254}}));
  // A scan from 700 down to 698 nm in steps of 0.5: one value a point.
  InstCmdParam scan;
  scan.SetLongs(50, 700, 698);
  model.receive(command(0x70, 0x23, scan), 20000);
  EXPECT_EQ(measure(20000), Answers(5, {0xA2, 0}));
  // A single wavelength.
  InstCmdParam single;
  single.SetLongs(230, 0, 0);
  model.receive(command(0x70, 0x22, single), 40000);
  EXPECT_EQ(measure(40000), (Answers{{0xA1, 230}}));
}

TEST(InstrumentModel, RefusesBadChecksums) {
  sim::InstrumentModel model(quiet(), {});
  Bytes cmd = command(0x70, 0x87);
  cmd[3] ^= 0x01;
  EXPECT_TRUE(model.receive(cmd, 0).empty());
  EXPECT_EQ(model.badChecksums(), 1u);
  EXPECT_EQ(model.commandsReceived(), 0u);
}

TEST(InstrumentModel, GreetingThenStatusEverySecond) {
  auto options = quiet();
  options.greeting = true;
  options.periodicStatus = true;
  sim::InstrumentModel model(options, {});
  const auto first = model.advance(0);
  ASSERT_EQ(first.size(), 1u);
  const CInstPacket greeting(first[0].bytes);
  EXPECT_EQ(greeting.GetModule(), 0x70);
  EXPECT_EQ(greeting.GetCommand(), 0x80);
  EXPECT_EQ(greeting.GetLong4() | greeting.GetLong8() | greeting.GetLong12(),
            0u);  // asks for the sampling speed
  EXPECT_TRUE(model.advance(999).empty());
  // Nobody has answered yet: the detector asks again with each status.
  const auto unanswered = model.advance(1000);
  ASSERT_EQ(unanswered.size(), 6u);
  EXPECT_EQ(CInstPacket(unanswered[3].bytes).GetLong4(), 0u);
  model.receive(toBytes(inst::sampleRate(0x20, 1, 50)), 1500);
  const auto status = model.advance(2000);
  std::vector<std::pair<int, int>> who;
  for (const auto& o : status)
    who.emplace_back(CInstPacket(o.bytes).GetModule(), CInstPacket(o.bytes).GetCommand());
  const std::vector<std::pair<int, int>> expected = {{0xC0, 0x80}, {0xC1, 0x80}, {0x01, 0x80},
                                                     {0x70, 0x80}, {0xA0, 0x80}, {0xA0, 0x82}};
  EXPECT_EQ(who, expected);
  EXPECT_NE(CInstPacket(status[3].bytes).GetLong4(),
            0u);  // the running detector's status is not all zero
  EXPECT_EQ(model.nextDueMs(), 3000u);
}

TEST(InstrumentModel, DetectorDataAtTheRateSet) {
  auto options = quiet();
  options.detectorData = true;
  sim::InstrumentModel model(options, {});
  EXPECT_EQ(model.advance(999).size(), 50u);  // 50 per second until told otherwise
  model.receive(toBytes(inst::sampleRate(0x20, 1, 100)), 1000);
  EXPECT_EQ(model.sampleRate(), 100);
  EXPECT_EQ(model.advance(1999).size(), 100u);
  // Station 2's speed goes to module 0x71; station 1 ignores it.
  model.receive(toBytes(inst::sampleRate(0x20, 2, 10)), 2000);
  EXPECT_EQ(model.sampleRate(), 100);
}

// The scenario's peaks come after each run start; before the first, nothing was injected and
// the idle detector sends its baseline.
TEST(InstrumentModel, DetectorDataCarryTheModelledPeakOfEachRun) {
  auto options = quiet();
  options.detectorData = true;
  options.sampleRate = 10;
  auto scenario = sim::Scenario::parse("noise 0\npeak 0.1 100 1\n");
  ASSERT_TRUE(scenario);
  sim::InstrumentModel model(options, *scenario);
  auto valuesUpTo = [&](std::uint32_t from, std::uint32_t to) {
    std::vector<double> v;
    for (std::uint32_t t = from; t <= to; t += 100)
      for (const sim::Output& o : model.advance(t)) {
        const CInstPacket p(o.bytes);
        EXPECT_EQ(p.GetModule(), 0x70);
        EXPECT_EQ(p.GetCommand(), 0xA0);
        v.push_back(CPacketValue(p, false).GetValue());
      }
    return v;
  };
  // Idle for ten seconds, the peak's time after power-up among them.
  const std::vector<double> idle = valuesUpTo(0, 10000);
  ASSERT_EQ(idle.size(), 101u);
  for (double v : idle) EXPECT_NEAR(v, 0.0, 0.01);
  // A run started at 20 s: the peak's apex 6 s later.
  valuesUpTo(10100, 19900);
  model.receive(toBytes(inst::acquisitionControl(0x20, true)), 20000);
  const std::vector<double> run = valuesUpTo(20000, 30000);
  ASSERT_EQ(run.size(), 101u);
  EXPECT_NEAR(run[60], 100.0, 0.01);
  EXPECT_NEAR(run[70], 100.0 * std::exp(-0.5), 0.01);
  EXPECT_NEAR(run[0], 0.0, 0.01);
}

TEST(InstrumentModel, RunsStartedByProgramOrInstrument) {
  auto scenario = sim::Scenario::parse("start-run 100\ninject 200 4\n");
  ASSERT_TRUE(scenario);
  sim::InstrumentModel model(quiet(), *scenario);
  EXPECT_TRUE(model.receive(toBytes(inst::acquisitionControl(0x20, true)), 0).empty());
  EXPECT_TRUE(model.running());
  model.receive(toBytes(inst::acquisitionControl(0x20, false)), 50);
  EXPECT_FALSE(model.running());
  const auto started = model.advance(100);
  ASSERT_EQ(started.size(), 1u);
  const CInstPacket start(started[0].bytes);
  EXPECT_EQ(start.GetModule(), 0x00);
  EXPECT_EQ(start.GetCommand(), 0x81);
  EXPECT_EQ(start.GetByte4(), 0x21);
  EXPECT_TRUE(model.running());
  const auto injected = model.advance(250);
  ASSERT_EQ(injected.size(), 1u);
  EXPECT_EQ(CInstPacket(injected[0].bytes).GetCommand(), 0x85);
  EXPECT_EQ(CInstPacket(injected[0].bytes).GetLong4(), 4u);
}

TEST(InstrumentModel, WireFaultsFromTheScenario) {
  auto scenario = sim::Scenario::parse(R"(
at 0 send 20 70 80 -- 01 00 00 00
at 0 zero-checksum 20 70 80 55 01 00 00 00
at 0 wrong-checksum 20 70 80 -- 01 00 00 00
at 0 split 2 20 70 80 -- 01 00 00 00
at 0 junk 10 41
)");
  ASSERT_TRUE(scenario);
  sim::InstrumentModel model(quiet(), *scenario);
  const auto out = model.advance(0);
  ASSERT_EQ(out.size(), 5u);
  EXPECT_TRUE(CInstPacket(out[0].bytes).VerifyChecksum());
  EXPECT_EQ(out[1].bytes[3], 0);
  EXPECT_TRUE(CInstPacket(out[1].bytes).VerifyChecksum());
  EXPECT_NE(out[2].bytes[3], 0);
  EXPECT_FALSE(CInstPacket(out[2].bytes).VerifyChecksum());
  EXPECT_EQ(out[3].wire, sim::Output::Wire::Split);
  EXPECT_EQ(out[3].splitSize, 2);
  EXPECT_EQ(out[4].wire, sim::Output::Wire::Raw);
  EXPECT_EQ(out[4].bytes, (Bytes{0x10, 0x41}));
}

}  // namespace

namespace {

Bytes pumpControl(std::uint8_t module, std::uint8_t sub, std::int32_t flow = 0,
                  std::int32_t ms = 0) {
  InstCmdParam p;
  p.Set(sub, 0, 0, 0, flow, ms);
  return command(module, 0x81, p);
}

// The pump status payloads (module, state byte, wash byte) and counters among the outputs.
struct PumpReport {
  int state = -1, wash = -1;
  std::uint32_t flow = 0;
};
std::map<std::uint8_t, PumpReport> pumpStatus(const std::vector<sim::Output>& out) {
  std::map<std::uint8_t, PumpReport> s;
  for (const auto& o : out) {
    const CInstPacket p(o.bytes);
    if (p.GetCommand() == 0x80 && (p.GetModule() == 0xC0 || p.GetModule() == 0xC1))
      s[p.GetModule()] = {p.GetByte4(), p.GetByte6(), p.GetLong8()};
  }
  return s;
}

}  // namespace

TEST(InstrumentModel, PumpStatusFollowsStartStopAndCleaning) {
  auto options = quiet();
  options.periodicStatus = true;
  options.counterPeriodMs = 0;
  sim::InstrumentModel model(options, {});
  EXPECT_EQ(pumpStatus(model.advance(1000))[0xC0].state, 0);
  model.receive(pumpControl(0xC0, 9), 1100);  // start
  auto s = pumpStatus(model.advance(2000));
  EXPECT_EQ(s[0xC0].state, 3);
  EXPECT_EQ(s[0xC0].flow, 1000u);
  EXPECT_EQ(s[0xC1].state, 0);
  model.receive(pumpControl(0xC0, 0), 2100);  // stop
  EXPECT_EQ(pumpStatus(model.advance(3000))[0xC0].state, 0);
  // System cleaning of pump B at 2 mL/min for 1.5 s ends by itself.
  model.receive(pumpControl(0xC1, 3, 2000, 1500), 3100);
  s = pumpStatus(model.advance(4000));
  EXPECT_EQ(s[0xC1].state, 4);
  EXPECT_EQ(s[0xC1].flow, 2000u);
  EXPECT_EQ(pumpStatus(model.advance(5000))[0xC1].state, 0);
  // Cleaning stopped early by the stop command of the cleaning, or by a pump stop.
  model.receive(pumpControl(0xC1, 3, 2000, 60000), 5100);
  model.receive(pumpControl(0xC1, 3), 5200);
  EXPECT_EQ(pumpStatus(model.advance(6000))[0xC1].state, 0);
  model.receive(pumpControl(0xC1, 3, 2000, 60000), 6100);
  model.receive(pumpControl(0xC1, 0), 6200);
  EXPECT_EQ(pumpStatus(model.advance(7000))[0xC1].state, 0);
  // Plunger-rod cleaning shows in the wash byte while the pump's state stays.
  model.receive(pumpControl(0xC0, 4, 1000, 1500), 7100);
  s = pumpStatus(model.advance(8000));
  EXPECT_EQ(s[0xC0].wash, 4);
  EXPECT_EQ(s[0xC0].state, 0);
  EXPECT_EQ(pumpStatus(model.advance(9000))[0xC0].wash, 0);
}

TEST(InstrumentModel, PumpsReportTheirCountersOnceAMinuteWithWhatTheyPumped) {
  auto options = quiet();
  options.periodicStatus = true;
  sim::InstrumentModel model(options, {});
  auto counters = [](const std::vector<sim::Output>& out) {
    std::vector<CInstPacket> c;
    for (const auto& o : out)
      if (CInstPacket p(o.bytes); (p.GetModule() == 0xC0 || p.GetModule() == 0xC1) &&
                                  (p.GetCommand() == 0x82 || p.GetCommand() == 0x83))
        c.push_back(p);
    return c;
  };
  EXPECT_TRUE(counters(model.advance(59999)).empty());
  auto first = counters(model.advance(60000));
  ASSERT_EQ(first.size(), 4u);  // 0x82 and 0x83 of pumps A and B
  EXPECT_EQ(first[0].GetModule(), 0xC0);
  EXPECT_EQ(first[0].GetCommand(), 0x82);
  EXPECT_EQ(first[0].GetLong8(), 60u);  // seconds since power-on
  EXPECT_EQ(first[1].GetCommand(), 0x83);
  const std::uint16_t before = first[1].GetWord4();
  EXPECT_EQ(first[3].GetModule(), 0xC1);

  // Pump A at 1.5 mL/min for two minutes: 3 mL more through its seals.
  InstCmdParam flow;
  flow.SetLongs(1, 1500, 0);
  model.receive(command(0xC0, 0x20, flow), 60000);
  model.receive(pumpControl(0xC0, 9), 60000);
  EXPECT_TRUE(counters(model.advance(119999)).empty());
  model.advance(120000);
  model.receive(pumpControl(0xC0, 0), 180000);
  const auto later = counters(model.advance(180000));
  ASSERT_EQ(later.size(), 4u);
  EXPECT_EQ(later[1].GetWord4(), before + 3);
  EXPECT_EQ(later[1].GetWord6(), before + 3);
  EXPECT_EQ(later[1].GetLong8(), 120u);                 // seconds of pumping
  EXPECT_EQ(later[3].GetWord4(), first[3].GetWord4());  // pump B stood still
  // A host that stalled for minutes gets one report, not a backlog.
  EXPECT_EQ(counters(model.advance(600000)).size(), 4u);
  EXPECT_GT(model.nextDueMs(), 600000u);

  // The left seal replaced (0x22 with 1 at parameter offset 4): its counters start again.
  InstCmdParam reset;
  reset.SetLongs(261201, 1, 0);
  model.receive(command(0xC0, 0x22, reset), 600100);
  const auto afterReset = counters(model.advance(660000));
  ASSERT_EQ(afterReset.size(), 4u);
  EXPECT_EQ(afterReset[1].GetWord4(), 0u);
  EXPECT_EQ(afterReset[1].GetLong8(), 0u);
  EXPECT_EQ(afterReset[1].GetWord6(), before + 3);  // the right seal keeps counting
}
