#include "instcond/ui/panel_settings_dialogs.h"

#include "instcond/ui/column_oven_dlg.h"
#include "instcond/ui/pump_set_dlg.h"
#include "instrument/ui/set_vu_main_view.h"

void plugPanelSettingsDialogs() {
  CSetVuMainView::settingsDialogs() = {
      .pump = [](CSetVuMainView& panel,
                 int pump) { openPumpSettings(&panel, panel.model(), pump); },
      .oven = [](CSetVuMainView& panel) { openColumnOvenSettings(&panel, panel.model()); }};
}
