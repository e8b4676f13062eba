#pragma once
// The property dialogs of report data objects: the sample information of an information block
// (268) and the axes of a chromatogram picture. The caller sets the data, runs the dialog and
// reads the data back after IDOK.
#include "plat/ui/dialog.h"
#include "report/draw_obj.h"
#include "results/report_data.h"

class QLineEdit;
class QDateTimeEdit;
class QRadioButton;

namespace kv {

class CSampleInfoDlg : public plat::ui::Dialog {
 public:
  explicit CSampleInfoDlg(QWidget* parent = nullptr);
  void SetRecord(const SampleInfoRecord& record) { record_ = record; }
  const SampleInfoRecord& GetRecord() const { return record_; }

  enum class Control {
    Name = 1000,
    Experimenter = 1001,
    Batch = 1002,
    Laboratory = 1004,
    Submitter = 1005,
    Time = 116
  };
  QLineEdit* edit(Control c) const;
  QDateTimeEdit* timeEdit() const { return time_; }

 protected:
  bool onInitDialog() override;
  void onOK() override;

 private:
  SampleInfoRecord record_;
  QLineEdit* edits_[5] = {};
  QDateTimeEdit* time_ = nullptr;
};

// Whole chromatogram, fit to the second-highest peak, or the ranges typed in.
class CPictureAxesDlg : public plat::ui::Dialog {
 public:
  explicit CPictureAxesDlg(QWidget* parent = nullptr);
  void SetAxes(const AxisChoice& axes) { axes_ = axes; }
  const AxisChoice& GetAxes() const { return axes_; }
  QRadioButton* mode(int m) const { return modes_[m]; }
  QLineEdit* range(int i) const { return ranges_[i]; }

 protected:
  bool onInitDialog() override;
  void onOK() override;

 private:
  AxisChoice axes_;
  QRadioButton* modes_[3] = {};
  QLineEdit* ranges_[4] = {};
};

}  // namespace kv
