#pragma once
// Dialog 421: the ten injection methods of the autosampler, one shown at a time. A method whose
// values do not fit stays shown with the range named; "确认" writes "asmethod.pty" when a method
// changed and sends all ten methods. A thin shell over kv::SamplerMethodEditor.
#include <string>

#include "instcond/sampler_commands.h"
#include "instcond/sampler_method_editor.h"
#include "plat/ui/dialog.h"

class CSamplerMethodDlg : public plat::ui::Dialog {
 public:
  static constexpr int kDialogId = 421;
  using Control = kv::MethodControl;
  // Group boxes the template leaves unnumbered.
  enum class Group {
    Mode = -2,
    Times = -3,
    Elution = -4,
    AirGap = -5,
    Speed = -6,
    Depth = -7,
    Wash = -8
  };

  CSamplerMethodDlg(const kv::SamplerMethods& methods, kv::SamplerLink& link, std::string folder,
                    QWidget* parent = nullptr);

  // After IDOK: the methods as stored and sent (the main frame takes them).
  const kv::SamplerMethods& methods() const { return editor_.methods(); }

 protected:
  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;
  void onOK() override;

 private:
  void show(const kv::MethodForm& f);
  kv::MethodForm shown();
  void followMode(int mode);
  void choose(int index);

  kv::SamplerMethodEditor editor_;
  kv::SamplerLink& link_;
  std::string folder_;
  kv::MethodForm form_;
};
