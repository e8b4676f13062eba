#pragma once
// The property dialogs of report data objects: the sample information of an information block
// (268) and the axes sheet of a chromatogram picture. The caller sets the data, runs the dialog and
// reads the data back after IDOK.
#include "plat/ui/dialog.h"
#include "report/draw_obj.h"
#include "results/report_data.h"

class QLineEdit;
class QDateTimeEdit;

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

// The properties sheet of a chromatogram picture (caption 62052): page 169 with the picture's
// ranges and the mode free. True after OK, with the chosen mode and (rounded) ranges.
bool editPictureAxes(QWidget* parent, AxisChoice& axes);

}  // namespace kv
