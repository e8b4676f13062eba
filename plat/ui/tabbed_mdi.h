#pragma once
// The tab area of the main frame: a tab strip over a stack of always-maximised child frames.
#include <QWidget>
#include <functional>
#include <vector>

class QTabBar;
class QStackedWidget;

namespace plat::ui {

class ChildFrame;

class TabbedMdi : public QWidget {
 public:
  explicit TabbedMdi(QWidget* parent = nullptr);
  ~TabbedMdi() override;

  // Gathered frames (acquisition, plain chart, audit) join at the left, in opening order;
  // others at the end.
  void addChild(ChildFrame* f);
  void removeChild(ChildFrame* f);
  void activate(ChildFrame* f);
  ChildFrame* activeChild() const;
  // Children in tab order.
  std::vector<ChildFrame*> children() const;
  // The next child in tab order after the active one (wrapping); activates and returns it.
  ChildFrame* activateNext();
  void updateTabText(ChildFrame* f);
  void setTabStripVisible(bool on);
  bool tabStripVisible() const;

  // The index a new frame of that kind takes in a strip of these frames.
  static int insertPosition(const std::vector<bool>& gathered, bool newGathered);

  // Tab strip context menu (menu 361) and activation notifications.
  std::function<void(ChildFrame*, QPoint globalPos)> onTabMenu;
  std::function<void(ChildFrame*)> onActivated;
  // A frame deleted without removeChild, told while it is being destroyed (call nothing on it).
  std::function<void(ChildFrame*)> onGone;

 private:
  QTabBar* tabs_;
  QStackedWidget* stack_;
  std::vector<ChildFrame*> order_;  // tab order
};

}  // namespace plat::ui
