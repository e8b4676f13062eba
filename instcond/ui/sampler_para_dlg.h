#pragma once
// Dialog 423: the autosampler's hardware parameters, its three valves (shown as it reports them,
// switched behind the administrator's gate) and its four axes (checked, and moved through dialog
// 422). While it is open the autosampler's valve states and axis results reach it through the
// program's autosampler model; it asks for the states after opening and every 2 s until the
// states and all four axis results are in. A thin shell over kv::SamplerParaEditor.
#include <functional>
#include <string>

#include "instcond/sampler_model.h"
#include "instcond/sampler_para_editor.h"
#include "plat/ui/dialog.h"

class CSamplerParaDlg : public plat::ui::Dialog {
 public:
  static constexpr int kDialogId = 423;
  using Control = kv::ParaControl;
  enum class Group {
    Syringe = -2,
    Loop = -3,
    WashDepth = -4,
    Wash = -5,
    Trays = -6,
    Valves = -7,
    Axes = -8
  };
  enum Timer { kFirstAsk = 1, kAskAgain = 2 };

  // `adminGate` runs the administrator password dialog and says whether it ended with OK.
  CSamplerParaDlg(kv::SamplerModel& sampler, kv::SamplerLink& link, std::string folder,
                  std::function<bool()> adminGate, QWidget* parent = nullptr);
  ~CSamplerParaDlg() override;

  // After IDOK: the parameters as stored and sent (the main frame takes them).
  const kv::AsParaRecord& params() const { return editor_.params(); }
  // The controls of valve 0..2 and axis 0..3.
  static plat::ui::ControlId valveText(int valve);
  static plat::ui::ControlId switchButton(int valve);
  static plat::ui::ControlId checkButton(int axis);
  static plat::ui::ControlId moveButton(int axis);
  static plat::ui::ControlId axisResult(int axis);

  void onTimer(int id) override;

 protected:
  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;
  void onOK() override;

 private:
  void showAnswers();
  void moveAxis(int axis);

  kv::SamplerModel& sampler_;
  kv::SamplerParaEditor editor_;
  std::string folder_;
  std::function<bool()> adminGate_;
  kv::ParaForm form_;
  int listener_ = 0;
};
