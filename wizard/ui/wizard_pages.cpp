/*
 * Implements the wizard's pages: the project's head, the choice of a stored method or condition,
 * and the finish. Forms are described as rows bound to member fields; updateData(true) takes the
 * controls into those fields and updateData(false) shows the fields again, so code that changes a
 * field from a chooser does the first before and the second after. The head comes in through
 * LoadHead and goes out through FillHead. Pages steer the sheet by returning dialog ids, or -1 to
 * stay, and a choice page picks up a method or condition finished on the detour pages when it
 * becomes active again.
 */
#include "wizard/ui/wizard_pages.h"

#include <QDateTimeEdit>
#include <QListWidget>

#include "plat/core/folders.h"
#include "plat/ui/common_dialogs.h"
#include "plat/ui/file_dialog.h"
#include "plat/ui/message_box.h"
#include "plat/ui/name_entry.h"
#include "plat/ui/text.h"
#include "project/names.h"
#include "project/texts.h"
#include "wizard/ui/texts.h"
#include "wizard/ui/wizard_sheet.h"

using namespace plat::ui;

namespace {

// A date or time out of range, such as month 0, gives an invalid QDateTime rather than an error.
QDateTime toQt(const plat::SysTime& t) {
  return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second));
}

}  // namespace

// ---- step 1: the project's description --------------------------------------------------------

CAddProjectPage::CAddProjectPage() : CWizardPage(kDialogId) {}

// onInitDialog reads the flag to hide the step text, so this has to be called before the page is
// created.
void CAddProjectPage::setPropertiesMode() {
  properties_ = true;
  setCaption(qtext(txt::wizard::projectDescription));
}

// Each bound text row carries the byte limit of its field in the head. The radio pair stores its
// position in the list: 0 for Automatic, 1 for FromTemplate. A handler on Automatic alone is
// enough, because choosing either button of the pair toggles it.
FormDescription CAddProjectPage::describe() {
  using C = Control;
  namespace hb = kv::headBytes;
  const Text browse = Text::literal(QStringLiteral("..."));
  return {
      .dialog = kDialogId,
      .rows = {
          ctl::label(C::Step).span(-1),
          ctl::edit(C::Name).label().span(-1).bind(head_.projectName, hb::kName),
          ctl::edit(C::Sample).label().span(-1).bind(head_.sample, hb::kSample),
          ctl::edit(C::Analyst).label().span(-1).bind(head_.analyst, hb::kAnalyst),
          ctl::widget(C::Created, [](QWidget* parent) { return new DateTimeDisplay(parent); })
              .label()
              .span(-1),
          ctl::edit(C::Laboratory).label().span(-1).bind(head_.laboratory, hb::kLaboratory),
          ctl::edit(C::Submitter).label().span(-1).bind(head_.submitter, hb::kSubmitter),
          ctl::edit(C::Folder).label().bind(head_.folder, hb::kFolder),
          ctl::button(C::BrowseFolder).beside().text(browse).onClick([this] { browseFolder(); }),
          ctl::textBox(C::Description).label().span(-1).bind(head_.description, hb::kDescription),
          ctl::edit(C::Baseline).label().bind(head_.baseline, hb::kBaseline),
          ctl::button(C::BrowseBaseline).beside().text(browse).onClick([this] {
            browseFile(C::Baseline, txt::wizard::baselineFilter);
          }),
          ctl::group(C::ReportGroup).span(-1),
          ctl::radio(C::Automatic)
              .in(C::ReportGroup)
              .bindRadio({C::Automatic, C::FromTemplate}, reportChoice_)
              .onToggle([this](bool) { updateReportControls(); }),
          ctl::radio(C::FromTemplate).in(C::ReportGroup).beside(),
          ctl::edit(C::Template).in(C::ReportGroup).label().bind(head_.templateFile, hb::kTemplate),
          ctl::button(C::BrowseTemplate).in(C::ReportGroup).beside().text(browse).onClick([this] {
            browseFile(C::Template, txt::wizard::templateFilter);
          })}};
}

bool CAddProjectPage::onInitDialog() {
  // Only a stored 1 means automatic; any other value selects the template button. It is set before
  // the base call so that the form starts from the right choice.
  reportChoice_ = head_.autoReport == 1 ? 0 : 1;
  CWizardPage::onInitDialog();
  // The creation time is not bound to a field, so updateData does not carry it; here and in
  // LoadHead it is set by hand.
  if (auto* t = controlAs<QDateTimeEdit>(Control::Created)) t->setDateTime(toQt(head_.created));
  // Properties show the step text of the wizard nowhere.
  showControl(Control::Step, !properties_);
  updateReportControls();
  return true;
}

bool CAddProjectPage::onSetActive() {
  // The first step has nothing to go back to, so only Next is offered. The page also serves
  // outside a wizard, where the buttons are left alone.
  if (sheet() && sheet()->isWizardMode()) sheet()->setWizardButtons(PSWIZB_NEXT);
  return PropertyPage::onSetActive();
}

// Checks the name first, then the folder, and only then lets the base class move on. A refused
// name gets its message, the focus returns to the name field and -1 keeps the page.
int CAddProjectPage::onWizardNext() {
  const QString typed = text(Control::Name);
  bool lossless = true;
  const plat::gbk name = toGbk(typed, &lossless);
  // A name that lost characters on the way to GBK is refused unchecked: the checker would judge a
  // different name from the one typed.
  switch (lossless ? kv::checkNewProjectName(name, projects_) : kv::ProjectNameCheck::Invalid) {
    case kv::ProjectNameCheck::Ok:
      if (!folderUsable()) return -1;
      return CWizardPage::onWizardNext();
    case kv::ProjectNameCheck::Empty:
      msgBox(txt::wizard::enterProjectName);
      break;
    case kv::ProjectNameCheck::Invalid: {
      plat::NameProblem problem = plat::componentProblem(name, kv::kProjectNameBytes);
      // The refusal needs a reason even where componentProblem finds none. After a lossy
      // conversion its finding concerns the altered name, so BadCharacter replaces it.
      if (problem == plat::NameProblem::None || !lossless)
        problem = plat::NameProblem::BadCharacter;
      msgBox(nameRefusal(problem, typed, kv::kProjectNameBytes), MB_OK | MB_ICONWARNING);
      break;
    }
    case kv::ProjectNameCheck::Duplicate:
      msgBox(txt::project::duplicateProject);
      break;
  }
  if (QWidget* e = control(Control::Name)) e->setFocus();
  return -1;
}

// Returns true if the project can go on, which includes the user accepting the data folder instead
// of an unusable one. In that case the typed folder is dropped.
bool CAddProjectPage::folderUsable() {
  bool lossless = true;
  const plat::gbk folder = toGbk(text(Control::Folder).trimmed(), &lossless);
  // A folder that does not convert to GBK without loss counts as unusable, like one the planning
  // refuses.
  if (lossless && kv::planNewProjectFolder(folder) != kv::NewProjectFolder::Unusable) return true;
  const QString ask = qtext(txt::wizard::folderUnusable)
                          .replace(QLatin1String("%s"), text(Control::Folder).trimmed());
  if (msgBox(ask, MB_YESNO | MB_ICONQUESTION, {}, IDNO) != IDYES) {
    if (QWidget* e = control(Control::Folder)) e->setFocus();
    return false;
  }
  // The page shows what the project will use: the data folder.
  head_.folder.clear();
  // The control is emptied along with head_.folder; otherwise the next updateData(true) would
  // bring the refused folder back.
  setText(Control::Folder, {});
  return true;
}

// Works before and after the page is created: without controls only the fields are set, and
// onInitDialog shows them later.
void CAddProjectPage::LoadHead(const kv::AnalysisRecord& record) {
  head_ = kv::loadHead(record);
  loadedName_ = head_.projectName;
  reportChoice_ = head_.autoReport == 1 ? 0 : 1;
  if (created()) {
    updateData(false);
    if (auto* t = controlAs<QDateTimeEdit>(Control::Created)) t->setDateTime(toQt(head_.created));
    updateReportControls();
  }
}

// With useTypedName false the record gets the name it was loaded with, whatever stands in the
// field. The report choice is stored as 1 or 0 only, so a loaded 2 selects the template button and
// is written back as 0.
void CAddProjectPage::FillHead(kv::AnalysisRecord& record, bool useTypedName) {
  if (created()) updateData(true);
  head_.autoReport = reportChoice_ == 0 ? 1 : 0;
  kv::fillHead(head_, useTypedName ? head_.projectName : loadedName_, record);
}

void CAddProjectPage::browseFolder() {
  // Fetches what was typed first: the project's name is needed for the folder below, and the
  // closing updateData(false) would overwrite unsaved typing in the other fields.
  updateData(true);
  const QString folder = BrowseForFolder(this, qtext(txt::project::chooseProjectFolder));
  if (folder.isEmpty()) return;
  const std::optional<plat::gbk> stored = storedPath(folder, kv::headBytes::kFolder);
  if (!stored) return;
  head_.folder = kv::folderWithProject(*stored, head_.projectName);
  updateData(false);
}

// Converts a chosen path for the record, or tells the user and returns nothing; a path is never
// shortened. The limit counts stored bytes, not characters: 100 Chinese characters take 200 bytes
// in GBK. A path of exactly the limit is accepted.
std::optional<plat::gbk> CAddProjectPage::storedPath(const QString& chosen, std::size_t bytes) {
  std::optional<plat::gbk> stored = plat::toStored(toUtf8(chosen));
  if (stored && stored->size() <= bytes) return stored;
  msgBox(qtext(txt::wizard::pathNotStorable).replace(QLatin1String("%s"), chosen),
         MB_OK | MB_ICONWARNING);
  return std::nullopt;
}

// Shared by both file buttons: Baseline picks its own field and limit, and any other control is
// treated as the template. A cancelled dialog or an unstorable path leaves both paths in head_ as
// they were typed.
void CAddProjectPage::browseFile(Control edit, plat::TextId filter) {
  updateData(true);
  const std::vector<QString> chosen =
      fileDialog(FileDialogMode::Open, qtext(filter), {}, {}, {}, FileDialogFlags::MustExist);
  if (chosen.empty()) return;
  const bool baseline = edit == Control::Baseline;
  const std::optional<plat::gbk> stored =
      storedPath(chosen.front(), baseline ? kv::headBytes::kBaseline : kv::headBytes::kTemplate);
  if (!stored) return;
  (baseline ? head_.baseline : head_.templateFile) = *stored;
  updateData(false);
}

void CAddProjectPage::updateReportControls() {
  // Reads the radio button itself, not reportChoice_, so the result is right during a toggle,
  // before any updateData(true).
  const bool fromTemplate = check(Control::FromTemplate) != 0;
  enable(Control::Template, fromTemplate);
  enable(Control::BrowseTemplate, fromTemplate);
}

// ---- steps 2 and 3: a stored method or condition -----------------------------------------------

CChooseStoredPage::CChooseStoredPage(CWizardSheet& sheet, Kind kind)
    : CWizardPage(kind == Kind::Method ? CChooseAnalysisPage::kDialogId
                                       : CChooseInstPage::kDialogId),
      sheet_(sheet),
      kind_(kind) {}

// One form serves both steps; kind_ decides the ids of dialog, list and chosen field.
FormDescription CChooseStoredPage::describe() {
  return {.dialog = dialogId(),
          .rows = {ctl::label(Control::Step).span(-1), ctl::list(listId()).label().span(-1),
                   ctl::edit(chosenId()).label().bind(chosen_),
                   ctl::button(Control::New).beside().onClick([this] { OnNew(); })}};
}

bool CChooseStoredPage::onInitDialog() {
  CWizardPage::onInitDialog();
  if (auto* e = controlAs<QLineEdit>(chosenId())) e->setReadOnly(true);
  auto* list = controlAs<QListWidget>(listId());
  if (!list) return true;
  // Sorting stays on, so a name added later by onSetActive also falls into its place.
  list->setSortingEnabled(true);
  for (const QString& n : kind_ == Kind::Method ? sheet_.methodNames() : sheet_.conditionNames())
    list->addItem(n);
  // Connected after the list is filled, so filling it chooses nothing. The handler changes only
  // the shown text; chosen_ follows at the updateData(true) in onWizardNext.
  QObject::connect(list, &QListWidget::currentTextChanged, list,
                   [this](const QString& t) { setText(chosenId(), t); });
  return true;
}

// Gives an empty list as long as the list control does not exist.
QStringList CChooseStoredPage::listed() const {
  QStringList out;
  if (auto* list = controlAs<QListWidget>(listId()))
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

// Drops the earlier choice before jumping to the first page of the detour, so that it does not
// remain chosen if the user comes back without finishing a new one.
void CChooseStoredPage::OnNew() {
  setText(chosenId(), {});
  chosen_.clear();
  sheet_.setActivePage(kind_ == Kind::Method ? CWizardSheet::kFirstMethodIndex
                                             : CWizardSheet::kFirstConditionIndex);
}

bool CChooseStoredPage::onSetActive() {
  // A method (condition) finished on the way answers once; it becomes the choice.
  if (sheet_.querySiblings(0, 0) != 0) {
    const bool method = kind_ == Kind::Method;
    plat::ui::PropertyPage& first =
        method ? static_cast<PropertyPage&>(sheet_.methodPage1()) : sheet_.conditionPage();
    // Its name field exists only once that page was created, so an unvisited page is not read.
    if (first.created()) {
      const QString name = first
                               .text(method ? ControlId(CAnalysisPage1::Control::Name)
                                            : ControlId(CVuInstPage::Control::Name))
                               .trimmed();
      if (!name.isEmpty()) {
        chosen_ = name;
        // The page may not have been built yet; then chosen_ alone holds the name, and the bound
        // field takes it up when the form is made.
        if (created()) setText(chosenId(), name);
        auto* list = controlAs<QListWidget>(listId());
        // The name may already be listed, as when a stored one was used again, and must not appear
        // twice.
        if (list && list->findItems(name, Qt::MatchExactly).isEmpty()) list->addItem(name);
      }
      if (method)
        sheet_.SaveNewMethod();
      else
        sheet_.SaveNewInstCond();
    }
  }
  return CWizardPage::onSetActive();
}

// No choice means a new one has to be entered, so Next leads into the detour as OnNew does, but by
// dialog id instead of index. With a choice, the base class decides the next page.
int CChooseStoredPage::onWizardNext() {
  updateData(true);
  if (chosen_.isEmpty())
    return kind_ == Kind::Method ? CAnalysisPage1::kDialogId : CVuInstPage::kDialogId;
  return CWizardPage::onWizardNext();
}

// Names the earlier choice page outright, so Back from the conditions goes to the choice of
// methods and not into a detour page.
int CChooseStoredPage::onWizardBack() {
  return kind_ == Kind::Method ? CAddProjectPage::kDialogId : CChooseAnalysisPage::kDialogId;
}

// ---- step 4 ------------------------------------------------------------------------------------

FormDescription CFinishPage::describe() {
  return {.dialog = kDialogId, .rows = {ctl::text(Text("done")).span(-1)}};
}

bool CFinishPage::onSetActive() {
  // The last step trades Next for Finish and keeps Back, so the earlier steps can still be
  // corrected.
  if (sheet()) sheet()->setWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
  return PropertyPage::onSetActive();
}
