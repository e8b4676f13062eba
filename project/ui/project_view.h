#pragma once
// The project tree: the open projects with their groups and chromatogram files, the current
// project and group drawn in blue, its context menus, commands and label edits, and the
// project services the rest of the program calls (paths, lookups, condition download).
// Everything it decides comes from the widget-free ProjectTreeModel.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "instrument/condition_download.h"
#include "project/project_store.h"
#include "project/project_tree_model.h"
#include "workspace/ui/wrksp_view.h"

class CProjectView : public CWrkspView {
 public:
  // What the tree needs of the program; any member may stay empty.
  struct Hooks {
    std::function<bool()> anyAcquiring;
    // The file sequence counters start again.
    std::function<void()> resetSequence;
    // Channel 0's current project (or its record) changed: apply it to the channel windows.
    std::function<void()> applyCurrentProject;
    std::function<bool(const std::string& path)> isFileOpen;
    // Open (or bring forward) a chromatogram file.
    std::function<void(const std::string& path)> openFile;
    // The user check of a protected store (true: verified). Unset: verified.
    std::function<bool()> verifyUser;
    // Commands of the menus that other parts handle (new project, properties, imports,
    // method and condition exchange, printing, protection), and whether one of them can run
    // now; the tree's menu greys them while nothing takes them.
    std::function<void(plat::ui::Cmd)> forwardCommand;
    std::function<bool(plat::ui::Cmd)> canForward;
    // The instrument: where commands go, its address and the optional modules it reports.
    inst::DownloadSink sink;
    std::function<std::uint8_t()> address;
    std::function<inst::InstalledModules()> modules;
    // English audit lines.
    std::function<void(const std::string&)> audit;
    // A project's record was read from its file (those read before the hooks were given are
    // told when they are).
    std::function<void(const std::string& project, const kv::AnalysisRecord&)> recordLoaded;

    // ---- imports, libraries and reports ----
    // The full path of channel 0's next chromatogram file in `folder`; empty when none can be
    // named.
    std::function<std::string(const std::string& folder)> newImportPath;
    // Points per second of acquisition channel `slot` (0 or 1).
    std::function<int(int slot)> sampleRate;
    // The method and condition libraries, and the choice of one of their entries; while unset
    // the exchange commands are greyed.
    std::shared_ptr<kv::RecordLibraries> libraries;
    std::function<std::optional<std::string>(kv::RecordPart, const std::vector<std::string>&)>
        chooseLibraryEntry;
    // Builds and prints the report of each chromatogram file; a file not open in a window is
    // opened only for this and closed again.
    std::function<void(const std::vector<std::string>& paths)> printReports;
  };

  // station: 1, or 2 for the second station's current names.
  explicit CProjectView(int station = 1, QWidget* parent = nullptr);
  ~CProjectView() override;

  void setHooks(Hooks hooks);
  kv::ProjectStore& store() { return *store_; }
  kv::ProjectTreeModel& model() { return *model_; }
  // False when the data folder's "project.cfg" was missing at load (message 62543).
  bool projectListFound() const { return listFound_; }

  // Redraws the tree from the model; untouched projects keep their items and expansion.
  void updateItems();
  // The selection as model items, in tree order.
  std::vector<kv::ItemRef> selection() const;
  kv::ItemRef refOf(QTreeWidgetItem* item) const;
  QTreeWidgetItem* itemOf(const kv::ItemRef& ref) const;

  // ---- commands (menu, toolbar or accelerator) ----
  // The tree's own commands (its command table), or one handed on to the rest of the program.
  void runCommand(plat::ui::Cmd id);
  void OnNewProject();
  void OnDeleteProject();
  void OnOpenProject();
  void OnCloseProject();
  void OnImportProject();
  void OnNewGroup();
  void OnDeleteGroup();
  void OnDeleteAllGroups();
  void OnSetCurrentGroup();
  void OnClearCurrentGroup();
  void OnDeleteProjectFiles();
  void OnDeleteGroupFiles();
  void OnDeleteFiles();
  void OnSetCurrentProject();
  void OnRefresh();
  void OnReloadProject();
  // Sends channel 0's current project's conditions (never while a channel acquires).
  void OnExecPrj();
  void OnFindCharacteristicWavelength();
  // Imports a data file of the import dialog's source `source` (its list index) into the
  // selected project or group: the file dialog of that source, then the import.
  void ImportDataFrom(int source);
  void OnImportChromatogram();
  void OnMoveChromatogram();
  void OnExportMethod();
  void OnExportInstCond();
  void OnImportMethod();
  void OnImportInstCond();
  void OnPrintChromReport();

  // ---- services ----
  std::string GetCurrentProjectName(int slot) const { return store_->GetCurrentProjectName(slot); }
  std::string GetStationDataPath(int slot) const { return store_->GetStationDataPath(slot); }
  std::string GetProjectNameOfFile(const std::string& path, std::string* group = nullptr) const;
  std::vector<std::string> GetOtherProjectNames() const;
  std::vector<std::string> GetGroupNames(const std::string& project) const;
  QTreeWidgetItem* FindSampleItem(const std::string& path) const;
  void RemoveSampleItem(const std::string& path);
  // A chromatogram file was written into a project (group may be empty): listed and selected.
  void AddSampleFile(const std::string& project, const std::string& file, const std::string& group);
  // Conditions of a chromatogram for the current project (asks first); sent unless a channel
  // acquires.
  void ReplaceCurrentInstCond(const kv::InstCondRecord& conditions, int slot);
  // Conditions of a chromatogram for a project the analyst chooses; not sent.
  void ReplaceChosenInstCond(const kv::InstCondRecord& conditions);
  // Announces (begin) or closes a download of `count` commands.
  void SendDownloadBracket(bool begin, int count);
  // Saves component rows as a ".zf" file the analyst names; false when cancelled or failed.
  bool ExportComponentFile(const std::vector<kv::ComponentRow>& rows);

 protected:
  std::optional<std::size_t> OnBeginLabelEdit(QTreeWidgetItem* item) override;
  bool OnEndLabelEdit(QTreeWidgetItem* item, const QString& text) override;
  void OnContextMenu(QTreeWidgetItem* item, QPoint globalPos) override;

 private:
  class Interaction;
  void declareCommands();
  // The state the tree's context menu would give the command for the current selection.
  void updateFromMenu(plat::ui::Cmd id, plat::ui::CmdUi& ui);
  bool acquiring() const { return hooks_.anyAcquiring && hooks_.anyAcquiring(); }
  void inform(plat::TextId text, const std::string& arg) const;
  void fillProject(QTreeWidgetItem* top, const kv::TreeProject& p);
  void markCurrent();
  void onDoubleClicked(QTreeWidgetItem* item);
  void select(const kv::ItemRef& ref);
  // Keeps the tree current when the store changes by another road (a run file written).
  void installStoreHooks();
  void transferChromatograms(bool move);
  void exchange(kv::RecordPart part, bool into);

  Hooks hooks_;
  std::unique_ptr<kv::ProjectStore> store_;
  std::unique_ptr<kv::ProjectTreeModel> model_;
  std::unique_ptr<Interaction> ui_;
  std::vector<kv::TreeProject> shown_;
  bool listFound_ = true;
};
