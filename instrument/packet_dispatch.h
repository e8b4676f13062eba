#pragma once
// Routes every received instrument payload: status and maintenance answers to the status
// panels, detector data to the acquisition window of its channel (opened on the first data),
// module values to trend windows, control payloads to acquisition control. Widget-free: the
// windows and the main frame are reached through the interfaces below.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "data/window_setup.h"
#include "instrument/acquisition_control.h"
#include "instrument/inst_commands.h"
#include "instrument/inst_packet.h"
#include "instrument/module_set.h"
#include "plat/core/text_id.h"

namespace inst {

// The instrument status panel of an acquisition window. Every receiver has the payload's
// fields already read (B byte, W word, L 32-bit value at the offset); the panel that does not
// show a module ignores it.
class StatusPanel {
 public:
  virtual ~StatusPanel() = default;
  virtual void OnOvenStatus(int /*state*/, std::uint32_t /*temp*/) {}
  virtual void OnDerivStatus(int /*unit*/, int /*state*/, std::uint32_t /*temp*/) {}
  virtual void OnPumpStatus(int /*pump*/, std::uint32_t /*flow*/, std::uint32_t /*pressure*/,
                            int /*state*/, int /*b6*/) {}
  virtual void OnCmcStatus(std::uint16_t, std::uint16_t, std::int16_t, int, int, int, int, int) {}
  virtual void OnDetectorStatus(std::uint32_t, std::uint32_t, std::uint32_t) {}
  virtual void OnQuatGradStatus(int, int, int) {}
  virtual void OnOvenGlp(std::uint16_t, std::uint16_t, std::uint32_t, std::uint32_t) {}
  virtual void OnPumpGlp(int, std::uint16_t, std::uint32_t) {}
  virtual void OnQuatGradGlp(std::uint32_t, std::uint32_t, std::uint32_t) {}
  virtual void OnSamplerGlp(int, std::uint32_t, std::uint32_t) {}
  virtual void ShowInjectCounts(std::uint32_t, std::uint32_t) {}
  virtual void OnPumpSealGlp(int, std::uint16_t, std::uint16_t, std::uint32_t, std::uint32_t) {}
  virtual void OnQuatGradRatio(std::uint32_t, std::array<std::uint16_t, 4>) {}
  virtual void OnPumpCorrection(int, std::uint32_t, std::uint32_t, std::uint32_t) {}
  virtual void OnQuatGradDates(std::uint32_t, std::uint32_t, std::uint32_t) {}
  virtual void OnOvenAuxGlp(std::uint32_t, std::uint32_t) {}
  virtual void OnPumpProgParams(int, std::uint32_t, std::uint16_t, std::uint16_t, std::uint32_t) {}
  virtual void OnOvenParams(std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t,
                            std::uint16_t) {}
  virtual void SetSampleName(const std::string& /*gbk*/) {}
  virtual void OnDetectorParams(std::uint32_t, std::uint32_t) {}
  virtual void OnExtractStatus(std::uint32_t, std::uint32_t) {}
  virtual void SetEnergies(std::uint32_t /*sample*/, std::uint32_t /*reference*/) {}
};

// A chart window of the channel-window map (acquisition or trend window).
class ChartWindow {
 public:
  virtual ~ChartWindow() = default;
  // Null for a trend window.
  virtual StatusPanel* statusPanel() { return nullptr; }
  virtual void addSample(float value, bool chromatogram) = 0;
  virtual void setProgramCompensation(bool /*mode2*/) {}
  virtual void setCaption(const std::string& /*gbk*/) {}
  virtual void addBlankPoint(float) {}
  virtual void setChannelText(const std::string& /*gbk*/) {}
  virtual void setStopTime(float /*minutes*/) {}
};

// The detector conditions of the current project (station 0).
struct DetectorConditions {
  bool energyDisplay = false;
  int detectorMode = 0;       // 0 single wavelength, 1 time program, 2 scan
  float responseTime = 1.0f;  // seconds
};

// What the dispatcher needs of the main frame.
class DispatchHost {
 public:
  virtual ~DispatchHost() = default;
  // The map's windows in ascending key order, and one by key (null when absent or closed).
  virtual std::vector<std::pair<int, ChartWindow*>> chartWindows() = 0;
  virtual ChartWindow* chartWindow(int key) = 0;
  // Open the windows; null when none could be made (the payload is then skipped).
  virtual ChartWindow* openAcquisitionWindow(const kv::AcquisitionWindowSetup& setup) = 0;
  virtual ChartWindow* openTrendWindow(const kv::TrendWindowSetup& setup) = 0;
  virtual std::optional<DetectorConditions> detectorConditions() = 0;
  virtual void notifyChannelFrames(AcqCommand id, int channel, int startArg) = 0;
  virtual void routeAcqCommand(AcqCommand id, int channel, int startArg) = 0;
  virtual void sendSampleRate() = 0;
  virtual void sendLanguageRequest() = 0;
  virtual std::uint32_t now() = 0;
  // An audit line of string `id` formatted with two numbers.
  virtual void logRes(plat::TextId text, int a, int b) = 0;
  // Autosampler and module follow-ups; the frame supplies what it has.
  virtual void setASParams(const CInstPacket&) {}
  virtual void setASMethodInfo(const CInstPacket&, bool /*second*/) {}
  // The autosampler's status, valve states and axis check results, once per payload for the
  // whole program (the status panels and its dialogs show them from there).
  virtual void samplerStatus(int /*state*/, int /*vial*/, int /*injection*/, int /*injections*/,
                             std::uint16_t /*seconds*/, int /*currentSample*/) {}
  virtual void samplerValves(int, int, int) {}
  virtual void samplerAxisCheck(int /*axis*/, int /*result*/) {}
  // The instrument asks for the autosampler's queue: sent once, however many windows are open.
  virtual void sendSampleQueue() {}
  virtual bool extractPumpInstalled() { return false; }
  virtual void sendExtractPumpRun(bool /*start*/) {}
  virtual void sendOvenProgramReset() {}
  virtual std::string queueProject(int /*sample*/) { return {}; }
  virtual float sampleRunTime(int /*sample*/) { return 0; }
  virtual void sendPumpFlow(double /*mlPerMin*/) {}
  virtual void pumpProgParams(int, std::uint32_t, std::uint16_t, std::uint16_t, std::uint32_t) {}
  virtual void pumpAdjustParams(int, int, int, int, std::uint16_t, std::uint16_t) {}
};

// Trend settings ("ShowVuCurve", "VuCurveMask") and the titles of the five trends.
struct TrendSettings {
  bool show = false;
  int mask = 0;  // bit 0 column oven, 1 pump, 2 derivatisation, 3 CMC oven, 4 CMC pump
  std::array<std::string, 5> titles;  // GBK
  std::string pumpVoltTitle, cmcPumpVoltTitle;
};

class PacketDispatcher {
 public:
  static constexpr int kDetectorKey = 1112, kSingleKey = 1113;

  explicit PacketDispatcher(DispatchHost& host) : host_(host) {}

  // 1 when the payload is refused (length, checksum, address; detector data from a module
  // other than the detector; detector, scan or blank values shorter than 16 bytes), 0 otherwise.
  int dispatch(std::span<const std::uint8_t> payload);

  // One row of the routing: a payload of one of these modules with this command goes to the
  // receiver. No two rows match the same payload; a payload no row matches is ignored.
  using Receiver = void (PacketDispatcher::*)(const CInstPacket&);
  static constexpr Receiver kRefuse = nullptr;
  enum class Length {
    Any,    // accepted at any length the checksum accepts
    Whole,  // refused when shorter than 16 bytes: values read from zero fill would be taken
  };
  struct Route {
    ModuleSet modules;
    std::uint8_t command = 0;
    Receiver receiver = kRefuse;  // kRefuse: the payload is refused
    Length length = Length::Any;
  };
  static std::span<const Route> routes();

  TrendSettings trends;
  int sampleRate = 50;  // samples per second
  bool autoPeak = false;

  // The address of every command sent: the own instrument's until an accepted payload says
  // otherwise.
  std::uint8_t address() const { return address_; }
  bool firstDataSeen() const { return firstData_; }
  // 1 when the slot's last status is at most 5000 ms old.
  bool isModuleAlive(int slot, std::uint32_t now) const;
  bool isModule1Online() const { return module1Online_; }
  const std::vector<float>& blankValues() const { return blank_; }
  const std::map<int, float>& scanValues() const { return scan_; }
  void resetBlank() { blank_.clear(); }
  void resetScan() { scan_.clear(); }

 private:
  // The receivers of the routing rows (the table in packet_dispatch.cpp).
  void runControl(const CInstPacket& p);
  void ovenStatus(const CInstPacket& p);
  void pumpStatus(const CInstPacket& p);
  void cmcStatus(const CInstPacket& p);
  void detectorStatus(const CInstPacket& p);
  void quatGradStatus(const CInstPacket& p);
  void samplerStatus(const CInstPacket& p);
  void ovenCounters(const CInstPacket& p);
  void pumpCounters(const CInstPacket& p);
  void quatGradCounters(const CInstPacket& p);
  void samplerCounters(const CInstPacket& p);
  void injectCounts(const CInstPacket& p);
  void sealCounters(const CInstPacket& p);
  void quatGradRatio(const CInstPacket& p);
  void pumpCorrection(const CInstPacket& p);
  void quatGradDates(const CInstPacket& p);
  void ovenAuxCounters(const CInstPacket& p);
  void samplerValves(const CInstPacket& p);
  void pumpProgParams(const CInstPacket& p);
  void ovenParams(const CInstPacket& p);
  void sampleInjected(const CInstPacket& p);
  void text(const CInstPacket& p);
  void detectorParams(const CInstPacket& p);
  void pumpVoltage(const CInstPacket& p);
  void extractStatus(const CInstPacket& p);
  void extractFlow(const CInstPacket& p);
  void pumpAdjust(const CInstPacket& p);
  void detectorData(const CInstPacket& p);
  void scanValue(const CInstPacket& p);
  void blankValue(const CInstPacket& p);
  void samplerParams(const CInstPacket& p);
  void samplerMethod(const CInstPacket& p);
  void samplerAxisCheck(const CInstPacket& p);
  void queueRow(const CInstPacket& p);

  template <typename F>
  void eachPanel(F&& f);
  void trendStep(const CInstPacket& p);
  void updateTrend(float value, int key, int samplingMs, const std::string& title,
                   const std::string& unit, const std::string& caption);

  DispatchHost& host_;
  std::uint8_t address_ = kDefaultAddress;
  bool firstData_ = false;
  bool module1Online_ = false;
  std::array<std::optional<std::uint32_t>, 4> moduleTick_{};
  std::vector<float> blank_;
  std::map<int, float> scan_;
};

}  // namespace inst
