#include "instrument/packet_dispatch.h"

#include <algorithm>

#include "instrument/packet_value.h"
#include "plat/core/format.h"

namespace inst {

namespace {
constexpr std::uint8_t kAddress = 0x20;  // the instrument speaks this address only
constexpr std::uint32_t kAliveMs = 5000;
constexpr std::uint32_t kLogDetectorWindow = 62874, kLogOpenWindow = 62875;

bool isPump(std::uint8_t m) { return m >= 0xC0 && m <= 0xC3; }
bool isPumpOrCmc(std::uint8_t m) { return isPump(m) || m == 0xE0; }
int pumpIndex(std::uint8_t m) { return m == 0xE0 ? 3 : m - 0xC0; }
std::int32_t s32(std::uint32_t v) { return static_cast<std::int32_t>(v); }
std::int16_t s16(std::uint16_t v) { return static_cast<std::int16_t>(v); }
// Every payload the instrument sends is 16 bytes. A detector value read from a shorter one
// would be made of zero fill: one truncated frame in 256 passes the 8-bit checksum and would
// add a sample of 0, shifting the time base of the run by one sample.
bool isTruncated(const CInstPacket& p) { return p.length() < int(kCommandSize); }
}  // namespace

bool PacketDispatcher::isModuleAlive(int slot, std::uint32_t now) const {
  if (slot < 0 || slot > 3 || !moduleTick_[std::size_t(slot)]) return false;
  return std::uint32_t(now - *moduleTick_[std::size_t(slot)]) <= kAliveMs;
}

template <typename F>
void PacketDispatcher::eachPanel(F&& f) {
  for (auto& [key, w] : host_.chartWindows())
    if (w)
      if (StatusPanel* panel = w->statusPanel()) f(*panel);
}

int PacketDispatcher::dispatch(std::span<const std::uint8_t> payload) {
  const CInstPacket p(payload);
  // Other makers' detectors (address 0x11) are refused here, after the link time was stamped.
  if (!p.VerifyChecksum() || p.GetAddress() != kAddress) return 1;
  address_ = p.GetAddress();
  const std::uint8_t m = p.GetModule(), c = p.GetCommand();
  const int d = p.GetDeviceId();
  const int n = isPumpOrCmc(m) ? pumpIndex(m) : 0;
  const bool pumpOrCmc = isPumpOrCmc(m);

  switch (c) {
    case 0x81:
      if (m == 0x00 || m == 0x60 || m == 0x61 || m == 0x70 || isPump(m))
        host_.notifyChannelFrames(p.GetByte4() == 0x22 ? AcqCommand::Stop : AcqCommand::Start, 0,
                                  0);
      break;
    case 0x80:
      if (m == 0x01) {
        const int unit = p.GetByte5();
        eachPanel([&](StatusPanel& s) {
          if (unit == 0) {
            s.OnOvenStatus(p.GetByte4(), p.GetLong12());
          } else {
            s.OnDerivStatus(unit - 1, p.GetByte4(), p.GetLong12());
            module1Online_ = true;
          }
        });
        if (unit != 2) trendStep(p, m);
      } else if (isPump(m)) {
        eachPanel([&](StatusPanel& s) {
          moduleTick_[std::size_t(n)] = host_.now();
          s.OnPumpStatus(n, p.GetLong8(), p.GetLong12(), p.GetByte4(), p.GetByte6());
        });
        if (m == 0xC0) trendStep(p, m);
      } else if (m == 0xE0) {
        eachPanel([&](StatusPanel& s) {
          moduleTick_[3] = host_.now();
          s.OnCmcStatus(p.GetWord10(), p.GetWord12(), s16(p.GetWord14()), p.GetByte4(),
                        p.GetByte6(), p.GetByte8(), p.GetByte9(), p.GetByte7());
        });
        trendStep(p, m);
      } else if (m == 0x70) {
        if (p.GetLong4() == 0 && p.GetLong8() == 0 && p.GetLong12() == 0) {
          // The detector has just started: it needs its sampling speed and our language.
          host_.sendSampleRate();
          host_.sendLanguageRequest();
        } else {
          eachPanel([&](StatusPanel& s) {
            s.OnDetectorStatus(p.GetLong4(), p.GetLong8(), p.GetLong12());
          });
        }
      } else if (m == 0xD0) {
        eachPanel(
            [&](StatusPanel& s) { s.OnQuatGradStatus(p.GetByte4(), p.GetByte5(), p.GetByte6()); });
      } else if (m == 0xA0) {
        eachPanel([&](StatusPanel& s) {
          s.OnSamplerStatus(p.GetByte4(), p.GetByte5(), p.GetByte6(), p.GetByte7(), p.GetWord14(),
                            p.GetByte8());
        });
      }
      break;
    case 0x82:
      if (m == 0x01)
        eachPanel([&](StatusPanel& s) {
          s.OnOvenGlp(p.GetWord4(), p.GetWord6(), p.GetLong8(), p.GetLong12());
        });
      else if (pumpOrCmc)
        eachPanel([&](StatusPanel& s) { s.OnPumpGlp(n, p.GetWord4(), p.GetLong8()); });
      else if (m == 0xD0)
        eachPanel(
            [&](StatusPanel& s) { s.OnQuatGradGlp(p.GetLong4(), p.GetLong8(), p.GetLong12()); });
      else if (m == 0xA0)
        eachPanel(
            [&](StatusPanel& s) { s.OnSamplerGlp(p.GetByte4(), p.GetLong8(), p.GetLong12()); });
      break;
    case 0x83:
      if (m == 0x01) {
        if (p.GetLong12() == 0)
          eachPanel([&](StatusPanel& s) { s.ShowInjectCounts(p.GetLong4(), p.GetLong8()); });
        else if (p.GetLong12() == 1)
          host_.routeAcqCommand(AcqCommand::Start, 0, 0);
      } else if (pumpOrCmc) {
        eachPanel([&](StatusPanel& s) {
          s.OnPumpSealGlp(n, p.GetWord4(), p.GetWord6(), p.GetLong8(), p.GetLong12());
        });
      } else if (m == 0xD0) {
        eachPanel([&](StatusPanel& s) {
          s.OnQuatGradRatio(p.GetLong12(),
                            {p.GetWord4(), p.GetWord6(), p.GetWord8(), p.GetWord10()});
        });
      }
      break;
    case 0x84:
      if (pumpOrCmc)
        eachPanel([&](StatusPanel& s) {
          s.OnPumpCorrection(n, p.GetLong4(), p.GetLong8(), p.GetLong12());
        });
      else if (m == 0xD0)
        eachPanel(
            [&](StatusPanel& s) { s.OnQuatGradDates(p.GetLong4(), p.GetLong8(), p.GetLong12()); });
      else if (m == 0x01)
        eachPanel([&](StatusPanel& s) { s.OnOvenAuxGlp(p.GetLong4(), p.GetLong8()); });
      else if (m == 0xA0)
        eachPanel(
            [&](StatusPanel& s) { s.OnSamplerParams(p.GetByte4(), p.GetByte5(), p.GetByte6()); });
      break;
    case 0x85:
      if (pumpOrCmc) {
        eachPanel([&](StatusPanel& s) {
          s.OnPumpProgParams(n, p.GetLong4(), p.GetWord8(), p.GetWord10(), p.GetLong12());
        });
        if (host_.chartWindow(d))
          host_.pumpProgParams(n, p.GetLong4(), p.GetWord8(), p.GetWord10(), p.GetLong12());
      } else if (m == 0x01) {
        eachPanel([&](StatusPanel& s) {
          s.OnOvenParams(p.GetWord4(), p.GetWord6(), p.GetWord8(), p.GetWord10(), p.GetWord12());
        });
      } else if (m == 0xA0) {
        // The autosampler has injected sample L4: the run starts with its number.
        const int sample = s32(p.GetLong4());
        if (host_.extractPumpInstalled()) host_.sendExtractPumpRun(true);
        host_.sendOvenProgramReset();
        host_.routeAcqCommand(AcqCommand::Start, 0, sample);
        if (sample > 0)
          for (auto& [key, w] : host_.chartWindows())
            if (w) {
              w->setChannelText(host_.queueProject(sample));
              w->setStopTime(host_.sampleRunTime(sample));
            }
      }
      break;
    case 0x86:
      if (p.GetByte4() == 2) eachPanel([&](StatusPanel& s) { s.SetSampleName(p.GetText5()); });
      break;
    case 0x87:
      if (m == 0x70) {
        eachPanel([&](StatusPanel& s) { s.OnDetectorParams(p.GetLong4(), p.GetLong8()); });
      } else if (pumpOrCmc && p.GetByte4() <= 1) {
        // The pump's voltage trend, whatever the trend settings.
        const std::string caption =
            p.GetByte4() == 1 ? plat::fmt("%d,%d", int(p.GetWord12()), int(s16(p.GetWord14())))
                              : std::string();
        updateTrend(float(s32(p.GetLong8())) * 0.001f, d + 1, 20,
                    m == 0xE0 ? trends.cmcPumpVoltTitle : trends.pumpVoltTitle, "mV", caption);
      }
      break;
    case 0x88:
      if (p.GetLong12() == 0)
        eachPanel([&](StatusPanel& s) { s.OnExtractStatus(p.GetLong4(), p.GetLong8()); });
      else if (p.GetLong12() == 1)
        host_.routeAcqCommand(AcqCommand::Start, 0, 0);
      break;
    case 0x89:
      if (m == 0xC2) host_.sendPumpFlow(double(s32(p.GetLong4())) * 0.001);
      break;
    case 0x8A:
      if (pumpOrCmc && host_.chartWindow(d))
        host_.pumpAdjustParams(n, p.GetByte6(), p.GetByte4(), p.GetByte5(), p.GetWord8(),
                               p.GetWord10());
      break;
    case 0xA0:
      if (m != 0x70 || isTruncated(p)) return 1;
      detectorData(p);
      break;
    case 0xA1:
      if (isTruncated(p)) return 1;
      scan_[s32(p.GetLong12())] = CPacketValue(p, false).GetValue();
      break;
    case 0xA2: {
      if (isTruncated(p)) return 1;
      const float v = CPacketValue(p, false).GetValue();
      blank_.push_back(v);
      if (ChartWindow* w = host_.chartWindow(kSingleKey)) w->addBlankPoint(v);
      break;
    }
    case 0x20:
      if (m == 0xA0) host_.setASParams(p);
      break;
    case 0x21:
    case 0x22:
      if (m == 0xA0) host_.setASMethodInfo(p, c == 0x22);
      break;
    case 0x23:
      if (m == 0xA0)
        eachPanel([&](StatusPanel& s) { s.OnSamplerAxisCheck(p.GetByte4() - 1, p.GetByte5()); });
      break;
    case 0x27:
      eachPanel([&](StatusPanel& s) { s.SendSampleQueue(); });
      break;
    default:
      break;
  }
  return 0;
}

void PacketDispatcher::trendStep(const CInstPacket& p, int module) {
  if (!trends.show) return;
  const int d = p.GetDeviceId();
  // Temperatures and pressures arrive in thousandths.
  const float l12 = float(s32(p.GetLong12())) * 0.1f / 100.0f;
  auto step = [&](int slot, int key, float value, const char* unit, const std::string& caption) {
    if (trends.mask & (1 << slot))
      updateTrend(value, key, 1000, trends.titles[std::size_t(slot)], unit, caption);
  };
  if (module == 0x01) {
    if (p.GetByte5() == 0)
      step(0, d, l12, "C", plat::fmt("%d", int(p.GetWord6())));
    else if (p.GetByte5() == 1)
      step(2, d + 1, l12, "C", {});
  } else if (module == 0xC0) {
    step(1, d, l12, "MPa", {});
  } else if (module == 0xE0) {
    step(3, d + 2, float(p.GetWord10()) * 0.1f / 100.0f, "C", {});
    step(4, d, float(s16(p.GetWord14())) * 0.1f, "MPa", {});
  }
}

void PacketDispatcher::updateTrend(float value, int key, int samplingMs, const std::string& title,
                                   const std::string& unit, const std::string& caption) {
  if (ChartWindow* w = host_.chartWindow(key)) {
    w->setCaption(caption);
    w->addSample(value, false);
    return;
  }
  // The payload that opens the window only opens it.
  host_.openTrendWindow(TrendSetup{key, samplingMs, title, unit, caption});
}

void PacketDispatcher::detectorData(const CInstPacket& p) {
  const DetectorConditions cond = host_.detectorConditions().value_or(DetectorConditions{});
  const CPacketValue v(p, cond.energyDisplay);
  const bool single = v.IsSingle(), valid = !v.IsInvalid();
  const int key = single ? kSingleKey : kDetectorKey;
  const bool chromatogram = !single;

  if (!firstData_ && valid) {
    host_.sendSampleRate();
    firstData_ = true;
  }
  auto add = [&](ChartWindow& w) {
    w.setProgramCompensation(v.IsMode2());
    w.addSample(v.GetValue(), chromatogram);
    if (StatusPanel* s = w.statusPanel()) s->SetEnergies(v.GetSample(), v.GetReference());
  };
  if (ChartWindow* w = host_.chartWindow(key)) {
    add(*w);  // invalid payloads are added too (as 0): the time base stays right
    return;
  }
  const auto windows = host_.chartWindows();
  host_.logRes(kLogDetectorWindow, key, int(windows.size()));
  for (auto& [k, w] : windows) host_.logRes(kLogOpenWindow, k, k);

  AcquisitionSetup setup;
  setup.key = key;
  setup.title = p.GetDetectorName(single);
  setup.unit = single ? (cond.energyDisplay ? "" : "mAU") : p.GetUnit();
  setup.samplingMs = 1000 / std::max(1, sampleRate);
  setup.single = single;
  setup.raw = cond.energyDisplay;
  setup.programMode = cond.detectorMode == 1;
  setup.autoZero = cond.detectorMode == 0;
  setup.timeConstant = cond.responseTime;
  ChartWindow* w = host_.openAcquisitionWindow(setup);
  if (w && valid) add(*w);
}

}  // namespace inst
