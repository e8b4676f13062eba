#pragma once
// What the status panel's maintenance buttons open: the GLP dialogs (1289 to 1295), the pump
// control parameters (1446 to 1449), the detector's (2300, behind the password) and the column
// oven's (2310) factory parameters, and the cleaning dialog (1439 to 1445). Each dialog is
// attached to the status model for as long as it is open, so the modules' answers reach it.
#include <functional>

class QWidget;
class CGanAdvCleanDlg;
namespace inst {
class StatusModel;
}

namespace maintenance {

// 1289 to 1295.
void openGlp(inst::StatusModel& status, int button, QWidget* parent);
// 1446 to 1449: pump index 0 to 3.
void openPumpControlParams(inst::StatusModel& status, int pump, QWidget* parent);
// 2300 and 2310.
void openDetectorParams(inst::StatusModel& status, QWidget* parent);
void openOvenParams(inst::StatusModel& status, QWidget* parent);
// The cleaning dialog of `pump` (system mode) or of pump A's plunger rods; `showPlungerWindow`
// is what its plunger mode's "高级清洗" asks of the panel.
void openCleaning(inst::StatusModel& status, int pump, bool systemMode, QWidget* parent,
                  const std::function<void()>& showPlungerWindow);

}  // namespace maintenance
