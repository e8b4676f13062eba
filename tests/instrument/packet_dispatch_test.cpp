// The routing of received payloads, driven by fake windows and a fake frame.
#include "instrument/packet_dispatch.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "tests/support/case_name.h"

namespace {

using inst::AcqCommand;
using Bytes = std::vector<std::uint8_t>;

// A payload from the instrument with its checksum; fields are little-endian 32-bit values.
Bytes payload(std::uint8_t module, std::uint8_t command, std::uint32_t l4 = 0, std::uint32_t l8 = 0,
              std::uint32_t l12 = 0, std::uint8_t address = 0x20) {
  // Bytes 0 to 3 are address, module, command and checksum; the three fields start at 4, 8 and 12.
  // The checksum is set last because it is computed from the filled payload.
  Bytes p(16, 0);
  p[0] = address;
  p[1] = module;
  p[2] = command;
  auto put = [&](int at, std::uint32_t v) {
    // Lowest byte first: 35000 = 0x88B8 is stored as B8 88 00 00.
    for (int i = 0; i < 4; ++i) p[std::size_t(at + i)] = std::uint8_t(v >> (8 * i));
  };
  put(4, l4);
  put(8, l8);
  put(12, l12);
  p[3] = inst::checksumOf(p);
  return p;
}

// Each callback leaves one line of text with the arguments the tests compare. Unnamed parameters
// are not recorded, so these tests say nothing about them.
struct Panel : inst::StatusPanel {
  std::vector<std::string> got;
  void OnOvenStatus(int s, std::uint32_t t) override {
    got.push_back("oven " + std::to_string(s) + " " + std::to_string(t));
  }
  void OnDerivStatus(int u, int, std::uint32_t) override {
    got.push_back("deriv " + std::to_string(u));
  }
  void OnPumpStatus(int n, std::uint32_t flow, std::uint32_t, int, int) override {
    got.push_back("pump " + std::to_string(n) + " " + std::to_string(flow));
  }
  void OnDetectorStatus(std::uint32_t a, std::uint32_t, std::uint32_t) override {
    got.push_back("detector " + std::to_string(a));
  }
  void ShowInjectCounts(std::uint32_t a, std::uint32_t b) override {
    got.push_back("injects " + std::to_string(a) + " " + std::to_string(b));
  }
  void SetEnergies(std::uint32_t s, std::uint32_t r) override {
    got.push_back("energies " + std::to_string(s) + " " + std::to_string(r));
  }
};

// Without a panel this acts as a trend window, and statusPanel() returns null. samples and
// chromatogram grow together, one entry per addSample call.
struct Window : inst::ChartWindow {
  std::unique_ptr<Panel> panel;
  std::vector<float> samples;
  std::vector<bool> chromatogram;
  std::string caption;
  inst::StatusPanel* statusPanel() override { return panel.get(); }
  void addSample(float v, bool chrom) override {
    samples.push_back(v);
    chromatogram.push_back(chrom);
  }
  void setCaption(const std::string& c) override { caption = c; }
};

// Owns the windows by key and hands the dispatcher plain pointers to them. Sends, logs and
// commands go into calls in the order they happen, so a test can compare the sequence. tick is a
// clock that moves only if a test moves it.
struct Host : inst::DispatchHost {
  std::map<int, std::unique_ptr<Window>> windows;
  std::vector<kv::AcquisitionWindowSetup> opened;
  std::vector<kv::TrendWindowSetup> trends;
  std::vector<std::string> calls;
  std::uint32_t tick = 1000;

  Window& addAcquisition(int key) {
    auto& w = windows[key] = std::make_unique<Window>();
    w->panel = std::make_unique<Panel>();
    return *w;
  }
  std::vector<std::pair<int, inst::ChartWindow*>> chartWindows() override {
    std::vector<std::pair<int, inst::ChartWindow*>> out;
    for (auto& [k, w] : windows) out.emplace_back(k, w.get());
    return out;
  }
  inst::ChartWindow* chartWindow(int key) override {
    // For an unknown key the answer is null, and the dispatcher then opens the window itself. Both
    // open functions store it under the setup's key so that the next lookup finds it.
    auto it = windows.find(key);
    return it == windows.end() ? nullptr : it->second.get();
  }
  inst::ChartWindow* openAcquisitionWindow(const kv::AcquisitionWindowSetup& s) override {
    opened.push_back(s);
    return &addAcquisition(s.key);
  }
  inst::ChartWindow* openTrendWindow(const kv::TrendWindowSetup& s) override {
    trends.push_back(s);
    return (windows[s.key] = std::make_unique<Window>()).get();
  }
  std::optional<inst::DetectorConditions> conditions;
  std::optional<inst::DetectorConditions> detectorConditions() override { return conditions; }
  void notifyChannelFrames(AcqCommand id, int channel, int arg) override {
    calls.push_back("notify " + std::to_string(int(id)) + " " + std::to_string(channel) + " " +
                    std::to_string(arg));
  }
  void routeAcqCommand(AcqCommand id, int channel, int arg) override {
    calls.push_back("route " + std::to_string(int(id)) + " " + std::to_string(channel) + " " +
                    std::to_string(arg));
  }
  void sendSampleRate() override { calls.push_back("rate"); }
  void sendLanguageRequest() override { calls.push_back("language"); }
  std::uint32_t now() override { return tick; }
  void logRes(plat::TextId id, int a, int b) override {
    calls.push_back("log " + id.key() + " " + std::to_string(a) + " " + std::to_string(b));
  }
  void sendOvenProgramReset() override { calls.push_back("oven reset"); }
  void sendSampleQueue() override { calls.push_back("queue"); }
};

class PacketDispatchTest : public ::testing::Test {
 protected:
  PacketDispatchTest() {
    d.trends.titles = {"oven", "pump", "deriv", "cmc oven", "cmc pump"};
    d.trends.pumpVoltTitle = "pump mV";
  }
  int feed(const Bytes& p) { return d.dispatch(p); }
  // host is declared before d because d is built on it: members are initialised in this order and
  // destroyed in reverse.
  Host host;
  inst::PacketDispatcher d{host};
};

TEST_F(PacketDispatchTest, AcceptanceRules) {
  Bytes wrongSum = payload(0xC0, 0x80);
  wrongSum[3] ^= 1;
  Bytes unchecked = payload(0xC0, 0x80);
  unchecked[3] = 0;
  struct Row {
    const char* what;
    Bytes bytes;
    int result;
  };
  // 0 means taken and 1 refused. Length counts on its own: the four-byte row has checksum 0, which
  // is not checked, and is refused all the same, while five bytes are enough for command 0x27.
  const Row rows[] = {
      {"status", payload(0xC0, 0x80), 0},
      {"checksum 0 is not checked", unchecked, 0},
      {"wrong checksum", wrongSum, 1},
      {"four bytes", Bytes{0x20, 0xC0, 0x80, 0}, 1},
      {"other makers' detector (0x11)", payload(0x10, 0xA0, 1, 1, 0, 0x11), 1},
      {"address 0x50", payload(0xC0, 0x80, 0, 0, 0, 0x50), 1},
      {"detector data from a pump", payload(0xC0, 0xA0), 1},
      {"an unknown command", payload(0xC0, 0x99), 0},
      {"a short payload", Bytes{0x20, 0x00, 0x27, 0, 0}, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Bytes b = r.bytes;
    // The five-byte row is written with 0 as its checksum; the computed one is filled in here so
    // that it is not taken merely as unchecked.
    if (b.size() < 16 && b.size() > 4) b[3] = inst::checksumOf(b);
    EXPECT_EQ(feed(b), r.result);
  }
  EXPECT_EQ(d.address(), 0x20);
}

TEST_F(PacketDispatchTest, StatusAnswersReachEveryStatusPanel) {
  Window& a = host.addAcquisition(1112);
  Window& b = host.addAcquisition(1113);
  host.windows[1001] = std::make_unique<Window>();  // a trend window has no panel
  struct Row {
    Bytes p;
    std::string got;
  };
  // For module 0x01 the second byte of the first field picks the unit: 0x0001 is the oven with
  // status 1, 0x0100 goes to deriv 0. Pump 0xC1 is reported as number 1, with its flow taken from
  // offset 8.
  const Row rows[] = {
      {payload(0x01, 0x80, 0x0001, 0, 35000), "oven 1 35000"},
      {payload(0x01, 0x80, 0x0100, 0, 0), "deriv 0"},
      {payload(0xC1, 0x80, 0, 1500, 0), "pump 1 1500"},
      {payload(0xE0, 0x80, 0, 1500, 0), ""},  // the fake panel does not show the CMC unit
      {payload(0x70, 0x80, 7, 0, 0), "detector 7"},
      {payload(0x01, 0x83, 12, 34, 0), "injects 12 34"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.got);
    a.panel->got.clear();
    b.panel->got.clear();
    EXPECT_EQ(feed(r.p), 0);
    const std::vector<std::string> want =
        r.got.empty() ? std::vector<std::string>{} : std::vector<std::string>{r.got};
    EXPECT_EQ(a.panel->got, want);
    EXPECT_EQ(b.panel->got, want);
  }
  // The instrument's request for the autosampler's queue (from any module) is answered once,
  // not once per panel.
  host.calls.clear();
  a.panel->got.clear();
  EXPECT_EQ(feed(payload(0x55, 0x27)), 0);
  EXPECT_TRUE(a.panel->got.empty());
  EXPECT_EQ(host.calls, std::vector<std::string>{"queue"});
  EXPECT_TRUE(d.isModule1Online());
  // The clock has stood at 1000 since the statuses were fed, so a module counts as alive up to and
  // including 5000 ticks after its stamp, and no longer at 5001.
  EXPECT_TRUE(d.isModuleAlive(1, host.tick + 5000));
  EXPECT_FALSE(d.isModuleAlive(1, host.tick + 5001));
  EXPECT_TRUE(d.isModuleAlive(3, host.tick));  // the CMC unit stamps slot 3
  EXPECT_FALSE(d.isModuleAlive(0, host.tick));
}

TEST_F(PacketDispatchTest, WithoutAStatusPanelNothingIsStamped) {
  // There is no window at all here. The stamp depends on a panel being there to take the status,
  // so a module that does answer still counts as not alive.
  feed(payload(0xC0, 0x80, 0, 1500, 0));
  feed(payload(0x01, 0x80, 0x0200, 0, 0));
  EXPECT_FALSE(d.isModuleAlive(0, host.tick));
  EXPECT_FALSE(d.isModule1Online());
}

TEST_F(PacketDispatchTest, ControlPayloadsStartAndStopTheWindows) {
  // Command 0x81 has its sub-command in the first field and goes out through notifyChannelFrames.
  // The 0x83 and 0x88 payloads, with 1 in the last field, start a run through routeAcqCommand
  // instead; 0x83 with 0 there reported injection counts in the status test.
  const std::pair<Bytes, std::string> rows[] = {
      {payload(0x00, 0x81, 0x21), "notify 1270 0 0"},
      {payload(0x00, 0x81, 0x22), "notify 1271 0 0"},
      {payload(0xC2, 0x81, 0x05), "notify 1270 0 0"},  // any sub-command but 0x22 starts
      {payload(0x01, 0x81, 0x22), ""},                 // not a module that starts runs
      {payload(0x01, 0x83, 0, 0, 1), "route 1270 0 0"},
      {payload(0x10, 0x88, 0, 0, 1), "route 1270 0 0"},
  };
  for (const auto& [p, want] : rows) {
    SCOPED_TRACE(want);
    host.calls.clear();
    feed(p);
    EXPECT_EQ(host.calls,
              want.empty() ? std::vector<std::string>{} : std::vector<std::string>{want});
  }
  // The autosampler's injection starts the run with the sample number.
  host.calls.clear();
  feed(payload(0xA0, 0x85, 0));
  EXPECT_EQ(host.calls, (std::vector<std::string>{"oven reset", "route 1270 0 0"}));
}

TEST_F(PacketDispatchTest, TheZeroDetectorStatusAsksForSpeedAndLanguage) {
  // All three fields are zero, and both requests go out although no window is open yet.
  feed(payload(0x70, 0x80));
  EXPECT_EQ(host.calls, (std::vector<std::string>{"rate", "language"}));
}

TEST_F(PacketDispatchTest, DetectorDataOpenTheChannelsWindowThenFillIt) {
  // The start-up packet: invalid data open "UVD1" and record nothing.
  feed(payload(0x70, 0xA0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF));
  ASSERT_EQ(host.opened.size(), 1u);
  EXPECT_EQ(host.opened[0].key, 1112);
  EXPECT_FALSE(host.opened[0].single);
  EXPECT_EQ(host.opened[0].samplingMs, 20);
  EXPECT_TRUE(host.windows[1112]->samples.empty());
  // Invalid data do not count as the first data, so the speed is still to be sent when valid ones
  // arrive.
  EXPECT_FALSE(d.firstDataSeen());
  EXPECT_EQ(host.calls, (std::vector<std::string>{"log 62874 1112 0"}));

  // The first valid data send the sampling speed once; samples go to the open window.
  host.calls.clear();
  // The first field is the reference energy and the second the sample energy; the value is 1000 *
  // log10(reference / sample). 10000 over 1000 gives 1000 mAU, and equal energies give 0.
  feed(payload(0x70, 0xA0, 10000, 1000, 0));
  feed(payload(0x70, 0xA0, 10000, 10000, 0));
  feed(payload(0x70, 0xA0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF));  // invalid: added as 0
  EXPECT_EQ(host.calls, std::vector<std::string>{"rate"});
  EXPECT_EQ(host.opened.size(), 1u);
  Window& uvd = *host.windows[1112];
  ASSERT_EQ(uvd.samples.size(), 3u);
  EXPECT_FLOAT_EQ(uvd.samples[0], 1000.0f);  // one absorbance unit in mAU
  EXPECT_FLOAT_EQ(uvd.samples[1], 0.0f);
  EXPECT_FLOAT_EQ(uvd.samples[2], 0.0f);
  EXPECT_TRUE(uvd.chromatogram[0]);
  // The sample energy comes first, and both are scaled down: the numbers fit a division by 128
  // with the fraction dropped, 1000 to 7 and 10000 to 78.
  EXPECT_EQ(uvd.panel->got.front(), "energies 7 78");

  // A single value opens the second window, which records it at once.
  feed(payload(0x70, 0xA0, 0, 1000, 1));
  ASSERT_EQ(host.opened.size(), 2u);
  EXPECT_EQ(host.opened[1].key, 1113);
  EXPECT_TRUE(host.opened[1].single);
  EXPECT_EQ(host.opened[1].unit, "mAU");
  ASSERT_EQ(host.windows[1113]->samples.size(), 1u);
  EXPECT_FALSE(host.windows[1113]->chromatogram[0]);
}

TEST_F(PacketDispatchTest, TheNewWindowSmoothsWithTheConditionsResponseTime) {
  for (const float seconds : {0.0f, 2.0f}) {
    SCOPED_TRACE(seconds);
    // Each round needs a new host, because the response time is handed over when the window is
    // opened, and an open window is not opened again. A time of 0 is passed on as 0, not replaced
    // by the default.
    Host h;
    inst::PacketDispatcher dispatcher(h);
    h.conditions = inst::DetectorConditions{false, 0, seconds};
    dispatcher.dispatch(payload(0x70, 0xA0, 10000, 1000, 0));
    ASSERT_EQ(h.opened.size(), 1u);
    EXPECT_EQ(h.opened[0].timeConstant, seconds);
  }
  // Without a project the record's default of one second.
  feed(payload(0x70, 0xA0, 10000, 1000, 0));
  ASSERT_EQ(host.opened.size(), 1u);
  EXPECT_EQ(host.opened[0].timeConstant, 1.0f);
}

TEST_F(PacketDispatchTest, TrendWindowsFollowTheirSettings) {
  d.trends.show = true;
  // Bit 0 of the mask is the oven and bit 1 the pump.
  d.trends.mask = 0b10;                    // pump only
  feed(payload(0xC0, 0x80, 0, 0, 12345));  // opens the window only
  ASSERT_EQ(host.trends.size(), 1u);
  EXPECT_EQ(host.trends[0].key, 1192);
  EXPECT_EQ(host.trends[0].title, "pump");
  EXPECT_EQ(host.trends[0].unit, "MPa");
  feed(payload(0xC0, 0x80, 0, 0, 12345));
  feed(payload(0xC1, 0x80, 0, 0, 12345));  // pump B has no trend
  feed(payload(0x01, 0x80, 0, 0, 40000));  // the oven's bit is clear
  // Of the two pump A statuses the first only opened the window. The value is the last field in
  // thousandths: 12345 gives 12.345.
  ASSERT_EQ(host.windows[1192]->samples.size(), 1u);
  EXPECT_NEAR(host.windows[1192]->samples[0], 12.345f, 1e-4);
  EXPECT_EQ(host.trends.size(), 1u);

  d.trends.mask = 0b1;
  feed(payload(0x01, 0x80, 0, 0, 40000));           // opens the oven's window
  // The upper half of the first field becomes the caption, 0x0200 = 512, while the byte that picks
  // the unit stays 0, so this is still an oven status.
  feed(payload(0x01, 0x80, 0x02000000, 0, 40000));  // W6 = 0x0200: caption "512"
  EXPECT_EQ(host.windows[1001]->caption, "512");
  EXPECT_NEAR(host.windows[1001]->samples.at(0), 40.0f, 1e-4);

  // The micro pump's status reaches no trend; the voltage trend ignores the settings.
  d.trends.show = false;
  feed(payload(0x01, 0x80, 0x00000200, 0, 40000));
  // The caption takes the two halves of the last field, the low one first: 0x00FF0003 gives 3 and
  // 255.
  feed(payload(0xC1, 0x87, 1, 2500, 0x00FF0003));
  EXPECT_EQ(host.windows[1001]->samples.size(), 1u);
  ASSERT_EQ(host.trends.size(), 3u);
  EXPECT_EQ(host.trends[2].key, 1194);
  EXPECT_EQ(host.trends[2].title, "pump mV");
  EXPECT_EQ(host.trends[2].caption, "3,255");
}

TEST_F(PacketDispatchTest, ScanAndBlankValuesAreCollected) {
  Window& uvs = host.addAcquisition(1113);
  // Scan values are kept by wavelength, the last field, so the second payload replaces 1000 with
  // 0. Blank values are kept in a plain list without that key.
  feed(payload(0x70, 0xA1, 10000, 1000, 254));
  feed(payload(0x70, 0xA1, 10000, 10000, 254));  // the same wavelength overwrites
  feed(payload(0x70, 0xA2, 10000, 1000, 0));
  EXPECT_EQ(d.scanValues().size(), 1u);
  EXPECT_FLOAT_EQ(d.scanValues().at(254), 0.0f);
  ASSERT_EQ(d.blankValues().size(), 1u);
  EXPECT_FLOAT_EQ(d.blankValues()[0], 1000.0f);
  (void)uvs;
}

}  // namespace

namespace {

// Detector, scan and blank values come in 16-byte payloads. A truncated one that still passes
// the 8-bit checksum (one in 256) would be read through zero fill: a sample of 0 in the run.
struct ShortCase {
  const char* what;
  std::uint8_t command;
  std::size_t length;
  int result;
};

class ShortDetectorPayload : public ::testing::TestWithParam<ShortCase> {};

TEST_P(ShortDetectorPayload, IsRefusedWithoutLeavingAValue) {
  const ShortCase& c = GetParam();
  Host host;
  inst::PacketDispatcher d(host);
  // The window exists beforehand, so a payload that is taken leaves its sample at once and no row
  // has a reason to open a window.
  Window& uvd = host.addAcquisition(1112);
  // Reference energy 10000 and sample energy 1000 (1000 mAU) cut to the row's length, the
  // checksum made right for what is left.
  Bytes p = payload(0x70, c.command, 10000, 1000, 254);
  // Cutting takes the tail: at 12 bytes the last field is gone, at 8 the sample energy as well.
  p.resize(c.length);
  // With the old checksum a short payload could be refused for its sum, and the length rule would
  // go untested.
  p[3] = inst::checksumOf(p);
  EXPECT_EQ(d.dispatch(p), c.result);
  const bool taken = c.result == 0;
  // Each command has its own destination: 0xA0 the window, 0xA1 the scan map, 0xA2 the blank list.
  // A refused row has to leave all three empty.
  EXPECT_EQ(uvd.samples.size(), c.command == 0xA0 && taken ? 1u : 0u);
  EXPECT_EQ(d.scanValues().size(), c.command == 0xA1 && taken ? 1u : 0u);
  EXPECT_EQ(d.blankValues().size(), c.command == 0xA2 && taken ? 1u : 0u);
  EXPECT_TRUE(host.opened.empty());
  EXPECT_EQ(d.firstDataSeen(), c.command == 0xA0 && taken);
}

// Each command is tried at 15 and at 16 bytes, which pins the limit from both sides: only the rows
// with all 16 are taken.
const ShortCase kShortCases[] = {
    {"data of 5 bytes", 0xA0, 5, 1},
    {"data without the mode word", 0xA0, 12, 1},
    {"data one byte short", 0xA0, 15, 1},
    {"data whole", 0xA0, 16, 0},
    {"scan value without its wavelength", 0xA1, 12, 1},
    {"scan value one byte short", 0xA1, 15, 1},
    {"scan value whole", 0xA1, 16, 0},
    {"blank value without the sample energy", 0xA2, 8, 1},
    {"blank value one byte short", 0xA2, 15, 1},
    {"blank value whole", 0xA2, 16, 0},
};
// Each row runs as a test of its own with a new host and dispatcher, so no value carries over from
// one length to the next.
INSTANTIATE_TEST_SUITE_P(Lengths, ShortDetectorPayload, ::testing::ValuesIn(kShortCases),
                         kv::test::named(&ShortCase::what));

}  // namespace
