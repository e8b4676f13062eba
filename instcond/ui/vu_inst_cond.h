#pragma once
// CVuInstCond (dialog 229): the "仪器条件" tab of a chromatogram's result panel. It shows the
// instrument conditions stored with the chromatogram, read-only, and offers to make them the
// conditions of the current project or of a chosen one, or to save them into the condition
// library under a name.
#include <QWidget>

#include "data/records.h"
#include "plat/ui/form.h"
#include "plat/ui/form_description.h"

class CVuInstCond : public QWidget, public plat::ui::Form {
 public:
  static constexpr int kDialogId = 229;
  enum class Control {
    SeparationMode = 1320,
    Flow = 1096,
    FlowLabel = 1063,
    FlowUnit = 1153,
    OvenTemp = 1102,
    OvenUnit = 1322,
    DetectorMode = 1321,
    Wavelength = 1325,
    ResponseTime = 1326,
    ColumnModel = 1323,
    ColumnSpec = 1327,
    SetCurrent = 1329,
    SetChosen = 1330,
    Save = 1331,
    ColumnGroup = -80,
  };

  explicit CVuInstCond(QWidget* parent = nullptr);

  // The chromatogram's conditions: a copy is kept and the texts are rewritten.
  void SetInstCond(const kv::InstCondRecord& c);
  const kv::InstCondRecord& instCond() const { return record_; }
  void UpdateSummary();

  void OnSetCurrent();
  void OnSetChosen();
  // "保存仪器条件": a name, then the library stores the conditions under it.
  void OnSave();

 private:
  plat::ui::FormDescription describe();

  kv::InstCondRecord record_;
};
