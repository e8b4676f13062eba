#pragma once
// The pump control parameters (pressure constant, pressure zero, flow correction) and the
// factory parameters a service engineer tunes: the pump's drive programme and peak/valley
// compensation, the detector's zero drift and correction, the column oven's PID constants and
// sensor calibration. Each model asks its module for the stored values (again every second
// until the pump or detector answers), takes the answer, and builds what its dialog sends.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "instrument/clock_timers.h"
#include "instrument/panel_dialogs.h"
#include "instrument/pump_param_target.h"
#include "instrument/status_model.h"

namespace inst {

// A value × 1000 rounded half away from zero, as the pump takes it in 16 bits; none when it
// does not fit (it would arrive as another number).
std::optional<std::int16_t> thousandthsShort(double v);

// CPumpCorrectDlg (266).
class PumpCorrectModel : public PumpCorrectTarget {
 public:
  // What 0x23 asks of the pump (byte 0).
  enum class Kind { StoreDefault = 0, Set = 1, RequestDefault = 2, Request = 3 };

  PumpCorrectModel(StatusHost& host, int pump) : host_(host), pump_(pump & 3) {}

  int pump() const { return pump_; }
  float pressureConstant = 2.0f;
  float pressureZero = 0.0f;    // MPa
  float flowCorrection = 0.0f;  // percent
  // Told when an answer changed the values.
  std::function<void()> onChanged;
  // The open factory pump parameter dialog, which receives the programme answers.
  PumpParamTarget* paramDialog = nullptr;

  // 0x23 to the pump with the values (none for RequestDefault). False, and nothing is sent,
  // when a value × 1000 does not fit 16 bits.
  bool SendParams(Kind kind);
  // The value that does not fit, for the message (0 pressure constant, 1 pressure zero, 2 flow
  // correction); none when all fit.
  std::optional<int> outOfRange() const;

  // PumpCorrectTarget: answers of other pumps are not this dialog's.
  void SetParams(int pump, float pressureConstant, float pressureZero,
                 float flowCorrection) override;
  void ForwardProgParams(int pump, std::uint32_t program, std::uint16_t a, std::uint16_t b,
                         std::uint32_t offset) override;

 private:
  StatusHost& host_;
  int pump_;
};

// CPumpParamDlg (300).
class PumpParamModel : public PumpParamTarget {
 public:
  static constexpr std::uint32_t kRequestMs = 1000;
  PumpParamModel(StatusHost& host, const plat::Clock& clock, int pump)
      : host_(host), timers_(clock), pump_(pump & 3) {}

  int pump() const { return pump_; }
  int program = 1;  // 1 to 3
  int a = 300, b = 1400, offset = 100;
  int peak = 0, peakDecel = 0, valley = 0, valleyAccel = 0;
  int autoAdjust = 0;
  bool adjustReceived() const { return adjustReceived_; }
  bool requesting() const { return timers_.running(kRequestTimer); }
  std::function<void()> onChanged;

  // Opening: asks for the programme parameters, and again every second until they come.
  void open();
  void poll();
  // "确认": 0x24 with programme, A and B; 0x29 with the adjustment once the pump has said it
  // has one. The values are the dialog's, already checked against their ranges.
  void confirm();

  // PumpParamTarget: answers of other pumps are ignored.
  void SetProgParams(int pump, std::uint32_t program, std::uint16_t a, std::uint16_t b,
                     std::uint32_t offset) override;
  void SetAdjustParams(int pump, int autoAdjust, int peakDecel, int valleyAccel, std::uint16_t peak,
                       std::uint16_t valley) override;

 private:
  static constexpr int kRequestTimer = 1;
  void request();
  StatusHost& host_;
  ClockTimers timers_;
  int pump_;
  bool adjustReceived_ = false;
};

// CDetParamDlg (399).
class DetParamModel : public DetParamTarget {
 public:
  DetParamModel(StatusHost& host, const plat::Clock& clock) : host_(host), timers_(clock) {}
  int zeroDrift = 1000;   // 1000 to 15000
  int correction = 1000;  // 1000 to 25000
  bool requesting() const { return timers_.running(1); }
  std::function<void()> onChanged;
  void open();
  void poll();
  void confirm();
  void SetParams(std::uint32_t zeroDrift, std::uint32_t correction) override;

 private:
  void request();
  StatusHost& host_;
  ClockTimers timers_;
};

// COvenParamDlg (634): five unsigned 16-bit values.
class OvenParamModel : public OvenParamTarget {
 public:
  explicit OvenParamModel(StatusHost& host) : host_(host) {}
  std::array<unsigned, 5> values{2256, 1218, 123, 21633, 25286};  // P, I, D, AD 100, AD 120 ohm
  std::function<void()> onChanged;
  void open();
  // 0x24 with the five values (each already within 0 to 65535).
  void confirm();
  void SetParams(const std::array<std::uint16_t, 5>& values) override;

 private:
  StatusHost& host_;
};

}  // namespace inst
