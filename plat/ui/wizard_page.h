#pragma once
// The page and sheet bases of every property sheet and wizard of the program.
#include <QRect>

#include "plat/ui/property_sheet.h"
#include <optional>
#include "plat/core/text_id.h"

namespace plat::ui {

// A page that knows its dialog id, so a wizard of such pages steps through consecutive ids;
// it commits its controls when the sheet closes, paints a light grey background and can
// scroll vertically.
class CWizardPage : public PropertyPage {
 public:
  explicit CWizardPage(int dialogId = 0, std::optional<plat::TextId> caption = std::nullopt);

  void EnableOkCheck() { okCheck_ = true; }
  bool okCheckEnabled() const { return okCheck_; }
  // A child control's rectangle in page coordinates; empty when the page has no such control.
  QRect GetItemRect(ControlId controlId) const;

  bool onInitDialog() override;
  bool onSetActive() override;
  int onWizardBack() override;
  int onWizardNext() override;
  void onDestroyWindow() override;

  // Vertical scrolling in pixels (codes: 0 line up, 1 line down, 2 page up, 3 page down,
  // 4 thumb released). The visible height defaults to the page height (no scrolling).
  void setVisibleHeight(int h) { visibleHeight_ = h; }
  int scrollPosition() const { return scrollPos_; }
  int fullHeight() const { return pageHeight_; }
  void onVScroll(int code, int thumbPos = 0);
  // The step the scroll code moves from `pos` in a range of `range` pixels.
  static int scrollStep(int code, int pos, int range, int thumbPos);

 private:
  bool okCheck_ = false;
  int visibleHeight_ = -1;
  int pageHeight_ = 0;
  int scrollPos_ = 0;
};

// A page that can also run alone as a modal dialog, and that can veto the sheet's OK.
class CWizardDlgPage : public CWizardPage {
 public:
  explicit CWizardDlgPage(int dialogId);

  // Before a sheet adds the page: it runs inside a sheet, its own OK and Cancel hidden.
  void SetEmbedded() { standAlone_ = false; }
  bool isStandAlone() const { return standAlone_; }
  void SetPageIndex(int index) { pageIndex_ = index; }
  int pageIndexInSheet() const { return pageIndex_; }

  // Derived pages validate here before a sheet accepts.
  virtual bool CanCommit();

  bool onInitDialog() override;
  bool onApply() override;
  int onWizardBack() override;
  int onWizardNext() override;
  void onOK() override;
  void onCancel() override;
  // Runs stand-alone: caption "设置" + the page caption, 40 px taller, OK and Cancel below.
  int doModal(QWidget* parent = nullptr) { return runAlone(parent); }

  // Control ids of the page template's own OK and Cancel, hidden when embedded.
  static constexpr StandardControl idOk = StandardControl::Ok, idCancel = StandardControl::Cancel;

 private:
  bool standAlone_ = true;
  int pageIndex_ = -1;
};

// The sheet base: never an Apply button.
class CMyPropertySheet : public PropertySheet {
 public:
  explicit CMyPropertySheet(const QString& caption, QWidget* parent = nullptr, int firstPage = 0)
      : PropertySheet(caption, parent, firstPage) {}
  explicit CMyPropertySheet(plat::TextId caption, QWidget* parent = nullptr, int firstPage = 0);
};

}  // namespace plat::ui
