#pragma once
// CColorSetDlg: the background, signal and baseline colours of the chromatogram display
// (dialog 141). OK writes them to the settings; the display reads them there.
#include <array>
#include <cstdint>

#include "plat/ui/common_dialogs.h"
#include "plat/ui/dialog.h"

namespace kv {

class CColorSetDlg : public plat::ui::Dialog {
 public:
  enum class Control { Back = 1100, Line = 1101, Base = 1104 };
  static constexpr Control kPickers[3] = {Control::Back, Control::Line, Control::Base};
  // White, red, blue (COLORREF 0x00BBGGRR).
  static constexpr std::array<std::uint32_t, 3> kDefaults = {0x00FFFFFF, 0x000000FF, 0x00FF0000};

  explicit CColorSetDlg(QWidget* parent = nullptr);
  plat::ui::ColorButton* picker(Control c) const { return controlAs<plat::ui::ColorButton>(c); }

 protected:
  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;
  void onOK() override;
};

}  // namespace kv
