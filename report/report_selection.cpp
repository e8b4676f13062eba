/*
 * Keeps the list of selected report objects and carries out edits on it through the document. The
 * list holds plain pointers in selection order, so an object must leave it before the document
 * destroys it. Moving, deleting and duplicating walk the list, while the rectangle search reads
 * the document's objects and leaves the list as it is.
 */
#include "report/report_selection.h"

#include <algorithm>

namespace kv {

bool RptSelection::IsSelected(const CDrawObj* obj) const {
  return std::find(items_.begin(), items_.end(), obj) != items_.end();
}

bool RptSelection::add(CDrawObj* obj) {
  if (!obj || IsSelected(obj)) return false;
  items_.push_back(obj);
  return true;
}

void RptSelection::DropFromSelection(CDrawObj* obj) {
  items_.erase(std::remove(items_.begin(), items_.end(), obj), items_.end());
}

std::vector<CDrawObj*> RptSelection::objectsIn(const RptRect& pageRect) const {
  std::vector<CDrawObj*> out;
  for (const auto& o : doc_.objects())
    if (o->Intersects(pageRect)) out.push_back(o.get());
  return out;
}

void RptSelection::moveBy(int dx, int dy, RptViewLink* view) {
  if (dx == 0 && dy == 0) return;
  for (CDrawObj* o : items_) o->MoveTo(o->GetPosition().offset(dx, dy), view);
}

bool RptSelection::deleteSelected() {
  if (items_.empty()) return false;
  // The loop runs over a copy because removing an object also edits selections, which would upset
  // a walk over items_ itself.
  const std::vector<CDrawObj*> doomed = items_;
  items_.clear();
  // RemoveObject takes each out of every view's selection before it goes.
  for (CDrawObj* o : doomed) doc_.RemoveObject(o);
  return true;
}

void RptSelection::DuplicateSelection() {
  const std::vector<CDrawObj*> sources = items_;
  for (CDrawObj* o : sources) doc_.AddObject(o->Clone());
}

}  // namespace kv
