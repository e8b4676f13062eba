#pragma once
// Hands the status panel its pump, column-oven, detector, extraction-pump and CMC dialogs (the
// panel stands below the condition pages they are built on).
#include <QWidget>

namespace inst {
class StatusModel;
}

void plugPanelSettingsDialogs();
// The detector page alone: the current project's detector settings, sent on OK and kept.
void openDetectorSettings(QWidget* parent, inst::StatusModel& status);
// The extraction-pump and CMC-pump pages alone: OK sends the page and keeps it in the project;
// Cancel keeps only pressure limits its "设置" may have sent.
void openExtractPumpSettings(QWidget* parent, inst::StatusModel& status);
void openCmcPumpSettings(QWidget* parent, inst::StatusModel& status);
// The CMC oven page alone, its button showing the oven's reported state: OK sends the
// temperature and start switch and keeps them in the project.
void openCmcOvenSettings(QWidget* parent, inst::StatusModel& status);
