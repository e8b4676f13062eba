#pragma once
// The report settings sheet: contents, header, footer and user text (220), chromatogram
// options and fonts (221), table columns (401). Pages read the settings when first shown and
// write their own values when the sheet is confirmed; pages never shown write nothing.
#include <QString>

#include "plat/ui/wizard_page.h"
#include "report/report_settings.h"

class QCheckBox;
class QComboBox;
class QRadioButton;
class QSpinBox;

namespace kv {

class CReportPage1 : public plat::ui::PropertyPage {
 public:
  CReportPage1();
  void LoadSettings() { s.loadContents(); }
  bool SaveSettings() const { return s.saveContents(); }
  bool onInitDialog() override;
  bool onApply() override;
  void editHead();
  void editTail();
  void editUserText();
  ReportSettings s;

 private:
  QRadioButton* top_ = nullptr;
  QRadioButton* end_ = nullptr;
};

class CReportPage2 : public plat::ui::PropertyPage {
 public:
  CReportPage2();
  void LoadSettings() { s.loadPicture(); }
  bool SaveSettings() const { return s.savePicture(); }
  bool onInitDialog() override;
  bool onApply() override;
  ReportSettings s;

 private:
  QComboBox* font_ = nullptr;
  QComboBox* headFont_ = nullptr;
  QSpinBox* bodySize_ = nullptr;
  QSpinBox* headSize_ = nullptr;
};

class CReportPage3 : public plat::ui::PropertyPage {
 public:
  CReportPage3();
  void LoadSettings() { s.loadColumns(); }
  bool SaveSettings() const { return s.saveColumns(); }
  bool onInitDialog() override;
  bool onApply() override;
  ReportSettings s;
};

class CReportSheet : public plat::ui::CMyPropertySheet {
 public:
  CReportSheet(const QString& caption, QWidget* parent = nullptr, int firstPage = 0);
  CReportSheet(std::uint32_t captionId, QWidget* parent = nullptr, int firstPage = 0);
  CReportPage1& page1() { return page1_; }
  CReportPage2& page2() { return page2_; }
  CReportPage3& page3() { return page3_; }

 private:
  void AddPages();
  CReportPage1 page1_;
  CReportPage2 page2_;
  CReportPage3 page3_;
};

}  // namespace kv
