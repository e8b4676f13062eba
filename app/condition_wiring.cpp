/*
 * Creates the condition library tree, places it in the frame's workspace and fills the shared
 * kv::conditionHost() with callbacks into the frame, the tree and the project view. The callbacks
 * hold plain references and pointers and ask for the state at each call, so they are usable only
 * while those objects live. Destroying the tree resets the whole host.
 */
#include "app/condition_wiring.h"

#include "app/instrument_link.h"
#include "app/main_frame.h"
#include "instcond/ui/condition_host.h"
#include "instcond/ui/inst_view.h"
#include "project/ui/project_view.h"

CInstView* plugConditionViews(CMainFrame& frame, CProjectView* projects) {
  auto* view = new CInstView(frame.GetDataFolder().toStdString());
  frame.setWorkspaceView(CMainFrame::InstTab, view);

  kv::ConditionHost& host = kv::conditionHost();
  host.pumpType = [&frame] { return frame.GetPumpType(); };
  host.moduleAlive = [&frame](int slot) { return frame.IsModuleAlive(slot); };
  host.extractPumpInstalled = [&frame] { return frame.IsCQPumpInstalled(); };
  host.cmcPumpInstalled = [&frame] { return frame.IsCMCPumpInstalled(); };
  host.anyAcquiring = [&frame] { return frame.IsAnyChannelAcquiring(); };
  host.address = [] { return GetInstAddress(); };
  // What a person sends from a page goes before the queued downloads.
  host.sink.send = [&frame](std::span<const std::uint8_t> p) {
    frame.SendInstPacket(p.data(), int(p.size()), inst::SendKind::Command);
  };
  host.sink.pause = [&frame](std::uint32_t ms) {
    // The link is fetched anew each time and may be null; the pause is then dropped. It uses the
    // same send kind as the packets above.
    if (InstrumentLink* link = frame.instrumentLink()) link->pause(ms, inst::SendKind::Command);
  };
  host.resetBlankValues = [&frame] { frame.OnResetBlankData(); };
  host.resetScanValues = [&frame] { frame.OnResetScanData(); };
  host.blankValueCount = [&frame] { return frame.GetBlankValueCount(); };
  host.scanValues = [&frame] {
    const std::map<int, float>* m = frame.GetScanValueMap();
    // The frame may have no scan values; callers then get an empty map, and otherwise a copy.
    return m ? *m : std::map<int, float>{};
  };
  // The tree lives as long as the frame's workspace pane.
  host.library = [view] { return &view->library(); };
  host.addInstCond = [view](const kv::InstCondRecord& c) { view->AddInstCond(&c); };
  // The frame and the tree go together: the windows then find no program around them.
  QObject::connect(view, &QObject::destroyed, [] { kv::conditionHost() = {}; });
  // Without a project view these two callbacks stay unset, so a caller has to test them before
  // use.
  if (projects) {
    host.replaceCurrentInstCond = [projects](const kv::InstCondRecord& c) {
      projects->ReplaceCurrentInstCond(c, 0);
    };
    host.replaceChosenInstCond = [projects](const kv::InstCondRecord& c) {
      projects->ReplaceChosenInstCond(c);
    };
  }
  return view;
}
