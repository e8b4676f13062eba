/*
 * Supplies the page behaviour shared by sheets and wizards: moving between pages, transferring
 * control values and vertical scrolling. A plain wizard page names its neighbours by dialog id,
 * while a dialog page moves the sheet itself by position. Whether a dialog page is embedded must
 * be settled before onInitDialog, which hides its buttons accordingly.
 */
#include "plat/ui/wizard_page.h"

#include <QPalette>
#include <algorithm>

#include "plat/ui/message_box.h"
#include "plat/ui/text.h"

namespace plat::ui {

CWizardPage::CWizardPage(int dialogId, std::optional<plat::TextId> caption)
    : PropertyPage(dialogId) {
  if (caption) setCaption(qtext(*caption));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(240, 240, 240));
  setPalette(pal);
  // Without this the widget would not paint the palette's background itself.
  setAutoFillBackground(true);
}

QRect CWizardPage::GetItemRect(ControlId controlId) const {
  QWidget* w = control(controlId);
  if (!w) return QRect(0, 0, 0, 0);
  return QRect(w->mapTo(const_cast<CWizardPage*>(this), QPoint(0, 0)), w->size());
}

bool CWizardPage::onInitDialog() {
  PropertyPage::onInitDialog();
  pageHeight_ = std::max(height(), sizeHint().height());
  scrollPos_ = 0;
  return true;
}

bool CWizardPage::onSetActive() {
  if (sheet() && sheet()->isWizardMode()) sheet()->setWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
  return PropertyPage::onSetActive();
}

// Pages need consecutive ids: from 130, Back names 129 and Next 131.
int CWizardPage::onWizardBack() { return dialogId() - 1; }

int CWizardPage::onWizardNext() {
  updateData(true);
  return dialogId() + 1;
}

void CWizardPage::onDestroyWindow() { updateData(true); }

// Returns a signed distance, cut so that the position stays within 0..range. With range 400 a line
// is 10 and a page 100; a line down from 395 gives only 5.
int CWizardPage::scrollStep(int code, int pos, int range, int thumbPos) {
  const int line = range / 40;
  const int page = range / 4;
  switch (code) {
    case 0:
      return pos <= 0 ? 0 : -std::min(line, pos);
    case 2:
      return pos <= 0 ? 0 : -std::min(page, pos);
    case 1:
      return pos >= range ? 0 : std::min(line, range - pos);
    case 3:
      return pos >= range ? 0 : std::min(page, range - pos);
    case 4:
      return thumbPos - pos;
    default:
      return 0;
  }
}

// A page 600 high with 400 visible has range 200, so a line down moves 5. The contents shift by
// the opposite sign: scrolling down moves them up. With no visible height set the range is 0 and
// nothing moves.
void CWizardPage::onVScroll(int code, int thumbPos) {
  const int visible = visibleHeight_ >= 0 ? visibleHeight_ : pageHeight_;
  const int range = std::max(0, pageHeight_ - visible);
  const int step = scrollStep(code, scrollPos_, range, std::clamp(thumbPos, 0, range));
  if (!step) return;
  scrollPos_ += step;
  scroll(0, -step);
}

CWizardDlgPage::CWizardDlgPage(int dialogId) : CWizardPage(dialogId) {}

bool CWizardDlgPage::CanCommit() { return true; }

bool CWizardDlgPage::onInitDialog() {
  CWizardPage::onInitDialog();
  if (!standAlone_) {
    showControl(idOk, false);
    showControl(idCancel, false);
  }
  return true;
}

bool CWizardDlgPage::onApply() {
  // A page whose fields do not convert keeps the sheet open as well.
  if (!CanCommit() || !updateData(true)) return false;
  onOK();
  return true;
}

// Without an explicit position the page uses its place in the sheet.
static int positionOf(const CWizardDlgPage& p, int explicitIndex) {
  // An index set through SetPageIndex wins; -1 asks the sheet, and without a sheet stays -1.
  return explicitIndex >= 0 || !p.sheet() ? explicitIndex : p.sheet()->pageIndex(&p);
}

int CWizardDlgPage::onWizardBack() {
  if (sheet()) sheet()->setActivePage(positionOf(*this, pageIndex_) - 1);
  return 1;  // names no page: the sheet does not move again by itself
}

int CWizardDlgPage::onWizardNext() {
  if (sheet()) sheet()->setActivePage(positionOf(*this, pageIndex_) + 1);
  return 1;
}

// A page whose fields do not convert stays open; Cancel closes without reading the controls.
void CWizardDlgPage::onOK() {
  if (updateData(true)) endAlone(IDOK);
}

void CWizardDlgPage::onCancel() { endAlone(IDCANCEL); }

CMyPropertySheet::CMyPropertySheet(plat::TextId caption, QWidget* parent, int firstPage)
    : PropertySheet(qtext(caption), parent, firstPage) {}

}  // namespace plat::ui
