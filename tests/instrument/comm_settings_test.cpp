// The communication settings without the dialog: instrument types and their speed lists from
// the device key, the port list, and what confirming writes.
#include "instrument/comm_settings.h"
#include "instrument/inst_link.h"

#include <gtest/gtest.h>

#include "plat/core/files.h"
#include "plat/core/settings.h"
#include "tests/support/temp_home.h"

namespace {

using plat::reg::Open;

// Covers what the communication settings are made of and how they are stored. Pure functions parse
// speed lists, label and number ports, build the port list and turn a speed into an interval. The
// store tests run in a temporary home, where settings written by writeCommSettings are read back
// from the key itself or through storedCommDevice.
struct RateCase {
  const char* text;
  std::vector<int> rates;
};

TEST(RateList, ReadsTheNumbersOfTheInstallationsList) {
  // In the last row the numbers 1 to 9 with their commas take 18 bytes and 10 to 13 another 12, so
  // 14 ends exactly on byte 32 and is still read whole.
  const RateCase cases[] = {
      {"10,20,40", {10, 20, 40}},
      {"5, 10 ,25", {5, 10, 25}},
      {"10,20,", {10, 20}},  // nothing after the last comma adds nothing
      {"", {}},
      {"abc,0,-5,20", {20}},  // speeds that are not above zero are never offered
      // Only the first 32 bytes count: "…,99999" stands beyond them.
      {"1,2,3,4,5,6,7,8,9,10,11,12,13,14,99999", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
  };
  for (const RateCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(inst::parseRateList(c.text), c.rates);
  }
}

TEST(PortNames, SerialLinesAreComPortsAndOtherDevicesStayPaths) {
  // Serial lines count from 0 and COM ports from 1, so the label is one higher than the line's
  // number.
  EXPECT_EQ(inst::portLabel("/dev/ttyS0"), "COM1");
  EXPECT_EQ(inst::portLabel("/dev/ttyS12"), "COM13");
  EXPECT_EQ(inst::portLabel("/dev/ttyUSB0"), "/dev/ttyUSB0");
  EXPECT_EQ(inst::portLabel("/dev/ttySx"), "/dev/ttySx");
  EXPECT_EQ(inst::portNumberOf("COM3"), 3);
  // The prefix may be in mixed case. A result of 0 means that the name carries no port number,
  // which is also what a negative number gives.
  EXPECT_EQ(inst::portNumberOf("Com12"), 12);
  EXPECT_EQ(inst::portNumberOf("/dev/ttyUSB0"), 0);  // not three letters and a number
  EXPECT_EQ(inst::portNumberOf("COM"), 0);
  EXPECT_EQ(inst::portNumberOf("COM-4"), 0);
}

TEST(PortNames, TheListOffersNumberedPortsThenDevicesThenTheSimulator) {
  // The devices arrive unsorted and with ttyS2 twice: serial lines come out sorted and once, while
  // the other devices keep the order they came in.
  const auto entries =
      inst::portEntries({"/dev/ttyUSB0", "/dev/ttyS2", "/dev/ttyS0", "/dev/ttyACM1", "/dev/ttyS2"},
                        "/dev/pts/7", "Simulated");
  std::vector<std::string> labels;
  for (const auto& e : entries) labels.push_back(e.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"COM1", "COM3", "/dev/ttyUSB0", "/dev/ttyACM1",
                                              "/dev/pts/7", "Simulated"}));
  // A numbered port is identified by its number and leaves the device empty; other entries carry
  // the device to open, which is "sim" for the simulator.
  EXPECT_EQ(entries[1].port, 3);
  EXPECT_EQ(entries[1].device, "");
  EXPECT_EQ(entries[2].device, "/dev/ttyUSB0");
  EXPECT_EQ(entries.back().device, "sim");
  // Without any serial device the four first ports are offered.
  const auto none = inst::portEntries({}, "sim", "Simulated");
  // Four ports and the simulator: a device in use that is already "sim" gets no second entry.
  ASSERT_EQ(none.size(), 5u);
  EXPECT_EQ(none[0].label, "COM1");
  EXPECT_EQ(none[3].label, "COM4");
}

class CommSettingsStore : public kv::test::HomeTest {};

TEST_F(CommSettingsStore, TypesComeFromTheDeviceKeyWithTheirListsReadWithin32Bytes) {
  EXPECT_FALSE(inst::readInstrumentTypes().has_value());  // no key: the caller offers its own
  const std::string root = plat::SettingsKeys::device();
  auto a = plat::reg::openKey(root + "\\A", Open::Create);
  a->setSz("name", "Type A");
  a->setDword("id", 17);
  a->setSz("SPS", "10,20,40");
  auto b = plat::reg::openKey(root + "\\B", Open::Create);
  b->setSz("name", "Type B");
  b->setDword("id", 18);
  auto c = plat::reg::openKey(root + "\\C", Open::Create);
  c->setSz("name", "Type C");
  c->setDword("id", 19);
  // The terminator takes one of the 32 bytes here, so the cut falls inside 14 and its first digit
  // is read as a speed of 1.
  c->setSz("SPS", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17");  // 44 bytes
  const auto types = inst::readInstrumentTypes();
  ASSERT_TRUE(types.has_value());
  ASSERT_EQ(types->size(), 3u);
  EXPECT_EQ((*types)[0].name, "Type A");
  EXPECT_EQ((*types)[0].id, 17);
  EXPECT_EQ((*types)[0].rates, (std::vector<int>{10, 20, 40}));
  EXPECT_EQ((*types)[1].id, 18);
  EXPECT_TRUE((*types)[1].rates.empty());
  // 31 bytes and the terminator: "1,…,13,1".
  EXPECT_EQ((*types)[2].rates, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 1}));
}

TEST_F(CommSettingsStore, OneChannelWritesOnlyItsStationsSpeed) {
  for (int station : {0, 1}) {
    SCOPED_TRACE(station);
    // Each round starts from an empty key; otherwise the Sample1 written for station 0 would still
    // be there when station 1 expects none.
    plat::reg::Store::user()->deleteKey(plat::SettingsKeys::settings());
    inst::CommSettingsValues v;
    v.port = 3;
    v.device = "";
    v.type = 18;
    v.startTogether = true;
    v.stationIndex = station;
    // With one channel the speed is taken from the first slot for either station; the station only
    // decides whether it is stored as Sample1 or Sample2.
    v.rates[0] = 20;
    ASSERT_TRUE(inst::writeCommSettings(v));
    auto k = plat::reg::openKey(plat::SettingsKeys::settings(), Open::Existing);
    ASSERT_TRUE(k);
    EXPECT_EQ(k->getDword("COMM"), 3u);
    EXPECT_EQ(k->getSz("CommDevice"), std::optional<std::string>(""));
    EXPECT_EQ(k->getDword("Type"), 18u);
    EXPECT_EQ(k->getDword("DetStart"), 1u);
    EXPECT_EQ(k->getDword(station == 0 ? "Sample1" : "Sample2"), 20u);
    EXPECT_FALSE(k->getDword(station == 0 ? "Sample2" : "Sample1"));
    EXPECT_FALSE(k->getDword("Sample3"));
  }
  inst::CommSettingsValues all;
  // With all channels the slot decides instead: slots 0, 1 and 2 go to Sample1, Sample2 and
  // Sample3.
  all.allChannels = true;
  all.device = "sim";
  all.rates[0] = 10;
  all.rates[1] = 20;
  all.rates[2] = 40;
  ASSERT_TRUE(inst::writeCommSettings(all));
  auto k = plat::reg::openKey(plat::SettingsKeys::settings(), Open::Existing);
  EXPECT_EQ(k->getDword("Sample1"), 10u);
  EXPECT_EQ(k->getDword("Sample2"), 20u);
  EXPECT_EQ(k->getDword("Sample3"), 40u);
  EXPECT_EQ(inst::storedCommDevice(), "sim");
}

TEST_F(CommSettingsStore, AValueThatCannotBeWrittenIsReported) {
  inst::CommSettingsValues v;
  plat::fs::failWritesAfter(1);
  EXPECT_FALSE(inst::writeCommSettings(v));
  // Zero lifts the simulated failure, which is shared state outside this object; the same values
  // can then be stored.
  plat::fs::failWritesAfter(0);
  EXPECT_TRUE(inst::writeCommSettings(v));
}

// A fresh installation runs on the simulator; the settings dialog shows that as the device in
// use, so confirming it unchanged does not move the next start onto a serial port.
TEST_F(CommSettingsStore, WithNothingStoredTheDeviceInUseIsTheSimulator) {
  EXPECT_EQ(inst::storedCommDevice(), "sim");
  EXPECT_EQ(inst::chooseDevice(std::nullopt, std::nullopt).kind,
            inst::DeviceChoice::Kind::Simulator);
  inst::CommSettingsValues v;
  v.port = 2;
  v.device = "";
  ASSERT_TRUE(inst::writeCommSettings(v));
  // An empty device and an absent one differ: "" means that the port number applies, and only a
  // missing value falls back to the simulator.
  EXPECT_EQ(inst::storedCommDevice(), "") << "a stored port is used as it is";
}

TEST(SamplingInterval, IsAtLeastOneMillisecondAndDefaultsForRatesNotAboveZero) {
  // The interval is 1000 divided by the rate in whole milliseconds: 3 gives 333, and 2000 would
  // give 0 but is raised to 1. Rates of zero or below get 20, the interval of rate 50.
  EXPECT_EQ(inst::samplingIntervalMs(50), 20);
  EXPECT_EQ(inst::samplingIntervalMs(20), 50);
  EXPECT_EQ(inst::samplingIntervalMs(3), 333);
  EXPECT_EQ(inst::samplingIntervalMs(2000), 1);
  EXPECT_EQ(inst::samplingIntervalMs(0), 20);
  EXPECT_EQ(inst::samplingIntervalMs(-5), 20);
}

}  // namespace
