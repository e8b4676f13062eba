#pragma once
// Child frames: the windows of the tab area, each showing one document in one view or a
// two-row splitter.
#include <QWidget>
#include <vector>

#include "plat/ui/command.h"
#include "plat/ui/messages.h"
#include "plat/ui/timer_host.h"

namespace plat::ui {

class Document;
class View;

// Acquisition, plain chart and audit frames gather at the left of the tab strip.
enum class FrameKind { Gathered, Other };

class ChildFrame : public QWidget, public MessageTarget, public CommandTarget, public TimerHost {
 public:
  using TimerHost::killTimer;  // not QObject's
  explicit ChildFrame(Document* doc, FrameKind kind = FrameKind::Other);
  ~ChildFrame() override;

  Document* document() const { return doc_; }
  FrameKind kind() const { return kind_; }
  View* activeView() const { return active_; }
  void setActiveView(View* v);
  // Puts one view into the frame and attaches it to the document.
  void setView(View* v);
  // Attaches a view placed by the frame itself (panes of a splitter).
  void addView(View* v);
  const std::vector<View*>& frameViews() const { return views_; }

  // The tab text: the document's title.
  virtual QString tabText() const;
  // Asked before the frame closes; default: the document's saveModified.
  virtual bool canClose();
  // Closes the frame and its document (FileClose).
  void closeFrame();

  // The tab area made this frame the active one (true) or another one, or none (false).
  virtual void onMdiActivate(bool /*active*/) {}
  // Commands the frame takes before its active view sees them (panes that are not the active
  // view, or commands a frame keeps to itself). Empty for most frames.
  CommandTarget& firstCommands() { return first_; }

 private:
  Document* doc_;
  FrameKind kind_;
  View* active_ = nullptr;
  std::vector<View*> views_;
  CommandTarget first_;
};

// Sends a frame the close it would get from its tab (FileClose).
void closeFrame(ChildFrame* frame);

}  // namespace plat::ui
