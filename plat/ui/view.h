#pragma once
// Views: widgets that show a document.
#include <QWidget>

#include "plat/ui/command.h"
#include "plat/ui/messages.h"
#include "plat/ui/timer_host.h"

namespace plat::ui {

class Document;
class ChildFrame;

class View : public QWidget, public MessageTarget, public CommandTarget, public TimerHost {
 public:
  using TimerHost::killTimer;  // not QObject's
  explicit View(QWidget* parent = nullptr);
  ~View() override;

  Document* document() const { return doc_; }
  void attach(Document* doc);
  ChildFrame* frame() const;

  // After the document was opened or made.
  virtual void onInitialUpdate();
  virtual void onUpdate(View* sender, std::intptr_t hint, void* obj);
  virtual void onActivateView(bool active);
  // A control that sees commands first (a chart); null when none.
  virtual CommandTarget* commandDelegate();

 private:
  Document* doc_ = nullptr;
};

}  // namespace plat::ui
