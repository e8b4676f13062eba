/*
 * Keeps the tree of conditions in step with the condition library. A command asks the user, lets
 * the library make the change and touches the tree only once the library reports success, so that
 * the items match what is stored. Item labels are Qt strings and library names are GBK, so names
 * are converted at each crossing, and the label serves as the key by which a condition is found,
 * replaced, renamed or removed. Sheets are run through runSheet, which can be exchanged.
 */
#include "instcond/ui/inst_view.h"

#include "data/texts.h"
#include "instcond/texts.h"
#include "instcond/ui/condition_host.h"
#include "instcond/ui/inst_sheet.h"
#include "methods/ui/protection_check.h"
#include "plat/ui/file_dialog.h"
#include "plat/ui/message_box.h"
#include "plat/ui/text.h"

using namespace plat::ui;

namespace {
constexpr int kConditionImage = 16;

QString withPath(plat::TextId key, const std::string& path) {
  return qtext(key).replace(QLatin1String("%s"), fromUtf8(path));
}
}  // namespace

CInstView::CInstView(const std::string& folder, QWidget* parent)
    : CWrkspView(Kind::Condition, parent), library_(folder) {
  setRootIsDecorated(false);
  runSheet = [](CInstSheet& sheet) { return sheet.doModal(); };
  permission = [this] { return protectionAllows(this); };
  commands()
      .add(Cmd::AddInstCond, this, &CInstView::OnAddInstCond)
      .add(Cmd::DeleteInstCond, this, &CInstView::OnDeleteInstCond)
      .add(Cmd::DeleteAllInstConds, this, &CInstView::OnDeleteAllInstCond)
      .add(Cmd::InstCondProperties, this, &CInstView::OnInstCondProperties)
      .add(Cmd::ImportConditionFile, this, &CInstView::OnImportInstCond);
  FillTree();
}

void CInstView::FillTree() {
  // The tree is emptied first because the whole library is read again; otherwise each condition
  // would appear twice. A damaged file still gives items for the names that were returned, and the
  // message follows them.
  clear();
  // The names in the order of their first entry in the file.
  for (const plat::gbk& name : library_.LoadInstCondLibrary(true)) AddTreeItem(fromGbk(name));
  if (library_.fileWasDamaged())
    msgBox(withPath(txt::instcond::libraryDamaged, library_.filePath()), MB_OK | MB_ICONWARNING);
}

QTreeWidgetItem* CInstView::AddTreeItem(const QString& name) {
  return insertItem(name, nullptr, kConditionImage);
}

// Compares the whole label, case included, and looks at top-level items only, since the conditions
// are inserted without a parent. Null when no label matches.
QTreeWidgetItem* CInstView::itemOf(const QString& name) const {
  for (int i = 0; i < topLevelItemCount(); ++i)
    if (topLevelItem(i)->text(0) == name) return topLevelItem(i);
  return nullptr;
}

// Hands its argument back, so a caller can report a failed write and branch on it in one
// expression.
bool CInstView::written(bool ok) {
  if (!ok)
    msgBox(withPath(txt::instcond::librarySaveFailed, library_.filePath()), MB_OK | MB_ICONERROR);
  return ok;
}

void CInstView::AddInstCond(const kv::InstCondRecord* condition) {
  if (!condition) return;
  const auto stored = library_.AddInstCond(*condition);
  // A replaced condition already has its item, so only a new name adds one.
  if (written(stored.written) && stored.isNew)
    AddTreeItem(fromGbk(plat::getField(condition->CondName)));
}

// The host's hooks may be unset, so each is tested before it is called; an unset hook counts as a
// module that is not installed. When a condition is edited this runs before LoadPages, so that the
// optional pages exist when the record is spread over them.
void CInstView::setUpSheet(CInstSheet& sheet) const {
  const kv::ConditionHost& host = kv::conditionHost();
  sheet.SetPumpConfig(kv::hostPumpType());
  sheet.AddExtractPumpPage(host.extractPumpInstalled && host.extractPumpInstalled());
  sheet.AddCmcPages(host.cmcPumpInstalled && host.cmcPumpInstalled());
}

void CInstView::OnAddInstCond() {
  CInstSheet sheet(qtext(txt::data::properties), true, this);
  setUpSheet(sheet);
  if (runSheet(sheet) != IDOK) return;
  const kv::InstCondRecord c = sheet.BuildRecord();
  switch (library_.addNew(c)) {
    case kv::ConditionLibrary::Change::Refused:
      // Equal to a stored name only once cut to what the record holds.
      msgBox(txt::instcond::duplicateConditionName, MB_OK | MB_ICONWARNING);
      return;
    // The name was acceptable but the file could not be written.
    case kv::ConditionLibrary::Change::WriteFailed:
      written(false);  // not in the library: no item
      return;
    case kv::ConditionLibrary::Change::Done:
      break;
  }
  AddTreeItem(fromGbk(plat::getField(c.CondName)));
}

void CInstView::OnInstCondProperties() {
  bool mayChange = true;
  if (!permission()) {
    msgBox(txt::data::viewOnly);
    mayChange = false;
  }
  QTreeWidgetItem* item = currentItem();
  if (!item) return;
  const QString shown = GetItemText(item, true);
  // The name is kept from before the sheet runs, since the user may change it there and the
  // library still has to find the old entry.
  const plat::gbk oldName = toGbk(shown);
  kv::InstCondRecord stored;
  if (!library_.FindInstCond(oldName, &stored)) return;
  CInstSheet sheet(qtext(txt::data::properties), false, this);
  sheet.setPropertiesTitle(shown);
  setUpSheet(sheet);
  sheet.LoadPages(stored);
  // Without the right to change, the sheet only shows the condition.
  sheet.setViewOnly(!mayChange);
  // mayChange is tested as well as the result, because the disabled OK button alone does not bind
  // a runSheet that returns IDOK by other means.
  if (runSheet(sheet) != IDOK || !mayChange) return;
  const kv::InstCondRecord c = sheet.BuildRecord();
  if (!written(library_.replaceInstCond(oldName, c))) return;
  // The label is taken from the record's field, not from the page, so it shows the name as stored.
  if (plat::getField(c.CondName) != oldName) item->setText(0, fromGbk(plat::getField(c.CondName)));
}

void CInstView::OnDeleteInstCond() {
  if (!mayChangeLibrary()) return;
  // Each condition is asked about separately. Answering No skips just that one, while a failed
  // write ends the whole loop; conditions removed before it stay removed.
  for (QTreeWidgetItem* item : selectedInOrder()) {
    const QString name = GetItemText(item, true);
    const QString ask = qtext(txt::instcond::askDeleteCondition).replace(QLatin1String("%s"), name);
    if (msgBox(ask, MB_YESNO | MB_ICONQUESTION, {}, IDNO) != IDYES) continue;
    if (!written(library_.removeInstCond(toGbk(name)))) return;  // it stays, as in the file
    delete item;
  }
}

void CInstView::OnDeleteAllInstCond() {
  if (!mayChangeLibrary()) return;
  if (msgBox(txt::instcond::askDeleteAllConditions, MB_YESNO | MB_ICONQUESTION, {}, IDNO) != IDYES)
    return;
  // The items go only after the library has been emptied successfully.
  if (written(library_.removeAll())) clear();
}

void CInstView::OnImportInstCond() {
  FileDialogRequest r;
  r.mode = FileDialogMode::Open;
  r.filters = convertFilter(qtext(txt::instcond::conditionFileFilter));
  r.defaultExt = QStringLiteral("pty");
  r.folder = fromUtf8(dataFolder());
  r.name = QStringLiteral("Instcond*.pty");
  r.flags = FileDialogFlags::MustExist;
  const auto paths = fileDialog(r);
  if (paths.empty()) return;
  const std::string path = toUtf8(paths.front());
  const kv::ConditionLibrary::Imported imported = library_.ImportInstCondFile(path);
  // A file that cannot be opened ends the import before the tree is touched. A damaged one does
  // not: the names it yielded are added first and the damage is reported afterwards.
  if (!imported.opened) {
    msgBox(withPath(txt::instcond::libraryReadFailed, path), MB_OK | MB_ICONWARNING);
    return;
  }
  for (const plat::gbk& name : imported.names) AddTreeItem(fromGbk(name));
  if (imported.damaged)
    msgBox(withPath(txt::instcond::libraryDamaged, path), MB_OK | MB_ICONWARNING);
  written(imported.written);
}

bool CInstView::renameItem(QTreeWidgetItem* item, const QString& newName) {
  const QString old = item->text(0);
  // An unchanged label counts as success without a write. It has to be caught before the lookup
  // below, which would find the condition's own name and refuse it.
  if (newName == old) return true;
  // An empty name or one the library holds leaves the label and the file as they were.
  if (newName.isEmpty() || library_.FindInstCond(toGbk(newName), nullptr)) return false;
  switch (library_.renameInstCond(toGbk(old), toGbk(newName))) {
    case kv::ConditionLibrary::Change::Refused:
      return false;
    case kv::ConditionLibrary::Change::WriteFailed:
      written(false);  // the label stays as the file has it
      return false;
    case kv::ConditionLibrary::Change::Done:
      break;
  }
  item->setText(0, newName);
  return true;
}
