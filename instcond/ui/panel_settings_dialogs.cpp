#include "instcond/ui/panel_settings_dialogs.h"

#include "instcond/ui/column_oven_dlg.h"
#include "instcond/ui/pump_set_dlg.h"
#include "instcond/ui/vu_inst_page2.h"
#include "instrument/ui/set_vu_main_view.h"

#include "instcond/texts.h"
#include "instrument/status_commands.h"
#include "plat/core/strings.h"
#include "plat/ui/message_box.h"
#include "plat/ui/text.h"

void openDetectorSettings(QWidget* parent, inst::StatusModel& status) {
  inst::StatusCommands commands(status);
  const kv::InstCondRecord* current = commands.conditions();
  if (!current) return;
  kv::DetectorModel model;
  model.loadInstCond(*current);
  CVuInstPage2 page(model);
  page.SetStandalone();
  // The page sends its settings itself on OK; the project keeps them.
  if (page.runAlone(parent) != plat::ui::IDOK) return;
  const bool saved = commands.settingsClosed(
      [&](kv::InstCondRecord& c) {
        model.saveInstCond(c);
        return true;
      },
      3);
  if (!saved)
    plat::ui::msgBox(txt::instcond::conditionsNotSaved, plat::ui::MB_OK | plat::ui::MB_ICONWARNING);
}

void plugPanelSettingsDialogs() {
  CSetVuMainView::settingsDialogs() = {
      .pump = [](CSetVuMainView& panel,
                 int pump) { openPumpSettings(&panel, panel.model(), pump); },
      .oven = [](CSetVuMainView& panel) { openColumnOvenSettings(&panel, panel.model()); },
      .detector = [](CSetVuMainView& panel) { openDetectorSettings(&panel, panel.model()); }};
}
