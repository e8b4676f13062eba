#pragma once
// The main frame's settings: every value it reads from the settings store at construction,
// with its type and the value that holds when it is missing. Widget-free.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "plat/core/gbk.h"

// One channel's data function (enabled, type, four coefficients, unit).
struct ChannelFunctionSetting {
  int enabled = 0;
  int type = 1;
  std::array<float, 4> coef{1.0f, 0.0f, 0.0f, 0.0f};
  plat::gbk unit = "mV";
};

struct MainFrameSettings {
  // "Software\Kv7400\settings"
  int m_nCommPort = 1;                            // "COMM"
  int m_nLinkType = 32;                           // "Type": link type handed to the serial link
  std::array<int, 3> m_nSampleRates{50, 50, 50};  // "Sample1", "Sample2"; the third is never read
  int m_bDetStart = 0;                            // "DetStart"
  int m_bAutoPeak = 0;                            // "AutoPeak"
  std::array<int, 3> m_nFileNameStyles{0, 0,
                                       0};  // "FileNameStyle", "FileNameStyle2", "FileNameStyle3"
  std::array<plat::gbk, 3>
      m_strUserDefines;               // "UserDefine", "UserDefine2", "UserDefine3" (32 bytes)
  plat::gbk m_strARDir, m_strPDFDir;  // "ARDir", "PDFDir" (128 bytes)
  int m_bAutoARTxt = 0;               // "AutoARTxt"
  int m_nReportShow = 1551;           // "ReportShow"
  plat::gbk m_strReportHead, m_strReportTail, m_strReportUserDefine;  // 256 bytes each
  plat::gbk m_strReportFont, m_strReportPageHeadFont;                 // "宋体", "黑体" (GBK)
  int m_nReportFontSize = 0x180F;
  int m_nReportPictureShow = 1;
  int m_nReportNote = 1;
  int m_nReportUDShow = 0;
  int m_nReportARShow = 255;
  int m_nReportPFShow = 63;
  int m_nReportInfoShow = 0;
  int m_nCommMode = 0;  // "CommMode": 0 serial link; otherwise the port stays closed
  int m_bRCFilter = 0, m_nRCPlan = 1, m_nRCTime = 1000;
  std::array<std::uint8_t, 16> m_byDetConfig{};  // bytes 6 and 7 = "DetChoice1", "DetChoice2"
  int m_nJYAdvanceMask = 1;
  int m_bAtteUsed = 0, m_nAtteFactor = 0;
  int m_bShowVuCurve = 0, m_nVuCurveMask = 0, m_bShowPumpVolt = 0;
  int m_bInstallCQPump = 0, m_bInstallCMCPump = 0;
  int m_bUseSamplerNameAsFileName = 0;      // "UseAS5520SNAsFN"
  int m_nSamplerFileNameChoice = 1;         // "AS5520FNChoise"
  std::vector<plat::gbk> m_lstModuleNames;  // from the string table (GBK)

  // "Software\Kv7400\Temperature" and "…\Pressure"
  std::map<int, plat::gbk> m_mapTempZoneName;
  int m_nEPC = 0;
  std::map<int, int> m_mapPressureChannel;
  // "Software\Kv7400\Function"
  std::array<ChannelFunctionSetting, 2> m_chlFunc;

  // The station's current values, chosen by selectStation.
  int m_nStation = 1;
  int m_nSampleRate = 50;
  int m_nFileNameStyle = 0;
  plat::gbk m_strUserDefine;

  MainFrameSettings();
  // Reads every value in the frame's order; keys that cannot be opened keep the defaults.
  void LoadSettings();
  void LoadReportSettings();
  void LoadCurveSettings();
  // Takes the station's rate, file-name style and user-defined name (empty = the station number).
  void selectStation(int station);

  // The report font sizes: bits 8..15 page header, bits 0..7 body.
  int reportHeadFontSize() const { return (m_nReportFontSize >> 8) & 0xFF; }
  int reportBodyFontSize() const { return m_nReportFontSize & 0xFF; }
};
