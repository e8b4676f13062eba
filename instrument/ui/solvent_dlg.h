#pragma once
// CSolventDlg: the capacities and current volumes of the four solvent bottles, the lower limit
// and what happens below it. Opened from a bottle of the status panel; the values are kept in
// the settings.
#include <array>

#include "instrument/solvent_settings.h"
#include "plat/ui/dialog.h"

class CSolventDlg : public plat::ui::Dialog {
 public:
  enum class Control {
    TotalA = 1223,
    TotalB = 1224,
    TotalC = 1225,
    TotalD = 1226,
    ActualA = 1219,
    ActualB = 1220,
    ActualC = 1221,
    ActualD = 1222,
    LowerLimit = 1228,
    BlockAnalysis = 1227,
    StopPump = 1229,
    ResetGroup = -2,  // unnumbered in the template
    ResetA = 1058,
    ResetB = 1059,
    ResetC = 1060,
    ResetD = 1061,
  };
  explicit CSolventDlg(QWidget* parent = nullptr);

  // After OK: what the panel shows.
  int GetActual(int bottle) const { return values_.GetActual(bottle); }
  int GetLowerLimit() const { return values_.GetLowerLimit(); }
  const std::array<int, 4>& actuals() const { return values_.actual; }

 protected:
  plat::ui::FormDescription describe() override;
  void onOK() override;

 private:
  inst::SolventSettings values_;
};
