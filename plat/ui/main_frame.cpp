/*
 * Turns menu choices, tool buttons and accelerator keys into route() calls, and asks the same
 * chain of targets through queryCommand() what an action should show. Menus are refreshed just
 * before they open, visible toolbars by a timer. The chain is built afresh for each command from
 * the frame and view active at that moment, so no list of targets is kept between calls. Changes
 * of the active tab arrive through callbacks set in the constructor, which tell the old and the
 * new child frame.
 */
#include "plat/ui/main_frame.h"

#include <QAction>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileInfo>
#include <QMenuBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include "plat/core/strings.h"
#include "plat/ui/app.h"
#include "plat/ui/child_frame.h"
#include "plat/ui/document.h"
#include "plat/ui/status_bar.h"
#include "plat/ui/tabbed_mdi.h"
#include "plat/ui/text.h"
#include "plat/ui/view.h"

namespace plat::ui {

namespace {
constexpr int kToolbarIdleTimer = 0x7F01;
// The offset of the last entry plus one counts both ends, so valid offsets run from 0 to
// kRecentCommands - 1.
constexpr int kRecentCommands = offsetIn(Cmd::RecentFile1, Cmd::RecentFile16) + 1;
}  // namespace

MainFrame::MainFrame(QWidget* parent) : QMainWindow(parent) {
  mdi_ = new TabbedMdi(this);
  setCentralWidget(mdi_);
  status_ = new StatusBar(this);
  setStatusBar(status_);
  mdi_->onActivated = [this](ChildFrame* f) {
    if (lastActive_ != f) {
      // The frame that loses the tab area hears it first (it may swap bars back).
      if (ChildFrame* old = lastActive_) old->onMdiActivate(false);
      lastActive_ = f;
      if (f) f->onMdiActivate(true);
    }
    // The view is told even when its frame was already the active one; only the frame's own notice
    // depends on lastActive_.
    if (f && f->activeView()) f->activeView()->onActivateView(true);
  };
  mdi_->onGone = [this](ChildFrame* f) {
    // The next activation must not send onMdiActivate(false) to a frame that has left the tab
    // area.
    if (lastActive_ == f) lastActive_ = nullptr;
  };
  setTimer(kToolbarIdleTimer, 250);
  messages()
      .on<Msg::SHOWFRAMEBAR>([this](bool show) { mdi_->setTabStripVisible(show); })
      .on<Msg::UPDATETABTEXT>([this] {
        if (ChildFrame* f = activeChild()) mdi_->updateTabText(f);
      });
}

MainFrame::~MainFrame() {
  // The check keeps another frame registered if one has taken this one's place.
  if (App* app = App::instance(); app && app->mainFrame() == this) app->setMainFrame(nullptr);
}

ChildFrame* MainFrame::activeChild() const { return mdi_->activeChild(); }

View* MainFrame::activeView() const {
  ChildFrame* f = activeChild();
  return f ? f->activeView() : nullptr;
}

void MainFrame::hookMenu(QMenu* menu) {
  connect(menu, &QMenu::aboutToShow, this, [this, menu] {
    // The refill comes first so that the action list read on the next line already holds the
    // inserted entries, which then get their state too.
    fillRecentFiles(menu);
    updateActions(menu->actions());
  });
  connect(menu, &QMenu::triggered, this, [this, menu](QAction* a) {
    // Only the menu that owns the action routes it (submenus re-emit their triggers).
    if (a->parent() == menu || menu->actions().contains(a))
      if (const Cmd id = commandIdOf(a); id != Cmd::None) route(id);
  });
  // Reaches the submenus present now. One added later would be neither refreshed nor routed, so a
  // menu has to be filled before it is hooked.
  for (QAction* a : menu->actions())
    if (a->menu()) hookMenu(a->menu());
}

void MainFrame::buildMenuBar(const MenuData& data, int menuId) {
  menuBar()->clear();
  auto it = data.menus.find(menuId);
  // An unknown menu id leaves the bar empty, as the old menus are already cleared.
  if (it == data.menus.end()) return;
  for (const MenuItem& top : it->second) {
    if (top.kind != MenuItem::Kind::Popup) continue;
    QMenu* m = menuBar()->addMenu(menuItemText(top));
    Menu::fill(m, top.children);
    hookMenu(m);
  }
}

QToolBar* MainFrame::addCommandToolbar(const ToolbarData& data, const QString& objectName) {
  auto* bar = new QToolBar(this);
  bar->setObjectName(objectName);
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  const std::vector<std::string> caps =
      data.captionsId ? plat::splitBar(plat::text(plat::TextId(data.captionsId)))
                      : std::vector<std::string>{};
  for (std::size_t pos = 0; pos < data.buttons.size(); ++pos) {
    const Cmd id = data.buttons[pos];
    if (id == Cmd::None) {
      bar->addSeparator();
      continue;
    }
    // Captions go by position and separators count: with buttons A, separator, B, the caption of B
    // is caps[2] and caps[1] goes unused. A missing or blank caption falls back to the tooltip.
    QString text = pos < caps.size() ? fromUtf8(caps[pos]) : QString();
    const std::string tipKey = commandTipKey(id);
    QString tip = plat::strings().has(tipKey) ? qtext(tipKey) : QString();
    if (text.trimmed().isEmpty()) text = tip;
    QAction* a = bar->addAction(text);
    setCommandId(a, id);
    if (!tip.isEmpty()) a->setToolTip(tip);
    connect(a, &QAction::triggered, this, [this, id] { route(id); });
  }
  addToolBar(Qt::TopToolBarArea, bar);
  toolbars_.push_back(bar);
  return bar;
}

QToolButton* MainFrame::toolButton(QToolBar* bar, Cmd id) const {
  for (QAction* a : bar->actions())
    if (commandIdOf(a) == id) return dynamic_cast<QToolButton*>(bar->widgetForAction(a));
  return nullptr;
}

void MainFrame::addAccelerator(const QKeySequence& keys, Cmd id) {
  auto* a = new QAction(this);
  a->setShortcut(keys);
  a->setShortcutContext(Qt::WindowShortcut);
  connect(a, &QAction::triggered, this, [this, id] {
    // This action is in no menu or toolbar that updateActions() refreshes, so it stays enabled
    // itself and the command's state is asked at each key press.
    if (queryCommand(id).enabled) route(id);
  });
  addAction(a);
}

QDockWidget* MainFrame::createWorkspaceBar(int width) {
  workspace_ = new QDockWidget(this);
  workspace_->setObjectName(QStringLiteral("workspace"));
  workspace_->setWindowTitle(QString());
  workspace_->setAllowedAreas(Qt::AllDockWidgetAreas);
  workspaceTabs_ = new QTabWidget(workspace_);
  workspaceTabs_->setTabPosition(QTabWidget::South);
  workspaceTabs_->setUsesScrollButtons(false);
  workspaceTabs_->setElideMode(Qt::ElideNone);
  // Three tabs share the pane's narrow width.
  workspaceTabs_->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 3px 5px; }"));
  workspace_->setWidget(workspaceTabs_);
  addDockWidget(Qt::LeftDockWidgetArea, workspace_);
  resizeDocks({workspace_}, {width}, Qt::Horizontal);
  workspace_->setMinimumWidth(80);
  return workspace_;
}

// Earlier entries are the more specific targets, so the order of the pushes matters. The frame's
// firstCommands() joins only if it handles this id, ahead of the view's delegate. For EditCopy the
// delegate is left out and the view comes next. Without an active view, the frame's own document
// stands in for the view's. With no child frame, just this frame and the application remain.
std::vector<CommandTarget*> MainFrame::commandChain(Cmd id) const {
  std::vector<CommandTarget*> chain;
  ChildFrame* f = activeChild();
  View* v = f ? f->activeView() : nullptr;
  const bool passedToView = id == Cmd::PumpParams || id == Cmd::HeaderFooter ||
                            id == Cmd::PdfReport || id == Cmd::EditCopy;
  if (f && f->firstCommands().commands().handles(id)) chain.push_back(&f->firstCommands());
  if (v) {
    if (CommandTarget* d = v->commandDelegate(); d && !passedToView) chain.push_back(d);
    chain.push_back(v);
    if (v->document()) chain.push_back(v->document());
  } else if (f && f->document()) {
    chain.push_back(f->document());
  }
  if (f) chain.push_back(f);
  chain.push_back(const_cast<MainFrame*>(this));
  if (App* app = App::instance()) chain.push_back(app);
  return chain;
}

bool MainFrame::route(Cmd id) { return routeCommand(commandChain(id), id); }

CmdUi MainFrame::queryCommand(Cmd id) const { return routeUpdate(commandChain(id), id); }

void MainFrame::updateActions(const QList<QAction*>& actions) const {
  for (QAction* a : actions) {
    if (a->isSeparator() || a->menu()) continue;
    const Cmd id = commandIdOf(a);
    if (id == Cmd::None) continue;
    const CmdUi ui = queryCommand(id);
    a->setEnabled(ui.enabled);
    // A state without a check or text leaves that part of the action as it was.
    if (ui.checked) {
      a->setCheckable(true);
      a->setChecked(*ui.checked);
    }
    if (ui.text) a->setText(*ui.text);
  }
}

// Runs before each showing of a hooked menu, so it must not pile up entries: the first recent-file
// action stays as the anchor that marks the place, the others are removed and built again. A menu
// without such an action is left alone.
void MainFrame::fillRecentFiles(QMenu* menu) {
  App* app = App::instance();
  if (!app) return;
  const auto acts = menu->actions();
  QAction* anchor = nullptr;
  for (QAction* a : acts) {
    const int n = offsetIn(Cmd::RecentFile1, commandIdOf(a));
    if (n >= 0 && n < kRecentCommands) {
      if (!anchor)
        anchor = a;
      else {
        menu->removeAction(a);
        a->deleteLater();
      }
    }
  }
  if (!anchor) return;
  const QStringList files = app->recentFiles();
  if (files.isEmpty()) {
    // The anchor is kept with its plain command text, so that a later call can still find the
    // place for the files.
    anchor->setText(qtext(commandTextKey(Cmd::RecentFile1)));
    return;
  }
  anchor->setText(QStringLiteral("&1 %1").arg(files[0]));
  // Stays null when the anchor is the last action, and insertAction() then appends. Inserting each
  // entry before this same action keeps the files in order.
  QAction* before = nullptr;
  const int idx = int(menu->actions().indexOf(anchor));
  if (idx + 1 < menu->actions().size()) before = menu->actions()[idx + 1];
  for (int i = 1; i < files.size() && i < kRecentCommands; ++i) {
    // For i = 1 the text is "&2 " and files[1], and the command is the one at offset 1 from
    // RecentFile1, so the offset gives the index in the list.
    auto* a = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(files[i]), menu);
    setCommandId(a, commandAt(Cmd::RecentFile1, i));
    menu->insertAction(before, a);
  }
}

void MainFrame::onTimer(int id) {
  // A derived class that overrides this has to pass this id on, or its toolbars stop following the
  // state of their commands.
  if (id != kToolbarIdleTimer) return;
  for (QToolBar* bar : toolbars_)
    if (bar->isVisible()) updateActions(bar->actions());
}

bool MainFrame::onClose() { return true; }

void MainFrame::closeEvent(QCloseEvent* e) {
  if (onClose())
    e->accept();
  else
    e->ignore();
}

}  // namespace plat::ui
