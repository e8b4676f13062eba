/*
 * Shows the open projects, with their groups and files, as a tree and carries out the commands
 * given on it. The store holds the projects and the model derives the tree from it; updateItems
 * copies the model's state into the widget items, where each item carries its project, group and
 * file names as data. A command turns the selected items back into such refs, hands them to the
 * model together with ui_, which asks and informs the user, and then calls updateItems. Hooks
 * connect the view to the rest of the program and may be empty, so they are tested before use.
 */
#include "project/ui/project_view.h"

#include <QApplication>
#include <QMenu>
#include <QStyle>
#include <QTimer>

#include "data/project_files.h"
#include "data/record_io.h"
#include "data/texts.h"
#include "plat/core/gbk.h"
#include "plat/ui/common_dialogs.h"
#include "plat/ui/file_dialog.h"
#include "plat/ui/menu.h"
#include "plat/ui/message_box.h"
#include "plat/ui/name_entry.h"
#include "plat/ui/text.h"
#include "project/importers.h"
#include "project/names.h"
#include "project/project_services.h"
#include "project/texts.h"
#include "project/ui/project_dialogs.h"

using plat::ui::Cmd;
using plat::ui::CmdUi;
using plat::ui::fromGbk;
using plat::ui::qstr;
using plat::ui::qtext;
using plat::ui::toGbk;

namespace {

// Refs are kept as raw GBK bytes beside the visible text, so a name read back from an item equals
// the store's name byte for byte.
constexpr int kRefRole = Qt::UserRole + 10;  // the item's project, group and file (GBK)

// Puts arg, a GBK string, in place of every %s in the text. This is plain replacement and not
// printf formatting: "Delete %s?" with "run1" gives "Delete run1?", and a text without %s ignores
// arg.
QString message(plat::TextId message, const std::string& arg) {
  QString text = qtext(message);
  text.replace(QStringLiteral("%s"), fromGbk(arg));
  return text;
}

// The program's command for each entry of the tree's menus.
Cmd commandOf(kv::TreeCommand c) {
  using T = kv::TreeCommand;
  // The switch has no default, so a compiler that checks enum switches can report an entry without
  // a case. Such an entry would end as Cmd::None, which OnContextMenu draws as a separator.
  switch (c) {
    case T::Separator:
      return Cmd::None;
    case T::NewProject:
      return Cmd::TreeNewProject;
    case T::DeleteProject:
      return Cmd::DeleteProject;
    case T::OpenProject:
      return Cmd::OpenProject;
    case T::CloseProject:
      return Cmd::CloseProject;
    case T::Protect:
      return Cmd::ProtectProjects;
    case T::NewGroup:
      return Cmd::NewGroup;
    case T::DeleteAllGroups:
      return Cmd::DeleteAllGroups;
    case T::DeleteProjectFiles:
      return Cmd::DeleteProjectFiles;
    case T::ImportData:
      return Cmd::ImportData;
    case T::ImportProject:
      return Cmd::ImportProject;
    case T::ImportChromatogram:
      return Cmd::ImportChromatogram;
    case T::MoveChromatogram:
      return Cmd::MoveChromatogram;
    case T::ImportMethod:
      return Cmd::ImportMethod;
    case T::ImportInstCond:
      return Cmd::ImportInstCond;
    case T::ExportMethod:
      return Cmd::ExportMethod;
    case T::ExportInstCond:
      return Cmd::ExportInstCond;
    case T::SetCurrentProject:
      return Cmd::SetCurrentProject;
    case T::Rename:
      return Cmd::RenameItem;
    case T::Properties:
      return Cmd::ProjectProperties;
    case T::DeleteFiles:
      return Cmd::DeleteFiles;
    case T::PrintReport:
      return Cmd::PrintChromReport;
    case T::SetCurrentGroup:
      return Cmd::SetCurrentGroup;
    case T::ClearCurrentGroup:
      return Cmd::ClearCurrentGroup;
    case T::DeleteGroup:
      return Cmd::DeleteGroup;
    case T::DeleteGroupFiles:
      return Cmd::DeleteGroupFiles;
  }
  return Cmd::None;
}

// The list has three elements whatever the level, and refOf relies on that. An item's level shows
// in which names are empty: a project has only the first, and a file directly under a project has
// an empty group.
QVariant refData(const kv::ItemRef& r) {
  return QVariantList{QByteArray::fromStdString(r.project), QByteArray::fromStdString(r.group),
                      QByteArray::fromStdString(r.file)};
}

}  // namespace

// The analyst's side of the tree's commands: message boxes and the view's hooks.
class CProjectView::Interaction : public kv::TreeInteraction {
 public:
  // The view is still under construction when this runs, so the constructor may do no more than
  // keep the reference.
  explicit Interaction(CProjectView& view) : view_(view) {}
  bool confirm(plat::TextId question, const std::string& arg) override {
    // Only IDOK counts as consent; any other way of leaving the box is a refusal.
    return plat::ui::msgBox(message(question, arg),
                            plat::ui::MB_OKCANCEL | plat::ui::MB_ICONQUESTION, {},
                            plat::ui::IDCANCEL) == plat::ui::IDOK;
  }
  void inform(plat::TextId text, const std::string& arg) override { view_.inform(text, arg); }
  void refuseName(const std::string& name, plat::NameProblem problem,
                  std::size_t maxBytes) override {
    plat::ui::msgBox(plat::ui::nameRefusal(problem, fromGbk(name), maxBytes),
                     plat::ui::MB_OK | plat::ui::MB_ICONWARNING);
  }
  // Without a verifyUser hook the answer is yes, so the model's command goes on.
  bool verifyUser() override { return !view_.hooks_.verifyUser || view_.hooks_.verifyUser(); }
  std::optional<std::string> askProjectName() override {
    CNewProjectNameDlg dlg(&view_);
    // nullopt means that the user cancelled. An empty entry confirmed with OK comes back as an
    // empty string instead, so the two cases stay distinct.
    if (dlg.doModal() != plat::ui::IDOK) return std::nullopt;
    return dlg.name();
  }
  void resetSequence() override {
    if (view_.hooks_.resetSequence) view_.hooks_.resetSequence();
  }
  void currentProjectChanged() override {
    // The new current project is applied in the program first, then its conditions are queued for
    // the instrument. currentRecordChanged does the first step alone and sends nothing.
    if (view_.hooks_.applyCurrentProject) view_.hooks_.applyCurrentProject();
    view_.OnExecPrj();
  }
  bool isFileOpen(const std::string& path) override {
    // An empty path, or a view without the hook, counts as not open.
    return view_.hooks_.isFileOpen && !path.empty() && view_.hooks_.isFileOpen(path);
  }
  void currentRecordChanged() override {
    if (view_.hooks_.applyCurrentProject) view_.hooks_.applyCurrentProject();
  }
  std::string importFileName(const std::string& folder) override {
    // An empty string tells the model that no path could be supplied.
    return view_.hooks_.newImportPath ? view_.hooks_.newImportPath(folder) : std::string();
  }
  int sampleRate(int slot) override {
    // 0 stands for an unknown rate when no hook is set.
    return view_.hooks_.sampleRate ? view_.hooks_.sampleRate(slot) : 0;
  }
  std::optional<std::string> askLibraryName(kv::RecordPart part,
                                            const std::string& initial) override {
    plat::ui::NameDialog dlg(&view_);
    dlg.setTexts(
        qtext(part == kv::RecordPart::Method ? txt::data::analysisMethod : txt::data::conditions) +
            QStringLiteral(":"),
        fromGbk(initial), qtext(txt::data::saveAs));
    // The name fields of methods and conditions.
    dlg.setMaxBytes(kLibraryNameBytes);
    if (dlg.doModal() != plat::ui::IDOK) return std::nullopt;
    bool lossless = true;
    // toGbk clears lossless when a typed character has no GBK form. The converted name would then
    // differ from the typed one, so it is refused here, and the caller gets nullopt just as after
    // Cancel. The limit is passed as 0 because length is not the problem.
    std::string name = toGbk(dlg.name().trimmed(), &lossless);
    if (!lossless) {
      refuseName(name, plat::NameProblem::BadCharacter, 0);
      return std::nullopt;
    }
    return name;
  }
  std::optional<std::string> chooseLibraryEntry(kv::RecordPart part,
                                                const std::vector<std::string>& names) override {
    if (!view_.hooks_.chooseLibraryEntry) return std::nullopt;
    return view_.hooks_.chooseLibraryEntry(part, names);
  }

  // The size of the record's field less one byte for the terminating zero. A field of 32 bytes,
  // for example, would allow 31, which is 15 two-byte GBK characters and one ASCII character. The
  // same limit is used for names of conditions.
  static constexpr std::size_t kLibraryNameBytes = sizeof(kv::AnalysisParam::MethodName) - 1;

 private:
  // The view owns this object through ui_, so the reference stays valid for the object's whole
  // life.
  CProjectView& view_;
};

// The store must exist before the model, which keeps to it by reference, and both must exist
// before updateItems fills the tree. No hooks are set yet at this point; setHooks makes up for
// that later.
CProjectView::CProjectView(int station, QWidget* parent)
    : CWrkspView(Kind::Project, parent),
      store_(std::make_unique<kv::ProjectStore>(station)),
      ui_(std::make_unique<Interaction>(*this)) {
  setObjectName(QStringLiteral("projectView"));
  // Loading comes before the model is built, so the model starts from the projects that were
  // found.
  listFound_ = store_->load();
  model_ = std::make_unique<kv::ProjectTreeModel>(*store_);
  model_->setProtected(kv::ReadProjectProtect());
  onDoubleClick = [this](QTreeWidgetItem* item) { onDoubleClicked(item); };
  // Called with empty program hooks so that the store can already ask for the selection and report
  // added files; setHooks calls it again with the real ones.
  installStoreHooks();
  declareCommands();
  messages().on<plat::ui::Msg::RELOADPROJECT>([this] {
    OnReloadProject();
    return 1;
  });
  updateItems();
  for (int i = 0; i < topLevelItemCount(); ++i) topLevelItem(i)->setExpanded(true);
}

// Fills the command table once. Each entry pairs a handler with an update that decides whether the
// command is enabled; the hooks are looked up when an update or handler runs, so entries made here
// also see hooks that are set afterwards.
void CProjectView::declareCommands() {
  // Commands that work on the selection take their state from the context menu's rules, so
  // the main menus grey what the tree's own menu greys.
  const auto bySelection = [this](Cmd id) {
    // The update captures the view and the id by value, because the table keeps it long after this
    // function and its local lambdas are gone.
    return [this, id](CmdUi& ui) { updateFromMenu(id, ui); };
  };
  // With selectionBound false the command gets an empty update, so no selection rule applies to
  // it.
  const auto row = [this, &bySelection](Cmd id, void (CProjectView::*run)(), bool selectionBound) {
    commands().add(
        id, [this, run] { (this->*run)(); },
        selectionBound ? bySelection(id) : plat::ui::CommandTable::Update());
  };
  row(Cmd::TreeNewProject, &CProjectView::OnNewProject, false);
  row(Cmd::OpenProject, &CProjectView::OnOpenProject, false);
  row(Cmd::ImportProject, &CProjectView::OnImportProject, false);
  row(Cmd::RefreshTree, &CProjectView::OnRefresh, false);
  row(Cmd::ExecPrj, &CProjectView::OnExecPrj, false);
  row(Cmd::FindCharacteristicWavelength, &CProjectView::OnFindCharacteristicWavelength, false);
  // From here on the commands act on what is selected or on the caret item, so the menu rules
  // decide whether they are enabled.
  row(Cmd::DeleteProject, &CProjectView::OnDeleteProject, true);
  row(Cmd::CloseProject, &CProjectView::OnCloseProject, true);
  row(Cmd::SetCurrentProject, &CProjectView::OnSetCurrentProject, true);
  row(Cmd::NewGroup, &CProjectView::OnNewGroup, true);
  row(Cmd::DeleteGroup, &CProjectView::OnDeleteGroup, true);
  row(Cmd::DeleteAllGroups, &CProjectView::OnDeleteAllGroups, true);
  row(Cmd::SetCurrentGroup, &CProjectView::OnSetCurrentGroup, true);
  row(Cmd::ClearCurrentGroup, &CProjectView::OnClearCurrentGroup, true);
  row(Cmd::DeleteProjectFiles, &CProjectView::OnDeleteProjectFiles, true);
  row(Cmd::DeleteGroupFiles, &CProjectView::OnDeleteGroupFiles, true);
  row(Cmd::DeleteFiles, &CProjectView::OnDeleteFiles, true);
  row(Cmd::ImportChromatogram, &CProjectView::OnImportChromatogram, true);
  row(Cmd::MoveChromatogram, &CProjectView::OnMoveChromatogram, true);
  // The exchange needs the libraries, and printing the report windows, of the program.
  const auto withHook = [this, &bySelection](Cmd id, void (CProjectView::*run)(),
                                             std::function<bool()> ready) {
    commands().add(
        id, [this, run] { (this->*run)(); },
        [this, id, ready = std::move(ready), update = bySelection(id)](CmdUi& ui) {
          // The order matters: the selection rule sets the state first, and a missing hook may
          // then only take it away. The other way round, an entry allowed by the selection would
          // be enabled again although its library or report window is absent.
          update(ui);
          if (!ready()) ui.enable(false);
        });
  };
  // Exchange needs three things at once: the libraries, the given part being available in them,
  // and a way for the user to choose an entry. They are checked at each update and not when the
  // table is built, since the hooks are still empty then.
  const auto library = [this](kv::RecordPart part) {
    return [this, part] {
      return hooks_.libraries != nullptr && hooks_.libraries->available(part) &&
             bool(hooks_.chooseLibraryEntry);
    };
  };
  withHook(Cmd::ExportMethod, &CProjectView::OnExportMethod, library(kv::RecordPart::Method));
  withHook(Cmd::ExportInstCond, &CProjectView::OnExportInstCond,
           library(kv::RecordPart::Conditions));
  withHook(Cmd::ImportMethod, &CProjectView::OnImportMethod, library(kv::RecordPart::Method));
  withHook(Cmd::ImportInstCond, &CProjectView::OnImportInstCond,
           library(kv::RecordPart::Conditions));
  withHook(Cmd::PrintChromReport, &CProjectView::OnPrintChromReport,
           [this] { return bool(hooks_.printReports); });
}

// Derives a command's state by building the context menu's entries for the present selection and
// looking for the one that maps to id. The first match decides; a command without an entry is
// greyed.
void CProjectView::updateFromMenu(Cmd id, CmdUi& ui) {
  for (const auto& e : model_->menuEntries(selection(), *ui_)) {
    if (commandOf(e.command) != id) continue;
    ui.enable(e.enabled);
    // The check is only ever set here, not cleared, so the state passed in should start unchecked.
    if (e.checked) ui.setCheck(true);
    return;
  }
  ui.enable(false);  // not offered for what is selected
}

// Interaction is a complete type at this point, which a unique_ptr to it needs in order to delete
// it.
CProjectView::~CProjectView() = default;

// Replaces the whole set of hooks; a member left empty in the argument removes the earlier one.
void CProjectView::setHooks(Hooks hooks) {
  hooks_ = std::move(hooks);
  model_->setAcquiringProbe(hooks_.anyAcquiring);
  // The store holds copies of audit and recordLoaded, so replacing hooks_ alone would leave it
  // calling the old ones.
  installStoreHooks();
  // The constructor loaded projects before any recordLoaded hook could exist, so their records are
  // reported now. Projects for which the store has no record are passed over.
  if (hooks_.recordLoaded)
    for (const auto& [name, files] : store_->openProjects())
      if (const auto record = store_->record(name)) hooks_.recordLoaded(name, *record);
}

void CProjectView::installStoreHooks() {
  // Starts from the hooks the store already has, so that those not assigned below survive
  // setHooks.
  kv::ProjectHooks storeHooks = store_->hooks();
  storeHooks.audit = hooks_.audit;
  storeHooks.recordLoaded = hooks_.recordLoaded;
  // The store's idea of the selection is the caret item, one project and group, even when several
  // items are selected. Without a caret item both names are empty.
  storeHooks.selection = [this] {
    const kv::ItemRef r = refOf(caretItem());
    return kv::ProjectSelection{r.project, r.group};
  };
  storeHooks.sampleFileAdded = [this](const std::string& project, const std::string& file,
                                      const std::string& group) {
    // The order is fixed: the model takes in the new file, the items are rebuilt from the model,
    // and only then is there an item that select can find.
    model_->sync();
    updateItems();
    select({project, group, file});
  };
  storeHooks.currentProjectRenamed = [this] {
    if (hooks_.applyCurrentProject) hooks_.applyCurrentProject();
  };
  store_->setHooks(std::move(storeHooks));
}

void CProjectView::inform(plat::TextId text, const std::string& arg) const {
  plat::ui::msgBox(message(text, arg), plat::ui::MB_OK | plat::ui::MB_ICONWARNING);
}

// ---- items ---------------------------------------------------------------------------------

kv::ItemRef CProjectView::refOf(QTreeWidgetItem* item) const {
  // A null item, or one whose data is not the three-element list written by refData, gives an
  // empty ref. Callers therefore test ref.project instead of the item.
  if (!item) return {};
  const QVariantList v = item->data(0, kRefRole).toList();
  if (v.size() != 3) return {};
  return {v[0].toByteArray().toStdString(), v[1].toByteArray().toStdString(),
          v[2].toByteArray().toStdString()};
}

// Returns copies of the names, not item pointers, so the result stays usable after a command has
// rebuilt the tree.
std::vector<kv::ItemRef> CProjectView::selection() const {
  std::vector<kv::ItemRef> out;
  for (QTreeWidgetItem* it : selectedInOrder()) out.push_back(refOf(it));
  return out;
}

// Finds the project's top item by name, then walks its subtree comparing refs. A null result is
// normal, for instance for a group that has just been deleted.
QTreeWidgetItem* CProjectView::itemOf(const kv::ItemRef& ref) const {
  QTreeWidgetItem* item = FindProjectItem(fromGbk(ref.project));
  if (!item) return nullptr;
  // The iterator does not stop at the end of the subtree but goes on to the next project, hence
  // the break. With projects A and B, a search that starts at A ends when it meets B, the first
  // other item without a parent.
  for (QTreeWidgetItemIterator it(item); *it; ++it) {
    if (refOf(*it) == ref) return *it;
    if (*it != item && !(*it)->parent()) break;  // left the project
  }
  return nullptr;
}

// Rebuilds everything below one project item, groups with their files first and then the project's
// own files. The top item stays, but its former children are destroyed, so pointers to them must
// not be used afterwards and their expansion is lost unless the caller restores it.
void CProjectView::fillProject(QTreeWidgetItem* top, const kv::TreeProject& p) {
  const QIcon folder = style()->standardIcon(QStyle::SP_DirIcon);
  const QIcon file = style()->standardIcon(QStyle::SP_FileIcon);
  DeleteChildren(top, false);
  top->setText(0, fromGbk(p.name));
  top->setIcon(0, folder);
  top->setData(0, kRefRole, refData({p.name}));
  setItemBold(top, true);
  for (const auto& g : p.groups) {
    QTreeWidgetItem* gi = insertItem(fromGbk(g.name), top, 0);
    gi->setIcon(0, folder);
    gi->setData(0, kRefRole, refData({p.name, g.name}));
    for (const auto& f : g.files) {
      QTreeWidgetItem* fi = insertItem(fromGbk(f), gi, 1);
      fi->setIcon(0, file);
      fi->setData(0, kRefRole, refData({p.name, g.name, f}));
    }
  }
  for (const auto& f : p.files) {
    QTreeWidgetItem* fi = insertItem(fromGbk(f), top, 1);
    fi->setIcon(0, file);
    // The empty group tells this file from one of the same name inside a group, whose ref carries
    // the group's name.
    fi->setData(0, kRefRole, refData({p.name, {}, f}));
  }
}

// Brings the items in line with the model by comparing its projects with shown_, the copy drawn
// last time. Changed names or order rebuild the whole tree; otherwise only projects whose content
// differs are refilled, which leaves the state of the others alone.
void CProjectView::updateItems() {
  const auto& projects = model_->projects();
  std::vector<std::string> order, shownOrder;
  for (const auto& p : projects) order.push_back(p.name);
  for (const auto& p : shown_) shownOrder.push_back(p.name);
  // For example, shown A, B against A, B, C differs, so the tree is rebuilt and C, being new,
  // opens expanded. If only a file was added to B, the name lists are equal and just B is refilled
  // below.
  if (order != shownOrder) {
    // Projects came, went or were renamed: rebuild, keeping what was expanded and selected.
    std::vector<kv::ItemRef> expanded;
    for (QTreeWidgetItemIterator it(this); *it; ++it)
      if ((*it)->isExpanded()) expanded.push_back(refOf(*it));
    // Selection and caret are saved as refs because clear() deletes the items themselves.
    const auto selected = selection();
    const kv::ItemRef caret = refOf(caretItem());
    // The base view's marks point at items that clear() is about to delete, so they are dropped
    // first; markCurrent sets them again at the end.
    SetCurrentProjectItem(0, nullptr);
    SetCurrentGroupItem(0, nullptr);
    clear();
    for (const auto& p : projects) {
      auto* top = insertItem(QString(), nullptr, 0);
      fillProject(top, p);
      // A renamed project counts as new: after P1 becomes P2, P2 opens expanded, while the saved
      // refs of P1 find no item and are skipped.
      const bool isNew =
          std::find(shownOrder.begin(), shownOrder.end(), p.name) == shownOrder.end();
      if (isNew) top->setExpanded(true);
    }
    for (const auto& ref : expanded)
      if (QTreeWidgetItem* it = itemOf(ref)) it->setExpanded(true);
    // The caret goes first because setCurrentItem can change the selection; the saved selection is
    // then added on top of it.
    if (QTreeWidgetItem* it = itemOf(caret)) setCurrentItem(it);
    for (const auto& ref : selected)
      if (QTreeWidgetItem* it = itemOf(ref)) it->setSelected(true);
  } else {
    // Both lists have the same names in the same order here, so one index serves projects, shown_
    // and the top-level items.
    for (std::size_t i = 0; i < projects.size(); ++i) {
      if (projects[i] == shown_[i]) continue;
      QTreeWidgetItem* top = topLevelItem(int(i));
      // Refilling replaces the group items, so the expanded groups are remembered by name and
      // matched with the new items afterwards. A renamed or deleted group simply finds no match.
      std::vector<std::string> expandedGroups;
      for (int c = 0; c < top->childCount(); ++c)
        if (top->child(c)->isExpanded()) expandedGroups.push_back(refOf(top->child(c)).group);
      // The marked group may be among the children that fillProject deletes. Both marks are
      // cleared if either belongs to this project, and markCurrent restores them.
      if (currentProjectItem(0) == top ||
          (currentGroupItem(0) && currentGroupItem(0)->parent() == top)) {
        SetCurrentProjectItem(0, nullptr);
        SetCurrentGroupItem(0, nullptr);
      }
      fillProject(top, projects[i]);
      for (int c = 0; c < top->childCount(); ++c) {
        // A file directly under the project has an empty group name and so matches no group
        // remembered by its name.
        const auto g = refOf(top->child(c)).group;
        if (std::find(expandedGroups.begin(), expandedGroups.end(), g) != expandedGroups.end())
          top->child(c)->setExpanded(true);
      }
    }
  }
  // shown_ must be updated after the items, as the comparisons above need the previous state.
  shown_ = projects;
  markCurrent();
}

// Runs even when no item was rebuilt, since the current project or group may have changed by
// itself. A group is looked for only within a current project; with none, the null pointers clear
// the marks.
void CProjectView::markCurrent() {
  QTreeWidgetItem* project = nullptr;
  QTreeWidgetItem* group = nullptr;
  for (const auto& p : model_->projects()) {
    if (!p.current) continue;
    project = itemOf({p.name});
    for (const auto& g : p.groups)
      if (g.current) group = itemOf({p.name, g.name});
  }
  SetCurrentProjectItem(0, project);
  SetCurrentGroupItem(0, group);
  HighlightCurrentProject(0, kCurrentColour);
  HighlightCurrentGroup(0, kCurrentColour);
}

// Makes ref the sole selected item and scrolls to it. If the tree has no such item, the existing
// selection is kept.
void CProjectView::select(const kv::ItemRef& ref) {
  if (QTreeWidgetItem* it = itemOf(ref)) {
    clearSelection();
    setCurrentItem(it);
    it->setSelected(true);
    scrollToItem(it);
  }
}

// ---- menus and label editing -----------------------------------------------------------------

void CProjectView::OnContextMenu(QTreeWidgetItem* item, QPoint globalPos) {
  // Must come first: it settles the selection for the clicked item, and the entries below are
  // computed from that selection.
  selectForContextMenu(item);
  std::vector<plat::ui::MenuItem> items;
  // The same entries serve twice, first to build the menu and then to set the state of its items,
  // so both passes agree.
  const auto entries = model_->menuEntries(selection(), *ui_);
  for (const auto& e : entries) {
    plat::ui::MenuItem item;
    item.id = commandOf(e.command);
    if (item.id == Cmd::None)
      item.kind = plat::ui::MenuItem::Kind::Separator;
    else
      item.textKey = "ptree.cmd." + std::string(plat::ui::commandName(item.id));
    items.push_back(std::move(item));
  }
  QMenu menu(this);
  plat::ui::Menu::fill(&menu, items);
  plat::ui::Menu popup(&menu);
  for (const auto& e : entries) {
    const Cmd id = commandOf(e.command);
    if (id == Cmd::None) continue;
    // What another part handles is offered only while something takes it.
    // New project runs the main frame's wizard.
    const Cmd runs = id == Cmd::TreeNewProject ? Cmd::NewProject : id;
    // Without canForward a forwarded command counts as not taken and stays grey.
    bool taken = hooks_.canForward && hooks_.canForward(runs);
    if (runs == id && commands().handles(id)) {
      // The tree's own command: its update says whether what it needs is there.
      CmdUi state;
      // The state starts enabled, so a command with an empty update remains available. For the
      // tree's own commands this result replaces the answer of canForward.
      state.id = id;
      state.enabled = true;
      commands().update(id, state);
      taken = state.enabled;
    }
    // Both must agree: the model's rule for the selection, and someone to carry the command out.
    popup.enableId(id, e.enabled && taken);
    if (e.checked) popup.checkId(id, true);
  }
  if (const Cmd chosen = plat::ui::trackPopup(&menu, globalPos, nullptr); chosen != Cmd::None)
    runCommand(chosen);
}

std::optional<std::size_t> CProjectView::OnBeginLabelEdit(QTreeWidgetItem* item) {
  return model_->beginLabelEdit(refOf(item), *ui_);
}

bool CProjectView::OnEndLabelEdit(QTreeWidgetItem* item, const QString& text) {
  bool lossless = true;
  // The name is trimmed and converted before the model sees it; a character without a GBK form is
  // refused here and the model is not asked.
  const std::string name = toGbk(text.trimmed(), &lossless);
  if (!lossless) {
    ui_->refuseName(name, plat::NameProblem::BadCharacter, 0);
    return false;
  }
  // The ref still holds the old name, which tells the model what to rename; the item's data
  // changes only when the items are redrawn.
  const bool ok = model_->endLabelEdit(refOf(item), name, *ui_);
  // The items are redrawn after the edit control is done with this one.
  QTimer::singleShot(0, this, [this] { updateItems(); });
  return ok;
}

void CProjectView::onDoubleClicked(QTreeWidgetItem* item) {
  // A null item yields an empty ref, so the project case checks the item itself before it opens
  // the properties.
  const kv::ItemRef ref = refOf(item);
  switch (ref.kind()) {
    case kv::ItemKind::File:
      if (hooks_.openFile) hooks_.openFile(model_->filePath(ref));
      break;
    case kv::ItemKind::Project:
      if (item && hooks_.forwardCommand) hooks_.forwardCommand(Cmd::ProjectProperties);
      break;
    case kv::ItemKind::Group:
      break;  // only expands or collapses
  }
}

// ---- commands --------------------------------------------------------------------------------

void CProjectView::runCommand(Cmd id) {
  // The tree's own table has the first say; when run returns false, the id goes to the rest of the
  // program.
  if (!commands().run(id) && hooks_.forwardCommand) hooks_.forwardCommand(id);
}

void CProjectView::OnNewProject() {
  // The wizard belongs to the main frame; it stores the project through store().
  if (hooks_.forwardCommand) hooks_.forwardCommand(Cmd::NewProject);
  model_->sync();
  updateItems();
}

void CProjectView::OnDeleteProject() {
  // The refs are copied out of the items before the model changes anything, and updateItems then
  // redraws whatever the outcome was. The other commands on the selection follow the same pattern.
  model_->deleteProjects(selection(), *ui_);
  updateItems();
}

void CProjectView::OnOpenProject() {
  CSelectProjectDlg dlg(this);
  // Projects that are already open are left out of the list, so only known but closed ones are
  // offered.
  dlg.SetLists(store_->openProjects(), store_->knownProjects());
  if (dlg.doModal() != plat::ui::IDOK) return;
  model_->openProjects(dlg.chosenNames(), *ui_);
  updateItems();
}

void CProjectView::OnCloseProject() {
  model_->closeProjects(selection(), *ui_);
  updateItems();
}

void CProjectView::OnImportProject() {
  const QString folder = plat::ui::BrowseForFolder(this, qtext(txt::project::chooseProjectFolder));
  if (folder.isEmpty()) return;
  model_->importProject(plat::ui::toUtf8(folder), *ui_);
  updateItems();
}

void CProjectView::OnNewGroup() {
  // The selection is taken before the dialog opens, so the group goes to what was selected when
  // the command was given.
  const auto sel = selection();
  if (sel.empty()) return;
  plat::ui::NameDialog dlg(this);
  dlg.setTexts(qtext(txt::project::groupName) + QStringLiteral(":"), {},
               qtext(txt::project::newGroup));
  dlg.setMaxBytes(kv::kGroupNameBytes);
  // A name no folder can have is refused in the dialog, which stays open for another.
  dlg.setCheck([](const QString& typed) {
    bool lossless = true;
    const std::string name = toGbk(typed.trimmed(), &lossless);
    // Conversion is judged first, because the length and character rules apply to the GBK bytes
    // and these are only meaningful if nothing was lost.
    const plat::NameProblem problem = lossless ? plat::componentProblem(name, kv::kGroupNameBytes)
                                               : plat::NameProblem::BadCharacter;
    return plat::ui::nameRefusal(problem, typed.trimmed(), kv::kGroupNameBytes);
  });
  if (dlg.doModal() != plat::ui::IDOK) return;
  // No lossless test is needed here, as the dialog's check has already refused names that do not
  // convert.
  const std::string name = toGbk(dlg.name().trimmed());
  // newGroup gives a ref only on success. The items must be updated before select, which searches
  // the tree for the new group.
  const auto made = model_->newGroup(sel, name, *ui_);
  updateItems();
  if (made) select(*made);
}

void CProjectView::OnDeleteGroup() {
  model_->deleteGroups(selection(), *ui_);
  updateItems();
}

void CProjectView::OnDeleteAllGroups() {
  model_->deleteAllGroups(selection(), *ui_);
  updateItems();
}

void CProjectView::OnSetCurrentGroup() {
  // Only one group can be meant here, so the caret item is used and not the whole selection.
  model_->setCurrentGroup(refOf(caretItem()), *ui_);
  updateItems();
}

void CProjectView::OnClearCurrentGroup() {
  model_->clearCurrentGroup(refOf(caretItem()), *ui_);
  updateItems();
}

void CProjectView::OnDeleteProjectFiles() {
  model_->deleteProjectFiles(selection(), *ui_);
  updateItems();
}

void CProjectView::OnDeleteGroupFiles() {
  model_->deleteGroupFiles(selection(), *ui_);
  updateItems();
}

void CProjectView::OnDeleteFiles() {
  model_->deleteFiles(selection(), *ui_);
  updateItems();
}

void CProjectView::OnSetCurrentProject() {
  const kv::ItemRef ref = refOf(caretItem());
  if (ref.project.empty()) return;
  // The ref is cut down to the project, so the command also works from one of its groups or files.
  model_->setCurrentProject({ref.project}, *ui_);
  updateItems();
}

void CProjectView::OnRefresh() {
  // The tree is redrawn only if the model reports that the refresh concerned it.
  if (model_->refresh(refOf(caretItem()))) updateItems();
}

void CProjectView::OnReloadProject() {
  store_->LoadCurrentProject();
  const QString name = fromGbk(store_->GetCurrentProjectName(0));
  if (QTreeWidgetItem* top = FindTopItemOrFirst(name)) {
    // OnSetCurrentProject reads the caret item, so the caret must be moved to the project first.
    setCurrentItem(top);
    OnSetCurrentProject();
  }
}

void CProjectView::OnExecPrj() {
  // Without a record to send there is nothing to do, and no message appears.
  const auto rec = kv::recordToSend(*store_);
  if (!rec) return;
  const std::uint8_t address = hooks_.address ? hooks_.address() : 0x20;
  const inst::InstalledModules modules =
      hooks_.modules ? hooks_.modules() : inst::InstalledModules{};
  // The steps depend on the installed modules; without a modules hook a default-constructed set is
  // used.
  const auto steps = inst::projectDownloadSteps(address, rec->InstCond, modules);
  std::size_t queued = 0;
  // queueDownload is given the acquisition probe and reports Acquiring when a run is in progress,
  // in which case the user is told and no audit entry is written. It also fills in queued, the
  // count used in the audit text.
  const auto result = inst::queueDownload(steps, hooks_.sink, hooks_.anyAcquiring, &queued);
  if (result == inst::DownloadResult::Acquiring) {
    inform(txt::data::runAcquiring, {});
    return;
  }
  // How many of them reach the wire the link's queue reports when it runs empty.
  if (hooks_.audit && result == inst::DownloadResult::Queued)
    hooks_.audit("Instrument conditions of project " + store_->GetCurrentProjectName(0) + ": " +
                 std::to_string(queued) + " commands queued");
}

void CProjectView::OnFindCharacteristicWavelength() {
  if (!hooks_.sink.send) return;
  hooks_.sink.send(inst::characteristicWavelengthScan(hooks_.address ? hooks_.address() : 0x20));
}

void CProjectView::ImportDataFrom(int source) {
  const kv::ItemRef selected = refOf(caretItem());
  // Imported data needs a project to go into, so this is checked before the user is asked for a
  // file.
  if (selected.project.empty()) {
    inform(txt::project::selectProject, {});
    return;
  }
  // The chosen source decides the file filter here and is passed on to the model with the file's
  // path.
  const auto chosen =
      plat::ui::fileDialog(plat::ui::FileDialogMode::Open, qtext(kv::importSource(source).filter),
                           QStringLiteral("txt"), {}, {}, plat::ui::FileDialogFlags::MustExist);
  if (chosen.empty()) return;
  const auto made = model_->importData(selected, source, plat::ui::toUtf8(chosen.front()), *ui_);
  updateItems();
  if (made) select(*made);
}

// Import and move share this path; move is passed to the model, which does the file work. The
// target is the caret's project or group.
void CProjectView::transferChromatograms(bool move) {
  const kv::ItemRef selected = refOf(caretItem());
  if (selected.project.empty()) return;
  const auto chosen = plat::ui::fileDialog(
      plat::ui::FileDialogMode::Open, qtext(txt::data::chromFileFilter), QStringLiteral("src"), {},
      {}, plat::ui::FileDialogFlags::MultiSelect | plat::ui::FileDialogFlags::MustExist);
  if (chosen.empty()) return;
  std::vector<std::string> paths;
  for (const QString& p : chosen) paths.push_back(plat::ui::toUtf8(p));
  // Where the file is listed, its tree item goes too (the model re-reads the old folder).
  const auto arrived = model_->transferChromatograms(selected, paths, move, *ui_);
  updateItems();
  // Several files may arrive, but only the last is selected; if none did, the selection stays as
  // it was.
  if (!arrived.empty()) select(arrived.back());
}

void CProjectView::OnImportChromatogram() { transferChromatograms(false); }
void CProjectView::OnMoveChromatogram() { transferChromatograms(true); }

// into true brings a part from the library into the project's item, false stores the item's part
// in the library. The libraries are tested again because a handler may be run without its update.
void CProjectView::exchange(kv::RecordPart part, bool into) {
  if (!hooks_.libraries) return;
  const kv::ItemRef item = refOf(caretItem());
  if (into)
    model_->importPart(item, part, *hooks_.libraries, *ui_);
  else
    model_->exportPart(item, part, *hooks_.libraries, *ui_);
}

void CProjectView::OnExportMethod() { exchange(kv::RecordPart::Method, false); }
void CProjectView::OnExportInstCond() { exchange(kv::RecordPart::Conditions, false); }
void CProjectView::OnImportMethod() { exchange(kv::RecordPart::Method, true); }
void CProjectView::OnImportInstCond() { exchange(kv::RecordPart::Conditions, true); }

void CProjectView::OnPrintChromReport() {
  // The model turns the selection into file paths; an empty result prints nothing.
  const auto paths = model_->selectedFilePaths(selection());
  if (!paths.empty() && hooks_.printReports) hooks_.printReports(paths);
}

void CProjectView::SendDownloadBracket(bool begin, int count) {
  if (!hooks_.sink.send) return;
  hooks_.sink.send(inst::downloadBracket(hooks_.address ? hooks_.address() : 0x20, begin, count));
}

// ---- services --------------------------------------------------------------------------------

std::string CProjectView::GetProjectNameOfFile(const std::string& path, std::string* group) const {
  return kv::GetProjectNameOfFile(*store_, path, group);
}

std::vector<std::string> CProjectView::GetOtherProjectNames() const {
  return kv::GetOtherProjectNames(*store_, model_->projectOrder());
}

std::vector<std::string> CProjectView::GetGroupNames(const std::string& project) const {
  return kv::GetGroupNames(*store_, project);
}

QTreeWidgetItem* CProjectView::FindSampleItem(const std::string& path) const {
  const auto ref = model_->FindSampleItem(path);
  // The model finds the ref for the path, and itemOf finds the item for the ref, so a file known
  // to the model but not yet drawn gives null.
  return ref ? itemOf(*ref) : nullptr;
}

void CProjectView::RemoveSampleItem(const std::string& path) {
  if (QTreeWidgetItem* it = FindSampleItem(path)) {
    // The ref is copied first because updateItems may delete the item. The item is not removed
    // directly: the project's folder is read again, and the item goes if the file is no longer
    // listed.
    const kv::ItemRef ref = refOf(it);
    if (store_->isOpen(ref.project)) store_->LoadProjectFolder(ref.project);
    model_->sync();
    updateItems();
  }
}

void CProjectView::AddSampleFile(const std::string& project, const std::string& file,
                                 const std::string& group) {
  model_->AddSampleFile(project, file, group);  // the store's hook redraws and selects
}

bool CProjectView::ExportComponentFile(const std::vector<kv::ComponentRow>& rows) {
  // The result is true only for a written file. No rows and a cancelled dialog give false without
  // a message; a failed write gives false after the user has been told.
  if (rows.empty()) return false;
  const auto chosen = plat::ui::fileDialog(
      plat::ui::FileDialogMode::Save, qtext(txt::data::componentFileFilter), QStringLiteral("zf"),
      {}, {}, plat::ui::FileDialogFlags::OverwritePrompt);
  if (chosen.empty()) return false;
  const std::string path = plat::ui::toUtf8(chosen.front());
  if (kv::WriteComponentVector(path, rows)) return true;
  // The dialog's path is UTF-8 while message() expects GBK, hence the conversion.
  inform(txt::project::diskFailed, plat::utf8ToGbk(path));
  return false;
}

void CProjectView::ReplaceCurrentInstCond(const kv::InstCondRecord& conditions, int slot) {
  const std::string name = store_->GetCurrentProjectName(slot);
  if (plat::ui::msgBox(message(txt::project::askReplaceCurrentConditions, plat::toLowerGbk(name)),
                       plat::ui::MB_YESNO | plat::ui::MB_ICONQUESTION, {},
                       plat::ui::IDNO) != plat::ui::IDYES)
    return;
  // If storing fails, the method ends here, so the program and the instrument do not get
  // conditions the project does not hold.
  if (store_->replaceProjectInstCond(name, conditions) != kv::StoreStatus::Ok) return;
  if (hooks_.applyCurrentProject) hooks_.applyCurrentProject();
  // Stored either way; sent only when no channel acquires (OnExecPrj says so otherwise).
  OnExecPrj();
}

void CProjectView::ReplaceChosenInstCond(const kv::InstCondRecord& conditions) {
  CSelectProjectDlg dlg(this);
  dlg.SetSingleChoice(true);
  // The empty map excludes nothing, so every project in the model's order is offered, open ones
  // included.
  dlg.SetLists(std::map<std::string, int>{}, model_->projectOrder());
  // OK with no line selected leaves chosenName empty, which is treated like Cancel.
  if (dlg.doModal() != plat::ui::IDOK || dlg.chosenName().empty()) return;
  const std::string name = dlg.chosenName();
  if (plat::ui::msgBox(message(txt::project::askReplaceConditions, plat::toLowerGbk(name)),
                       plat::ui::MB_YESNO | plat::ui::MB_ICONQUESTION, {},
                       plat::ui::IDNO) != plat::ui::IDYES)
    return;
  store_->replaceProjectInstCond(name, conditions);
}
