#pragma once
// The base of the three workspace trees (projects, analysis methods, instrument conditions):
// multiple selection, the program's data folder, item texts and kinds, the current project
// and group items of each acquisition channel drawn in colour, the context menu chosen by tree
// and item, and label editing handed to two operations each tree overrides. Each tree is a window
// of the command and message chain: the main frame hands it the menu commands it owns.
#include <QTreeWidgetItem>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "plat/ui/command.h"
#include "plat/ui/menu.h"
#include "plat/ui/messages.h"
#include "plat/ui/tree.h"

class CWrkspView : public plat::ui::Tree,
                   public plat::ui::CommandTarget,
                   public plat::ui::MessageTarget {
 public:
  enum class Kind { Project, Method, Condition };
  static constexpr int kSlots = 3;
  static constexpr std::uint32_t kCurrentColour = 0xFF0000;  // blue, as a COLORREF

  explicit CWrkspView(Kind kind, QWidget* parent = nullptr);

  Kind kind() const { return kind_; }
  // The data folder of the program (created at construction).
  const std::string& dataFolder() const { return dataFolder_; }

  // ---- texts and kinds of items (texts as shown) ----
  // The item's text; with toTop, the text of the item reached by climbing up to two parents.
  static QString GetItemText(QTreeWidgetItem* item, bool toTop = false);
  QString GetSelectedText(bool toTop = false) const;
  void SetItemText(QTreeWidgetItem* item, const QString& text);
  void SetSelectedText(const QString& text);
  // A sample file: a text ending ".src" in any case, below the top level.
  static bool IsSrcItem(QTreeWidgetItem* item);
  // A group: a second-level item that is not a sample file (a tree level, not a text).
  static bool IsGroupItem(QTreeWidgetItem* item);
  // The group an item lies in (or is); empty when none.
  static QString GetGroupName(QTreeWidgetItem* item, bool* found = nullptr);
  bool IsSelectedGroup() const { return IsGroupItem(caretItem()); }
  QString GetSelectedGroupName(bool* found = nullptr) const {
    return GetGroupName(caretItem(), found);
  }

  // ---- finding items (exact texts) ----
  QTreeWidgetItem* FindProjectItem(const QString& name) const;
  // The same, or the first top-level item when none has the name.
  QTreeWidgetItem* FindTopItemOrFirst(const QString& name) const;
  static QTreeWidgetItem* FindChildItem(QTreeWidgetItem* parent, const QString& name);
  QTreeWidgetItem* FindChildOfSelected(const QString& name) const {
    return FindChildItem(caretItem(), name);
  }

  // ---- removing items ----
  void DeleteAllItems() { clear(); }
  // Deletes the item's children that are not groups, or every child without filesOnly.
  static void DeleteChildren(QTreeWidgetItem* item, bool filesOnly);
  void DeleteSelectedChildren(bool filesOnly) { DeleteChildren(caretItem(), filesOnly); }

  // ---- current items of the channels (the project tree draws slot 0) ----
  void SetCurrentProjectItem(int slot, QTreeWidgetItem* item);
  void SetCurrentGroupItem(int slot, QTreeWidgetItem* item);
  QTreeWidgetItem* currentProjectItem(int slot) const;
  QTreeWidgetItem* currentGroupItem(int slot) const;
  void HighlightCurrentProject(int slot, std::uint32_t colour);
  void HighlightCurrentGroup(int slot, std::uint32_t colour);

  // Starts renaming the selected item when exactly one item is selected.
  void OnRename();

  // ---- library trees (methods, conditions) ----
  // The longest name a library entry takes, in GBK bytes (nine Chinese characters).
  static constexpr std::size_t kMaxLabelBytes = 18;
  // The protection check of a library's changes (unset: allowed).
  std::function<bool()> permission;
  // Whether the library may change now; a refusal is said (62902).
  bool mayChangeLibrary();
  // Renames a library entry; false refuses it and the label keeps the old name.
  virtual bool renameItem(QTreeWidgetItem* item, const QString& newName);

 protected:
  // Label editing. Begin returns the label's GBK byte limit (0: no limit), or nothing to refuse;
  // End gets the new text, true takes it. In a library tree renaming changes a stored entry, so
  // protection guards it and renameItem does it; other trees decide for themselves.
  virtual std::optional<std::size_t> OnBeginLabelEdit(QTreeWidgetItem* item);
  virtual bool OnEndLabelEdit(QTreeWidgetItem* item, const QString& text);
  // The context menu at a screen point. A library tree shows its menu (the method tree's 142, the
  // condition tree's 150):
  // with several items selected only the deleting commands stay, and what acts on the
  // selection is greyed without one. The project tree builds its own menus.
  virtual void OnContextMenu(QTreeWidgetItem* item, QPoint globalPos);
  // F2 renames in a library tree.
  void keyPressEvent(QKeyEvent* e) override;
  // A right click on an item outside the selection makes that item the selection.
  void selectForContextMenu(QTreeWidgetItem* item);

 private:
  static int slotOf(int slot) { return slot >= 0 && slot < kSlots ? slot : 0; }
  // The library tree's menu, and whether one of its commands is offered now.
  std::vector<plat::ui::MenuItem> libraryMenu() const;
  bool libraryEntryEnabled(plat::ui::Cmd id, std::size_t selected);

  Kind kind_;
  std::string dataFolder_;
  std::array<QTreeWidgetItem*, kSlots> currentProject_{};
  std::array<QTreeWidgetItem*, kSlots> currentGroup_{};
  QString labelBefore_;  // the name of the library entry being renamed
};
