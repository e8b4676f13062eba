#include "app/project_wiring.h"

#include "app/instrument_link.h"
#include "app/main_frame.h"
#include "app/status_wiring.h"
#include "app/texts.h"
#include "audit/audit_log.h"
#include "data/texts.h"
#include "display/ui/import_data_dlg.h"
#include "instcond/ui/inst_view.h"
#include "instrument/condition_download.h"
#include "instrument/status_model.h"
#include "methods/ui/analysis_view.h"
#include "methods/ui/method_name_dialogs.h"
#include "methods/ui/protection_check.h"
#include "plat/core/gbk.h"
#include "plat/ui/app.h"
#include "plat/ui/child_frame.h"
#include "plat/ui/document.h"
#include "plat/ui/message_box.h"
#include "plat/ui/messages.h"
#include "plat/ui/text.h"
#include "project/ui/project_view.h"

namespace {

// The libraries of the workspace as the project tree exchanges with them: the method tree's and
// the condition tree's, each changed through its tree so that the tree shows what was added.
class WorkspaceLibraries : public kv::RecordLibraries {
 public:
  explicit WorkspaceLibraries(CMainFrame& frame) : frame_(frame) {}
  bool available(kv::RecordPart part) const override {
    return part == kv::RecordPart::Method ? methods() != nullptr : conditions() != nullptr;
  }
  std::vector<std::string> names(kv::RecordPart part) override {
    if (part == kv::RecordPart::Method) {
      CAnalysisView* tree = methods();
      return tree ? tree->LoadMethodLibrary(false) : std::vector<std::string>{};
    }
    CInstView* tree = conditions();
    return tree ? tree->LoadInstCondLibrary(false) : std::vector<std::string>{};
  }
  bool find(kv::RecordPart part, std::string_view name, kv::AnalysisRecord& into) override {
    if (part == kv::RecordPart::Method) {
      CAnalysisView* tree = methods();
      return tree && tree->FindMethod(name, &into.Param);
    }
    CInstView* tree = conditions();
    return tree && tree->FindInstCond(name, &into.InstCond);
  }
  bool add(kv::RecordPart part, const kv::AnalysisRecord& from) override {
    // Stored when the library holds the name afterwards (a failed write is reported there).
    if (part == kv::RecordPart::Method) {
      CAnalysisView* tree = methods();
      if (!tree) return false;
      tree->AddMethod(&from.Param);
      return tree->FindMethod(plat::getField(from.Param.MethodName), nullptr);
    }
    CInstView* tree = conditions();
    if (!tree) return false;
    tree->AddInstCond(&from.InstCond);
    return tree->FindInstCond(plat::getField(from.InstCond.CondName), nullptr);
  }

 private:
  CAnalysisView* methods() const {
    return dynamic_cast<CAnalysisView*>(frame_.workspaceView(CMainFrame::AnalysisTab));
  }
  CInstView* conditions() const {
    return dynamic_cast<CInstView*>(frame_.workspaceView(CMainFrame::InstTab));
  }
  CMainFrame& frame_;
};

// Builds and prints the report of each file: an open window's own, or one opened only for
// this and closed again. Files that do not open are skipped (the open says why).
void printReports(const std::vector<std::string>& paths) {
  plat::ui::App* app = plat::ui::App::instance();
  if (!app) return;
  for (const std::string& path : paths) {
    const QString file = plat::ui::fromUtf8(path);
    plat::ui::Document* doc = app->findDocument(file);
    const bool openedHere = doc == nullptr;
    if (openedHere) doc = app->openDocumentFile(file, false);
    if (!doc || !doc->frame()) continue;
    plat::ui::sendMsg<plat::ui::Msg::AUTOREPORT>(doc->frame(), true);
    if (openedHere) {
      // What building the report changed stays out of the file, as after a print at start-up.
      doc->setModified(false);
      plat::ui::closeFrame(doc->frame());
    }
  }
}

}  // namespace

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
  // Stored pressure limits the pumps would refuse are never sent: the analyst hears it when the
  // project is read.
  hooks.recordLoaded = [&frame](const std::string& project, const kv::AnalysisRecord& record) {
    if (inst::conditionLimitsSendable(record.InstCond, frame.m_bInstallCMCPump != 0)) return;
    kv::auditLog().LogText(0, "Pressure limits of project " + project + " not sent: out of range");
    plat::ui::msgBox(plat::ui::qtext(txt::app::projectLimitsNotSent)
                         .replace(QLatin1String("%s"), plat::ui::fromGbk(project)),
                     plat::ui::MB_OK | plat::ui::MB_ICONWARNING);
  };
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
  kv::importDataHandler() = [view](int kind, QWidget*) { view->ImportDataFrom(kind); };
  hooks.isFileOpen = [](const std::string& path) {
    plat::ui::App* app = plat::ui::App::instance();
    return app && app->findDocument(plat::ui::fromUtf8(path)) != nullptr;
  };
  hooks.openFile = [](const std::string& path) {
    if (plat::ui::App* app = plat::ui::App::instance())
      app->openDocumentFile(plat::ui::fromUtf8(path), true);
  };
  hooks.newImportPath = [&frame](const std::string& folder) {
    return frame.GetJYFileName("A", 0, folder, false, 0, 0);
  };
  hooks.sampleRate = [&frame](int slot) { return frame.m_nSampleRates[std::size_t(slot & 1)]; };
  hooks.libraries = std::make_shared<WorkspaceLibraries>(frame);
  hooks.chooseLibraryEntry =
      [&frame](kv::RecordPart part,
               const std::vector<std::string>& names) -> std::optional<std::string> {
    const bool method = part == kv::RecordPart::Method;
    CChooseMethodDlg dlg(&frame);
    std::vector<QString> shown;
    for (const auto& n : names) shown.push_back(plat::ui::fromGbk(n));
    dlg.SetChoices(
        plat::ui::qtext(method ? txt::data::analysisMethod : txt::data::conditions) +
            QStringLiteral(":"),
        shown,
        plat::ui::qtext(method ? txt::data::chooseAnalysisMethod : txt::data::chooseConditions));
    if (dlg.doModal() != plat::ui::IDOK || dlg.GetName().isEmpty()) return std::nullopt;
    return plat::ui::toGbk(dlg.GetName());
  };
  hooks.printReports = &printReports;
  view->setHooks(std::move(hooks));
  frame.setWorkspaceView(CMainFrame::ProjectTab, view);
  // Runs take their detector conditions and their folder from the current project.
  frame.setProjectStore(&view->store());
  // The list of open projects went missing beside existing projects.
  if (!view->projectListFound())
    plat::ui::msgBox(txt::app::systemFilesMissing, plat::ui::MB_OK | plat::ui::MB_ICONWARNING, {},
                     plat::ui::IDOK);
  return view;
}
