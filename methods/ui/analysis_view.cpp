/*
 * Mirrors a MethodLibrary as a flat tree in which an item's text is the link to its record:
 * commands turn the label into GBK to find the entry, and a stored name is turned back into a
 * label. Adding and editing run a CAnalysisSheet through runSheet and hand its gathered method to
 * the library. The library call comes first and written() stands before the tree update, so an
 * item is added, relabelled or removed only after the write succeeded.
 */
#include "methods/ui/analysis_view.h"

#include "data/texts.h"
#include "methods/adjust_file.h"
#include "methods/texts.h"
#include "methods/ui/analysis_sheet.h"
#include "methods/ui/protection_check.h"
#include "plat/ui/menu.h"
#include "plat/ui/message_box.h"
#include "plat/ui/name_entry.h"
#include "plat/ui/text.h"

using namespace plat::ui;

namespace {
constexpr int kMethodImage = 16;
}  // namespace

CAnalysisView::CAnalysisView(const std::string& folder, QWidget* parent)
    : CWrkspView(Kind::Method, parent), folder_(folder), library_(folder) {
  setRootIsDecorated(false);
  runSheet = [](CAnalysisSheet& sheet) { return sheet.doModal(); };
  permission = [this] { return protectionAllows(this); };

  commands()
      .add(Cmd::AddMethod, this, &CAnalysisView::OnAddMethod)
      .add(Cmd::DeleteMethod, this, &CAnalysisView::OnDeleteMethod)
      .add(Cmd::DeleteAllMethods, this, &CAnalysisView::OnDeleteAllMethods)
      .add(Cmd::MethodProperties, this, &CAnalysisView::OnProperties);

  // One item per method, in name order (a file may name a method twice).
  LoadMethodLibrary(true);
  for (const plat::gbk& name : library_.names()) appendItem(fromGbk(name));
}

QTreeWidgetItem* CAnalysisView::appendItem(const QString& name) {
  return insertItem(name, nullptr, kMethodImage);
}

QTreeWidgetItem* CAnalysisView::itemOf(const QString& name) const {
  for (int i = 0; i < topLevelItemCount(); ++i)
    if (topLevelItem(i)->text(0) == name) return topLevelItem(i);
  return nullptr;
}

// Passes `ok` through unchanged, so a caller can wrap the library call in its condition and have a
// failure reported on the way.
bool CAnalysisView::written(bool ok) {
  if (!ok)
    msgBox(qtext(txt::methods::librarySaveFailed)
               .replace(QLatin1String("%s"), QString::fromStdString(library_.filePath())),
           MB_OK | MB_ICONERROR);
  return ok;
}

std::vector<plat::gbk> CAnalysisView::LoadMethodLibrary(bool reload) {
  return library_.LoadMethodLibrary(reload);
}

bool CAnalysisView::FindMethod(std::string_view name, kv::AnalysisParam* out) const {
  return library_.FindMethod(name, out);
}

void CAnalysisView::AddMethod(const kv::AnalysisParam* method) {
  if (!method) return;
  const QString name = fromGbk(plat::getField(method->MethodName));
  // Asked before the write: afterwards the name is found in either case, and a new method would
  // get no item.
  const bool isNew = !library_.find(plat::getField(method->MethodName));
  if (written(library_.AddMethod(*method)) && isNew) appendItem(name);
}

std::vector<kv::CalibrationEntry> CAnalysisView::calibrations() const {
  // A catalog that was set wins even when it is empty; the optional tells "set to nothing" from
  // "never set", which falls through to the source and then to the file.
  if (catalog_) return *catalog_;
  if (source_) return source_();
  std::vector<kv::AdjustInfo> list;
  kv::LoadAdjustFile(folder_, list);
  return kv::calibrationCatalog(list);
}

bool CAnalysisView::SaveMethodLibrary(const kv::AnalysisParam* method) {
  return written(library_.SaveMethodLibrary(method));
}

void CAnalysisView::OnAddMethod() {
  CAnalysisSheet sheet(qtext(txt::data::properties), true, this);
  sheet.page1().setLibrary(&library_);
  sheet.page2().setCalibrations(calibrations());
  if (runSheet(sheet) != IDOK) return;
  const kv::AnalysisParam& m = sheet.GatherMethod();
  const plat::gbk name = plat::getField(m.MethodName);
  // Adding under a name the library holds would replace that entry and put a second item with the
  // same label in the tree, so the new method is dropped here instead.
  if (library_.find(name)) {
    msgBox(txt::methods::duplicateMethod);
    return;
  }
  if (written(library_.AddMethod(m))) appendItem(fromGbk(name));
}

void CAnalysisView::OnProperties() {
  bool mayChange = true;
  if (!permission()) {
    msgBox(txt::data::viewOnly);
    mayChange = false;
  }
  QTreeWidgetItem* item = currentItem();
  if (!item) return;
  kv::AnalysisParam method;
  const plat::gbk oldName = toGbk(item->text(0));
  if (!library_.FindMethod(oldName, &method)) return;
  CAnalysisSheet sheet(qtext(txt::data::properties), false, this);
  sheet.setPropertiesTitle(item->text(0));
  sheet.page1().setLibrary(&library_);
  sheet.page2().setCalibrations(calibrations());
  sheet.LoadMethod(method);
  // Without permission the sheet still opens for viewing, but even OK ends here and nothing
  // gathered from it reaches the library.
  if (runSheet(sheet) != IDOK || !mayChange) return;
  const kv::AnalysisParam& m = sheet.GatherMethod();
  const plat::gbk newName = plat::getField(m.MethodName);
  // The old label goes along as the key, since the name in `m` may have been changed on the sheet.
  if (!written(library_.replaceMethod(oldName, m))) return;
  if (newName != oldName) item->setText(0, fromGbk(newName));
}

void CAnalysisView::OnDeleteMethod() {
  if (!mayChangeLibrary()) return;
  // selectedItems() returns a list of its own, so deleting an item does not disturb the loop.
  // Answering No skips just that method, while a failed write ends the whole run; methods already
  // removed stay removed.
  for (QTreeWidgetItem* item : selectedItems()) {
    const QString name = item->text(0);
    const QString ask = qtext(txt::methods::askDeleteMethod).replace(QLatin1String("%s"), name);
    if (msgBox(ask, MB_YESNO | MB_ICONQUESTION, {}, IDNO) != IDYES) continue;
    if (!written(library_.removeMethod(toGbk(name)))) return;  // it stays, as in the file
    delete item;
  }
}

void CAnalysisView::OnDeleteAllMethods() {
  if (!mayChangeLibrary()) return;
  if (msgBox(txt::methods::askDeleteAllMethods, MB_YESNO | MB_ICONQUESTION, {}, IDNO) != IDYES)
    return;
  if (written(library_.removeAll())) clear();
}

bool CAnalysisView::renameItem(QTreeWidgetItem* item, const QString& newName) {
  const plat::gbk oldName = toGbk(item->text(0));
  // An unchanged label must be accepted before the duplicate test below, which would find the
  // method's own entry and refuse it.
  if (newName == item->text(0)) return true;
  if (newName.isEmpty()) return false;
  // Never cut silently: a name the record cannot hold, or one the library has, is refused
  // with the reason.
  const plat::gbk name = toGbk(newName);
  // The limit counts GBK bytes, not characters: a name of three Chinese characters measures 6
  // here.
  if (name.size() > kMaxLabelBytes) {
    msgBox(nameRefusal(plat::NameProblem::TooLong, newName, kMaxLabelBytes),
           MB_OK | MB_ICONWARNING);
    return false;
  }
  if (library_.FindMethod(name, nullptr)) {
    msgBox(txt::methods::duplicateMethod, MB_OK | MB_ICONWARNING);
    return false;
  }
  switch (library_.renameMethod(oldName, name)) {
    case kv::MethodLibrary::Rename::Refused:
      return false;
    case kv::MethodLibrary::Rename::WriteFailed:
      written(false);  // the label stays as the file has it
      return false;
    case kv::MethodLibrary::Rename::Done:
      break;
  }
  item->setText(0, newName);
  return true;
}
