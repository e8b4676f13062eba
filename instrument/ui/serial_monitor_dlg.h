#pragma once
// The serial test: CSerialTestSetDlg asks whether to run it; CSerialMonitorDlg shows the raw
// bytes of the line as hex (inst::SerialMonitor) while the link runs in raw mode, with
// stop/receive, clear and export.
#include "instrument/serial_monitor.h"
#include "plat/ui/dialog.h"

class CSerialTestSetDlg : public plat::ui::Dialog {
 public:
  enum class Control { Enable = 1058 };
  explicit CSerialTestSetDlg(QWidget* parent = nullptr);
  bool GetEnable() const { return enable_ != 0; }

 protected:
  plat::ui::FormDescription describe() override;

 private:
  int enable_ = 0;
};

class CSerialMonitorDlg : public plat::ui::Dialog {
 public:
  enum class Control { Text = 1003, Receive = 1043, Clear = 1050, Export = 1370 };
  // The monitor receives the chunks (the main frame hands them on); the dialog shows its text.
  CSerialMonitorDlg(inst::SerialMonitor& monitor, QWidget* parent = nullptr);

  // Shows what the monitor holds now (also done on its own every 100 ms).
  void refresh();

 protected:
  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;

 private:
  void toggleReceiving();
  void clearText();
  void exportText();

  inst::SerialMonitor& monitor_;
};
