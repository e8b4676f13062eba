// Start, stop and cancel: confirmations, which windows are told, the one control packet and
// the sequence step-back of a cancel.
#include "instrument/acquisition_control.h"

#include <gtest/gtest.h>

#include <map>

#include "instrument/file_naming.h"

namespace {

using inst::AcqCommand;

struct FakeWindow : inst::AcquisitionWindow {
  bool trend = false, scan = false, acquiring = false;
  int channel = 0;
  std::vector<std::string> told;  // "start 0", "clear", "stop", "cancel"
  bool isTrend() const override { return trend; }
  bool isScanData() const override { return scan; }
  int channelId() const override { return channel; }
  bool isAcquiring() const override { return acquiring; }
  void sendAcqCommand(AcqCommand id, bool notify, int arg) override {
    acquiring = id == AcqCommand::Start;
    if (!notify)
      told.push_back("clear");
    else
      told.push_back(id == AcqCommand::Start  ? "start " + std::to_string(arg)
                     : id == AcqCommand::Stop ? "stop"
                                              : "cancel");
  }
};

struct FakeHost : inst::AcquisitionHost {
  std::map<int, FakeWindow*> windows;
  bool answer = true;
  int mode = 0;
  std::vector<std::string> asked;
  std::vector<int> packets;  // 0x21 or 0x22
  std::vector<std::string> logs;
  std::vector<std::pair<int, inst::AcquisitionWindow*>> channelWindows() override {
    std::vector<std::pair<int, inst::AcquisitionWindow*>> out;
    for (auto& [k, w] : windows) out.emplace_back(k, w);
    return out;
  }
  bool confirm(plat::TextId id) override {
    asked.push_back(id.key());
    return answer;
  }
  int detectorMode() override { return mode; }
  void sendControl(bool start) override { packets.push_back(start ? 0x21 : 0x22); }
  void log(const std::string& t) override { logs.push_back(t); }
  void prepareScanWindow() override { ++scanPrepared; }
  // The frame withdraws what still waits of a condition download; noted with the number of
  // packets sent before it.
  void acquisitionStarting() override { withdrawals.push_back(int(packets.size())); }
  bool refuseStart() override {
    ++refusalsAsked;
    return refuse;
  }
  std::vector<int> withdrawals;
  bool refuse = false;
  int refusalsAsked = 0;
  int scanPrepared = 0;
};

class AcquisitionControlTest : public ::testing::Test {
 protected:
  AcquisitionControlTest() {
    trend.trend = true;
    host.windows = {{1001, &trend}, {1112, &uvd}, {1113, &uvs}};
    uvs.scan = true;
    namer.channels[0].style = 2;
    namer.setCounter(0, 2, 5);
  }
  FakeWindow trend, uvd, uvs;
  FakeHost host;
  inst::FileNamer namer;
  inst::AcquisitionControl control{host, namer};
};

TEST_F(AcquisitionControlTest, StartTellsEveryAcquisitionWindowThenSendsOnePacket) {
  EXPECT_TRUE(control.confirmAcqRequest(AcqCommand::Start));
  EXPECT_TRUE(host.asked.empty());  // no question for a start
  EXPECT_EQ(uvd.told, std::vector<std::string>{"start 0"});
  // The scan window does not match a single-wavelength project: it forgets its name, yet runs.
  EXPECT_EQ(uvs.told, std::vector<std::string>{"clear"});
  EXPECT_TRUE(uvs.acquiring);
  EXPECT_TRUE(trend.told.empty());
  EXPECT_EQ(host.packets, std::vector<int>{0x21});
  EXPECT_EQ(host.withdrawals, std::vector<int>{0}) << "a waiting download: once, before the packet";
  EXPECT_TRUE(control.isAnyChannelAcquiring());
}

TEST_F(AcquisitionControlTest, OnlyAStartThatReachesAWindowStopsADownload) {
  control.notifyChannelFrames(AcqCommand::Start, 0, 0);  // the instrument's own start
  EXPECT_EQ(host.withdrawals.size(), 1u);
  control.routeAcqCommand(AcqCommand::Stop, 0, 0);
  control.notifyChannelFrames(AcqCommand::Start, 2, 0);  // no window on channel 2
  host.windows = {{1001, &trend}};  // a trend window does not acquire for the instrument
  control.notifyChannelFrames(AcqCommand::Start, -1, 0);
  EXPECT_EQ(host.withdrawals.size(), 1u);
}

// A start the host refuses (a low solvent bottle) goes nowhere, whoever gives it: the analyst,
// the instrument or the autosampler; stops are never refused.
TEST_F(AcquisitionControlTest, ARefusedStartReachesNoWindowAndSendsNothing) {
  host.refuse = true;
  EXPECT_TRUE(control.confirmAcqRequest(AcqCommand::Start));
  control.routeAcqCommand(AcqCommand::Start, 0, 3);
  EXPECT_FALSE(control.notifyChannelFrames(AcqCommand::Start, 0, 0));
  EXPECT_EQ(host.refusalsAsked, 3);
  EXPECT_TRUE(uvd.told.empty());
  EXPECT_TRUE(uvs.told.empty());
  EXPECT_TRUE(host.packets.empty());
  EXPECT_TRUE(host.withdrawals.empty());
  EXPECT_FALSE(control.isAnyChannelAcquiring());
  control.routeAcqCommand(AcqCommand::Stop, 0, 0);
  EXPECT_EQ(host.packets, std::vector<int>{0x22});
  EXPECT_EQ(host.refusalsAsked, 3);
}

TEST_F(AcquisitionControlTest, InScanModeOnlyTheScanWindowRecords) {
  host.mode = 2;
  control.routeAcqCommand(AcqCommand::Start, 0, 7);
  EXPECT_EQ(uvd.told, std::vector<std::string>{"clear"});
  EXPECT_EQ(uvs.told, std::vector<std::string>{"start 7"});
  // The scan window is set up once per acquisition window a start visits, never for a stop.
  EXPECT_EQ(host.scanPrepared, 2);
  control.routeAcqCommand(AcqCommand::Stop, 0, 0);
  EXPECT_EQ(host.scanPrepared, 2);
}

TEST(ScanSetupTest, TheUnitAndScaleFollowTheRawFlagOnlyWhenTheyDisagree) {
  const std::pair<float, float> settings{-5.0f, 120.0f};
  struct Row {
    bool raw;
    std::string unit;
    kv::ScanWindowSetup want;
  };
  const Row rows[] = {
      {true, "mAU", {700, 190, 2, true, "", std::pair{0.0f, 65000.0f}, 5}},
      {true, "", {700, 190, 2, true, {}, {}, {}}},  // already raw: unit and scale stay
      {false, "", {700, 190, 2, false, "mAU", settings, {}}},
      {false, "mAU", {700, 190, 2, false, {}, {}, {}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.raw) + " '" + r.unit + "'");
    EXPECT_EQ(inst::scanSetupFor({700, 190, 2, r.raw}, r.unit, settings), r.want);
  }
}

TEST_F(AcquisitionControlTest, StopAndCancelAreConfirmedAndDeclinedChangesNothing) {
  struct Row {
    AcqCommand id;
    bool yes;
    std::vector<std::string> told;
    std::vector<int> packets;
    int counter;
  };
  const Row rows[] = {
      {AcqCommand::Stop, true, {"stop"}, {0x22}, 5},
      {AcqCommand::Stop, false, {}, {}, 5},
      {AcqCommand::Cancel, true, {"cancel"}, {0x22}, 4},  // cancel stops like a stop
      {AcqCommand::Cancel, false, {}, {}, 5},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(int(r.id) * 10 + r.yes);
    uvd.told.clear();
    host.packets.clear();
    host.asked.clear();
    namer.setCounter(0, 2, 5);
    host.answer = r.yes;
    EXPECT_EQ(control.confirmAcqRequest(r.id), r.yes);
    EXPECT_EQ(host.asked, std::vector<std::string>{r.id == AcqCommand::Stop ? "62286" : "62280"});
    EXPECT_EQ(uvd.told, r.told);
    EXPECT_EQ(host.packets, r.packets);
    EXPECT_EQ(namer.counter(0, 2), r.counter);
  }
}

TEST_F(AcquisitionControlTest, TheInstrumentsOwnStartAndStopSendNothingBack) {
  control.notifyChannelFrames(AcqCommand::Start, 0, 0);
  control.notifyChannelFrames(AcqCommand::Stop, 0, 0);
  EXPECT_EQ(uvd.told, (std::vector<std::string>{"start 0", "stop"}));
  EXPECT_TRUE(host.packets.empty());
  // Channel -1 reaches every channel and sends no packet either.
  uvd.channel = 2;
  control.routeAcqCommand(AcqCommand::Start, -1, 0);
  control.routeAcqCommand(AcqCommand::Stop, 0, 0);  // channel 0 misses the window of channel 2
  EXPECT_EQ(uvd.told.back(), "start 0");
  EXPECT_EQ(host.packets, std::vector<int>{0x22});
}

TEST_F(AcquisitionControlTest, ATrendWindowRunsItsOwnCommandsWithoutAPacket) {
  EXPECT_TRUE(control.runTrendCommand(trend, AcqCommand::Stop, true));
  EXPECT_TRUE(host.asked.empty());  // the option to stop without confirmation holds here
  EXPECT_TRUE(control.runTrendCommand(trend, AcqCommand::Stop, false));
  EXPECT_EQ(host.asked.size(), 1u);
  EXPECT_TRUE(control.runTrendCommand(trend, AcqCommand::Cancel, true));
  EXPECT_EQ(host.asked.back(), "62280");
  EXPECT_EQ(namer.counter(0, 2), 4);
  EXPECT_TRUE(host.packets.empty());
  EXPECT_EQ(trend.told, (std::vector<std::string>{"stop", "stop", "cancel"}));
  // A running trend window does not count as an acquisition.
  trend.acquiring = true;
  EXPECT_FALSE(control.isAnyChannelAcquiring());
}

TEST_F(AcquisitionControlTest, TheStopTimeStopsOnlyItsOwnWindow) {
  control.routeAcqCommand(AcqCommand::Start, 0, 0);
  control.stopAtStopTime(uvd);
  EXPECT_FALSE(uvd.acquiring);
  EXPECT_TRUE(uvs.acquiring);
  EXPECT_EQ(host.packets, (std::vector<int>{0x21, 0x22}));
}

TEST_F(AcquisitionControlTest, DecreaseSeqOutsideTheChannelsIsLoggedAndIgnored) {
  control.decreaseSeq(3);
  EXPECT_EQ(namer.counter(0, 2), 5);
  EXPECT_EQ(host.logs.back(), "Receive error para,wPara=3,lPara=0");
  namer.setCounter(0, 2, 1);
  control.decreaseSeq(0);
  EXPECT_EQ(namer.counter(0, 2), 1);
}

}  // namespace
