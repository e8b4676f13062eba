#include "instcond/ui/panel_settings_dialogs.h"

#include "display/ui/draw_pic_view.h"
#include "instcond/ui/cmc_oven_page.h"
#include "instcond/ui/cmc_page.h"
#include "instcond/ui/column_oven_dlg.h"
#include "instcond/ui/extract_pump_page.h"
#include "instcond/ui/pump_set_dlg.h"
#include "instcond/ui/vu_inst_page2.h"
#include "instcond/texts.h"
#include "instrument/status_commands.h"
#include "instrument/ui/set_vu_main_view.h"
#include "plat/ui/message_box.h"
#include "plat/ui/text.h"

namespace {

// The conditions' detector modes.
constexpr int kSingleWavelength = 0, kTimeProgram = 1;

void warnIfNotSaved(bool saved) {
  if (!saved)
    plat::ui::msgBox(txt::instcond::conditionsNotSaved, plat::ui::MB_OK | plat::ui::MB_ICONWARNING);
}

// The summary pages the closed settings show again.
constexpr int kNoSummary = 0, kExtractPumpSummary = 1, kDetectorSummary = 3;

// A page's model filled from the project's conditions; false when there are none.
template <typename Model>
bool loadFromProject(const inst::StatusCommands& commands, Model& model) {
  const kv::InstCondRecord* current = commands.conditions();
  if (!current) return false;
  model.loadInstCond(*current);
  return true;
}

// The acquisition chart beside the panel; null when the panel has none (or another view).
kv::CDrawPicView* chartBeside(const CSetVuMainView& panel) {
  return dynamic_cast<kv::CDrawPicView*>(panel.chartView());
}

}  // namespace

void openDetectorSettings(QWidget* parent, inst::StatusModel& status, kv::CDrawPicView* chart) {
  inst::StatusCommands commands(status);
  kv::DetectorModel model;
  if (!loadFromProject(commands, model)) return;
  CVuInstPage2 page(model);
  page.SetStandalone();
  // The page sends its settings itself on OK; the project keeps them.
  if (page.runAlone(parent) != plat::ui::IDOK) return;
  warnIfNotSaved(commands.settingsClosed(
      [&](kv::InstCondRecord& c) {
        model.saveInstCond(c);
        return true;
      },
      kDetectorSummary));
  const kv::InstCondRecord* c = commands.conditions();
  if (!chart || !c) return;
  // The running chart smooths, zeroes and corrects by the detector's settings as they now are.
  chart->SetTimeConstant(c->ResponseTime);
  chart->SetAutoZero(c->DetMode == kSingleWavelength ? 1 : 0);
  chart->SetProgramMode(c->DetMode == kTimeProgram ? 1 : 0);
  if (c->DetMode == kTimeProgram)
    if (const kv::AnalysisRecord* record = status.host().currentRecord())
      chart->ApplyAnalysisRecord(record, 0);
}

void openExtractPumpSettings(QWidget* parent, inst::StatusModel& status) {
  inst::StatusCommands commands(status);
  kv::ExtractPumpModel model;
  if (!loadFromProject(commands, model)) return;
  CExtractPumpPage page(model);
  // The page sends itself on OK. After Cancel the compare-only save keeps limits that "设置"
  // may have sent already.
  const bool ok = page.runAlone(parent) == plat::ui::IDOK;
  warnIfNotSaved(commands.settingsClosed(
      [&](kv::InstCondRecord& c) { return model.saveInstCond(c, !ok); }, kExtractPumpSummary));
}

void openCmcPumpSettings(QWidget* parent, inst::StatusModel& status, kv::CDrawPicView* chart) {
  inst::StatusCommands commands(status);
  kv::CmcModel model;
  if (!loadFromProject(commands, model)) return;
  const int modeBefore = commands.conditions()->CmcWorkMode;
  CCmcPage page(model);
  const bool ok = page.runAlone(parent) == plat::ui::IDOK;
  // Written here, not through settingsClosed: the closing step logs a change of work mode.
  kv::InstCondRecord* c = status.host().editableConditions();
  const bool changed = c && model.saveInstCond(*c, !ok);
  warnIfNotSaved(commands.cmcPumpSettingsClosed(ok, changed, modeBefore));
  // A running chart follows the CMC unit's program from the record as it now stands.
  if (ok && chart)
    if (const kv::AnalysisRecord* record = status.host().currentRecord())
      chart->ApplyAnalysisRecord(record, 1);
}

void openCmcOvenSettings(QWidget* parent, inst::StatusModel& status) {
  inst::StatusCommands commands(status);
  kv::CmcOvenModel model;
  if (!loadFromProject(commands, model)) return;
  CCmcOvenPage page(model);
  page.SetOvenState(status.cmcOvenOn());
  if (page.runAlone(parent) != plat::ui::IDOK) return;
  // Kept in the project as every other setting of the panel, so that a restart finds them.
  warnIfNotSaved(commands.settingsClosed(
      [&](kv::InstCondRecord& c) {
        model.saveInstCond(c);
        return true;
      },
      kNoSummary));
}

void plugPanelSettingsDialogs() {
  CSetVuMainView::settingsDialogs() = {
      .pump = [](CSetVuMainView& panel,
                 int pump) { openPumpSettings(&panel, panel.model(), pump, chartBeside(panel)); },
      .oven = [](CSetVuMainView& panel) { openColumnOvenSettings(&panel, panel.model()); },
      .detector =
          [](CSetVuMainView& panel) {
            openDetectorSettings(&panel, panel.model(), chartBeside(panel));
          },
      .extractPump = [](CSetVuMainView& panel) { openExtractPumpSettings(&panel, panel.model()); },
      .cmcPump =
          [](CSetVuMainView& panel) {
            openCmcPumpSettings(&panel, panel.model(), chartBeside(panel));
          },
      .cmcOven = [](CSetVuMainView& panel) { openCmcOvenSettings(&panel, panel.model()); }};
}
