#pragma once
// Dialog 263: the serial port, the instrument type and the detector's sampling speeds of the
// station, whether all channels start together and whether to reconnect even when nothing
// changed. Confirming writes the values to the settings; the main frame applies them.
#include <functional>
#include <string>
#include <vector>

#include "instrument/comm_settings.h"
#include "plat/ui/dialog.h"

class CCommSetDlg : public plat::ui::Dialog {
 public:
  enum class Control {
    Port = 1049,
    Type = 1051,
    Speed1 = 1078,
    Speed2 = 1079,
    Speed3 = 1080,
    Speed1Label = 1063,
    Speed2Label = 1154,
    Speed2Unit = 1156,
    Speed3Label = 1157,
    Speed3Unit = 1158,
    StartTogether = 1095,
    Reconnect = 1094,
  };

  // Station index 0 or 1; the rows of channel 2 and detector 3 are shown only when asked.
  CCommSetDlg(int stationIndex, bool showChannel2, bool showDetector3, QWidget* parent = nullptr);

  // 0 is the no-port entry.
  void SetPort(int port);
  int GetPort() const { return m_nPort; }
  // A device path or "sim" kept in the settings ("CommDevice"); it wins over the port number.
  void SetDevice(std::string device) { m_strDevice = std::move(device); }
  const std::string& GetDevice() const { return m_strDevice; }
  void SetInstType(int type) { m_nInstType = type; }
  int GetInstType() const { return m_nInstType; }
  void SetSampleRates(int channel1, int channel2, int detector3);
  // 0, 1 or 2; any other index gives detector 3's.
  int GetSampleRate(int index) const;
  void SetStartTogether(bool on) { m_bStartTogether = on; }
  bool GetStartTogether() const { return m_bStartTogether; }
  bool GetReconnect() const { return m_bReconnect; }
  // The values reached the settings when the dialog was confirmed.
  bool written() const { return m_bWritten; }
  // The speeds offered (after the dialog opened).
  const std::vector<int>& offeredRates() const { return m_rates; }

  // The serial devices present (paths); the platform's list unless a test replaces it.
  static std::function<std::vector<std::string>()>& serialDevices();

 protected:
  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;
  void onOK() override;

 private:
  void fillPorts();
  void fillTypes();
  void fillRates();
  void onTypePicked(int index);

  int m_nStationIndex;
  bool m_bShowChannel2, m_bShowDetector3;
  int m_nPort = 1;
  bool m_bNoPort = false;
  std::string m_strDevice;
  int m_nInstType = inst::kOwnInstrumentType;
  int m_nSampleRates[3] = {50, 50, 50};
  bool m_bStartTogether = false;
  bool m_bReconnect = false;
  bool m_bWritten = false;
  int m_checkStart = 0, m_checkReconnect = 0;
  std::vector<inst::PortEntry> m_ports;
  std::vector<inst::InstrumentType> m_types;
  std::vector<int> m_rates;
};
