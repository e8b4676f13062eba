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
  QDateTimeEdit* timeEdit() const;

 protected:
  plat::ui::FormDescription describe() override;

 private:
  SampleInfoRecord record_;
};

// Whole chromatogram, fit to the second-highest peak, or the ranges typed in.
class CPictureAxesDlg : public plat::ui::Dialog {
 public:
  // The program's own numbers (the dialog has no template).
  enum class Control {
    FullView = 1000,
    SecondPeak = 1001,
    UserRanges = 1002,
    XMin = 1003,
    XMax = 1004,
    YMin = 1005,
    YMax = 1006
  };
  explicit CPictureAxesDlg(QWidget* parent = nullptr);
  void SetAxes(const AxisChoice& axes) { axes_ = axes; }
  const AxisChoice& GetAxes() const { return axes_; }
  // The mode buttons and range edits in the order of AxisChoice.
  QRadioButton* mode(int m) const;
  QLineEdit* range(int i) const;

 protected:
  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;
  void onOK() override;

 private:
  void enableRanges();
  AxisChoice axes_;
};

}  // namespace kv
