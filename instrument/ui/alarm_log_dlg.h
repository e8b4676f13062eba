#pragma once
// CAlarmLogDlg: a log of time-stamped alarm and event lines as a numbered list, and its clear
// command behind the administrator password. The cleaning-log viewer derives from it and
// chooses its own rows and header.
#include "instrument/alarm_log_model.h"
#include "plat/ui/dialog.h"

class QTreeWidget;

class CAlarmLogDlg : public plat::ui::Dialog {
 public:
  enum class Control { List = 1001, Clear = 1050 };
  // `dialog`: the texts' number of the derived viewer; an empty path means the alarm log.
  explicit CAlarmLogDlg(int dialog = 0, std::string path = {}, QWidget* parent = nullptr);

  inst::AlarmLogModel& model() { return model_; }
  const inst::AlarmLogModel& model() const { return model_; }
  // Reads the file anew and shows its rows.
  void reload();

 protected:
  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;
  // The list of the log's rows, as derived viewers lay it out too.
  static plat::ui::ControlRow listRow();
  // The rows shown; derived viewers filter.
  virtual std::vector<inst::AlarmLogRow> rows() const { return model_.FillList(); }

 private:
  void clearLog();

  int dialog_;
  inst::AlarmLogModel model_;
};
