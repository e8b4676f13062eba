// Every routing row of received payloads: a payload of that module and command reaches its
// receiver with the fields read from the right offsets, and nothing else is called.
//
// The payloads carry each byte's own offset as its value (byte 4 = 0x04 … byte 15 = 0x0F)
// unless a row needs other values, so a field reads back as the bytes of its offsets: the
// word at 4 is 504, the 32-bit value at 8 is b0a0908. Payload fields are logged in hex; ints
// (window keys, indexes, single bytes) in decimal, floats as %g.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <type_traits>

#include "instrument/packet_dispatch.h"
#include "tests/app/inst_payload.h"
#include "tests/support/case_name.h"

namespace {

using Calls = std::vector<std::string>;

// Read as little-endian bytes, L4 fills offsets 4 to 7, L8 offsets 8 to 11 and L12 offsets 12 to
// 15. A swapped or shifted field therefore shows up in the logged digits. Hex is logged without
// padding, so the word at 14 reads f0e, not 0f0e.
constexpr std::uint32_t L4 = 0x07060504, L8 = 0x0B0A0908, L12 = 0x0F0E0D0C;

// One line per call: its name and arguments.
struct Log {
  // Kept in call order and compared as a whole, so a row checks the sequence as well as the set of
  // calls.
  Calls lines;
  template <class... A>
  void operator()(const char* name, const A&... args) {
    // A space goes in front of each argument, so an empty text argument still leaves a trailing
    // space, which the expected line has to contain too.
    std::ostringstream out;
    out << name;
    ((out << ' ' << text(args)), ...);
    lines.push_back(out.str());
  }
  // The exact argument type picks the notation: int is decimal, while std::uint16_t, std::uint32_t
  // and std::int16_t fall through to hex. The value 35000 logs as 88b8 from a std::uint32_t but as
  // 35000 from an int, so changing a parameter type in an interface changes the expected lines.
  // Text has to arrive as std::string, since a char pointer would reach the numeric cast and not
  // compile.
  template <class T>
  static std::string text(const T& v) {
    if constexpr (std::is_same_v<T, std::string>) {
      return v;
    } else if constexpr (std::is_same_v<T, bool>) {
      return v ? "1" : "0";
    } else if constexpr (std::is_same_v<T, int>) {
      return std::to_string(v);
    } else if constexpr (std::is_floating_point_v<T>) {
      // %g keeps six significant digits, so the result fits the buffer with room to spare, and
      // floats that differ only beyond the sixth digit log alike.
      char b[32];
      std::snprintf(b, sizeof b, "%g", double(v));
      return b;
    } else if constexpr (std::is_same_v<T, inst::AcqCommand>) {
      return v == inst::AcqCommand::Start  ? "start"
             : v == inst::AcqCommand::Stop ? "stop"
                                           : "cancel";
    } else {
      std::ostringstream out;
      // The cast makes a one-byte type print as a number instead of a character. It also
      // sign-extends, so a negative std::int16_t logs with sixteen hex digits.
      out << std::hex << static_cast<long long>(v);
      return out.str();
    }
  }
};

// Passes its arguments to the log in the types it receives them, so the interface's own signatures
// decide between decimal and hex.
struct Panel : inst::StatusPanel {
  explicit Panel(Log& l) : log(l) {}
  // The same log as the host's and the windows', which is what makes the order of calls across
  // different receivers checkable.
  Log& log;
  void OnOvenStatus(int s, std::uint32_t t) override { log("OnOvenStatus", s, t); }
  // The rows select the receiver by byte 5: 0x03 has 0 there and gives OnOvenStatus, 0x0103 has 1
  // and gives unit 0 here, 0x0203 has 2 and gives unit 1. Byte 4, the 3, is the status in all
  // three.
  void OnDerivStatus(int u, int s, std::uint32_t t) override { log("OnDerivStatus", u, s, t); }
  // Modules 0xC0 to 0xC3 count as pumps 0 to 3. The last two arguments are bytes 4 and 6; byte 5
  // does not show up in the log.
  void OnPumpStatus(int n, std::uint32_t f, std::uint32_t p, int s, int w) override {
    log("OnPumpStatus", n, f, p, s, w);
  }
  // Arguments do not follow payload order: the words at 10, 12 and 14 come first, then bytes 4, 6,
  // 8 and 9, and byte 7 last. With the offset-valued payload that reads b0a d0c f0e 4 6 8 9 7.
  void OnCmcStatus(std::uint16_t t, std::uint16_t f, std::int16_t p, int s, int w, int ten, int six,
                   int ts) override {
    log("OnCmcStatus", t, f, p, s, w, ten, six, ts);
  }
  void OnDetectorStatus(std::uint32_t a, std::uint32_t b, std::uint32_t c) override {
    log("OnDetectorStatus", a, b, c);
  }
  void OnQuatGradStatus(int a, int b, int c) override { log("OnQuatGradStatus", a, b, c); }
  void OnOvenGlp(std::uint16_t a, std::uint16_t b, std::uint32_t c, std::uint32_t d) override {
    log("OnOvenGlp", a, b, c, d);
  }
  // The CMC module 0xE0 reports here as pump 3, the same number that pump D has in the status
  // rows.
  void OnPumpGlp(int n, std::uint16_t a, std::uint32_t b) override { log("OnPumpGlp", n, a, b); }
  void OnQuatGradGlp(std::uint32_t a, std::uint32_t b, std::uint32_t c) override {
    log("OnQuatGradGlp", a, b, c);
  }
  void OnSamplerGlp(int k, std::uint32_t x, std::uint32_t y) override {
    log("OnSamplerGlp", k, x, y);
  }
  // For the oven's command 0x83 the 32-bit value at 12 decides: 0 brings the two counts here, 1
  // becomes a start through routeAcqCommand, and the default L12 calls nothing.
  void ShowInjectCounts(std::uint32_t a, std::uint32_t b) override {
    log("ShowInjectCounts", a, b);
  }
  void OnPumpSealGlp(int n, std::uint16_t a, std::uint16_t b, std::uint32_t c,
                     std::uint32_t d) override {
    log("OnPumpSealGlp", n, a, b, c, d);
  }
  // The first argument is the value at 12, the end of the payload; the four ratios are the words
  // at 4, 6, 8 and 10.
  void OnQuatGradRatio(std::uint32_t s, std::array<std::uint16_t, 4> r) override {
    log("OnQuatGradRatio", s, r[0], r[1], r[2], r[3]);
  }
  void OnPumpCorrection(int n, std::uint32_t a, std::uint32_t b, std::uint32_t c) override {
    log("OnPumpCorrection", n, a, b, c);
  }
  void OnQuatGradDates(std::uint32_t a, std::uint32_t b, std::uint32_t c) override {
    log("OnQuatGradDates", a, b, c);
  }
  void OnOvenAuxGlp(std::uint32_t a, std::uint32_t b) override { log("OnOvenAuxGlp", a, b); }
  void OnPumpProgParams(int n, std::uint32_t a, std::uint16_t b, std::uint16_t c,
                        std::uint32_t d) override {
    log("OnPumpProgParams", n, a, b, c, d);
  }
  // Five consecutive words from offset 4 to 12; the word at 14 is not passed on.
  void OnOvenParams(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d,
                    std::uint16_t e) override {
    log("OnOvenParams", a, b, c, d, e);
  }
  // Reached only when byte 4 is 2; the row that puts 1 there expects no call.
  void SetSampleName(const std::string& t) override { log("SetSampleName", t); }
  void OnDetectorParams(std::uint32_t a, std::uint32_t b) override {
    log("OnDetectorParams", a, b);
  }
  void OnExtractStatus(std::uint32_t a, std::uint32_t b) override { log("OnExtractStatus", a, b); }
  void SetEnergies(std::uint32_t s, std::uint32_t r) override { log("SetEnergies", s, r); }
};

// A window of the map; with a panel it is an acquisition window, without one a trend window.
struct Window : inst::ChartWindow {
  explicit Window(Log& l) : log(l) {}
  Log& log;
  // Null for a trend window. statusPanel() then returns null, which is how the dispatcher can tell
  // the two kinds apart.
  std::unique_ptr<Panel> panel;
  inst::StatusPanel* statusPanel() override { return panel.get(); }
  // The flag logs 1 for detector data and 0 for trend and voltage samples. Those arrive in
  // thousandths: 12345 becomes 12.345 and 2500 becomes 2.5.
  void addSample(float v, bool chromatogram) override { log("addSample", v, chromatogram); }
  void setProgramCompensation(bool mode2) override { log("setProgramCompensation", mode2); }
  void setCaption(const std::string& c) override { log("setCaption", c); }
  void addBlankPoint(float v) override { log("addBlankPoint", v); }
  void setChannelText(const std::string& t) override { log("setChannelText", t); }
  void setStopTime(float m) override { log("setStopTime", m); }
};

// The frame: logs what it is told; questions (windows, clock, conditions) are not logged.
struct Host : inst::DispatchHost {
  // Declared before the windows so that it is destroyed after them: windows and panels hold
  // references to it.
  Log log;
  // Ordered by key, so chartWindows() lists the windows in ascending order and a row's expected
  // calls do not depend on the order of insertion.
  std::map<int, std::unique_ptr<Window>> windows;
  bool extractPump = false;

  // Adding a key twice replaces the earlier window, so a row must not list 1112 among its trend
  // windows or it would lose the status panel.
  Window& add(int key, bool withPanel) {
    auto& w = windows[key] = std::make_unique<Window>(log);
    if (withPanel) w->panel = std::make_unique<Panel>(log);
    return *w;
  }
  // The pointers are borrowed; the map keeps ownership.
  std::vector<std::pair<int, inst::ChartWindow*>> chartWindows() override {
    std::vector<std::pair<int, inst::ChartWindow*>> out;
    for (auto& [k, w] : windows) out.emplace_back(k, w.get());
    return out;
  }
  // Null for an absent key decides between two outcomes in the rows: pump A's trend asks for
  // window 1192 to be opened when it is missing, and gets a caption and a sample when it is there.
  inst::ChartWindow* chartWindow(int key) override {
    auto it = windows.find(key);
    return it == windows.end() ? nullptr : it->second.get();
  }
  inst::ChartWindow* openAcquisitionWindow(const kv::AcquisitionWindowSetup& s) override {
    log("openAcquisitionWindow", s.key, s.title);
    return nullptr;
  }
  // Only the request is recorded and no window comes back, so rows that open a window end with
  // this line and no addSample follows. In the pump B voltage row the caption 3,255 comes from
  // 0x00FF0003: low word 3, high word 0xFF.
  inst::ChartWindow* openTrendWindow(const kv::TrendWindowSetup& s) override {
    log("openTrendWindow", s.key, s.samplingMs, s.title, s.unit, s.caption);
    return nullptr;
  }
  // Empty, so the rows run without detector conditions.
  std::optional<inst::DetectorConditions> detectorConditions() override { return {}; }
  // Control payloads arrive here. Byte 4 equal to 0x22 gives stop; 0x21 and the 4 of L4 both give
  // start.
  void notifyChannelFrames(inst::AcqCommand id, int channel, int arg) override {
    log("notifyChannelFrames", id, channel, arg);
  }
  // Starts reported by the oven, the sampler and the extraction status come this way; the last
  // argument is the sample number, 3 in the row for injected sample 3.
  void routeAcqCommand(inst::AcqCommand id, int channel, int arg) override {
    log("routeAcqCommand", id, channel, arg);
  }
  void sendSampleRate() override { log("sendSampleRate"); }
  void sendLanguageRequest() override { log("sendLanguageRequest"); }
  // A fixed clock keeps the rows independent of real time.
  std::uint32_t now() override { return 1000; }
  // No row expects this call, so a message logged during dispatch fails the row.
  void logRes(plat::TextId id, int a, int b) override { log("logRes", id.key(), a, b); }
  // Only the name is logged: the row proves the routing, not what the packet holds.
  void setASParams(const CInstPacket&) override { log("setASParams"); }
  void setASMethodInfo(const CInstPacket&, bool second) override { log("setASMethodInfo", second); }
  // The word at 14 comes before byte 8, hence 4 5 6 7 f0e 8.
  void samplerStatus(int a, int b, int c, int d, std::uint16_t e, int f) override {
    log("samplerStatus", a, b, c, d, e, f);
  }
  void samplerValves(int a, int b, int c) override { log("samplerValves", a, b, c); }
  void samplerAxisCheck(int a, int r) override { log("samplerAxisCheck", a, r); }
  void sendSampleQueue() override { log("sendSampleQueue"); }
  bool extractPumpInstalled() override { return extractPump; }
  void sendExtractPumpRun(bool start) override { log("sendExtractPumpRun", start); }
  void sendOvenProgramReset() override { log("sendOvenProgramReset"); }
  // Derived from the sample number, as is the run time below, so the row for sample 3 can check
  // that the number was passed on: P3 and 30.
  std::string queueProject(int sample) override { return "P" + std::to_string(sample); }
  float sampleRunTime(int sample) override { return 10.0f * float(sample); }
  void sendPumpFlow(double mlPerMin) override { log("sendPumpFlow", mlPerMin); }
  // Follows the panel's OnPumpProgParams, with the same values, only in rows where the pump's
  // window exists: 1192 for pump A, 1224 for the CMC.
  void pumpProgParams(int n, std::uint32_t a, std::uint16_t b, std::uint16_t c,
                      std::uint32_t d) override {
    log("pumpProgParams", n, a, b, c, d);
  }
  // Parameter names give the payload offsets: byte 6 comes ahead of bytes 4 and 5.
  void pumpAdjustParams(int n, int b6, int b4, int b5, std::uint16_t w8,
                        std::uint16_t w10) override {
    log("pumpAdjustParams", n, b6, b4, b5, w8, w10);
  }
};

// What a row needs beyond the acquisition window 1112 with its status panel.
enum Setup : unsigned {
  // Values are bits tested with &, so a new one must be the next free power of two.
  kNone = 0,
  kTrends = 1,       // trends shown, all five
  kExtractPump = 2,  // an extraction pump is installed
};

struct Row {
  // The defaults let a row that expects silence name just its module and command: it gets the
  // offset-valued payload and an empty call list. The constructor is not explicit, so the table
  // can use plain braces.
  Row(const char* what, std::uint8_t module, std::uint8_t command, std::uint32_t l4 = L4,
      std::uint32_t l8 = L8, std::uint32_t l12 = L12, Calls calls = {}, unsigned setup = kNone,
      std::vector<int> trendWindows = {}, int result = 0)
      : what(what),
        module(module),
        command(command),
        l4(l4),
        l8(l8),
        l12(l12),
        calls(std::move(calls)),
        setup(setup),
        trendWindows(std::move(trendWindows)),
        result(result) {}
  const char* what;
  std::uint8_t module, command;
  std::uint32_t l4, l8, l12;
  Calls calls;
  unsigned setup;
  std::vector<int> trendWindows;  // keys of panel-less windows in the map
  // What dispatch() must return; 1 is expected only for detector data that comes from a pump.
  int result;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Row's namespace; without
// it a failure would dump the row's raw bytes.
void PrintTo(const Row& r, std::ostream* os) { *os << r.what; }

class DispatchRow : public ::testing::TestWithParam<Row> {};

// Each row gets a fresh host and dispatcher, so nothing carries over from one payload to the next
// and the rows can run in any order.
TEST_P(DispatchRow, ReachesItsReceiver) {
  const Row& r = GetParam();
  Host host;
  host.add(1112, true);
  for (int key : r.trendWindows) host.add(key, false);
  host.extractPump = r.setup & kExtractPump;
  inst::PacketDispatcher d(host);
  d.trends.show = r.setup & kTrends;
  // All five trends are selected, so show alone decides whether status payloads feed them.
  d.trends.mask = 0b11111;
  // The position matters: the rows expect these titles on windows 1001, 1192, 1002, 1226 and 1224
  // in turn.
  d.trends.titles = {"oven", "pump", "deriv", "cmc oven", "cmc pump"};
  // The voltage rows expect these titles with show off, so voltage windows do not depend on it.
  d.trends.pumpVoltTitle = "pump mV";
  d.trends.cmcPumpVoltTitle = "cmc pump mV";

  EXPECT_EQ(d.dispatch(kvtest::instPayload(r.module, r.command, r.l4, r.l8, r.l12)), r.result);
  // What the dispatcher keeps for the frame belongs to the row's effect too.
  for (const auto& [wavelength, value] : d.scanValues()) host.log("scan", wavelength, value);
  // Kept values are appended after dispatch has returned, so they come last in a row's list:
  // addBlankPoint 1000, then blank 1000.
  for (float value : d.blankValues()) host.log("blank", value);
  // Comparing the whole list makes a missing, extra or reordered call fail.
  EXPECT_EQ(host.log.lines, r.calls);
}

// The text answer: byte 4 = 2, then "AS001" from byte 5.
constexpr std::uint32_t kTextL4 = 2u | 'A' << 8 | 'S' << 16 | std::uint32_t('0') << 24;
// Bytes 8 and 9 finish the text; bytes 10 and 11 stay zero and the expected name ends before them.
constexpr std::uint32_t kTextL8 = '0' | '1' << 8;

// Arguments run: name, module, command, the values at 4, 8 and 12, expected calls, setup, extra
// window keys, result. Rows with no calls matter as much as the others: they pin down which
// modules a command ignores.
const Row kRows[] = {
    // 0x81 control: the instrument's own start and stop (byte 4 = 0x22 stops)
    {"control system start", 0x00, 0x81, 0x21, 0, 0, {"notifyChannelFrames start 0 0"}},
    {"control system stop", 0x00, 0x81, 0x22, 0, 0, {"notifyChannelFrames stop 0 0"}},
    {"control channel A", 0x60, 0x81, L4, L8, L12, {"notifyChannelFrames start 0 0"}},
    {"control channel B", 0x61, 0x81, L4, L8, L12, {"notifyChannelFrames start 0 0"}},
    {"control detector", 0x70, 0x81, L4, L8, L12, {"notifyChannelFrames start 0 0"}},
    {"control pump A", 0xC0, 0x81, L4, L8, L12, {"notifyChannelFrames start 0 0"}},
    {"control pump D stop", 0xC3, 0x81, 0x22, 0, 0, {"notifyChannelFrames stop 0 0"}},
    {"control oven", 0x01, 0x81},
    {"control CMC", 0xE0, 0x81},
    {"control gradient", 0xD0, 0x81},
    {"control sampler", 0xA0, 0x81},

    // 0x80 status
    {"status column oven", 0x01, 0x80, 0x03, 0, 35000, {"OnOvenStatus 3 88b8"}},
    {"status derivatisation oven", 0x01, 0x80, 0x0103, 0, 35000, {"OnDerivStatus 0 3 88b8"}},
    {"status micro pump", 0x01, 0x80, 0x0203, 0, 35000, {"OnDerivStatus 1 3 88b8"}},
    {"status pump A", 0xC0, 0x80, L4, L8, L12, {"OnPumpStatus 0 b0a0908 f0e0d0c 4 6"}},
    {"status pump D", 0xC3, 0x80, L4, L8, L12, {"OnPumpStatus 3 b0a0908 f0e0d0c 4 6"}},
    {"status CMC", 0xE0, 0x80, L4, L8, L12, {"OnCmcStatus b0a d0c f0e 4 6 8 9 7"}},
    {"status detector", 0x70, 0x80, L4, L8, L12, {"OnDetectorStatus 7060504 b0a0908 f0e0d0c"}},
    {"status detector all zero", 0x70, 0x80, 0, 0, 0, {"sendSampleRate", "sendLanguageRequest"}},
    {"status gradient", 0xD0, 0x80, L4, L8, L12, {"OnQuatGradStatus 4 5 6"}},
    {"status sampler", 0xA0, 0x80, L4, L8, L12, {"samplerStatus 4 5 6 7 f0e 8"}},
    {"status system", 0x00, 0x80},

    // 0x80 status with the trends shown
    {"trend column oven",
     0x01,
     0x80,
     0x03,
     0,
     35000,
     {"OnOvenStatus 3 88b8", "openTrendWindow 1001 1000 oven C 0"},
     kTrends},
    {"trend derivatisation oven",
     0x01,
     0x80,
     0x0103,
     0,
     35000,
     {"OnDerivStatus 0 3 88b8", "openTrendWindow 1002 1000 deriv C "},
     kTrends},
    {"trend micro pump", 0x01, 0x80, 0x0203, 0, 35000, {"OnDerivStatus 1 3 88b8"}, kTrends},
    {"trend pump A",
     0xC0,
     0x80,
     0x03,
     0,
     12345,
     {"OnPumpStatus 0 0 3039 3 0", "openTrendWindow 1192 1000 pump MPa "},
     kTrends},
    {"trend pump B", 0xC1, 0x80, 0x03, 0, 12345, {"OnPumpStatus 1 0 3039 3 0"}, kTrends},
    {"trend CMC",
     0xE0,
     0x80,
     L4,
     L8,
     L12,
     {"OnCmcStatus b0a d0c f0e 4 6 8 9 7", "openTrendWindow 1226 1000 cmc oven C ",
      "openTrendWindow 1224 1000 cmc pump MPa "},
     kTrends},
    {"trend into its open window",
     0xC0,
     0x80,
     0x03,
     0,
     12345,
     {"OnPumpStatus 0 0 3039 3 0", "setCaption ", "addSample 12.345 0"},
     kTrends,
     {1192}},

    // 0x82 maintenance counters
    {"counters oven", 0x01, 0x82, L4, L8, L12, {"OnOvenGlp 504 706 b0a0908 f0e0d0c"}},
    {"counters pump C", 0xC2, 0x82, L4, L8, L12, {"OnPumpGlp 2 504 b0a0908"}},
    {"counters CMC", 0xE0, 0x82, L4, L8, L12, {"OnPumpGlp 3 504 b0a0908"}},
    {"counters gradient", 0xD0, 0x82, L4, L8, L12, {"OnQuatGradGlp 7060504 b0a0908 f0e0d0c"}},
    {"counters sampler", 0xA0, 0x82, L4, L8, L12, {"OnSamplerGlp 4 b0a0908 f0e0d0c"}},
    {"counters detector", 0x70, 0x82},

    // 0x83
    {"oven inject counts", 0x01, 0x83, L4, L8, 0, {"ShowInjectCounts 7060504 b0a0908"}},
    {"oven start", 0x01, 0x83, L4, L8, 1, {"routeAcqCommand start 0 0"}},
    {"oven other answer", 0x01, 0x83},
    {"seal counters pump B", 0xC1, 0x83, L4, L8, L12, {"OnPumpSealGlp 1 504 706 b0a0908 f0e0d0c"}},
    {"seal counters CMC", 0xE0, 0x83, L4, L8, L12, {"OnPumpSealGlp 3 504 706 b0a0908 f0e0d0c"}},
    {"gradient ratio", 0xD0, 0x83, L4, L8, L12, {"OnQuatGradRatio f0e0d0c 504 706 908 b0a"}},
    {"0x83 sampler", 0xA0, 0x83},

    // 0x84
    {"correction pump A", 0xC0, 0x84, L4, L8, L12, {"OnPumpCorrection 0 7060504 b0a0908 f0e0d0c"}},
    {"correction CMC", 0xE0, 0x84, L4, L8, L12, {"OnPumpCorrection 3 7060504 b0a0908 f0e0d0c"}},
    {"gradient dates", 0xD0, 0x84, L4, L8, L12, {"OnQuatGradDates 7060504 b0a0908 f0e0d0c"}},
    {"oven aux counters", 0x01, 0x84, L4, L8, L12, {"OnOvenAuxGlp 7060504 b0a0908"}},
    {"sampler valve states", 0xA0, 0x84, L4, L8, L12, {"samplerValves 4 5 6"}},
    {"0x84 detector", 0x70, 0x84},

    // 0x85
    {"program parameters pump A",
     0xC0,
     0x85,
     L4,
     L8,
     L12,
     {"OnPumpProgParams 0 7060504 908 b0a f0e0d0c"}},
    {"program parameters pump A with its window",
     0xC0,
     0x85,
     L4,
     L8,
     L12,
     {"OnPumpProgParams 0 7060504 908 b0a f0e0d0c", "pumpProgParams 0 7060504 908 b0a f0e0d0c"},
     kNone,
     {1192}},
    {"program parameters CMC with its window",
     0xE0,
     0x85,
     L4,
     L8,
     L12,
     {"OnPumpProgParams 3 7060504 908 b0a f0e0d0c", "pumpProgParams 3 7060504 908 b0a f0e0d0c"},
     kNone,
     {1224}},
    {"oven parameters", 0x01, 0x85, L4, L8, L12, {"OnOvenParams 504 706 908 b0a d0c"}},
    {"sampler injected sample 0",
     0xA0,
     0x85,
     0,
     0,
     0,
     {"sendOvenProgramReset", "routeAcqCommand start 0 0"}},
    {"sampler injected sample 3",
     0xA0,
     0x85,
     3,
     0,
     0,
     {"sendExtractPumpRun 1", "sendOvenProgramReset", "routeAcqCommand start 0 3",
      "setChannelText P3", "setStopTime 30"},
     kExtractPump},
    {"0x85 detector", 0x70, 0x85},

    // 0x86 text, from any module
    {"sampler number", 0xA0, 0x86, kTextL4, kTextL8, 0, {"SetSampleName AS001"}},
    {"number from the gradient", 0xD0, 0x86, kTextL4, kTextL8, 0, {"SetSampleName AS001"}},
    {"text of another kind", 0xA0, 0x86, 1, kTextL8, 0},

    // 0x87
    {"detector parameters", 0x70, 0x87, L4, L8, L12, {"OnDetectorParams 7060504 b0a0908"}},
    {"voltage pump B",
     0xC1,
     0x87,
     1,
     2500,
     0x00FF0003,
     {"openTrendWindow 1194 20 pump mV mV 3,255"}},
    {"voltage CMC", 0xE0, 0x87, 0, 2500, 0x00FF0003, {"openTrendWindow 1225 20 cmc pump mV mV "}},
    {"voltage into its open window",
     0xC0,
     0x87,
     0,
     2500,
     0,
     {"setCaption ", "addSample 2.5 0"},
     kNone,
     {1193}},
    {"voltage of another kind", 0xC0, 0x87, 2, 2500, 0},
    {"0x87 oven", 0x01, 0x87},

    // 0x88 extraction status, from any module
    {"extraction status", 0xC2, 0x88, L4, L8, 0, {"OnExtractStatus 7060504 b0a0908"}},
    {"extraction start", 0x00, 0x88, L4, L8, 1, {"routeAcqCommand start 0 0"}},
    {"extraction other", 0xC2, 0x88},

    // 0x89 the extraction pump asks for its flow
    {"flow request", 0xC2, 0x89, 1250, 0, 0, {"sendPumpFlow 1.25"}},
    {"flow request pump B", 0xC1, 0x89, 1250, 0, 0},

    // 0x8A pump adjust parameters, only while the pump's window is open
    {"adjust pump A", 0xC0, 0x8A, L4, L8, L12, {"pumpAdjustParams 0 6 4 5 908 b0a"}, kNone, {1192}},
    {"adjust CMC", 0xE0, 0x8A, L4, L8, L12, {"pumpAdjustParams 3 6 4 5 908 b0a"}, kNone, {1224}},
    {"adjust without the window", 0xC0, 0x8A},

    // 0xA0 to 0xA2 detector values
    {"detector data",
     0x70,
     0xA0,
     10000,
     1000,
     0,
     {"sendSampleRate", "setProgramCompensation 0", "addSample 1000 1", "SetEnergies 7 4e"}},
    {"detector data from a pump", 0xC0, 0xA0, 10000, 1000, 0, {}, kNone, {}, 1},
    {"scan value", 0x70, 0xA1, 10000, 1000, 254, {"scan 254 1000"}},
    {"blank value", 0x70, 0xA2, 10000, 1000, 0, {"blank 1000"}},
    {"blank value to the single window",
     0x70,
     0xA2,
     10000,
     1000,
     0,
     {"addBlankPoint 1000", "blank 1000"},
     kNone,
     {1113}},

    // 0x20 to 0x27 echoes of the autosampler
    {"sampler parameters", 0xA0, 0x20, L4, L8, L12, {"setASParams"}},
    {"sampler method first", 0xA0, 0x21, L4, L8, L12, {"setASMethodInfo 0"}},
    {"sampler method second", 0xA0, 0x22, L4, L8, L12, {"setASMethodInfo 1"}},
    {"sampler axis check", 0xA0, 0x23, L4, L8, L12, {"samplerAxisCheck 3 5"}},
    {"queue row from any module", 0x01, 0x27, L4, L8, L12, {"sendSampleQueue"}},
    {"0x20 pump", 0xC0, 0x20},
    {"0x21 detector", 0x70, 0x21},
    {"0x23 detector", 0x70, 0x23},
    {"0x24 sampler", 0xA0, 0x24},

    {"unknown command", 0xC0, 0x99},
};

// Case names are built from what, and GoogleTest needs them unique within the suite, so give a new
// row its own text.
INSTANTIATE_TEST_SUITE_P(Rows, DispatchRow, ::testing::ValuesIn(kRows),
                         kv::test::named(&Row::what));

}  // namespace

namespace {

// A routing row added without a row of the table above fails here.
TEST(DispatchRoutes, EveryRoutingRowIsReachedByATableRow) {
  // Checks one direction only: a route needs a row with its command and one of its modules, while
  // rows without a route, such as the unknown command, are allowed.
  for (const inst::PacketDispatcher::Route& route : inst::PacketDispatcher::routes()) {
    bool reached = false;
    for (const Row& r : kRows)
      reached = reached || (r.command == route.command && route.modules.contains(r.module));
    // Does not stop at the first gap, so one run lists them all. The command prints in decimal:
    // 0x8A shows as 138.
    EXPECT_TRUE(reached) << "no row for command " << int(route.command);
  }
}

}  // namespace
