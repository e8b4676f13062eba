/*
 * Supplies what the project, method and condition trees share: telling items apart by level and
 * text, tracking the current items of each slot, renaming, and the library context menu. A rename
 * passes from OnRename or the tree's own editing to OnBeginLabelEdit, which checks permission and
 * remembers the old name, and then to OnEndLabelEdit, which hands the new name to renameItem. The
 * menu is built from a command table, and its entries are enabled by the selection count and then
 * by the command routing. Items are held as bare pointers, so the order of deleting and re-marking
 * them matters.
 */
#include "workspace/ui/wrksp_view.h"

#include <QKeyEvent>
#include <QMenu>

#include "data/project_files.h"
#include "data/texts.h"
#include "plat/ui/message_box.h"
#include "plat/ui/text.h"

using plat::ui::Cmd;
using plat::ui::MenuItem;

namespace {

// Menu 142 of the method library tree.
const std::vector<Cmd>& methodMenu() {
  // Each Cmd::None becomes a separator in libraryMenu.
  static const std::vector<Cmd> menu = {
      Cmd::AddMethod, Cmd::DeleteMethod, Cmd::None, Cmd::DeleteAllMethods,
      Cmd::None,      Cmd::RenameItem,   Cmd::None, Cmd::MethodProperties};
  return menu;
}

// Menu 150 of the condition library tree.
const std::vector<Cmd>& conditionMenu() {
  static const std::vector<Cmd> menu = {
      Cmd::AddInstCond,        Cmd::DeleteInstCond, Cmd::ImportConditionFile, Cmd::None,
      Cmd::DeleteAllInstConds, Cmd::None,           Cmd::RenameItem,          Cmd::None,
      Cmd::InstCondProperties};
  return menu;
}

// What a library tree still offers with several items selected.
bool acceptsSeveral(Cmd id) {
  return id == Cmd::DeleteMethod || id == Cmd::DeleteAllMethods || id == Cmd::DeleteInstCond ||
         id == Cmd::DeleteAllInstConds;
}
// What acts on the selected items and so needs one.
bool needsSelection(Cmd id) {
  // The delete-all, add and import commands are left out on purpose of this test: they stay
  // available with nothing selected.
  return id == Cmd::DeleteMethod || id == Cmd::RenameItem || id == Cmd::MethodProperties ||
         id == Cmd::DeleteInstCond || id == Cmd::InstCondProperties;
}

}  // namespace

CWrkspView::CWrkspView(Kind kind, QWidget* parent)
    : plat::ui::Tree(parent), kind_(kind), dataFolder_(kv::GetDataFolder()) {
  kv::EnsureFolder(dataFolder_);  // false when it exists already
  // The hooks run after construction, so the virtual calls inside them reach the overrides of the
  // derived tree.
  onBeginLabelEdit = [this](QTreeWidgetItem* item) {
    const auto limit = OnBeginLabelEdit(item);
    setLabelLimit(limit.value_or(0));
    // Only a missing value refuses the edit. A limit of 0 is a value and lets it start.
    return limit.has_value();
  };
  onEndLabelEdit = [this](QTreeWidgetItem* item, const QString& text) {
    // Empty text is refused before the virtual is asked, so an override reached this way need not
    // handle an empty name.
    return !text.isEmpty() && OnEndLabelEdit(item, text);
  };
  onContextMenu = [this](QTreeWidgetItem* item, QPoint pos) { OnContextMenu(item, pos); };
  commands().add(plat::ui::Cmd::RenameItem, this, &CWrkspView::OnRename);
}

QString CWrkspView::GetItemText(QTreeWidgetItem* item, bool toTop) {
  if (!item) return {};
  // Two steps are enough to get from a file in a group to its project; a file directly under the
  // project takes one, and a top-level item stays itself.
  if (toTop)
    for (int i = 0; i < 2 && item->parent(); ++i) item = item->parent();
  return item->text(0);
}

QString CWrkspView::GetSelectedText(bool toTop) const { return GetItemText(caretItem(), toTop); }

void CWrkspView::SetItemText(QTreeWidgetItem* item, const QString& text) {
  if (item) item->setText(0, text);
}

void CWrkspView::SetSelectedText(const QString& text) { SetItemText(caretItem(), text); }

bool CWrkspView::IsSrcItem(QTreeWidgetItem* item) {
  return item && item->parent() && item->text(0).right(4).toLower() == QStringLiteral(".src");
}

// Children outweigh the name: a second-level "run.src" that has children counts as a group, while
// a childless one counts as a file.
bool CWrkspView::IsGroupItem(QTreeWidgetItem* item) {
  // By level: a group is a child of a top-level item that is not one of its files.
  return item && item->parent() && !item->parent()->parent() &&
         (item->childCount() > 0 || !IsSrcItem(item));
}

QString CWrkspView::GetGroupName(QTreeWidgetItem* item, bool* found) {
  if (found) *found = false;
  if (!item) return {};
  // From the third level down the parent is taken as the group without a further test. A file
  // directly under a top-level item falls through both tests and gives an empty name, with found
  // left false.
  if (item->parent() && item->parent()->parent()) {
    if (found) *found = true;
    return item->parent()->text(0);
  }
  if (IsGroupItem(item)) {
    if (found) *found = true;
    return item->text(0);
  }
  return {};
}

QTreeWidgetItem* CWrkspView::FindProjectItem(const QString& name) const {
  // The comparison is case-sensitive, and among equal names the first in tree order wins.
  for (int i = 0; i < topLevelItemCount(); ++i)
    if (topLevelItem(i)->text(0) == name) return topLevelItem(i);
  return nullptr;
}

QTreeWidgetItem* CWrkspView::FindTopItemOrFirst(const QString& name) const {
  if (QTreeWidgetItem* it = FindProjectItem(name)) return it;
  return topLevelItemCount() > 0 ? topLevelItem(0) : nullptr;
}

QTreeWidgetItem* CWrkspView::FindChildItem(QTreeWidgetItem* parent, const QString& name) {
  if (!parent) return nullptr;
  for (int i = 0; i < parent->childCount(); ++i)
    if (parent->child(i)->text(0) == name) return parent->child(i);
  return nullptr;
}

void CWrkspView::DeleteChildren(QTreeWidgetItem* item, bool filesOnly) {
  if (!item) return;
  // Runs backwards because deleting a child takes it out of its parent and shifts the later ones
  // down. Going forwards, deleting child 0 would move child 1 into its place and the loop would
  // skip it.
  for (int i = item->childCount() - 1; i >= 0; --i) {
    QTreeWidgetItem* child = item->child(i);
    // Groups exist only on the second level, so this spares something only when the item is a
    // top-level one; below a group every child goes, even with filesOnly.
    if (filesOnly && IsGroupItem(child)) continue;
    delete child;
  }
}

// The item being replaced is recoloured through its stored pointer, so it must still exist: set
// the slot to another item or null before deleting the old one. The new item gets no colour until
// HighlightCurrentProject is called. A slot outside 0 to 2, such as 3 or -1, is treated as slot 0.
void CWrkspView::SetCurrentProjectItem(int slot, QTreeWidgetItem* item) {
  const int s = slotOf(slot);
  setItemColor(currentProject_[s], 0);
  currentProject_[s] = item;
}

void CWrkspView::SetCurrentGroupItem(int slot, QTreeWidgetItem* item) {
  const int s = slotOf(slot);
  setItemColor(currentGroup_[s], 0);
  currentGroup_[s] = item;
}

QTreeWidgetItem* CWrkspView::currentProjectItem(int slot) const {
  return currentProject_[slotOf(slot)];
}
QTreeWidgetItem* CWrkspView::currentGroupItem(int slot) const {
  return currentGroup_[slotOf(slot)];
}

void CWrkspView::HighlightCurrentProject(int slot, std::uint32_t colour) {
  setItemColor(currentProject_[slotOf(slot)], colour);
}

void CWrkspView::HighlightCurrentGroup(int slot, std::uint32_t colour) {
  setItemColor(currentGroup_[slotOf(slot)], colour);
}

void CWrkspView::keyPressEvent(QKeyEvent* e) {
  // In the project tree F2 goes on to the base tree like any other key.
  if (kind_ != Kind::Project && e->key() == Qt::Key_F2) {
    OnRename();
    return;
  }
  plat::ui::Tree::keyPressEvent(e);
}

void CWrkspView::OnRename() {
  const auto selected = selectedInOrder();
  // With none or several selected nothing happens, as one typed name cannot serve several entries.
  if (selected.size() == 1) editLabel(selected.front());
}

std::optional<std::size_t> CWrkspView::OnBeginLabelEdit(QTreeWidgetItem* item) {
  // The edit may start without a limit, but the base OnEndLabelEdit refuses the result, so a
  // project tree must override that one to accept a name.
  if (kind_ == Kind::Project) return 0;
  if (!item || !mayChangeLibrary()) return std::nullopt;
  // Stored only once the change is permitted; OnEndLabelEdit needs it to put the old name back
  // before the entry is looked up.
  labelBefore_ = item->text(0);
  return kMaxLabelBytes;
}

bool CWrkspView::OnEndLabelEdit(QTreeWidgetItem* item, const QString& text) {
  if (kind_ == Kind::Project) return false;
  // The label shows the typed text already: the entry is found by the name it had.
  item->setText(0, labelBefore_);
  return renameItem(item, text);
}

// Refuses every name, so a library tree can rename only by overriding this.
bool CWrkspView::renameItem(QTreeWidgetItem*, const QString&) { return false; }

bool CWrkspView::mayChangeLibrary() {
  // The check runs on each call and a refusal shows a message, so one user action should ask once.
  if (!permission || permission()) return true;
  plat::ui::msgBox(txt::data::passwordRefused);
  return false;
}

std::vector<MenuItem> CWrkspView::libraryMenu() const {
  std::vector<MenuItem> items;
  if (kind_ == Kind::Project) return items;  // the project tree builds its own menus
  for (const Cmd id : kind_ == Kind::Method ? methodMenu() : conditionMenu()) {
    MenuItem it;
    if (id == Cmd::None) {
      it.kind = MenuItem::Kind::Separator;
    } else {
      it.id = id;
      it.textKey = plat::ui::commandTextKey(id);
    }
    items.push_back(std::move(it));
  }
  return items;
}

bool CWrkspView::libraryEntryEnabled(Cmd id, std::size_t selected) {
  // With three methods selected, renaming stops here while deleting goes on to the routing, which
  // has the last word. With none selected, deleting stops at the next test but delete-all passes.
  if (selected > 1 && !acceptsSeveral(id)) return false;
  if (selected == 0 && needsSelection(id)) return false;
  return plat::ui::routeUpdate({this}, id).enabled;
}

void CWrkspView::selectForContextMenu(QTreeWidgetItem* item) {
  // A right click inside a multiple selection keeps it, so a delete command applies to all of it.
  // A click on empty space also leaves the selection alone.
  if (!item || item->isSelected()) return;
  clearSelection();
  setCurrentItem(item);
  // Selected explicitly, because whether setCurrentItem also selects depends on the tree's
  // selection mode.
  item->setSelected(true);
}

void CWrkspView::OnContextMenu(QTreeWidgetItem* item, QPoint globalPos) {
  const std::vector<MenuItem> items = libraryMenu();
  // Leaves before the selection is touched, so a project tree using this base version sees no
  // change.
  if (items.empty()) return;
  selectForContextMenu(item);
  QMenu menu(this);
  plat::ui::Menu::fill(&menu, items);
  // Counted after selectForContextMenu, so that the entries match the selection the command will
  // act on.
  const std::size_t selected = selectedInOrder().size();
  for (QAction* a : menu.actions())
    if (const Cmd id = plat::ui::commandIdOf(a); id != Cmd::None)
      a->setEnabled(libraryEntryEnabled(id, selected));
  plat::ui::trackPopup(&menu, globalPos, this);
}
