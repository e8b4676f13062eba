/*
 * Runs the property sheet and the protection dialogs for the project tree. One sheet class serves
 * to make a project, to edit a stored project and to edit the record inside a data file. Each use
 * sets the sheet up from the frame, shows it modally and, once accepted, builds the values to hand
 * to the project store or the file. A running acquisition limits what follows: the current project
 * keeps its conditions, and a new project is not made current.
 */
#include "app/project_sheets.h"

#include <QPushButton>
#include <algorithm>
#include <cstdio>

#include "data/texts.h"
#include "app/main_frame.h"
#include "app/status_wiring.h"
#include "app/texts.h"
#include "data/project_files.h"
#include "data/src_file.h"
#include "instcond/ui/inst_view.h"
#include "instrument/status_model.h"
#include "methods/texts.h"
#include "methods/ui/analysis_view.h"
#include "methods/ui/protection_check.h"
#include "plat/ui/app.h"
#include "plat/ui/message_box.h"
#include "plat/ui/text.h"
#include "project/project_head.h"
#include "project/project_properties.h"
#include "project/project_tree_model.h"
#include "project/src_record.h"
#include "project/ui/project_view.h"
#include "wizard/ui/wizard_sheet.h"

using namespace plat::ui;

namespace {

// Null when the tab holds no project view, so callers test the result.
CProjectView* projectTree(CMainFrame& frame) {
  return dynamic_cast<CProjectView*>(frame.workspaceView(CMainFrame::ProjectTab));
}

CWizardSheet::Libraries libraries(CMainFrame& frame) {
  return {dynamic_cast<CAnalysisView*>(frame.workspaceView(CMainFrame::AnalysisTab)),
          dynamic_cast<CInstView*>(frame.workspaceView(CMainFrame::InstTab))};
}

// What every use of the sheet takes from the frame: detectors, pumps, optional modules.
void setUp(CWizardSheet& sheet, CMainFrame& frame) {
  // Zeroed first, so that entries the frame does not fill reach the sheet as 0.
  std::uint8_t config[16] = {};
  frame.GetDetectorConfig(config);
  sheet.SetDetectorConfig(config);
  sheet.SetPumpType(frame.GetPumpType());
  sheet.AddExtractPumpPage(frame.IsCQPumpInstalled());
  sheet.AddCmcPages(frame.IsCMCPumpInstalled());
}

void say(plat::TextId text, const std::string& name, unsigned icon = MB_ICONWARNING) {
  msgBox(qtext(text).replace(QLatin1String("%s"), fromGbk(name)), MB_OK | icon);
}

// A project record the store did not take: why, when the store knows it.
void sayNotStored(kv::StoreStatus s, const std::string& name) {
  // Only a missing folder or a refused link has its own explanation; other failures get the
  // general text.
  const bool folder = s == kv::StoreStatus::FolderMissing || s == kv::StoreStatus::LinkRefused;
  say(folder ? kv::refusalMessage(s) : txt::app::propertiesNotStored, name, MB_ICONERROR);
}

void showProjectProperties(CMainFrame& frame, CProjectView& tree, const std::string& name) {
  kv::ProjectStore& store = tree.store();
  // A record that loads is still refused when the store lists its project as unreadable, so that
  // an edit cannot replace data that was not fully read.
  const auto unreadable = store.unreadableProjects();
  const std::shared_ptr<kv::AnalysisRecord> loaded = store.record(name);
  if (!loaded || std::find(unreadable.begin(), unreadable.end(), name) != unreadable.end()) {
    say(txt::app::propertiesUnreadable, name);
    return;
  }
  // Without the protection password the properties are only shown.
  bool viewOnly = false;
  if (tree.model().isProtected() && !protectionAllows(&frame)) {
    msgBox(txt::data::viewOnly);
    viewOnly = true;
  }
  // A copy, because the record is shared with the store: the merge below needs the values as they
  // were before the sheet opened.
  const kv::AnalysisRecord before = *loaded;
  CWizardSheet sheet(qtext(txt::data::properties), libraries(frame), &frame, 0, false,
                     before.KeepExtra == 1);
  sheet.setPropertiesTitle(fromGbk(name));
  setUp(sheet, frame);
  // A project has no data file to take a sampling period from, so it gets 50, the value
  // samplingPeriodOf falls back to.
  sheet.LoadRecord(before, 50);
  sheet.EnableCondChoice();
  if (viewOnly && sheet.okButton()) sheet.okButton()->setEnabled(false);
  // View-only is tested again here, so that nothing is stored even if the sheet ends with IDOK in
  // spite of the disabled button.
  if (sheet.doModal() != IDOK || viewOnly) return;

  // Both states are read after the sheet closes, since an acquisition can start or end while it is
  // open. acquiring is read once, so the choice to keep the conditions and the last step below
  // agree.
  const bool current = plat::equalsNoCase(store.GetCurrentProjectName(0), name);
  const bool acquiring = frame.IsAnyChannelAcquiring();
  const bool keepConditions = current && acquiring;
  if (keepConditions) msgBox(txt::app::conditionsKeptWhileAcquiring, MB_OK | MB_ICONWARNING);
  kv::ProjectHead head = sheet.projectPage().head();
  {
    kv::AnalysisRecord r;
    sheet.projectPage().FillHead(r, false);
    head = kv::loadHead(r);
  }
  const kv::AnalysisRecord edited = kv::projectPropertiesRecord(
      before, head, sheet.BuildAnalysisParam(), sheet.BuildInstCond(), keepConditions);
  if (const kv::StoreStatus s = store.StoreProjectRecord(edited); s != kv::StoreStatus::Ok) {
    sayNotStored(s, name);
    return;
  }
  // Other projects only need storing. The current one also goes to the status summary and the
  // channels, even during an acquisition, when its conditions are the old ones; only OnExecPrj is
  // left out then.
  if (!current) return;
  if (inst::StatusModel* status = processStatusModel()) status->UpdateConditionSummary(0, -1);
  frame.ApplyCurrentProjectToChannels();
  if (!acquiring) tree.OnExecPrj();
}

// Gives 50 when the file cannot be opened, its header cannot be read or the stored value is not
// positive.
int samplingPeriodOf(const std::string& path) {
  kv::SrcFileHeader h;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 50;
  const bool ok = kv::ReadSrcHeader(f, h);
  std::fclose(f);
  return ok && h.SampleValue > 0 ? h.SampleValue : 50;
}

void showFileProperties(CMainFrame& frame, const std::string& path) {
  kv::AnalysisRecord loaded;
  if (kv::readSrcRecord(path, loaded) != kv::SrcStatus::Ok) {
    say(txt::app::propertiesUnreadable, path);
    return;
  }
  CWizardSheet sheet(qtext(txt::data::properties), libraries(frame), &frame, 0, false,
                     loaded.KeepExtra == 1);
  setUp(sheet, frame);
  sheet.LoadRecord(loaded, samplingPeriodOf(path));
  if (sheet.doModal() != IDOK) return;
  // Checked after the sheet closes and just before writing, so that it counts a window opened in
  // the meantime.
  App* app = App::instance();
  if (app && app->findDocument(fromUtf8(path))) {
    // The window holds its own copy of the record; its edits are not overwritten.
    say(txt::app::propertiesFileOpen, path);
    return;
  }
  // A file takes only the project head and the analysis parameters; the sheet's instrument
  // conditions are not stored in it.
  kv::AnalysisRecord r;
  sheet.projectPage().FillHead(r, false);
  if (kv::storeSampleProperties(path, kv::loadHead(r), sheet.BuildAnalysisParam()) !=
      kv::SrcStatus::Ok)
    say(txt::app::propertiesFileFailed, path, MB_ICONERROR);
}

}  // namespace

void runNewProjectWizard(CMainFrame& frame) {
  CProjectView* tree = projectTree(frame);
  if (!tree) return;
  kv::ProjectStore& store = tree->store();
  CWizardSheet sheet(qtext(txt::app::newProject), libraries(frame), &frame, 0, true, false);
  setUp(sheet, frame);
  // Names of open projects are added to the known ones, so the wizard can treat both as taken.
  std::vector<std::string> taken = store.knownProjects();
  for (const auto& [name, files] : store.openProjects()) taken.push_back(name);
  sheet.SetExistingProjects(std::move(taken));
  if (sheet.doModal() != ID_WIZFINISH) return;
  kv::AnalysisRecord record = sheet.newProjectRecord();
  const std::string name = plat::getField(record.ProjectName, sizeof record.ProjectName);
  // The folder the wizard proposed is made now (step 1 let no other pass).
  if (!kv::settleNewProjectFolder(record)) say(txt::app::newProjectFolderNotMade, name);
  // A folder that could not be made has only been warned of so far; the record still goes to the
  // store, whose status decides whether the project exists.
  if (const kv::StoreStatus s = store.StoreProjectRecord(record); s != kv::StoreStatus::Ok) {
    sayNotStored(s, name);
    return;
  }
  // The model and the tree items are brought up to date first; otherwise FindProjectItem below
  // could not find the new project.
  tree->model().sync();
  tree->updateItems();
  // The project just made is the one to work in.
  if (frame.IsAnyChannelAcquiring()) {
    say(txt::app::newProjectNotCurrent, name, MB_ICONINFORMATION);
    return;
  }
  if (QTreeWidgetItem* item = tree->FindProjectItem(fromGbk(name))) {
    // OnSetCurrentProject takes no argument, so the new item has to be the tree's current one
    // before the call.
    tree->setCurrentItem(item);
    tree->OnSetCurrentProject();
  }
}

void showSelectedProperties(CMainFrame& frame) {
  CProjectView* tree = projectTree(frame);
  if (!tree) return;
  const std::vector<kv::ItemRef> selected = tree->selection();
  if (selected.empty()) return;
  // With several items selected only the first counts.
  const kv::ItemRef& item = selected.front();
  switch (item.kind()) {
    case kv::ItemKind::Project:
      showProjectProperties(frame, *tree, item.project);
      break;
    case kv::ItemKind::File:
      showFileProperties(frame, tree->model().filePath(item));
      break;
    case kv::ItemKind::Group:
      break;
  }
}

// Must accept the same cases as showSelectedProperties acts on: a first selected item that is a
// project or a file, not a group.
bool hasSelectedProperties(CMainFrame& frame) {
  CProjectView* tree = projectTree(frame);
  if (!tree) return false;
  const std::vector<kv::ItemRef> selected = tree->selection();
  return !selected.empty() && selected.front().kind() != kv::ItemKind::Group;
}

// The stored state decides the direction, so this works without a project tree. To lift protection
// the dialog must both end in IDOK and have verified the password. The stored mark is cleared
// before the tree's model, so a failure there leaves the tree protected.
void toggleProjectProtection(CMainFrame& frame) {
  CProjectView* tree = projectTree(frame);
  if (kv::ReadProjectProtect()) {
    CPwdVerifyDlg dlg(true, &frame);
    if (dlg.doModal() != IDOK || !dlg.verified()) return;
    if (!kv::ClearProjectProtect()) {
      msgBox(txt::methods::protectionStoreFailed, MB_OK | MB_ICONERROR);
      return;
    }
    if (tree) tree->model().setProtected(false);
  } else {
    CProjectProtectDlg dlg(&frame);
    if (dlg.doModal() != IDOK) return;
    if (tree) tree->model().setProtected(true);
  }
}
