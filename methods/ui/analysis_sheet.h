#pragma once
// The sheet in which a library method is made or edited: the four method pages over one
// MethodModel. The manual-event page belongs to the sheet while "使用手动事件" is set.
#include <QString>

#include "methods/method_model.h"
#include "methods/ui/component_page.h"
#include "methods/ui/event_page.h"
#include "methods/ui/integration_page.h"
#include "methods/ui/quant_page.h"
#include "plat/ui/wizard_page.h"

class CAnalysisSheet : public plat::ui::CMyPropertySheet {
 public:
  // With `checkName` the name check runs when the sheet is confirmed (a new method).
  CAnalysisSheet(const QString& caption, bool checkName, QWidget* parent = nullptr,
                 int firstPage = 0);
  ~CAnalysisSheet() override;

  void LoadMethod(kv::AnalysisParam method);
  // The method of the page members (call after the sheet closed, or any time to read it).
  const kv::AnalysisParam& GatherMethod();
  const kv::AnalysisParam& method() const { return method_; }

  CAnalysisPage1& page1() { return page1_; }
  CAnalysisPage2& page2() { return page2_; }
  CAnalysisPage3& page3() { return page3_; }
  CAnalysisPage4& page4() { return page4_; }
  kv::MethodModel& model() { return model_; }
  void setSamplingPeriod(int ms) { samplingPeriod_ = ms; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void showEventPage(bool on);

  kv::AnalysisParam method_;
  kv::MethodModel model_;
  CAnalysisPage1 page1_{model_};
  CAnalysisPage2 page2_{model_};
  CAnalysisPage3 page3_{model_};
  CAnalysisPage4 page4_{model_};
  int samplingPeriod_ = 50;
};
