#pragma once
// The option dialogs of the main frame: how an injection is run (348), how its chromatogram
// file is named (219) and which of the instrument's data curves are drawn (358). Each reads its
// values from the settings when it opens and writes them there itself on OK; Cancel writes
// nothing.
#include <array>
#include <cstdint>

#include "plat/core/gbk.h"
#include "plat/ui/dialog.h"

// Dialog 348: the eight bits of "JYAdvanceMask". Zeroing at the start is always on.
class CInjectAdvDlg : public plat::ui::Dialog {
 public:
  // Check box 1058 + i stands for bit i.
  static constexpr int kFirstBox = 1058, kBoxes = 8, kAutoZeroBox = 1063;

  explicit CInjectAdvDlg(QWidget* parent = nullptr);
  void SetMask(int mask) { m_nMask = mask; }
  int GetMask() const { return m_nMask; }

 protected:
  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;
  void onOK() override;

 private:
  int m_nMask = 1;
};

// Dialog 219: the file-name style and user text of each of the three channels; one channel is
// edited, all three are written.
class CFileNameStyleDlg : public plat::ui::Dialog {
 public:
  // Radio 1052 + style; the user text serves styles 2 and 3.
  static constexpr int kFirstStyle = 1052, kStyles = 6, kUserText = 1061;
  static constexpr std::size_t kUserTextBytes = 24;

  explicit CFileNameStyleDlg(QWidget* parent = nullptr);
  // 1-based.
  void SetChannel(int channel) { m_nChannel = channel; }
  int GetChannel() const { return m_nChannel; }
  // By 0-based channel index, after IDOK.
  int GetStyle(int index) const;
  plat::gbk GetUserDefine(int index) const;

 protected:
  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;
  void onOK() override;

 private:
  void LoadSettings();
  void UpdateStyleControls();
  // The 0-based index of another channel among channels 1 and 2 that names its files by the
  // same user text (ASCII letters compared without case); -1 when none.
  int FindDuplicateUserDefine() const;
  bool SaveSettings() const;
  void focusUserText();

  plat::gbk m_strUserDefine;
  int m_nStyle = 0;
  int m_nChannel = 1;
  std::array<plat::gbk, 3> m_strUserDefines;
  std::array<int, 3> m_nStyles{};
};

// Dialog 358: the instrument's data curves, the pump voltage signal and the pump it adjusts.
class CLcCurveDlg : public plat::ui::Dialog {
 public:
  // Check box 1058 + i stands for bit i of the curve mask.
  static constexpr int kFirstCurve = 1058, kCurves = 5;
  enum class Control { ShowCurves = 1181, ShowPumpVolt = 1063, PumpA = 1052, PumpB = 1053 };

  // Reads the four values (0 where missing).
  explicit CLcCurveDlg(QWidget* parent = nullptr);

  int m_bShowCurves = 0;    // "ShowVuCurve"
  int m_nCurveMask = 0;     // "VuCurveMask"
  int m_nPumpAdjust = 0;    // "VuPumpAdjust": 0 pump A, 1 pump B
  int m_bShowPumpVolt = 0;  // "ShowPumpVolt"

 protected:
  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;
  void onOK() override;
};
