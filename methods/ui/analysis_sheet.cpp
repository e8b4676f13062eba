#include "methods/ui/analysis_sheet.h"

#include <QKeyEvent>

using namespace plat::ui;

CAnalysisSheet::CAnalysisSheet(const QString& caption, bool checkName, QWidget* parent,
                               int firstPage)
    : CMyPropertySheet(caption, parent, firstPage) {
  page1_.SetQuantPage(&page2_);
  page2_.SetComponentPage(&page3_);
  addPage(&page1_);
  addPage(&page2_);
  addPage(&page3_);
  if (checkName) page1_.EnableOkCheck();
  messages().on<Msg::SHOWSHEETPAGE>([this](bool on) {
    showEventPage(on);
    return 1;
  });
}

// The pages are members: they leave the sheet before they are destroyed.
CAnalysisSheet::~CAnalysisSheet() {
  for (PropertyPage* p : {static_cast<PropertyPage*>(&page4_), static_cast<PropertyPage*>(&page3_),
                          static_cast<PropertyPage*>(&page2_), static_cast<PropertyPage*>(&page1_)})
    if (pageIndex(p) >= 0) removePage(p);
}

void CAnalysisSheet::showEventPage(bool on) {
  const bool present = pageIndex(&page4_) >= 0;
  if (on && !present)
    addPage(&page4_);
  else if (!on && present) {
    // Its rows stay in the method although the page goes.
    page4_.SaveControls();
    removePage(&page4_);
  }
}

void CAnalysisSheet::LoadMethod(kv::AnalysisParam method) {
  model_.setSamplingPeriod(samplingPeriod_);
  const std::uint8_t window = model_.components.defTimeWindow;
  model_.LoadMethod(method);
  // A stored window of 0 keeps the page's own.
  if (method.DefTimeWindow == 0) model_.components.defTimeWindow = window;
  page1_.UpdateControls();
  page2_.UpdateControls();
  page3_.UpdateControls();
  page4_.UpdateControls();
  if (model_.integration.useHandEvents) showEventPage(true);
}

const kv::AnalysisParam& CAnalysisSheet::GatherMethod() {
  method_ = model_.GatherMethod();
  return method_;
}

void CAnalysisSheet::keyPressEvent(QKeyEvent* e) {
  // Enter never confirms or closes the sheet.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    e->accept();
    return;
  }
  CMyPropertySheet::keyPressEvent(e);
}
