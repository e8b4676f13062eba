#pragma once
// CNoiseDriftDlg: the baseline noise and drift test (dialog 337). The analyst chooses a time
// range and a noise method and presses "计算" as often as wanted; each calculation shows the
// noise and the drift per hour and adds a row to the table. The measuring is the display's
// (noise_drift.h); the method and the ASTM interval are kept in the settings on leaving.
#include "display/noise_drift.h"
#include "plat/ui/dialog.h"

namespace plat::ui {
class Grid;
}

namespace kv {

class CNoiseDriftDlg : public plat::ui::Dialog {
 public:
  enum class Control {
    Method = 2270,
    Start = 1018,
    End = 1020,
    Interval = 1021,
    IntervalLabel = 1063,
    IntervalUnit = 1153,
    Noise = 1005,
    Drift = 1019,
    NoiseUnit = 1201,
    DriftUnit = 1202,
    Grid = 1277,
  };
  CNoiseDriftDlg(ChromDisplay& display, QWidget* parent = nullptr);

  // The signal unit (GBK) beside the noise, and per hour beside the drift.
  void SetUnit(const std::string& unitGbk) { unit_ = unitGbk; }

  plat::ui::Grid& grid() const { return *grid_; }
  const NoiseDrift& last() const { return last_; }

 protected:
  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;
  void onOK() override;
  void onCancel() override;

 private:
  void InitGrid();
  void ShowIntervalControls(int method);
  void OnMethodChange(int method);
  void AddResultRow();

  ChromDisplay& display_;
  float end_ = 10.0f, start_ = 0.0f;
  NoiseDriftSettings settings_;
  std::string unit_ = "uv";
  plat::ui::Grid* grid_ = nullptr;
  NoiseDrift last_;
};

}  // namespace kv
