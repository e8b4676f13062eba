#pragma once
// The dialogs of the calibration window: a new calibration's name and method, the
// concentrations of one standard's components, and the concentration calculator that the
// concentration dialog opens beside itself.
#include <QString>
#include <memory>
#include <vector>

#include "methods/adjust_records.h"
#include "methods/conc_calculator.h"
#include "plat/ui/dialog.h"

namespace plat::ui {
class Grid;
}

namespace kv {

class CNewAdjustDlg : public plat::ui::Dialog {
 public:
  static constexpr int kDialogId = 189;
  enum class Control {
    Name = 1200,
    Normalisation = 1024,
    Internal = 1025,
    External = 1026,
    Index = 1027,
    Method = -2
  };

  explicit CNewAdjustDlg(QWidget* parent = nullptr);
  QString name() const { return name_; }
  // 1 corrected normalisation .. 4 index method.
  int method() const { return method_ + 1; }

 protected:
  plat::ui::FormDescription describe() override;

 private:
  QString name_;
  int method_ = 0;
};

class CAdjustConcDlg;

// Modeless beside the concentration dialog; it sends each result to its owner and tells it
// when it is closed.
class CConcCalcDlg : public plat::ui::Dialog {
 public:
  static constexpr int kDialogId = 354;
  enum class Control {
    Amount = 1236,
    AmountUnit = 1235,
    Purity = 1237,
    Volume = 1238,
    VolumeUnit = 1243,
    Rule = 1239,
    Name = 1240,
    Result = 1241,
    ResultUnit = 1242
  };

  explicit CConcCalcDlg(plat::ui::MessageTarget* owner, QWidget* parent = nullptr);
  void SetParams(const plat::gbk& name, const plat::gbk& unitText, double conc, int unit);
  // Another row of the owner: its values replace what is shown.
  void Reload(const plat::gbk& name, const plat::gbk& unitText, double conc, int unit);
  const ConcCalculator& calculator() const { return calc_; }

 protected:
  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;
  void onOK() override;
  void onCancel() override;

 private:
  void fillUnitLists();
  void showValues();
  void showResult();
  void pickAmountUnit(int index);
  void pickVolumeUnit(int index);
  // False, with its message, when the unit has no factor or a divisor is 0.
  bool computeOrSay();

  plat::ui::MessageTarget* owner_;
  ConcCalculator calc_;
};

class CAdjustConcDlg : public plat::ui::Dialog {
 public:
  static constexpr int kDialogId = 194;
  enum class Control { Table = 1277, Unit = 1235, Calculator = 3 };

  CAdjustConcDlg(std::vector<AdjustPoint> points, int unit, QWidget* parent = nullptr);
  ~CAdjustConcDlg() override;
  const std::vector<AdjustPoint>& points() const { return points_; }
  int unit() const { return unit_; }
  plat::ui::Grid* grid() const { return grid_; }
  // The calculator while it is open.
  CConcCalcDlg* calculator() const { return calc_.get(); }

 protected:
  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;
  void onOK() override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  void setCaptions();
  void openCalculator();
  void setUniformConcentration();
  void enterCell();
  double rowConcentration(int row) const;
  plat::gbk unitText() const;

  std::vector<AdjustPoint> points_;
  int unit_;
  plat::ui::Grid* grid_ = nullptr;
  std::unique_ptr<CConcCalcDlg> calc_;
};

// A concentration cell takes digits, "." and backspace only: no letters, no minus sign.
// Control keys (Enter, Tab, Escape) still end the edit.
void filterConcentrationKey(int& key);

}  // namespace kv
