/*
 * Edits one analysis method and one instrument condition through pages bound to two shared models.
 * Loading runs from a record into the models and then refreshes the pages; building runs the other
 * way, taking the edits out of the pages that have been created and then gathering a record from
 * the models. A new project's record does not come from those models: its method and condition are
 * looked up in the libraries by the names chosen in the wizard, so one made on the way must be
 * saved to its library first.
 */
#include "wizard/ui/wizard_sheet.h"

#include <QKeyEvent>
#include <cstring>

#include "instcond/ui/inst_view.h"
#include "methods/ui/analysis_view.h"
#include "plat/ui/text.h"

using namespace plat::ui;

CWizardSheet::CWizardSheet(const QString& caption, Libraries libraries, QWidget* parent,
                           int firstPage, bool wizard, bool carryExtra)
    : CMyPropertySheet(caption, parent, firstPage), libraries_(libraries), carryExtra_(carryExtra) {
  addPages(wizard);
  // A method chosen with "..." on the first method page.
  messages().on<Msg::LOADMETHOD>([this](const kv::AnalysisParam* m) {
    // A null method changes nothing, though the message is still answered with 1.
    if (m) LoadAnalysisParam(*m);
    return 1;
  });
  messages().on<Msg::LOADINSTCOND>([this](const kv::InstCondRecord* c) {
    if (c) LoadInstCond(*c);
    return 1;
  });
  // The manual-event page stays in the sheet whatever the method's use of it.
  messages().on<Msg::SHOWSHEETPAGE>([](bool) { return 1; });
  messages().on<Msg::SHEETNOP>([] {});
}

// The pages are members: they leave the sheet before they are destroyed.
CWizardSheet::~CWizardSheet() {
  while (pageCount() > 0) removePage(pageCount() - 1);
}

void CWizardSheet::addPages(bool wizard) {
  extra_.clear();
  page1_.SetQuantPage(&page2_);
  page2_.SetComponentPage(&page3_);
  if (libraries_.methods) {
    page1_.setLibrary(&libraries_.methods->library());
    page2_.setCalibrations(libraries_.methods->calibrations());
  }
  if (wizard) {
    // The order fixes the sheet indices that the header's constants name: method choice 1,
    // condition choice 2, first method page 4, first condition page 8. Inserting or moving a page
    // here means changing those constants too.
    for (PropertyPage* p : std::initializer_list<PropertyPage*>{
             &addProject_, &chooseMethod_, &chooseCondition_, &finish_, &page1_, &page2_, &page3_,
             &page4_, &condition_, &detector_})
      addPage(p);
    page1_.EnableOkCheck();
    condition_.EnableOkCheck();
    setWizardMode(true);
  } else {
    addProject_.setPropertiesMode();
    page1_.EnableMethodChoice();
    // Without the step pages the first method page sits at index 1 and the condition page at 5, so
    // the wizard's index constants do not hold in this sheet.
    for (PropertyPage* p : std::initializer_list<PropertyPage*>{
             &addProject_, &page1_, &page2_, &page3_, &page4_, &condition_, &detector_})
      addPage(p);
  }
}

void CWizardSheet::SetDetectorConfig(const std::uint8_t config[16]) {
  std::memcpy(detectorConfig_, config, sizeof detectorConfig_);
}

void CWizardSheet::SetExistingProjects(std::vector<std::string> names) {
  addProject_.SetProjectList(std::move(names));
}

void CWizardSheet::SetPumpType(int config) { condition_.SetPumpConfig(config); }

void CWizardSheet::AddExtractPumpPage(bool installed) {
  // A second call must not get past this point: assigning a new page to extract_ would destroy the
  // one the sheet still shows.
  if (!installed || extractAdded_) return;
  extractAdded_ = true;
  // The model's part has to exist before the page is bound to it by reference.
  conditionModel_.addExtractPumpPage();
  extract_ = std::make_unique<CExtractPumpPage>(*conditionModel_.extract);
  extract_->SetEmbedded();
  // Read before addPage, the count equals the index the page is about to get: 10 in a wizard
  // without other optional pages, 7 in such a properties sheet.
  extract_->SetPageIndex(pageCount());
  addPage(extract_.get());
}

void CWizardSheet::AddCmcPages(bool installed) {
  if (!installed || cmcAdded_) return;
  cmcAdded_ = true;
  conditionModel_.addCmcPages();
  cmc_ = std::make_unique<CCmcPage>(*conditionModel_.cmc);
  cmcOven_ = std::make_unique<CCmcOvenPage>(*conditionModel_.cmcOven);
  cmc_->SetEmbedded();
  cmcOven_->SetEmbedded();
  cmc_->SetPageIndex(pageCount());
  addPage(cmc_.get());
  // Counted again after the first page went in, so the two pages get consecutive indices.
  cmcOven_->SetPageIndex(pageCount());
  addPage(cmcOven_.get());
}

void CWizardSheet::LoadRecord(const kv::AnalysisRecord& record, int samplingPeriodMs) {
  addProject_.LoadHead(record);
  // Set before the method is loaded, so that the page refresh in LoadAnalysisParam already works
  // with the new period.
  methodModel_.setSamplingPeriod(samplingPeriodMs);
  LoadAnalysisParam(record.Param);
  LoadInstCond(record.InstCond);
}

void CWizardSheet::LoadAnalysisParam(const kv::AnalysisParam& method) {
  // Remembered before LoadMethod runs, because the model's value may be replaced there. With 5 on
  // the page, a method storing 0 leaves 5.
  const std::uint8_t window = methodModel_.components.defTimeWindow;
  methodModel_.LoadMethod(method);
  // A stored window of 0 keeps the page's own.
  if (method.DefTimeWindow == 0) methodModel_.components.defTimeWindow = window;
  // An empty block does not replace the one held: when a method without such a block is chosen
  // later, the block loaded earlier still goes out with the built method.
  if (carryExtra_ && !method.Extra.empty()) extra_ = method.Extra;
  page1_.UpdateControls();
  page2_.UpdateControls();
  page3_.UpdateControls();
  page4_.UpdateControls();
}

void CWizardSheet::LoadInstCond(const kv::InstCondRecord& conditions) {
  conditionModel_.loadPages(conditions);
  condition_.UpdateControls(true);
  detector_.UpdateControls();
  // An optional page may be absent, or present but not yet created; its members are shown only
  // once it is created.
  if (extract_ && extract_->created()) extract_->showMembers();
  if (cmc_ && cmc_->created()) cmc_->showMembers();
  if (cmcOven_) cmcOven_->UpdateControls();
}

kv::AnalysisParam CWizardSheet::BuildAnalysisParam() {
  // A page never opened has no controls to read, so its part of the method stays as the model
  // holds it. Saving must come before GatherMethod, or the latest edits would be missing from the
  // result.
  if (page1_.created()) page1_.SaveControls();
  if (page2_.created()) page2_.SaveControls();
  if (page3_.created()) page3_.SaveControls();
  if (page4_.created()) page4_.SaveControls();
  kv::AnalysisParam m = methodModel_.GatherMethod();
  if (carryExtra_) m.Extra = extra_;
  return m;
}

kv::InstCondRecord CWizardSheet::BuildInstCond() {
  if (condition_.created()) condition_.SaveControls();
  if (detector_.created()) detector_.SaveControls();
  if (extract_ && extract_->created()) extract_->SaveControls();
  if (cmc_ && cmc_->created()) cmc_->SaveControls();
  if (cmcOven_ && cmcOven_->created()) cmcOven_->SaveControls();
  return conditionModel_.buildRecord();
}

std::vector<QString> CWizardSheet::methodNames() const {
  std::vector<QString> out;
  if (libraries_.methods)
    for (const plat::gbk& n : libraries_.methods->LoadMethodLibrary(false))
      out.push_back(fromGbk(n));
  return out;
}

std::vector<QString> CWizardSheet::conditionNames() const {
  std::vector<QString> out;
  if (libraries_.conditions)
    for (const plat::gbk& n : libraries_.conditions->LoadInstCondLibrary(false))
      out.push_back(fromGbk(n));
  return out;
}

void CWizardSheet::SaveNewMethod() {
  // Building comes before the library check, so the page edits reach the model even when there is
  // no library to store them in.
  const kv::AnalysisParam m = BuildAnalysisParam();
  if (libraries_.methods) libraries_.methods->AddMethod(&m);
}

void CWizardSheet::SaveNewInstCond() {
  const kv::InstCondRecord c = BuildInstCond();
  if (libraries_.conditions) libraries_.conditions->AddInstCond(&c);
}

// Only the chosen names count here, not what the method and condition pages currently show. With a
// null library the record keeps its default method or condition.
kv::AnalysisRecord CWizardSheet::newProjectRecord() {
  kv::AnalysisRecord r;
  addProject_.FillHead(r, true);
  if (libraries_.methods)
    libraries_.methods->FindMethod(toGbk(chooseMethod_.chosenName()), &r.Param);
  if (libraries_.conditions)
    libraries_.conditions->FindInstCond(toGbk(chooseCondition_.chosenName()), &r.InstCond);
  return r;
}

kv::StoreStatus CWizardSheet::StoreProject(kv::ProjectStore& store) {
  return store.StoreProjectRecord(newProjectRecord());
}

void CWizardSheet::keyPressEvent(QKeyEvent* e) {
  // Enter never finishes or closes the sheet.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    // Accepting the event ends it here; an ignored key event would travel on to the parent widget.
    e->accept();
    return;
  }
  CMyPropertySheet::keyPressEvent(e);
}
