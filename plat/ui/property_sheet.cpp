/*
 * Runs property pages as a tabbed sheet, as a wizard, or one at a time in a dialog of their own.
 * Page list, tab bar and stack share one numbering, and active_ is the index of the page on show,
 * or -1. A change of page asks the current page's onKillActive first, then showPage builds the new
 * page if needed and calls its onSetActive. OK commits the active page and applies the created
 * ones, while Cancel applies nothing; both end in closeWith, which tells created pages that their
 * controls go. Pages are borrowed, so they are handed back before a dialog that holds them is
 * destroyed.
 */
#include "plat/ui/property_sheet.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include "plat/core/strings.h"
#include "plat/ui/message_box.h"
#include "plat/ui/placement.h"
#include "plat/ui/text.h"
#include "plat/ui/translations.h"

namespace plat::ui {

// ---- PropertyPage ----

PropertyPage::PropertyPage(int dialogId, QWidget* parent)
    : QWidget(parent), Form(this), dialogId_(dialogId) {
  const std::string caption = "dlg." + std::to_string(dialogId);
  if (dialogId && plat::strings().has(caption)) caption_ = qtext(caption);
}

// created_ is set first, so a call that comes back here from build or onInitDialog returns at
// once. Controls must exist before onInitDialog, which by default fills them from the members;
// showing them comes last, so that controls made in onInitDialog are included.
void PropertyPage::ensureCreated() {
  if (created_) return;
  created_ = true;
  build(*this, describe());
  onInitDialog();
  showNewControls(this);
}

bool PropertyPage::onInitDialog() { return updateData(false); }
bool PropertyPage::onSetActive() { return true; }
bool PropertyPage::onKillActive() { return updateData(true); }
bool PropertyPage::onApply() { return true; }
int PropertyPage::onWizardNext() { return 0; }
int PropertyPage::onWizardBack() { return 0; }
bool PropertyPage::onWizardFinish() { return true; }
std::intptr_t PropertyPage::onQuerySiblings(std::intptr_t, std::intptr_t) { return 0; }
void PropertyPage::onDestroyWindow() {}

// When updateData fails, the dialog stays open with the input as it is.
void PropertyPage::onOK() {
  if (updateData(true)) endAlone(IDOK);
}
void PropertyPage::onCancel() { endAlone(IDCANCEL); }

void PropertyPage::endAlone(int result) {
  if (alone_) alone_->done(result);
}

int PropertyPage::runAlone(QWidget* parent) {
  QDialog dlg(parent);
  // "设置" followed directly by the page's own caption.
  dlg.setWindowTitle(qstr(62384) + caption_);
  auto* lay = new QVBoxLayout(&dlg);
  // Kept before the scroll area takes the page over, so that the page can go back to it
  // afterwards.
  QWidget* oldParent = parentWidget();
  auto* area = new ContentArea(this, &dlg);
  lay->addWidget(area);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
  applyButtonTexts(box);
  lay->addWidget(box);
  QObject::connect(box, &QDialogButtonBox::accepted, &dlg, [this] { onOK(); });
  QObject::connect(box, &QDialogButtonBox::rejected, &dlg, [this] { onCancel(); });
  // Set before the page is built, so that isRunningAlone() already answers true in onInitDialog.
  alone_ = &dlg;
  ensureCreated();
  show();
  dlg.resize(dlg.sizeHint());
  placeDialog(&dlg);
  const int r = dlg.exec();
  // Runs after OK and Cancel alike, while the controls still exist.
  onDestroyWindow();
  alone_ = nullptr;
  // The dialog deletes its children when it goes out of scope; the page has to be out of it by
  // then.
  area->takeWidget();
  setParent(oldParent);
  return r;
}

// ---- PropertySheet ----

PropertySheet::PropertySheet(const QString& caption, QWidget* parent, int firstPage)
    : QDialog(parent), caption_(caption), firstPage_(firstPage) {
  setWindowTitle(caption);
  auto* lay = new QVBoxLayout(this);
  tabs_ = new QTabBar(this);
  tabs_->setExpanding(false);
  stack_ = new QStackedWidget(this);
  lay->addWidget(tabs_);
  pageArea_ = new ContentArea(stack_, this);
  lay->addWidget(pageArea_, 1);
  // A page that shows more controls (an advanced part) makes the sheet grow as well.
  stack_->installEventFilter(this);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  back_ = new QPushButton(qtext("sheet.back"), this);
  next_ = new QPushButton(qtext("sheet.next"), this);
  finish_ = new QPushButton(qtext("sheet.finish"), this);
  ok_ = new QPushButton(buttonText(QDialogButtonBox::Ok), this);
  cancel_ = new QPushButton(buttonText(QDialogButtonBox::Cancel), this);
  // An auto-default button would become the default on getting the focus, and Enter would press it
  // in place of the chosen one.
  for (QPushButton* b : {back_, next_, finish_, ok_, cancel_}) {
    b->setAutoDefault(false);
    row->addWidget(b);
  }
  ok_->setDefault(true);
  lay->addLayout(row);
  connect(ok_, &QPushButton::clicked, this, [this] { pressOk(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { pressCancel(); });
  connect(next_, &QPushButton::clicked, this, [this] { pressNext(); });
  connect(back_, &QPushButton::clicked, this, [this] { pressBack(); });
  connect(finish_, &QPushButton::clicked, this, [this] { pressFinish(); });
  messages().on<Msg::PSM_QUERYSIBLINGS>(
      [this](const QuerySiblings& q) { return querySiblings(q.w, q.l); });
  connect(tabs_, &QTabBar::currentChanged, this, [this](int i) {
    // showPage sets active_ before it moves the tab bar, so an index equal to active_ needs no
    // change of page.
    if (i == active_ || i < 0) return;
    if (!setActivePage(i)) {
      // The tab bar has already moved when this signal comes. A refused change puts it back,
      // blocked so that it does not signal again.
      QSignalBlocker block(tabs_);
      tabs_->setCurrentIndex(active_);
    }
  });
  // Hides the wizard buttons, which are visible by default.
  setWizardMode(false);
}

void PropertySheet::setPropertiesTitle(const QString& objectName) {
  setWindowTitle(objectName.isEmpty() ? caption_ : objectName + QLatin1Char(' ') + caption_);
}

PropertySheet::~PropertySheet() {
  // Pages are not ours: take them out before the stack deletes its children.
  for (auto& p : pages_)
    if (p) {
      stack_->removeWidget(p);
      p->setParent(nullptr);
      p->sheet_ = nullptr;
    }
}

// Null and a page already in the sheet are ignored. Pages may be added before the sheet is shown;
// their controls are not built yet.
void PropertySheet::addPage(PropertyPage* page) {
  if (!page || pageIndex(page) >= 0) return;
  page->sheet_ = this;
  pages_.emplace_back(page);
  stack_->addWidget(page);
  {
    // The first tab added becomes current and would signal it, which would build the page before
    // the sheet is shown.
    QSignalBlocker block(tabs_);
    tabs_->addTab(page->caption());
  }
  if (started_ && active_ < 0) showPage(0);
}

void PropertySheet::removePage(PropertyPage* page) { removePage(pageIndex(page)); }

// The active page is removed without being asked by onKillActive.
void PropertySheet::removePage(int index) {
  PropertyPage* p = page(index);
  if (!p) return;
  if (p->created()) p->onDestroyWindow();  // commit before its controls go
  stack_->removeWidget(p);
  p->setParent(nullptr);
  p->sheet_ = nullptr;
  pages_.erase(pages_.begin() + index);
  {
    QSignalBlocker block(tabs_);
    tabs_->removeTab(index);
  }
  if (index == active_) {
    active_ = -1;
    // The page that followed moves into the gap; after the last one, its predecessor is shown:
    // with index 2 of three pages gone, min(2, 1) shows page 1.
    if (!pages_.empty()) showPage(std::min(index, pageCount() - 1));
  } else if (index < active_) {
    // The same page stays on show under a lower number (active 2 becomes 1 when page 0 goes), so
    // onSetActive is not called.
    --active_;
    QSignalBlocker block(tabs_);
    tabs_->setCurrentIndex(active_);
  }
}

// Null for an index out of range, such as the -1 of pageIndex, and for a page that was deleted.
PropertyPage* PropertySheet::page(int index) const {
  return index >= 0 && index < pageCount() ? pages_[std::size_t(index)].data() : nullptr;
}

int PropertySheet::pageIndex(const PropertyPage* page) const {
  for (int i = 0; i < pageCount(); ++i)
    if (pages_[std::size_t(i)] == page) return i;
  return -1;
}

// Does not ask the page being left; callers that need its consent go through setActivePage.
void PropertySheet::showPage(int index) {
  PropertyPage* p = page(index);
  if (!p) return;
  active_ = index;
  stack_->setCurrentWidget(p);
  {
    QSignalBlocker block(tabs_);
    tabs_->setCurrentIndex(index);
  }
  p->ensureCreated();
  p->onSetActive();
  // A larger page makes the sheet larger, as far as the screen allows.
  if (started_) growForPage();
}

// Asking for the page already on show succeeds without onKillActive. A page that refuses stays
// active.
bool PropertySheet::setActivePage(int index) {
  if (!page(index)) return false;
  if (index == active_) return true;
  if (PropertyPage* cur = activePage(); cur && cur->created() && !cur->onKillActive()) return false;
  showPage(index);
  return true;
}

// Only what is missing is added: a need of 620 x 500 in a viewport of 600 x 520 widens the sheet
// by 20 and leaves its height.
void PropertySheet::growForPage() {
  const QSize need = stack_->sizeHint().expandedTo(stack_->minimumSizeHint());
  const QSize room = pageArea_->viewport()->size();
  growDialog(this, size() + QSize(std::max(0, need.width() - room.width()),
                                  std::max(0, need.height() - room.height())));
}

bool PropertySheet::eventFilter(QObject* watched, QEvent* e) {
  if (watched == stack_ && e->type() == QEvent::LayoutRequest && started_ && !growPending_) {
    // After the layout has taken the change.
    growPending_ = true;
    QTimer::singleShot(0, this, [this] {
      growPending_ = false;
      growForPage();
    });
  }
  return QDialog::eventFilter(watched, e);
}

void PropertySheet::setWizardMode(bool on) {
  wizard_ = on;
  tabs_->setVisible(!on);
  ok_->setVisible(!on);
  back_->setVisible(on);
  // Next and Finish depend on the flags as well as on the mode, so the kept flags are applied
  // again.
  setWizardButtons(wizardButtons_);
}

// Outside wizard mode the flags are only kept, for when the mode is switched on.
void PropertySheet::setWizardButtons(unsigned flags) {
  wizardButtons_ = flags;
  if (!wizard_) {
    next_->hide();
    finish_->hide();
    return;
  }
  // Finish takes the place of Next, even when disabled: flags 1 | 8 = 9 show an enabled Back and a
  // greyed Finish.
  const bool finish = flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH);
  back_->setEnabled(flags & PSWIZB_BACK);
  next_->setVisible(!finish);
  next_->setEnabled(flags & PSWIZB_NEXT);
  finish_->setVisible(finish);
  finish_->setEnabled(flags & PSWIZB_FINISH);
  (finish ? finish_ : next_)->setDefault(true);
}

// Pages are asked in order, also those not created yet; 0 means that none answered.
std::intptr_t PropertySheet::querySiblings(std::intptr_t w, std::intptr_t l) {
  for (auto& p : pages_)
    if (p)
      if (std::intptr_t r = p->onQuerySiblings(w, l)) return r;
  return 0;
}

bool PropertySheet::onInitDialog() { return true; }

void PropertySheet::showEvent(QShowEvent* e) {
  if (!started_) {
    // Set before onInitDialog, so that a page added there to an empty sheet is shown at once.
    started_ = true;
    onInitDialog();
    // A page chosen in onInitDialog is kept; a first page that does not exist falls back to page
    // 0.
    if (active_ < 0 && !pages_.empty()) showPage(page(firstPage_) ? firstPage_ : 0);
    // Placed after the page is built, so that its size counts.
    placeDialog(this);
  }
  QDialog::showEvent(e);
}

int PropertySheet::doModal() { return exec(); }

// Pages hear of the end before done() and whatever the result. done() does not pass through
// accept() or reject(), which would lead back to the buttons.
void PropertySheet::closeWith(int result) {
  for (auto& p : pages_)
    if (p && p->created()) p->onDestroyWindow();
  done(result);
}

void PropertySheet::pressOk() {
  // accept() ends here too, so it cannot close a wizard.
  if (wizard_) return;
  if (PropertyPage* cur = activePage(); cur && cur->created() && !cur->onKillActive()) return;
  for (int i = 0; i < pageCount(); ++i) {
    PropertyPage* p = page(i);
    if (!p->created()) continue;  // pages never shown keep the owner's values
    // Pages before a refusing one have been applied by then, and are applied again at the next OK.
    if (!p->onApply()) {
      // The active page has already agreed to be left above, so showPage is called directly.
      if (i != active_) showPage(i);
      return;
    }
  }
  closeWith(IDOK);
}

void PropertySheet::pressCancel() { closeWith(IDCANCEL); }

// A result of 0 moves by direction: from page 1, Next gives 2. Beyond the last page setActivePage
// finds no page and refuses; before the first, the target -1 is stopped here.
void PropertySheet::wizardStep(int result, int direction) {
  if (result == -1) return;
  int target = -1;
  if (result == 0) {
    target = active_ + direction;
  } else {
    for (int i = 0; i < pageCount(); ++i)
      if (page(i)->dialogId() == result) target = i;
  }
  // An id that names no page leaves the move to the page itself.
  if (target >= 0 && target != active_) setActivePage(target);
}

void PropertySheet::pressNext() {
  // Checked here as well, so that a scripted call obeys the button flags as a click does.
  if (!wizard_ || !(wizardButtons_ & PSWIZB_NEXT) || !activePage()) return;
  wizardStep(activePage()->onWizardNext(), +1);
}

void PropertySheet::pressBack() {
  if (!wizard_ || !(wizardButtons_ & PSWIZB_BACK) || !activePage()) return;
  wizardStep(activePage()->onWizardBack(), -1);
}

// onKillActive and onApply are not called on this path: onWizardFinish is where the active page
// can still refuse.
void PropertySheet::pressFinish() {
  if (!wizard_ || !(wizardButtons_ & PSWIZB_FINISH)) return;
  if (PropertyPage* cur = activePage(); cur && !cur->onWizardFinish()) return;
  closeWith(ID_WIZFINISH);
}

}  // namespace plat::ui
