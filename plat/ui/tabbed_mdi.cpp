/*
 * Keeps a tab bar and a widget stack in step through order_, where entry i is the frame of tab i.
 * A tab change runs through the currentChanged handler, which raises the frame in the stack and
 * then reports it. The stack has its own order, so frames are looked up there by pointer, never by
 * tab index. Adding a frame reports no activation; callers use activate for that.
 */
#include "plat/ui/tabbed_mdi.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>

#include "plat/ui/child_frame.h"

namespace plat::ui {

TabbedMdi::TabbedMdi(QWidget* parent) : QWidget(parent) {
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  tabs_ = new QTabBar(this);
  tabs_->setExpanding(false);
  tabs_->setDocumentMode(true);
  tabs_->setContextMenuPolicy(Qt::CustomContextMenu);
  stack_ = new QStackedWidget(this);
  lay->addWidget(tabs_);
  lay->addWidget(stack_, 1);
  connect(tabs_, &QTabBar::currentChanged, this, [this](int i) {
    if (i < 0 || i >= int(order_.size())) {
      if (onActivated) onActivated(nullptr);  // the last frame went
      return;
    }
    // The stack switches first, so activeChild() already returns the new frame inside onActivated.
    stack_->setCurrentWidget(order_[std::size_t(i)]);
    if (onActivated) onActivated(order_[std::size_t(i)]);
  });
  connect(tabs_, &QTabBar::customContextMenuRequested, this, [this](const QPoint& p) {
    const int i = tabs_->tabAt(p);
    // A click beside the tabs opens no menu. Otherwise the frame is activated before its menu is
    // requested.
    if (i < 0) return;
    activate(order_[std::size_t(i)]);
    if (onTabMenu) onTabMenu(order_[std::size_t(i)], tabs_->mapToGlobal(p));
  });
}

TabbedMdi::~TabbedMdi() {
  // The children go with the base class, after our members: stop listening first.
  for (ChildFrame* f : order_) disconnect(f, nullptr, this, nullptr);
  order_.clear();
}

// Gathered frames form one block at the left. For {true, true, false} a new gathered frame gets
// index 2, behind the others of its kind, and any other frame gets 3.
int TabbedMdi::insertPosition(const std::vector<bool>& gathered, bool newGathered) {
  if (!newGathered) return int(gathered.size());
  for (std::size_t i = 0; i < gathered.size(); ++i)
    if (!gathered[i]) return int(i);
  return int(gathered.size());
}

void TabbedMdi::addChild(ChildFrame* f) {
  if (!f || std::find(order_.begin(), order_.end(), f) != order_.end()) return;
  std::vector<bool> gathered;
  for (ChildFrame* c : order_) gathered.push_back(c->kind() == FrameKind::Gathered);
  const int pos = insertPosition(gathered, f->kind() == FrameKind::Gathered);
  order_.insert(order_.begin() + pos, f);
  stack_->addWidget(f);
  // A frame deleted without removeChild leaves the strip too.
  connect(f, &QObject::destroyed, this, [this, f] {
    auto it = std::find(order_.begin(), order_.end(), f);
    if (it == order_.end()) return;
    // Half destroyed already: whoever holds it lets go before a neighbour is activated.
    if (onGone) onGone(f);
    const int i = int(it - order_.begin());
    order_.erase(it);
    tabs_->removeTab(i);
  });
  f->show();
  // Inserting a tab can change the current index and so emit currentChanged. With signals blocked,
  // the tab of the frame already showing is selected again without a false activation; the first
  // frame of an empty stack selects itself.
  QSignalBlocker block(tabs_);
  tabs_->insertTab(pos, f->tabText());
  tabs_->setCurrentIndex(int(
      std::find(order_.begin(), order_.end(), activeChild() ? activeChild() : f) - order_.begin()));
}

void TabbedMdi::removeChild(ChildFrame* f) {
  auto it = std::find(order_.begin(), order_.end(), f);
  if (it == order_.end()) return;
  const int i = int(it - order_.begin());
  // order_ must shrink before the tab goes, because removeTab emits currentChanged with the new
  // numbering. Removing the active A from A, B, C reports index 0, which must already mean B.
  order_.erase(it);
  // Once removed, the frame may be deleted later without onGone being told.
  disconnect(f, &QObject::destroyed, this, nullptr);
  // This doesn't delete the frame, and the stack remains its parent until someone reparents it.
  stack_->removeWidget(f);
  tabs_->removeTab(i);  // activates a neighbour through currentChanged
}

void TabbedMdi::activate(ChildFrame* f) {
  auto it = std::find(order_.begin(), order_.end(), f);
  if (it == order_.end()) return;
  const int i = int(it - order_.begin());
  // Selecting the current tab again emits nothing, as after addChild put in the first frame, so
  // the handler's work is done here directly.
  if (tabs_->currentIndex() == i) {
    stack_->setCurrentWidget(f);
    if (onActivated) onActivated(f);
  } else {
    tabs_->setCurrentIndex(i);
  }
}

ChildFrame* TabbedMdi::activeChild() const {
  return dynamic_cast<ChildFrame*>(stack_->currentWidget());
}

std::vector<ChildFrame*> TabbedMdi::children() const { return order_; }

ChildFrame* TabbedMdi::activateNext() {
  if (order_.empty()) return nullptr;
  auto it = std::find(order_.begin(), order_.end(), activeChild());
  // From the last of three frames (2 + 1) % 3 gives 0; without an active frame the first is taken.
  std::size_t i = it == order_.end() ? 0 : std::size_t(it - order_.begin() + 1) % order_.size();
  activate(order_[i]);
  return order_[i];
}

void TabbedMdi::updateTabText(ChildFrame* f) {
  auto it = std::find(order_.begin(), order_.end(), f);
  if (it != order_.end()) tabs_->setTabText(int(it - order_.begin()), f->tabText());
}

void TabbedMdi::setTabStripVisible(bool on) { tabs_->setVisible(on); }
// isHidden tells the strip's own setting; isVisible would also be false while the window isn't
// shown yet.
bool TabbedMdi::tabStripVisible() const { return !tabs_->isHidden(); }

}  // namespace plat::ui
