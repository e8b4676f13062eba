#pragma once
// Hands the status panel its pump, column-oven and detector dialogs (the panel stands below the
// condition pages they are built on).
#include <QWidget>

namespace inst {
class StatusModel;
}

void plugPanelSettingsDialogs();
// The detector page alone: the current project's detector settings, sent on OK and kept.
void openDetectorSettings(QWidget* parent, inst::StatusModel& status);
