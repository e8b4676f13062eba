#pragma once
// Hands the status panel its pump and column-oven dialogs (the panel stands below the
// condition pages they are built on).
void plugPanelSettingsDialogs();
