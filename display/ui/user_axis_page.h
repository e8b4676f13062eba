#pragma once
// CUserAxisPage: the axis mode of a chromatogram picture and its X and Y ranges (page 169).
// The chromatogram display runs it alone (the ranges shown now, or the user's default ranges
// kept in the settings); a report picture's properties sheet embeds it.
#include "plat/ui/property_sheet.h"

namespace kv {

class CUserAxisPage : public plat::ui::PropertyPage {
 public:
  enum class Control { YMax = 1051, YMin = 1052, XMax = 1053, XMin = 1054, Mode = 2273 };
  // Whole chromatogram, fit to the second-highest peak, the ranges typed in.
  enum AxisMode { kFullView = 0, kSecondPeak = 1, kUserRanges = 2 };

  // With the lock set the mode cannot be changed.
  explicit CUserAxisPage(bool lock, QWidget* parent = nullptr);

  // Kept rounded: X to 2 decimals, Y to 3.
  void SetRanges(float xMin, float xMax, float yMin, float yMax);
  // The page edits the default ranges of the settings ("XMinValue" ... "YMaxValue").
  void SetDefaultsMode(bool on) { m_bDefaults = on; }
  // Before the page goes into a sheet: the sheet's buttons serve it.
  void SetEmbedded() { m_bStandAlone = false; }
  void SetAxisMode(int mode) { m_nMode = mode; }
  int GetAxisMode() const { return m_nMode; }

  // Read after IDOK (rounded in mode 2).
  float m_fXMax = 0, m_fXMin = 0, m_fYMax = 0, m_fYMin = 0;

  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;
  bool onApply() override;
  void onOK() override;

 private:
  void enableRanges();
  // Takes, checks and rounds the ranges in mode 2 (and stores them in defaults mode); false
  // keeps the page open.
  bool commit();
  void loadDefaults();
  bool saveDefaults() const;

  bool m_bLock;
  int m_nMode = kUserRanges;
  bool m_bDefaults = false;
  bool m_bStandAlone = true;
};

}  // namespace kv
