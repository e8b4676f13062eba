/*
 * Keeps one model behind all pages of the sheet. Loading fills the model from the record and then
 * refreshes the pages; building runs the other way, each page writing its entries to the model
 * before the record is made from it. The optional pages exist only after their Add call, so their
 * pointers are tested at every use.
 */
#include "instcond/ui/inst_sheet.h"

#include <QPushButton>

CInstSheet::CInstSheet(const QString& caption, bool okCheck, QWidget* parent, int firstPage)
    : CMyPropertySheet(caption, parent, firstPage),
      condition_(std::make_unique<CVuInstPage>(model_.condition)),
      detector_(std::make_unique<CVuInstPage2>(model_.detector)) {
  addPage(condition_.get());
  addPage(detector_.get());
  if (okCheck) condition_->EnableOkCheck();
}

// The pages are children of the sheet's stack while it lives: deleting one takes it out.
CInstSheet::~CInstSheet() = default;

void CInstSheet::AddExtractPumpPage(bool add) {
  if (!add || extract_) return;
  // The model's part has to exist first, as the page is built on the dereferenced model_.extract.
  model_.addExtractPumpPage();
  extract_ = std::make_unique<CExtractPumpPage>(*model_.extract);
  extract_->SetEmbedded();
  addPage(extract_.get());
}

void CInstSheet::AddCmcPages(bool add) {
  if (!add || cmc_) return;
  model_.addCmcPages();
  cmc_ = std::make_unique<CCmcPage>(*model_.cmc);
  cmcOven_ = std::make_unique<CCmcOvenPage>(*model_.cmcOven);
  cmc_->SetEmbedded();
  cmcOven_->SetEmbedded();
  addPage(cmc_.get());
  addPage(cmcOven_.get());
}

void CInstSheet::LoadPages(const kv::InstCondRecord& r) {
  model_.loadPages(r);
  condition_->UpdateControls(true);
  detector_->UpdateControls();
  // A page not yet created has no controls to refresh.
  if (extract_ && extract_->created()) extract_->showMembers();
  if (cmc_ && cmc_->created()) cmc_->showMembers();
  if (cmcOven_) cmcOven_->UpdateControls();
}

kv::InstCondRecord CInstSheet::BuildRecord() {
  condition_->SaveControls();
  detector_->SaveControls();
  if (extract_) extract_->SaveControls();
  if (cmc_) cmc_->SaveControls();
  if (cmcOven_) cmcOven_->SaveControls();
  return model_.buildRecord();
}

void CInstSheet::setViewOnly(bool on) {
  if (QPushButton* ok = okButton()) ok->setEnabled(!on);
}
