#pragma once
// CMovingAvgDlg: the parameters of the moving-average filter (use, time, whole run or range).
#include "display/channel_functions.h"
#include "plat/ui/dialog.h"

namespace kv {

class CMovingAvgDlg : public plat::ui::Dialog {
 public:
  enum class Control {
    Use = 1179,
    Time = 1180,
    Whole = 1052,
    Range = 1053,
    Start = 1181,
    End = 1182
  };
  explicit CMovingAvgDlg(QWidget* parent = nullptr);
  // use, whole and time always; start and end only for a time range.
  void GetParams(int& use, int& whole, int& timeMs, float& start, float& end) const;
  const MovingAvgParams& params() const { return p_; }

 protected:
  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;
  void onOK() override;

 private:
  void chooseRange(bool whole);
  MovingAvgParams p_;
};

}  // namespace kv
