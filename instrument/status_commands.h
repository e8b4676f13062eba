#pragma once
// What the status panel's buttons do, without the panel: each command composes its packets and
// queues them, or asks the main frame through the status host, and tells the panel what is
// left for it to show (a message, a dialog). The settings commands take the current project's
// conditions as the dialog left them and write them back to the project.
#include <cstdint>

#include "instrument/status_model.h"

namespace inst {

class StatusCommands {
 public:
  explicit StatusCommands(StatusModel& model) : model_(model), host_(model.host()) {}

  // ---- pumps and the quaternary unit ----
  // 1495 to 1498 (pump 3: the CMC pump). Starts a pump reported stopped, stops any other (a
  // pump never reported is sent a stop); stopping a cleaning pump is an alarm text. In the
  // high-pressure binary gradient mode the partner follows: pump B for pump A, pump A for pump
  // B and for the CMC pump.
  void OnPumpStartStop(int pump);

  enum class CleanAction {
    StopPumpFirst,  // message 62538: the pump runs
    Switched,       // the quaternary unit's degasser or mixer was switched
    OpenDialog,     // the cleaning dialog opens (system cleaning of `pump`, or plunger-rod
                    // cleaning of pump A)
  };
  // 1439 to 1442: system cleaning; with the quaternary unit 1440 is its degasser switch.
  CleanAction OnSystemClean(int pump);
  // 1443 to 1445 (button 0..2): plunger-rod cleaning, always of pump A; with the quaternary
  // unit 1444 (button 1) is its mixer switch.
  CleanAction OnPlungerWash(int button);

  // 1353 lamp on, 1354 lamp off.
  void OnLampSwitch(bool on);
  // The CMC unit's valves: position 1 or 2 (anything else counts as 1).
  void SetCmcValves(int position);

  // ---- settings dialogs on the current project's conditions ----
  // 1296, 1297: whether the pump dialog of that pump opens (not pump B with the quaternary unit;
  // with a single pump only that pump).
  bool mayOpenPumpSettings(int pump) const;
  // After the pump dialog: OK (its full save is in the conditions), or Cancel after its
  // compare-only save reported changed limits (written already). Each result below is false
  // only when the project could not be written.
  bool pumpSettingsClosed(bool ok, bool limitsChanged);
  // 1101: the oven dialog confirmed.
  bool ovenSettingsConfirmed();
  // 1103: the detector page confirmed.
  bool detectorSettingsConfirmed();
  // 1438: the extraction-pump page closed (OK, or Cancel with changed limits).
  bool extractPumpSettingsClosed(bool ok, bool limitsChanged);
  // 1476: the CMC pump page closed; `modeBefore` is the CMC pump mode when it opened (a change
  // is written to the audit trail).
  bool cmcPumpSettingsClosed(bool ok, bool changed, int modeBefore);
  // 1480: the CMC oven page confirmed.
  bool cmcOvenSettingsConfirmed();

  // The pump dialog's or the oven dialog's commands, unless a channel acquires (the dialog then
  // shows 62433): false when nothing was sent for that reason.
  bool sendSettings(const DownloadSteps& steps);

 private:
  bool save();
  void switchQuat(Indicator part);

  StatusModel& model_;
  StatusHost& host_;
};

}  // namespace inst
