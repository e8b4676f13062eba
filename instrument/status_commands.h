#pragma once
// What the status panel's buttons do, without the panel: each command composes its packets and
// queues them, or asks the main frame through the status host, and tells the panel what is
// left for it to show (a message, a dialog). The settings commands take the current project's
// conditions as the dialog left them and write them back to the project.
#include <cstdint>
#include <functional>

#include "data/records.h"
#include "instrument/condition_download.h"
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
  // The record the dialogs load from (none before a project is open).
  const kv::InstCondRecord* conditions() const { return host_.conditions(); }
  // 1296, 1297: the pump dialog opens only for an installed pump: not pump B with the
  // quaternary unit, and with a single pump only that one.
  bool mayOpenPumpSettings(int pump) const;
  // A settings dialog's OK: its packets are queued unless a channel acquires; false then, and
  // nothing is sent (the dialog shows 62433).
  bool sendSettings(const DownloadSteps& steps);
  // A settings dialog closed: `write` puts it into the conditions and says whether they
  // changed; they are then written back to the project, and the panel's summary of
  // `summaryPage` (1 pump, 2 oven; 0 none) refreshed. Each result below is false only when the
  // project could not be written.
  bool settingsClosed(const std::function<bool(kv::InstCondRecord&)>& write, int summaryPage);
  // 1476: the CMC pump page closed; `modeBefore` is the CMC pump mode when it opened (a change
  // is written to the audit trail).
  bool cmcPumpSettingsClosed(bool ok, bool changed, int modeBefore);

 private:
  bool save();
  void switchQuat(Indicator part);

  StatusModel& model_;
  StatusHost& host_;
};

}  // namespace inst
