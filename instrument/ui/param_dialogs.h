#pragma once
// The pump control parameter dialog (266) and the factory parameter dialogs of the pump (300),
// the detector (399) and the column oven (634). Each asks its module for the stored values when
// it opens and shows the answer; the pump's factory dialog and the store-as-default command are
// reached only through the administrator password.
#include <functional>

#include "instrument/pump_parameters.h"
#include "plat/ui/dialog.h"

// The administrator gate as the dialogs run it (tests answer it); empty: the password dialog.
using ParamGate = std::function<bool(QWidget*)>;

// CPumpParamDlg (300). Found by the dispatcher in the window registry while it is open.
class CPumpParamDlg : public plat::ui::Dialog, public inst::PumpParamTarget {
 public:
  enum class Control {
    Program = 1163,
    A = 1164,
    B = 1165,
    Offset = 1166,
    Peak = 2296,
    PeakDecel = 2297,
    Valley = 2298,
    ValleyAccel = 2299,
    AutoAdjust = 1056,
  };
  CPumpParamDlg(inst::StatusHost& host, int pump, QWidget* parent = nullptr);
  ~CPumpParamDlg() override;
  inst::PumpParamModel& model() { return model_; }
  void SetProgParams(int pump, std::uint32_t program, std::uint16_t a, std::uint16_t b,
                     std::uint32_t offset) override {
    model_.SetProgParams(pump, program, a, b, offset);
  }
  void SetAdjustParams(int pump, int autoAdjust, int peakDecel, int valleyAccel, std::uint16_t peak,
                       std::uint16_t valley) override {
    model_.SetAdjustParams(pump, autoAdjust, peakDecel, valleyAccel, peak, valley);
  }

 protected:
  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;
  void onOK() override;
  void onTimer(int id) override;

 private:
  void refresh();
  inst::PumpParamModel model_;
  int programIndex_ = 0;
};

// CPumpCorrectDlg (266).
class CPumpCorrectDlg : public plat::ui::Dialog {
 public:
  enum class Control {
    PressureConstant = 1135,
    PressureZero = 1136,
    FlowCorrection = 1137,
    StoreDefault = 3,
    RequestDefault = 4,
    Advanced = 5,
  };
  CPumpCorrectDlg(inst::StatusHost& host, int pump, ParamGate gate = {}, QWidget* parent = nullptr);
  // What the panel attaches while the dialog is open.
  inst::PumpCorrectModel& model() { return model_; }
  // The factory dialog while it is open from here (null otherwise).
  CPumpParamDlg* paramDialog() const { return paramDialog_; }

 protected:
  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;
  void onOK() override;

 private:
  // Takes the edits; false (with the message) when one is no number or does not fit 16 bits.
  bool takeValues();
  void storeDefault();
  void advanced();
  inst::StatusHost& host_;
  inst::PumpCorrectModel model_;
  ParamGate gate_;
  CPumpParamDlg* paramDialog_ = nullptr;
};

// CDetParamDlg (399).
class CDetParamDlg : public plat::ui::Dialog {
 public:
  enum class Control { ZeroDrift = 2301, Correction = 2302 };
  CDetParamDlg(inst::StatusHost& host, QWidget* parent = nullptr);
  inst::DetParamModel& model() { return model_; }

 protected:
  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;
  void onOK() override;
  void onTimer(int id) override;

 private:
  inst::DetParamModel model_;
};

// COvenParamDlg (634).
class COvenParamDlg : public plat::ui::Dialog {
 public:
  enum class Control { P = 2305, I = 2306, D = 2307, Ad100 = 2308, Ad120 = 2309 };
  COvenParamDlg(inst::StatusHost& host, QWidget* parent = nullptr);
  inst::OvenParamModel& model() { return model_; }

 protected:
  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;
  void onOK() override;

 private:
  inst::OvenParamModel model_;
};
