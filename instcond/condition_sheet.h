#pragma once
// The page models of one instrument-condition sheet and the mapping between them and an
// InstCondRecord, both ways: the condition sheet of the library and the project wizard use the
// same mapping. The condition and detector pages are always there; the extraction-pump page and
// the two CMC pages only when their modules are installed, and only they fill their fields.
#include <optional>

#include "data/records.h"
#include "instcond/cmc_oven_model.h"
#include "instcond/condition_page.h"
#include "instcond/detector_model.h"
#include "instcond/pump_program_model.h"

namespace kv {

class ConditionSheetModel {
 public:
  ConditionPageModel condition;
  DetectorModel detector;
  std::optional<ExtractPumpModel> extract;
  std::optional<CmcModel> cmc;
  std::optional<CmcOvenModel> cmcOven;

  // The installed pump hardware (0 pump A, 1 pump B, 2 pumps A and B, 3 quaternary unit).
  void setPumpConfig(int config) { condition.pump.pumpConfig = config; }
  void addExtractPumpPage();
  void addCmcPages();

  // Record to pages. The gradient table, the detector program and the extraction and CMC
  // programs are emptied first, so a condition chosen after another replaces it. The
  // extraction page also shows the main pumps' limits (not written back). The condition's
  // choice of a stored condition and the detector's blank reference are left alone.
  void loadPages(const InstCondRecord& r);
  // Pages to a fresh record: texts cut to their fields at a character boundary, the pages'
  // values, the steps in table order. Fields of pages not added stay zero. A condition loaded
  // for editing keeps the two values no page edits (derivatisation temperature, micro-pump
  // flow); a new one has them zero.
  InstCondRecord buildRecord() const;

 private:
  struct Carried {
    float derivTemp = 0;
    float microPumpFlow = 0;
  };
  std::optional<Carried> carried_;
};

}  // namespace kv
