#pragma once
// Views: widgets that show a document.
#include <QWidget>

#include "plat/ui/command.h"
#include "plat/ui/messages.h"
#include "plat/ui/timer_host.h"

namespace plat::ui {

class Document;
class ChildFrame;
class Dc;

// One print or preview job as the view sees it.
struct PrintInfo {
  int minPage = 1;
  int maxPage = 0xFFFF;  // unknown until the view says
  int currentPage = 1;
  bool preview = false;
  bool direct = false;           // no print dialog (FilePrintDirect, unattended printing)
  bool continuePrinting = true;  // a view clears it when the pages run out
  int orientation = 0;  // of the view's pages: 0 as the printer is, 1 portrait, 2 landscape
  int dpiX = 96, dpiY = 96;
  QRect printablePx;        // printable area in device pixels
  QSize printableMm;        // whole millimetres
  QPoint physicalOffsetPx;  // printable area's offset from the paper's corner
};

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
  // Paints the view (called from paintEvent with a Dc on the widget).
  virtual void onDraw(Dc& dc);
  // A control that sees commands first (a chart); null when none.
  virtual CommandTarget* commandDelegate();

  // Printing: prepare (false cancels) -> begin -> per page prepareDC, print -> end.
  virtual bool onPreparePrinting(PrintInfo& info);
  virtual void onBeginPrinting(Dc& dc, PrintInfo& info);
  virtual void onPrepareDC(Dc& dc, PrintInfo& info);
  virtual void onPrint(Dc& dc, PrintInfo& info);
  virtual void onEndPrinting(Dc& dc, PrintInfo& info);

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  Document* doc_ = nullptr;
};

}  // namespace plat::ui
