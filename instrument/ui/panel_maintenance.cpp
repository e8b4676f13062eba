/*
 * Opens the maintenance, parameter and cleaning windows of a status panel, each as a local object
 * run modally, so a call returns once its window is closed. Maintenance dialogs are first filled
 * with values the status model already holds, then attached to it as targets for answers arriving
 * while they are open. Parameter windows attach their model instead; the cleaning window is not
 * attached.
 */
#include "instrument/ui/panel_maintenance.h"

#include "instrument/status_model.h"
#include "instrument/ui/admin_pwd_dlg.h"
#include "instrument/ui/clean_dialogs.h"
#include "instrument/ui/glp_dialogs.h"
#include "instrument/ui/param_dialogs.h"

namespace maintenance {

namespace {
constexpr int kFirstGlp = 1289, kQuatUnit = 3;

template <typename Target, typename Dlg>
void runAttached(inst::StatusModel& status, Dlg& dlg, Target& target) {
  // `open` must live until doModal returns; a discarded temporary would be gone before the dialog
  // runs.
  auto open = status.dialogs().attach<Target>(target);
  dlg.doModal();
}
}  // namespace

void openGlp(inst::StatusModel& status, int button, QWidget* parent) {
  const inst::MaintenanceCopies& c = status.copies();
  const GlpContext context{status, {}};
  // Buttons 1289 to 1292 give pumps 0 to 3; 1293 gives 4 and falls through to the later branches.
  const int pump = button - kFirstGlp;
  // Tested before the pump range, because button 1290 gives pump 1 and would match there too.
  if (button == kFirstGlp + 1 && status.GetPumpType() == kQuatUnit) {
    CQuatGradGlpDlg dlg(context, parent);
    dlg.SetRunTimes(c.quatValveTime, c.quatDegasserTime, c.quatMixerTime);
    runAttached<inst::QuatGradGlpTarget>(status, dlg, dlg);
  } else if (pump >= 0 && pump <= 3) {
    CPumpGlpDlg dlg(context, pump, parent);
    dlg.SetCounters(pump, c.pumps[std::size_t(pump)]);
    runAttached<inst::PumpGlpTarget>(status, dlg, dlg);
  } else if (button == 1293) {
    CLampGlpDlg dlg(context, parent);
    dlg.SetCounters(status.lampChangeDateText(), status.lampRunTime(), status.lampIgnitions());
    runAttached<inst::LampGlpTarget>(status, dlg, dlg);
  } else if (button == 1294) {
    CSamplerGlpDlg dlg(context, parent);
    dlg.SetInstrumentNumber(c.samplerNumber);
    dlg.SetCounters(c.syringeVolume, c.injectionValveCount, c.syringeValveCount,
                    c.secondSyringeValveCount);
    runAttached<inst::SamplerGlpTarget>(status, dlg, dlg);
  } else if (button == 1295) {
    COvenGlpDlg dlg(context, parent);
    dlg.SetCounters(c.ovenTime, c.ovenPowerOnTime, c.valveTotal, c.valveSincePowerOn);
    dlg.SetDerivShown(status.derivShown());
    dlg.SetAuxTimes(c.microPumpTime, c.derivTime);
    runAttached<inst::OvenGlpTarget>(status, dlg, dlg);
  }
}

void openPumpControlParams(inst::StatusModel& status, int pump, QWidget* parent) {
  CPumpCorrectDlg dlg(status.host(), pump, {}, parent);
  runAttached<inst::PumpCorrectTarget>(status, dlg, dlg.model());
}

void openDetectorParams(inst::StatusModel& status, QWidget* parent) {
  // The password is asked before the dialog is built, so a refusal opens nothing.
  if (!runAdminGate(parent)) return;
  CDetParamDlg dlg(status.host(), parent);
  runAttached<inst::DetParamTarget>(status, dlg, dlg.model());
}

void openOvenParams(inst::StatusModel& status, QWidget* parent) {
  COvenParamDlg dlg(status.host(), parent);
  runAttached<inst::OvenParamTarget>(status, dlg, dlg.model());
}

void openCleaning(inst::StatusModel& status, int pump, bool systemMode, QWidget* parent,
                  const std::function<void()>& showPlungerWindow) {
  // Outside system mode the pump is passed as 0 and the quaternary flag is false, whatever the
  // unit type.
  CSysCleanDlg dlg(status, systemMode ? pump : 0, systemMode,
                   systemMode && status.GetPumpType() == kQuatUnit, parent);
  dlg.showPlungerWindow = showPlungerWindow;
  dlg.doModal();
}

}  // namespace maintenance
