#include "app/project_wiring.h"

#include "app/instrument_link.h"
#include "app/main_frame.h"
#include "app/status_wiring.h"
#include "audit/audit_log.h"
#include "methods/ui/protection_check.h"
#include "instrument/status_model.h"
#include "plat/ui/app.h"
#include "plat/ui/message_box.h"
#include "plat/ui/messages.h"
#include "plat/ui/text.h"
#include "project/ui/project_view.h"

CProjectView* plugProjectView(CMainFrame& frame, int station) {
  auto* view = new CProjectView(station);
  CProjectView::Hooks hooks;
  // Downloads from the tree: what still waits when a channel starts acquiring is withdrawn.
  hooks.sink.send = [&frame](std::span<const std::uint8_t> p) {
    frame.SendInstPacket(p.data(), int(p.size()), inst::SendKind::Download);
  };
  hooks.sink.pause = [&frame](std::uint32_t ms) {
    if (InstrumentLink* link = frame.instrumentLink()) link->pause(ms, inst::SendKind::Download);
  };
  hooks.address = [] { return GetInstAddress(); };
  hooks.audit = [](const std::string& line) { kv::auditLog().LogText(0, line); };
  hooks.resetSequence = [&frame] { plat::ui::sendMsg<plat::ui::Msg::RESETSEQ>(&frame); };
  hooks.modules = [&frame] {
    inst::InstalledModules m;
    m.extractionPump = frame.m_bInstallCQPump != 0;
    m.cmcPump = frame.m_bInstallCMCPump != 0;
    m.derivOnline = frame.IsModule1Online();
    const inst::StatusModel* status = processStatusModel();
    m.quatUnit = status && status->GetPumpType() == 3;
    return m;
  };
  hooks.anyAcquiring = [&frame] { return frame.IsAnyChannelAcquiring(); };
  // The status panels show the current project's conditions (renamed or replaced included), and
  // the acquisition windows take its detector settings.
  hooks.applyCurrentProject = [&frame] {
    if (inst::StatusModel* status = processStatusModel()) status->UpdateConditionSummary(0, -1);
    frame.ApplyCurrentProjectToChannels();
  };
  // New project, properties, imports and the like go along the frame's command route; the tree
  // offers them only while a window there takes them.
  // A protected project store asks for the user name and password.
  hooks.verifyUser = [&frame] { return protectionAllows(&frame); };
  hooks.forwardCommand = [&frame](plat::ui::Cmd id) { frame.route(id); };
  hooks.canForward = [&frame](plat::ui::Cmd id) { return frame.queryCommand(id).enabled; };
  hooks.isFileOpen = [](const std::string& path) {
    plat::ui::App* app = plat::ui::App::instance();
    return app && app->findDocument(plat::ui::fromUtf8(path)) != nullptr;
  };
  hooks.openFile = [](const std::string& path) {
    if (plat::ui::App* app = plat::ui::App::instance())
      app->openDocumentFile(plat::ui::fromUtf8(path), true);
  };
  view->setHooks(std::move(hooks));
  frame.setWorkspaceView(CMainFrame::ProjectTab, view);
  // Runs take their detector conditions and their folder from the current project.
  frame.setProjectStore(&view->store());
  // The list of open projects went missing beside existing projects.
  if (!view->projectListFound())
    plat::ui::msgBoxId(62543, plat::ui::MB_OK | plat::ui::MB_ICONWARNING, {}, plat::ui::IDOK);
  return view;
}
