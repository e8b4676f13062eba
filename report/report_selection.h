#pragma once
// The selection of a report view and the editing operations on it: select, rubber-band select,
// move, resize by a handle, delete and duplicate. Objects belong to the document; the selection
// only points at them, in the order they were selected.
#include <vector>

#include "report/draw_obj.h"
#include "report/report_doc.h"

namespace kv {

class RptSelection {
 public:
  explicit RptSelection(CDrawRptDoc& doc) : doc_(doc) {}

  const std::vector<CDrawObj*>& items() const { return items_; }
  bool empty() const { return items_.empty(); }
  bool IsSelected(const CDrawObj* obj) const;
  // Appends the object when it is not selected yet; false when nothing changed.
  bool add(CDrawObj* obj);
  // Removes it without repainting; nothing when it is not selected.
  void DropFromSelection(CDrawObj* obj);
  void clear() { items_.clear(); }
  // The objects whose rubber-band test takes the page rectangle, in document order.
  std::vector<CDrawObj*> objectsIn(const RptRect& pageRect) const;

  // Moves every selected object by (dx, dy).
  void moveBy(int dx, int dy, RptViewLink* view);
  // Deletes every selected object from the document (first to last); false when none was.
  bool deleteSelected();
  // Clones each selected object into the document; the selection stays.
  void DuplicateSelection();

 private:
  CDrawRptDoc& doc_;
  std::vector<CDrawObj*> items_;
};

}  // namespace kv
