#pragma once
// Property sheets and wizards: a tab bar over a stack of pages, without Apply.
// Page controls are built when a page is first shown (onInitDialog); the members of a page
// that was never shown keep what the owner set.
#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <vector>

#include "plat/ui/command.h"
#include "plat/ui/form.h"
#include "plat/ui/form_description.h"
#include "plat/ui/messages.h"
#include "plat/ui/timer_host.h"

class QTabBar;
class QScrollArea;
class QStackedWidget;
class QPushButton;

namespace plat::ui {

class PropertySheet;

// Wizard buttons.
constexpr unsigned PSWIZB_BACK = 1, PSWIZB_NEXT = 2, PSWIZB_FINISH = 4, PSWIZB_DISABLEDFINISH = 8;
// What a wizard ends with when finished.
constexpr int ID_WIZFINISH = 12325;

class PropertyPage : public QWidget,
                     public Form,
                     public MessageTarget,
                     public CommandTarget,
                     public TimerHost {
 public:
  using TimerHost::killTimer;  // not QObject's
  // The tab text is the template's caption, "dlg.<dialogId>", where the tables hold one.
  explicit PropertyPage(int dialogId = 0, QWidget* parent = nullptr);

  int dialogId() const { return dialogId_; }
  // The tab text (the page template's caption).
  void setCaption(const QString& c) { caption_ = c; }
  const QString& caption() const { return caption_; }
  PropertySheet* sheet() const { return sheet_; }
  // True once the page's controls exist (after it was first shown).
  bool created() const { return created_; }
  // Builds the controls now when they do not exist yet.
  void ensureCreated();

  // Shows the page as its own modal dialog with OK and Cancel: IDOK or IDCANCEL.
  int runAlone(QWidget* parent = nullptr);
  bool isRunningAlone() const { return alone_ != nullptr; }
  // Ends the stand-alone dialog with a result.
  void endAlone(int result);

  // The page's controls (form_description.h), made when it is first shown, before
  // onInitDialog; none by default.
  virtual FormDescription describe() { return {}; }
  virtual bool onInitDialog();
  virtual bool onSetActive();
  // Default: commit the controls; false keeps the page.
  virtual bool onKillActive();
  // The sheet's OK, for each created page in order; false keeps the sheet open there.
  virtual bool onApply();
  // 0 next/previous page in order, -1 stay, otherwise the dialog id of the page to show.
  virtual int onWizardNext();
  virtual int onWizardBack();
  virtual bool onWizardFinish();
  virtual std::intptr_t onQuerySiblings(std::intptr_t w, std::intptr_t l);
  // The controls are about to go (the sheet closes).
  virtual void onDestroyWindow();
  // OK and Cancel of the stand-alone dialog.
  virtual void onOK();
  virtual void onCancel();

 private:
  friend class PropertySheet;
  int dialogId_;
  QString caption_;
  PropertySheet* sheet_ = nullptr;
  bool created_ = false;
  QDialog* alone_ = nullptr;
};

class PropertySheet : public QDialog, public MessageTarget, public TimerHost {
 public:
  using TimerHost::killTimer;  // not QObject's
  explicit PropertySheet(const QString& caption, QWidget* parent = nullptr, int firstPage = 0);
  ~PropertySheet() override;

  // The title of a sheet that shows one object's properties: its name before the caption
  // ("甲醇 属性", "Methanol Properties").
  void setPropertiesTitle(const QString& objectName);

  // Pages are not owned: they belong to the sheet's owner or a derived sheet.
  void addPage(PropertyPage* page);
  void removePage(PropertyPage* page);
  void removePage(int index);
  int pageCount() const { return int(pages_.size()); }
  PropertyPage* page(int index) const;
  int pageIndex(const PropertyPage* page) const;
  PropertyPage* activePage() const { return page(active_); }
  int activeIndex() const { return active_; }
  // Leaves the current page (which may refuse) and shows another; false when refused or invalid.
  bool setActivePage(int index);
  bool setActivePage(PropertyPage* page) { return setActivePage(pageIndex(page)); }

  void setWizardMode(bool on = true);
  bool isWizardMode() const { return wizard_; }
  void setWizardButtons(unsigned flags);
  unsigned wizardButtons() const { return wizardButtons_; }

  // The first non-zero answer of the pages (also as PSM_QUERYSIBLINGS).
  std::intptr_t querySiblings(std::intptr_t w, std::intptr_t l);

  // IDOK, IDCANCEL or, in wizard mode, ID_WIZFINISH.
  int doModal();

  // The sheet's OK button (a sheet that only shows its pages disables it).
  QPushButton* okButton() const { return ok_; }

  // The buttons, also for scripted use.
  void pressOk();
  void pressCancel();
  void pressNext();
  void pressBack();
  void pressFinish();

 protected:
  virtual bool onInitDialog();
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void accept() override { pressOk(); }
  void reject() override { pressCancel(); }

 private:
  void showPage(int index);
  // Makes the sheet as large as the active page needs, as far as the screen allows.
  void growForPage();
  void closeWith(int result);
  void wizardStep(int result, int direction);

  QString caption_;
  std::vector<QPointer<PropertyPage>> pages_;
  QTabBar* tabs_;
  QStackedWidget* stack_;
  QScrollArea* pageArea_;
  QPushButton* back_;
  QPushButton* next_;
  QPushButton* finish_;
  QPushButton* ok_;
  QPushButton* cancel_;
  int active_ = -1;
  int firstPage_;
  bool wizard_ = false;
  bool started_ = false;
  bool growPending_ = false;
  unsigned wizardButtons_ = PSWIZB_BACK | PSWIZB_NEXT;
};

}  // namespace plat::ui
