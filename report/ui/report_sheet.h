#pragma once
// The report settings sheet: contents, header, footer and user text (220), chromatogram
// options and fonts (221), table columns (401). Pages read the settings when first shown and
// write their own values when the sheet is confirmed; pages never shown write nothing.
#include <QString>

#include "plat/ui/wizard_page.h"
#include "report/report_settings.h"

namespace kv {

class CReportPage1 : public plat::ui::PropertyPage {
 public:
  // Blocks runs over nine boxes (bits 0..8 of the content mask).
  enum class Control {
    Blocks = 1058,
    ShowUserText = 1067,
    CalibrationCurve = 1070,
    UserTextAtTop = 1052,
    UserTextAtEnd = 1053,
    ShowHead = 1361,
    ShowFoot = 1362,
    EditUserText = 1045,
    EditHead = 1043,
    EditTail = 1044,
    ContentsGroup = 1156,
    UserTextGroup = 1153,
    PageGroup = 1154,
  };
  CReportPage1();
  void LoadSettings() { s.loadContents(); }
  bool SaveSettings() const { return s.saveContents(); }
  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;
  bool onApply() override;
  void editHead();
  void editTail();
  void editUserText();
  ReportSettings s;

 private:
  int udShow_ = 0;
};

class CReportPage2 : public plat::ui::PropertyPage {
 public:
  // Pictures runs over seven boxes, Notes over six.
  enum class Control {
    Pictures = 1058,
    English = 1063,
    Notes = 1052,
    Font = 1365,
    HeadFont = 1366,
    BodySize = 1368,
    HeadSize = 1370,
    // Unnumbered in the template.
    PictureGroup = -2,
    NoteGroup = -3,
    FontGroup = -4,
  };
  CReportPage2();
  void LoadSettings() { s.loadPicture(); }
  bool SaveSettings() const { return s.savePicture(); }
  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;
  bool onApply() override;
  ReportSettings s;

 private:
  int bodySizeValue_ = 0, headSizeValue_ = 0;
};

class CReportPage3 : public plat::ui::PropertyPage {
 public:
  // Runs of boxes, one per bit: eight results columns, six performance columns, two others.
  enum class Control {
    Results = 1058,
    Performance = 1066,
    Info = 1072,
    // Unnumbered in the template.
    ResultsGroup = -2,
    PerformanceGroup = -3,
    InfoGroup = -4,
  };
  CReportPage3();
  void LoadSettings() { s.loadColumns(); }
  bool SaveSettings() const { return s.saveColumns(); }
  plat::ui::FormDescription describe() override;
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
