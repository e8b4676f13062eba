#pragma once
// Hands the status panel its pump, column-oven, detector, extraction-pump and CMC dialogs (the
// panel stands below the condition pages they are built on).
#include <QWidget>

namespace inst {
class StatusModel;
}
namespace kv {
class CDrawPicView;
}

void plugPanelSettingsDialogs();
// The detector page alone: the current project's detector settings, sent on OK and kept; the
// chart beside the panel (when there is one) takes them.
void openDetectorSettings(QWidget* parent, inst::StatusModel& status,
                          kv::CDrawPicView* chart = nullptr);
// The extraction-pump and CMC-pump pages alone: OK sends the page and keeps it in the project;
// Cancel keeps only pressure limits its "设置" may have sent. After the CMC page's OK the chart
// beside the panel (when there is one) takes the project's record.
void openExtractPumpSettings(QWidget* parent, inst::StatusModel& status);
void openCmcPumpSettings(QWidget* parent, inst::StatusModel& status,
                         kv::CDrawPicView* chart = nullptr);
// The CMC oven page alone, its button showing the oven's reported state: OK sends the
// temperature and start switch and keeps them in the project.
void openCmcOvenSettings(QWidget* parent, inst::StatusModel& status);
