// The simulated autosampler: the queue it takes, its valves and axes, washing, and a queue run
// with its status and one injection report per injection.
#include "sim/autosampler.h"

#include <gtest/gtest.h>

#include "instrument/inst_packet.h"
#include "sim/instrument_model.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Params = std::array<std::uint8_t, 12>;

// A queue row as the program sends it: sample k of n, vial, injections, volume, method.
Params row(int k, int n, int vial, int injections, int volume, int method) {
  return {std::uint8_t(k),      std::uint8_t(n),
          std::uint8_t(vial),   std::uint8_t(injections),
          std::uint8_t(volume), 0,
          std::uint8_t(method), 0};
}
const Params kEnd{0x25};
const Params kStart{0x21};

sim::Autosampler::Timing fast() { return {3000, 600}; }  // a minute lasts 0.6 s

TEST(SimAutosampler, RunsTheQueueItWasSentInjectionByInjection) {
  sim::Autosampler a(fast());
  // Method 1 lasts 1.0 min; method 2 keeps the 10.0 min the autosampler starts with.
  EXPECT_EQ(a.receive(0x22, Params{1, 0, 0, 0, 10}, 0).size(), 1u);
  a.receive(0x27, row(1, 2, 1, 1, 10, 1), 0);
  a.receive(0x27, row(2, 2, 97, 2, 20, 2), 0);
  EXPECT_TRUE(a.queue().empty());  // taken at the end of the queue
  a.receive(0x81, kEnd, 0);
  ASSERT_EQ(a.queue().size(), 2u);
  EXPECT_EQ(a.queue()[1], (sim::Autosampler::Row{97, 2, 20, 2}));

  a.receive(0x81, kStart, 0);
  EXPECT_EQ(a.status(100), (Params{1, 1, 1, 1, 1}));   // pre-wash of A01, sample 1
  EXPECT_EQ(a.status(1500), (Params{6, 1, 1, 1, 1}));  // positioning
  EXPECT_EQ(a.status(2500), (Params{7, 1, 1, 1, 1}));  // sampling
  EXPECT_TRUE(a.advance(2999).empty());
  EXPECT_EQ(a.advance(3000), std::vector<std::int32_t>{1});
  EXPECT_EQ(a.status(3100)[0], sim::Autosampler::kAnalysis);
  EXPECT_TRUE(a.advance(3600).empty());  // A01's 1.0 min is over: B01 is prepared
  EXPECT_EQ(a.status(5100), (Params{6, 97, 1, 2, 2}));
  EXPECT_EQ(a.advance(6600), std::vector<std::int32_t>{2});  // B01 after its preparation
  Params analysing = a.status(8600);
  EXPECT_EQ(analysing[0], sim::Autosampler::kAnalysis);
  EXPECT_EQ(analysing[1], 97);
  EXPECT_EQ((analysing[2] << 8) | analysing[3], (1 << 8) | 2);  // injection 1 of 2
  EXPECT_EQ(analysing[4], 2);
  EXPECT_EQ(analysing[10], 2);  // two seconds into the run
  EXPECT_EQ(a.nextDueMs(), 6600u + 6000u);
  EXPECT_EQ(a.advance(15600), std::vector<std::int32_t>{2});  // its second injection
  EXPECT_EQ(a.status(15700)[2], 2);
  EXPECT_TRUE(a.advance(21600).empty());
  EXPECT_EQ(a.state(21600), 0);
  EXPECT_FALSE(a.nextDueMs());
}

TEST(SimAutosampler, AShorterQueueSentDuringARunEndsTheRunWhoseSampleItDropped) {
  sim::Autosampler a(fast());
  a.receive(0x27, row(1, 2, 1, 1, 10, 1), 0);
  a.receive(0x27, row(2, 2, 97, 1, 20, 1), 0);
  a.receive(0x81, kEnd, 0);
  a.receive(0x81, kStart, 0);
  EXPECT_EQ(a.advance(3000), std::vector<std::int32_t>{1});
  EXPECT_TRUE(a.advance(9000).empty());  // after 10.0 min sample 2 (vial 97) is prepared
  EXPECT_EQ(a.status(9500)[1], 97);
  a.receive(0x27, row(1, 1, 5, 1, 10, 1), 9500);
  a.receive(0x81, kEnd, 9500);
  EXPECT_EQ(a.state(9600), 0);
  EXPECT_EQ(a.status(9600), Params{});
  EXPECT_TRUE(a.advance(20000).empty());
  EXPECT_FALSE(a.nextDueMs());
}

TEST(SimAutosampler, ValvesAxesAndWashing) {
  sim::Autosampler a(fast());
  auto answer = [&](std::uint8_t command, Params p) {
    const auto out = a.receive(command, p, 0);
    return out.empty()
               ? Bytes{}
               : Bytes{out[0].command, out[0].params[0], out[0].params[1], out[0].params[2]};
  };
  EXPECT_EQ(answer(0x84, {}), (Bytes{0x84, 0, 0, 0}));
  EXPECT_EQ(answer(0x83, {1, 1}), (Bytes{0x84, 0, 1, 0}));  // switched, and reported again
  EXPECT_EQ(answer(0x83, {0, 1}), (Bytes{0x84, 1, 1, 0}));
  EXPECT_EQ(answer(0x23, {3}), (Bytes{0x23, 3, 1, 0}));  // axis Z checked: correct
  EXPECT_EQ(answer(0x23, {7, 0, 25}), Bytes{});          // a move is done silently

  a.receive(0x81, Params{0x23}, 0);
  EXPECT_EQ(a.state(10), sim::Autosampler::kWashing);
  a.receive(0x81, kStart, 20);  // no queue, and washing: nothing starts
  EXPECT_EQ(a.state(30), sim::Autosampler::kWashing);
  a.receive(0x81, Params{0x24}, 40);
  EXPECT_EQ(a.state(50), 0);
  a.receive(0x81, kEnd, 60);  // an empty queue
  a.receive(0x81, kStart, 70);
  EXPECT_EQ(a.state(80), 0);
}

TEST(SimAutosampler, TheInstrumentReportsEachInjectionAndStartsItsRun) {
  sim::InstrumentModel::Options o;
  o.periodicStatus = false;
  o.detectorData = false;
  o.greeting = false;
  o.sampler = fast();
  sim::InstrumentModel model(o, {});
  auto command = [](std::uint8_t cmd, const Params& p) {
    InstCmdParam param;
    param.Set(p[0], p[1], p[2], p[3], std::int32_t(p[4] | p[5] << 8 | p[6] << 16 | p[7] << 24),
              std::int32_t(p[8] | p[9] << 8 | p[10] << 16 | p[11] << 24));
    const auto c = inst::buildCommand(0x20, 0xA0, cmd, param);
    return Bytes(c.begin(), c.end());
  };
  model.receive(command(0x27, row(1, 1, 5, 1, 10, 1)), 0);
  model.receive(command(0x81, kEnd), 0);
  EXPECT_TRUE(model.receive(command(0x81, kStart), 0).empty());
  EXPECT_EQ(model.nextDueMs(), 3000u);
  EXPECT_FALSE(model.running());
  const auto out = model.advance(3000);
  ASSERT_EQ(out.size(), 1u);
  const CInstPacket report(out[0].bytes);
  EXPECT_TRUE(report.VerifyChecksum());
  EXPECT_EQ(report.GetModule(), 0xA0);
  EXPECT_EQ(report.GetCommand(), 0x85);
  EXPECT_EQ(report.GetLong4(), 1u);
  EXPECT_TRUE(model.running());
}

}  // namespace
