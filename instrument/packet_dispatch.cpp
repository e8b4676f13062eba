/*
 * Takes one received payload at a time, checks it, finds its row by module and command, and hands
 * it to that row's receiver. Receivers unpack the fields and pass them to the status panels of the
 * open chart windows, to the host, or to a chart window as a sample. Some status payloads also
 * feed trend windows through trendStep and updateTrend, which open a window on first use. State
 * kept between payloads includes the time each pump was last heard, the scan and blank values, and
 * whether detector data has begun.
 */
#include "instrument/packet_dispatch.h"

#include <algorithm>

#include "instrument/packet_value.h"
#include "plat/core/format.h"
#include "instrument/texts.h"

namespace inst {

namespace {
constexpr std::uint32_t kAliveMs = 5000;
constexpr plat::TextId kLogDetectorWindow = txt::instrument::logDetectorWindow;
constexpr plat::TextId kLogOpenWindow = txt::instrument::logOpenWindow;
constexpr int kCmcSlot = 3;             // the CMC unit's pump takes pump index 3
constexpr int kSampleNameText = 2;      // text answer: the autosampler's instrument number
constexpr std::uint8_t kMicroPump = 2;  // unit of a column-oven module status

// Valid only for the pump modules and the CMC unit, which is what the rows of its callers let
// through. Pump modules are numbered upwards from pump A, so pump A gives 0, and the result can
// index moduleTick_.
int pumpIndex(std::uint8_t m) { return m == module::kCmc ? kCmcSlot : m - module::kPumpA; }
std::int32_t s32(std::uint32_t v) { return static_cast<std::int32_t>(v); }
// The packet getters hand out unsigned words; this brings back the sign, so 0xFFFF reads as -1 and
// not 65535. s32 does the same for 32 bits.
std::int16_t s16(std::uint16_t v) { return static_cast<std::int16_t>(v); }
// Every payload the instrument sends is 16 bytes. A detector value read from a shorter one
// would be made of zero fill: one truncated frame in 256 passes the 8-bit checksum and would
// add a sample of 0, shifting the time base of the run by one sample.
bool isTruncated(const CInstPacket& p) { return p.length() < int(kCommandSize); }

using D = PacketDispatcher;
using module::kAny;
using module::kPumps;
using module::kPumpsAndCmc;
// The modules whose control payload is the instrument's own start or stop of a run.
constexpr ModuleSet kRunModules =
    ModuleSet(module::kSystem) | module::kChannelA | module::kChannelB | module::kDetector | kPumps;

// A payload reaches one row at most, so the rows may stand in any order.
constexpr bool disjoint(std::span<const D::Route> routes) {
  // Compares each pair of rows once. Sharing a command is fine as long as the module sets have no
  // byte in common, as with the status rows.
  for (std::size_t i = 0; i < routes.size(); ++i)
    for (std::size_t j = i + 1; j < routes.size(); ++j)
      if (routes[i].command == routes[j].command && routes[i].modules.overlaps(routes[j].modules))
        return false;
  return true;
}
}  // namespace

// The routing of received payloads: one row per module (or set of modules) and command.
std::span<const PacketDispatcher::Route> PacketDispatcher::routes() {
  // Rows marked Length::Whole carry measured values and are refused when the payload is short. A
  // new row must not overlap an existing one for the same command, or the assertion below stops
  // the build.
  static constexpr Route kRoutes[] = {
      {kRunModules, cmd::kControl, &D::runControl},
      {module::kOven, cmd::kStatus, &D::ovenStatus},
      {kPumps, cmd::kStatus, &D::pumpStatus},
      {module::kCmc, cmd::kStatus, &D::cmcStatus},
      {module::kDetector, cmd::kStatus, &D::detectorStatus},
      {module::kQuatGrad, cmd::kStatus, &D::quatGradStatus},
      {module::kSampler, cmd::kStatus, &D::samplerStatus},
      {module::kOven, cmd::kCounters, &D::ovenCounters},
      {kPumpsAndCmc, cmd::kCounters, &D::pumpCounters},
      {module::kQuatGrad, cmd::kCounters, &D::quatGradCounters},
      {module::kSampler, cmd::kCounters, &D::samplerCounters},
      {module::kOven, cmd::kInjectCounts, &D::injectCounts},
      {kPumpsAndCmc, cmd::kSealCounters, &D::sealCounters},
      {module::kQuatGrad, cmd::kGradRatio, &D::quatGradRatio},
      {kPumpsAndCmc, cmd::kPumpCorrection, &D::pumpCorrection},
      {module::kQuatGrad, cmd::kPartDates, &D::quatGradDates},
      {module::kOven, cmd::kAuxCounters, &D::ovenAuxCounters},
      {module::kSampler, cmd::kValveStates, &D::samplerValves},
      {kPumpsAndCmc, cmd::kProgParams, &D::pumpProgParams},
      {module::kOven, cmd::kOvenParams, &D::ovenParams},
      {module::kSampler, cmd::kInjected, &D::sampleInjected},
      {kAny, cmd::kText, &D::text},
      {module::kDetector, cmd::kDetectorParams, &D::detectorParams},
      {kPumpsAndCmc, cmd::kPumpVoltage, &D::pumpVoltage},
      {kAny, cmd::kExtractStatus, &D::extractStatus},
      {module::kExtractPump, cmd::kExtractFlow, &D::extractFlow},
      {kPumpsAndCmc, cmd::kPumpAdjust, &D::pumpAdjust},
      {module::kDetector, cmd::kDetectorData, &D::detectorData, Length::Whole},
      {kAny.without(module::kDetector), cmd::kDetectorData, kRefuse},
      {kAny, cmd::kScanValue, &D::scanValue, Length::Whole},
      {kAny, cmd::kBlankValue, &D::blankValue, Length::Whole},
      {module::kSampler, cmd::kSetParams, &D::samplerParams},
      {module::kSampler, cmd::kMethodFirst, &D::samplerMethod},
      {module::kSampler, cmd::kMethodSecond, &D::samplerMethod},
      {module::kSampler, cmd::kAxisCheck, &D::samplerAxisCheck},
      {kAny, cmd::kQueueRow, &D::queueRow},
  };
  static_assert(disjoint(kRoutes), "two routing rows match the same module and command");
  return kRoutes;
}

namespace {
const D::Route* routeOf(std::uint8_t m, std::uint8_t c) {
  // With the rows disjoint, the first match is the only one. Null means that nobody handles this
  // module and command.
  for (const D::Route& r : D::routes())
    if (r.command == c && r.modules.contains(m)) return &r;
  return nullptr;
}
}  // namespace

bool PacketDispatcher::isModuleAlive(int slot, std::uint32_t now) const {
  // The range check must come first, since slot indexes the array. An empty tick means the module
  // has not been heard yet, which counts as not alive.
  if (slot < 0 || slot > kCmcSlot || !moduleTick_[std::size_t(slot)]) return false;
  // Unsigned subtraction stays right when the millisecond counter wraps: a tick of 0xFFFFFF00 and
  // a now of 0x00000100 give 512 ms, so the module is alive. Exactly 5000 ms still counts.
  return std::uint32_t(now - *moduleTick_[std::size_t(slot)]) <= kAliveMs;
}

// Calls f once for each chart window that exists and has a status panel, so f may run several
// times for one payload or not at all. Work that must happen exactly once belongs outside f.
template <typename F>
void PacketDispatcher::eachPanel(F&& f) {
  for (auto& [key, w] : host_.chartWindows())
    if (w)
      if (StatusPanel* panel = w->statusPanel()) f(*panel);
}

int PacketDispatcher::dispatch(std::span<const std::uint8_t> payload) {
  const CInstPacket p(payload);
  // Other makers' detectors (their own address) are refused here, after the link time was
  // stamped.
  if (!p.VerifyChecksum() || p.GetAddress() != kDefaultAddress) return 1;
  address_ = p.GetAddress();
  const Route* route = routeOf(p.GetModule(), p.GetCommand());
  // A payload without a row is ignored and reported as 0, like a handled one; 1 is kept for
  // payloads that were refused.
  if (!route) return 0;
  // kRefuse has to be caught here, before the call through the member pointer, because it stands
  // for no receiver.
  if (route->receiver == kRefuse || (route->length == Length::Whole && isTruncated(p))) return 1;
  (this->*route->receiver)(p);
  return 0;
}

// ---- the receivers ----

void PacketDispatcher::runControl(const CInstPacket& p) {
  // Any control byte other than kStop counts as a start.
  host_.notifyChannelFrames(p.GetByte4() == subcmd::kStop ? AcqCommand::Stop : AcqCommand::Start, 0,
                            0);
}

void PacketDispatcher::ovenStatus(const CInstPacket& p) {
  const int unit = p.GetByte5();
  eachPanel([&](StatusPanel& s) {
    if (unit == 0) {
      s.OnOvenStatus(p.GetByte4(), p.GetLong12());
    } else {
      // Units above 0 are passed on counted from zero: unit 1, the derivatisation oven, becomes 0,
      // and unit 2, the micro pump, becomes 1.
      s.OnDerivStatus(unit - 1, p.GetByte4(), p.GetLong12());
      module1Online_ = true;
    }
  });
  // The micro pump has no trend slot; the two ovens do.
  if (unit != kMicroPump) trendStep(p);
}

void PacketDispatcher::pumpStatus(const CInstPacket& p) {
  const int n = pumpIndex(p.GetModule());
  eachPanel([&](StatusPanel& s) {
    moduleTick_[std::size_t(n)] = host_.now();
    s.OnPumpStatus(n, p.GetLong8(), p.GetLong12(), p.GetByte4(), p.GetByte6());
  });
  // Only pump A's pressure has a trend slot, so the other pumps stop at the panels.
  if (p.GetModule() == module::kPumpA) trendStep(p);
}

void PacketDispatcher::cmcStatus(const CInstPacket& p) {
  eachPanel([&](StatusPanel& s) {
    moduleTick_[kCmcSlot] = host_.now();
    s.OnCmcStatus(p.GetWord10(), p.GetWord12(), s16(p.GetWord14()), p.GetByte4(), p.GetByte6(),
                  p.GetByte8(), p.GetByte9(), p.GetByte7());
  });
  trendStep(p);
}

void PacketDispatcher::detectorStatus(const CInstPacket& p) {
  // An all-zero status is a request and not a reading, so it is answered and kept from the panels.
  if (p.GetLong4() == 0 && p.GetLong8() == 0 && p.GetLong12() == 0) {
    // The detector has just started: it needs its sampling speed and our language.
    host_.sendSampleRate();
    host_.sendLanguageRequest();
    return;
  }
  eachPanel([&](StatusPanel& s) { s.OnDetectorStatus(p.GetLong4(), p.GetLong8(), p.GetLong12()); });
}

void PacketDispatcher::quatGradStatus(const CInstPacket& p) {
  eachPanel([&](StatusPanel& s) { s.OnQuatGradStatus(p.GetByte4(), p.GetByte5(), p.GetByte6()); });
}

void PacketDispatcher::samplerStatus(const CInstPacket& p) {
  host_.samplerStatus(p.GetByte4(), p.GetByte5(), p.GetByte6(), p.GetByte7(), p.GetWord14(),
                      p.GetByte8());
}

void PacketDispatcher::ovenCounters(const CInstPacket& p) {
  eachPanel([&](StatusPanel& s) {
    s.OnOvenGlp(p.GetWord4(), p.GetWord6(), p.GetLong8(), p.GetLong12());
  });
}

void PacketDispatcher::pumpCounters(const CInstPacket& p) {
  const int n = pumpIndex(p.GetModule());
  eachPanel([&](StatusPanel& s) { s.OnPumpGlp(n, p.GetWord4(), p.GetLong8()); });
}

void PacketDispatcher::quatGradCounters(const CInstPacket& p) {
  eachPanel([&](StatusPanel& s) { s.OnQuatGradGlp(p.GetLong4(), p.GetLong8(), p.GetLong12()); });
}

void PacketDispatcher::samplerCounters(const CInstPacket& p) {
  eachPanel([&](StatusPanel& s) { s.OnSamplerGlp(p.GetByte4(), p.GetLong8(), p.GetLong12()); });
}

void PacketDispatcher::injectCounts(const CInstPacket& p) {
  // The last field tells two meanings of this command apart: 0 brings valve counts for the panels,
  // 1 starts a run with sample number 0. Other values are dropped.
  if (p.GetLong12() == 0)
    eachPanel([&](StatusPanel& s) { s.ShowInjectCounts(p.GetLong4(), p.GetLong8()); });
  else if (p.GetLong12() == 1)
    host_.routeAcqCommand(AcqCommand::Start, 0, 0);
}

void PacketDispatcher::sealCounters(const CInstPacket& p) {
  const int n = pumpIndex(p.GetModule());
  eachPanel([&](StatusPanel& s) {
    s.OnPumpSealGlp(n, p.GetWord4(), p.GetWord6(), p.GetLong8(), p.GetLong12());
  });
}

void PacketDispatcher::quatGradRatio(const CInstPacket& p) {
  eachPanel([&](StatusPanel& s) {
    s.OnQuatGradRatio(p.GetLong12(), {p.GetWord4(), p.GetWord6(), p.GetWord8(), p.GetWord10()});
  });
}

void PacketDispatcher::pumpCorrection(const CInstPacket& p) {
  const int n = pumpIndex(p.GetModule());
  eachPanel(
      [&](StatusPanel& s) { s.OnPumpCorrection(n, p.GetLong4(), p.GetLong8(), p.GetLong12()); });
}

void PacketDispatcher::quatGradDates(const CInstPacket& p) {
  eachPanel([&](StatusPanel& s) { s.OnQuatGradDates(p.GetLong4(), p.GetLong8(), p.GetLong12()); });
}

void PacketDispatcher::ovenAuxCounters(const CInstPacket& p) {
  eachPanel([&](StatusPanel& s) { s.OnOvenAuxGlp(p.GetLong4(), p.GetLong8()); });
}

void PacketDispatcher::samplerValves(const CInstPacket& p) {
  host_.samplerValves(p.GetByte4(), p.GetByte5(), p.GetByte6());
}

void PacketDispatcher::pumpProgParams(const CInstPacket& p) {
  const int n = pumpIndex(p.GetModule());
  eachPanel([&](StatusPanel& s) {
    s.OnPumpProgParams(n, p.GetLong4(), p.GetWord8(), p.GetWord10(), p.GetLong12());
  });
  // The panels get the parameters in any case; the host gets them only while a chart window is
  // open under this device's id.
  if (host_.chartWindow(p.GetDeviceId()))
    host_.pumpProgParams(n, p.GetLong4(), p.GetWord8(), p.GetWord10(), p.GetLong12());
}

void PacketDispatcher::ovenParams(const CInstPacket& p) {
  eachPanel([&](StatusPanel& s) {
    s.OnOvenParams(p.GetWord4(), p.GetWord6(), p.GetWord8(), p.GetWord10(), p.GetWord12());
  });
}

void PacketDispatcher::sampleInjected(const CInstPacket& p) {
  // The autosampler has injected sample L4: the run starts with its number.
  const int sample = s32(p.GetLong4());
  // The extraction pump and the oven program are set going before the run is started, so their
  // commands go out ahead of whatever the start triggers.
  if (host_.extractPumpInstalled()) host_.sendExtractPumpRun(true);
  host_.sendOvenProgramReset();
  host_.routeAcqCommand(AcqCommand::Start, 0, sample);
  // Sample 0 or below has no queue entry to look up: the run still starts, but the windows keep
  // their text and stop time.
  if (sample > 0)
    for (auto& [key, w] : host_.chartWindows())
      if (w) {
        w->setChannelText(host_.queueProject(sample));
        w->setStopTime(host_.sampleRunTime(sample));
      }
}

void PacketDispatcher::text(const CInstPacket& p) {
  if (p.GetByte4() == kSampleNameText)
    eachPanel([&](StatusPanel& s) { s.SetSampleName(p.GetText5()); });
}

void PacketDispatcher::detectorParams(const CInstPacket& p) {
  eachPanel([&](StatusPanel& s) { s.OnDetectorParams(p.GetLong4(), p.GetLong8()); });
}

void PacketDispatcher::pumpVoltage(const CInstPacket& p) {
  // Byte 4 is 0 for a plain voltage and 1 for a voltage with two more numbers, which become the
  // caption. Anything higher is dropped.
  if (p.GetByte4() > 1) return;
  // The pump's voltage trend, whatever the trend settings.
  const std::string caption = p.GetByte4() == 1
                                  ? plat::fmt("%d,%d", int(p.GetWord12()), int(s16(p.GetWord14())))
                                  : std::string();
  // The raw value is in thousandths, so 1500 is plotted as 1.5. It goes to the window one key
  // above the device's id, with a sample each 20 ms.
  updateTrend(float(s32(p.GetLong8())) * 0.001f, p.GetDeviceId() + 1, 20,
              p.GetModule() == module::kCmc ? trends.cmcPumpVoltTitle : trends.pumpVoltTitle, "mV",
              caption);
}

void PacketDispatcher::extractStatus(const CInstPacket& p) {
  if (p.GetLong12() == 0)
    eachPanel([&](StatusPanel& s) { s.OnExtractStatus(p.GetLong4(), p.GetLong8()); });
  else if (p.GetLong12() == 1)
    host_.routeAcqCommand(AcqCommand::Start, 0, 0);
}

void PacketDispatcher::extractFlow(const CInstPacket& p) {
  // The flow arrives as a signed count of thousandths: 1500 is sent on as 1.5.
  host_.sendPumpFlow(double(s32(p.GetLong4())) * 0.001);
}

void PacketDispatcher::pumpAdjust(const CInstPacket& p) {
  if (host_.chartWindow(p.GetDeviceId()))
    host_.pumpAdjustParams(pumpIndex(p.GetModule()), p.GetByte6(), p.GetByte4(), p.GetByte5(),
                           p.GetWord8(), p.GetWord10());
}

void PacketDispatcher::scanValue(const CInstPacket& p) {
  // Stored under the payload's last field, so a repeated scan position replaces its earlier value
  // instead of adding a second one.
  scan_[s32(p.GetLong12())] = CPacketValue(p, false).GetValue();
}

void PacketDispatcher::blankValue(const CInstPacket& p) {
  const float v = CPacketValue(p, false).GetValue();
  // Kept whether or not the single-signal window is open; the window only draws the point as well.
  blank_.push_back(v);
  if (ChartWindow* w = host_.chartWindow(kSingleKey)) w->addBlankPoint(v);
}

void PacketDispatcher::samplerParams(const CInstPacket& p) { host_.setASParams(p); }

void PacketDispatcher::samplerMethod(const CInstPacket& p) {
  // Both halves of the method share this receiver, and the flag tells the host which half it
  // holds.
  host_.setASMethodInfo(p, p.GetCommand() == cmd::kMethodSecond);
}

void PacketDispatcher::samplerAxisCheck(const CInstPacket& p) {
  // The payload counts axes from 1, the host from 0.
  host_.samplerAxisCheck(p.GetByte4() - 1, p.GetByte5());
}

void PacketDispatcher::queueRow(const CInstPacket&) { host_.sendSampleQueue(); }

// ---- trends ----

void PacketDispatcher::trendStep(const CInstPacket& p) {
  if (!trends.show) return;
  const int d = p.GetDeviceId();
  // Temperatures and pressures arrive in thousandths.
  const float l12 = float(s32(p.GetLong12())) * 0.1f / 100.0f;
  // Passes a value on only if its slot's bit is set in the mask: a mask of 5 has bits 0 and 2, so
  // the column oven and the derivatisation oven are shown. The slot also picks the title.
  auto step = [&](int slot, int key, float value, const char* unit, const std::string& caption) {
    if (trends.mask & (1 << slot))
      updateTrend(value, key, 1000, trends.titles[std::size_t(slot)], unit, caption);
  };
  const std::uint8_t m = p.GetModule();
  if (m == module::kOven) {
    // The second oven takes the next key, so its curve gets a window apart from the first one's.
    // Other units leave no trend.
    if (p.GetByte5() == 0)
      step(0, d, l12, "C", plat::fmt("%d", int(p.GetWord6())));
    else if (p.GetByte5() == 1)
      step(2, d + 1, l12, "C", {});
  } else if (m == module::kPumpA) {
    step(1, d, l12, "MPa", {});
  } else if (m == module::kCmc) {
    step(3, d + 2, float(p.GetWord10()) * 0.1f / 100.0f, "C", {});
    // Unlike the other trend values this one comes in tenths, and signed: 125 is 12.5 MPa and
    // 0xFFFF is -0.1 MPa.
    step(4, d, float(s16(p.GetWord14())) * 0.1f, "MPa", {});
  }
}

void PacketDispatcher::updateTrend(float value, int key, int samplingMs, const std::string& title,
                                   const std::string& unit, const std::string& caption) {
  // Windows are found by key alone, so title, unit and sampling time count only when the window is
  // opened; the caption is renewed with each value.
  if (ChartWindow* w = host_.chartWindow(key)) {
    w->setCaption(caption);
    w->addSample(value, false);
    return;
  }
  // The payload that opens the window only opens it.
  host_.openTrendWindow(kv::TrendWindowSetup{key, samplingMs, title, unit, caption});
}

void PacketDispatcher::detectorData(const CInstPacket& p) {
  // Without conditions from the host the defaults apply, so a detector value is still shown.
  const DetectorConditions cond = host_.detectorConditions().value_or(DetectorConditions{});
  const CPacketValue v(p, cond.energyDisplay);
  const bool single = v.IsSingle(), valid = !v.IsInvalid();
  // Single values and chromatogram values go to two different windows, and this key decides which
  // one is looked up or opened.
  const int key = single ? kSingleKey : kDetectorKey;
  const bool chromatogram = !single;

  // The first valid value makes the host send the sampling rate once; firstData_ then holds back
  // further sends. Invalid values do not count as the first.
  if (!firstData_ && valid) {
    host_.sendSampleRate();
    firstData_ = true;
  }
  auto add = [&](ChartWindow& w) {
    // Set before the sample is added, because the compensation state belongs to this very value.
    w.setProgramCompensation(v.IsMode2());
    w.addSample(v.GetValue(), chromatogram);
    if (StatusPanel* s = w.statusPanel()) s->SetEnergies(v.GetSample(), v.GetReference());
  };
  if (ChartWindow* w = host_.chartWindow(key)) {
    add(*w);  // invalid payloads are added too (as 0): the time base stays right
    return;
  }
  // Reached only when no window has this key yet. The log lists the windows that are open at that
  // moment, before the new one joins them.
  const auto windows = host_.chartWindows();
  host_.logRes(kLogDetectorWindow, key, int(windows.size()));
  for (auto& [k, w] : windows) host_.logRes(kLogOpenWindow, k, k);

  kv::AcquisitionWindowSetup setup;
  setup.key = key;
  setup.title = p.GetDetectorName(single);
  setup.unit = single ? (cond.energyDisplay ? "" : "mAU") : p.GetUnit();
  // A rate of 20 per second gives 50 ms. The lower bound of 1 keeps a rate of 0 from dividing by
  // zero and gives 1000 ms.
  setup.samplingMs = 1000 / std::max(1, sampleRate);
  setup.single = single;
  setup.raw = cond.energyDisplay;
  // Mode 1 sets the program flag and mode 0 the automatic zero; any other mode sets neither.
  setup.programMode = cond.detectorMode == 1;
  setup.autoZero = cond.detectorMode == 0;
  setup.timeConstant = cond.responseTime;
  ChartWindow* w = host_.openAcquisitionWindow(setup);
  // Unlike in updateTrend, the value that opened the window also becomes its first sample,
  // provided that the host returned a window and the value is valid.
  if (w && valid) add(*w);
}

}  // namespace inst
