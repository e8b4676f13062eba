#pragma once
// The dialogs that the status panel hands the modules' answers while they are open: one
// interface per dialog (each call one answer, in the dialog's own names), and the slots in
// which an open dialog is found. A dialog attaches itself just before its modal loop starts
// and is detached when the attachment goes (the loop ended): an answer reaches a dialog only
// while it is shown, and at all other times only updates the panel's copies.
//
//   auto open = model.dialogs().attach<inst::PumpGlpTarget>(dlg);
//   dlg.doModal();
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <utility>

namespace inst {

// One pump's maintenance counters as the panel keeps them (times as "hh:mm:ss").
struct PumpCounters {
  std::string powerOnTime = "00:00:00";
  int bootCount = 0;
  std::string leftSealTime = "00:00:00";
  std::string rightSealTime = "00:00:00";
  int leftSealVolume = 0;  // mL pumped through the seal, as the pump counts it
  int rightSealVolume = 0;
};

class PumpGlpTarget {  // CPumpGlpDlg (1289 to 1292)
 public:
  virtual ~PumpGlpTarget() = default;
  virtual void SetCounters(int pump, const PumpCounters& counters) = 0;
};

class PumpCorrectTarget {  // CPumpCorrectDlg (1446 to 1449)
 public:
  virtual ~PumpCorrectTarget() = default;
  virtual void SetParams(int pump, float pressureConstant, float pressureZero,
                         float flowCorrection) = 0;
  // Passed on to its open pump parameter dialog.
  virtual void ForwardProgParams(int pump, std::uint32_t program, std::uint16_t a, std::uint16_t b,
                                 std::uint32_t offset) = 0;
};

class OvenGlpTarget {  // COvenGlpDlg (1295)
 public:
  virtual ~OvenGlpTarget() = default;
  virtual void SetCounters(const std::string& ovenTime, const std::string& powerOnTime,
                           int valveTotal, int valveSincePowerOn) = 0;
  virtual void SetAuxTimes(const std::string& microPumpTime, const std::string& derivTime) = 0;
};

class OvenParamTarget {  // COvenParamDlg (2310)
 public:
  virtual ~OvenParamTarget() = default;
  virtual void SetParams(const std::array<std::uint16_t, 5>& values) = 0;
};

class DetParamTarget {  // CDetParamDlg (2300)
 public:
  virtual ~DetParamTarget() = default;
  virtual void SetParams(std::uint32_t a, std::uint32_t b) = 0;
};

class QuatGradGlpTarget {  // CQuatGradGlpDlg (1290 with the quaternary unit)
 public:
  virtual ~QuatGradGlpTarget() = default;
  virtual void SetRunTimes(const std::string& valve, const std::string& degasser,
                           const std::string& mixer) = 0;
  virtual void SetChangeDates(int valve, int degasser, int mixer) = 0;  // yymmdd
};

class LampGlpTarget {  // CLampGlpDlg (1293)
 public:
  virtual ~LampGlpTarget() = default;
  virtual void SetCounters(const std::string& changeDate, const std::string& runTime,
                           int ignitions) = 0;
};

class SamplerGlpTarget {  // CSamplerGlpDlg (1294)
 public:
  virtual ~SamplerGlpTarget() = default;
  virtual void SetCounters(int syringeVolume, int injectionValve, int syringeValve,
                           int secondSyringeValve) = 0;
};

class PanelDialogs {
 public:
  // Keeps a dialog in its slot for as long as it lives.
  class [[nodiscard]] Attachment {
   public:
    Attachment() = default;
    explicit Attachment(std::function<void()> detach) : detach_(std::move(detach)) {}
    Attachment(Attachment&& o) noexcept : detach_(std::exchange(o.detach_, nullptr)) {}
    Attachment& operator=(Attachment&& o) noexcept {
      if (this != &o) {
        release();
        detach_ = std::exchange(o.detach_, nullptr);
      }
      return *this;
    }
    ~Attachment() { release(); }

   private:
    void release() {
      if (detach_) std::exchange(detach_, nullptr)();
    }
    std::function<void()> detach_;
  };

  template <typename T>
  Attachment attach(T& dialog) {
    std::get<T*>(slots_) = &dialog;
    return Attachment([this, d = &dialog] {
      if (std::get<T*>(slots_) == d) std::get<T*>(slots_) = nullptr;
    });
  }
  // The open dialog of that kind, or null.
  template <typename T>
  T* open() const {
    return std::get<T*>(slots_);
  }

 private:
  std::tuple<PumpGlpTarget*, PumpCorrectTarget*, OvenGlpTarget*, OvenParamTarget*, DetParamTarget*,
             QuatGradGlpTarget*, LampGlpTarget*, SamplerGlpTarget*>
      slots_{};
};

}  // namespace inst
