#pragma once
// The main window: menu bar and toolbars from data, a status bar of panes, a docking pane with
// tabs, and the tab area of child frames. Commands route through the active view, its
// document, its frame, this frame and the application.
#include <QMainWindow>
#include <QPointer>
#include <map>
#include <vector>

#include "plat/ui/command.h"
#include "plat/ui/menu.h"
#include "plat/ui/messages.h"
#include "plat/ui/timer_host.h"

class QAction;
class QDockWidget;
class QTabWidget;
class QToolBar;
class QToolButton;

namespace plat::ui {

class TabbedMdi;
class StatusBar;
class ChildFrame;
class View;

class MainFrame : public QMainWindow, public MessageTarget, public CommandTarget, public TimerHost {
 public:
  using TimerHost::killTimer;  // not QObject's
  explicit MainFrame(QWidget* parent = nullptr);
  ~MainFrame() override;

  TabbedMdi* mdi() const { return mdi_; }
  StatusBar* statusPanes() const { return status_; }
  ChildFrame* activeChild() const;
  View* activeView() const;

  // The menu bar from menu `menuId` of the data.
  void buildMenuBar(const MenuData& data, int menuId);
  // A toolbar of command buttons sized to their captions: the toolbar's '|' string, or the
  // button's tooltip ("tip.<name>") where it gives none.
  QToolBar* addCommandToolbar(const ToolbarData& data, const QString& objectName);
  QToolButton* toolButton(QToolBar* bar, Cmd id) const;
  // The accelerator table: a shortcut that runs a command anywhere in the frame.
  void addAccelerator(const QKeySequence& keys, Cmd id);

  QDockWidget* createWorkspaceBar(int width);
  QDockWidget* workspaceBar() const { return workspace_; }
  QTabWidget* workspaceTabs() const { return workspaceTabs_; }

  // The route: the active view's delegate, the active view, its document, the child frame,
  // this frame, the application.
  // The chart delegate does not see the commands it passes on to its view (PumpParams,
  // HeaderFooter, PdfReport, EditCopy).
  std::vector<CommandTarget*> commandChain(Cmd id = Cmd::None) const;
  bool route(Cmd id);
  CmdUi queryCommand(Cmd id) const;
  // Refreshes enable/check/text of the actions from their update handlers.
  void updateActions(const QList<QAction*>& actions) const;

  void onTimer(int id) override;

 protected:
  // The recent-file entries of the File menu are refreshed before it shows.
  virtual void fillRecentFiles(QMenu* menu);
  void closeEvent(QCloseEvent* e) override;
  // Asked before the window closes; false keeps it open.
  virtual bool onClose();

 private:
  void hookMenu(QMenu* menu);

  TabbedMdi* mdi_;
  StatusBar* status_;
  QDockWidget* workspace_ = nullptr;
  QTabWidget* workspaceTabs_ = nullptr;
  std::vector<QToolBar*> toolbars_;
  QPointer<ChildFrame> lastActive_;  // the frame told it is active
};

}  // namespace plat::ui
