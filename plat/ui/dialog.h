#pragma once
// Modal dialogs with controls by id and data exchange. A dialog describes its controls once
// (describe()); they are made when it is first shown, before onInitDialog.
#include <QDialog>

#include "plat/ui/command.h"
#include "plat/ui/form.h"
#include "plat/ui/form_description.h"
#include "plat/ui/message_box.h"
#include "plat/ui/messages.h"
#include "plat/ui/timer_host.h"

namespace plat::ui {

// Dialog units at 96 dpi: about 1.5 px across and 1.625 px down.
inline int dluX(int units) { return (units * 3 + 1) / 2; }
inline int dluY(int units) { return (units * 13 + 4) / 8; }

class Dialog : public QDialog,
               public Form,
               public TimerHost,
               public MessageTarget,
               public CommandTarget {
 public:
  using TimerHost::killTimer;  // not QObject's
  explicit Dialog(QWidget* parent = nullptr);

  // Runs the dialog modally: IDOK, IDCANCEL or whatever the dialog ends with.
  int doModal();
  // Ends the modal loop with a result.
  void endDialog(int result) { done(result); }
  bool initialised() const { return initialised_; }
  // Enter and Escape do nothing (dialogs that must not close by keyboard).
  void setSwallowEnterEscape(bool on) { swallowKeys_ = on; }
  // Makes the dialog `dy` pixels shorter (hidden optional parts).
  void shrinkBy(int dy) { resize(width(), std::max(0, height() - dy)); }

 protected:
  // The dialog's controls and button row (form_description.h); none by default.
  virtual FormDescription describe() { return {}; }
  // Called once, before the dialog is first shown; the default loads the members.
  virtual bool onInitDialog();
  // Default: updateData(true), then IDOK.
  virtual void onOK();
  virtual void onCancel();

  void accept() override { onOK(); }
  void reject() override { onCancel(); }
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  bool initialised_ = false;
  bool swallowKeys_ = false;
};

}  // namespace plat::ui
