/*
 * Turns mouse presses, moves and releases on a report view into selecting, moving, resizing and
 * creating objects. A press stores the view as capture in one shared drag state and picks a mode;
 * moves act on that mode while the capture matches, and the release clears both. Creation tools
 * add an object on the press, then hand the rest of the drag to the select tool as a resize, so
 * both kinds of tool depend on the same mode, handle and last page point.
 */
#include "report/ui/draw_tool.h"

#include <QCursor>
#include <memory>
#include <vector>

#include "report/report_doc.h"
#include "report/tool_objects.h"
#include "report/ui/draw_rpt_view.h"
#include "report/ui/report_document.h"

namespace kv {

namespace {

// One tool of each kind, in kind order, for the program's life.
const std::vector<std::unique_ptr<CDrawTool>>& toolList() {
  static const std::vector<std::unique_ptr<CDrawTool>> list = [] {
    std::vector<std::unique_ptr<CDrawTool>> l;
    l.push_back(std::make_unique<CSelectTool>());
    // Kinds 4, 5 and 6 have no tool, so FindTool returns null for them.
    for (int kind : {1, 2, 3, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18})
      l.push_back(std::make_unique<CCreateTool>(kind));
    return l;
  }();
  return list;
}

// The cast holds only while the list has a CSelectTool under kind 0.
CSelectTool& selectTool() { return static_cast<CSelectTool&>(*CDrawTool::FindTool(0)); }

RptPoint pagePoint(const CDrawRptView& view, QPoint p) {
  return view.ClientToPage(RptPoint{p.x(), p.y()});
}

// Templates and reports not yet saved get placeholders: they have no data of their own.
bool placeholderDocument(const CDrawRptView& view) {
  const ReportDocument* doc = view.GetDocument();
  if (!doc || doc->pathName().isEmpty()) return true;
  // Compares the last three characters in any letter case, so a path ending in "PAN" counts as
  // well as one ending in "pan".
  return doc->pathName().right(3).compare(QStringLiteral("pan"), Qt::CaseInsensitive) == 0;
}

}  // namespace

DrawToolState& drawToolState() {
  static DrawToolState state;
  return state;
}

CDrawTool* CDrawTool::FindTool(int kind) {
  for (const auto& t : toolList())
    if (t->kind() == kind) return t.get();
  return nullptr;
}

// --- Base --------------------------------------------------------------------------------------

void CDrawTool::OnLButtonDown(CDrawRptView& view, Qt::KeyboardModifiers flags, QPoint point) {
  DrawToolState& s = drawToolState();
  s.capture = &view;
  s.pressFlags = flags;
  s.pressPoint = s.lastPoint = point;
  // Worked out anew on each press, because the same tool object serves views of different
  // documents.
  placeholderMode_ = placeholderDocument(view);
}

void CDrawTool::OnLButtonDblClk(CDrawRptView&, Qt::KeyboardModifiers, QPoint) {}

// Both tool classes end their release here, which makes every creation tool good for one object:
// kind 0 is current again afterwards.
void CDrawTool::OnLButtonUp(CDrawRptView&, Qt::KeyboardModifiers, QPoint) {
  DrawToolState& s = drawToolState();
  s.capture = nullptr;
  s.currentKind = 0;
}

void CDrawTool::OnMouseMove(CDrawRptView& view, Qt::KeyboardModifiers, QPoint point) {
  drawToolState().lastPoint = point;
  view.canvas()->setCursor(Qt::ArrowCursor);
}

void CDrawTool::OnCancel() { drawToolState().currentKind = 0; }

// --- Select tool -------------------------------------------------------------------------------

void CSelectTool::OnLButtonDown(CDrawRptView& view, Qt::KeyboardModifiers flags, QPoint point) {
  // Tries three things in order: a handle of the only selected object, then an object under the
  // point, then a rubber band. With two or more objects selected the handles are not tested, so a
  // press can only move them or start a band.
  DrawToolState& s = drawToolState();
  const RptPoint p = pagePoint(view, point);
  s.mode = SelectMode::None;
  if (view.selection().size() == 1) {
    s.dragHandle = view.selection().front()->HitTest(p, &view, true);
    if (s.dragHandle != 0) s.mode = SelectMode::Size;
  }
  if (s.mode == SelectMode::None) {
    if (CDrawObj* obj = view.report() ? view.report()->ObjectAt(p) : nullptr) {
      s.mode = SelectMode::Move;
      // An object that is already selected leaves the selection as it is, so pressing on one of
      // three selected objects drags all three.
      if (!view.IsSelected(obj)) view.Select(obj, (flags & Qt::ShiftModifier) != 0);
      // The drag moves the selection and leaves the copies behind.
      if (flags & Qt::ControlModifier) view.DuplicateSelection();
    }
  }
  if (s.mode == SelectMode::None) {
    if (!(flags & Qt::ShiftModifier)) view.Select(nullptr, false);
    s.mode = SelectMode::Band;
    view.ShowBand(QRect(point, point));
  }
  s.lastPagePoint = p;
  CDrawTool::OnLButtonDown(view, flags, point);
}

void CSelectTool::OnMouseMove(CDrawRptView& view, Qt::KeyboardModifiers flags, QPoint point) {
  DrawToolState& s = drawToolState();
  // Without a drag in this view the move only sets the cursor: a handle's own shape over a handle
  // of the single selected object, else the arrow. With a creation tool current, its cross is left
  // alone.
  if (s.capture != &view) {
    if (s.currentKind == 0 && view.selection().size() == 1) {
      const CDrawObj* obj = view.selection().front();
      if (const int h = obj->HitTest(pagePoint(view, point), &view, true); h != 0) {
        view.canvas()->setCursor(CDrawRptView::cursorOf(obj->GetHandleCursor(h)));
        return;
      }
    }
    if (s.currentKind == 0) CDrawTool::OnMouseMove(view, flags, point);
    return;
  }
  if (s.mode == SelectMode::Band) {
    view.ShowBand(QRect(s.pressPoint, point).normalized());
    // The base call also stores the last point, which the release uses as the band's second
    // corner.
    CDrawTool::OnMouseMove(view, flags, point);
    return;
  }
  const RptPoint p = pagePoint(view, point);
  // A copy, so the loops below stay valid even if changing an object alters the view's selection.
  const std::vector<CDrawObj*> selected = view.selection();
  if (s.mode == SelectMode::Move) {
    // Moves by the step since the previous event: from page point (40, 40) to (43, 38) each object
    // shifts by (3, -2). The last page point must then advance, or the step would be applied
    // again.
    for (CDrawObj* o : selected)
      o->MoveTo(o->GetPosition().offset(p.x - s.lastPagePoint.x, p.y - s.lastPagePoint.y), &view);
  } else if (s.mode == SelectMode::Size && s.dragHandle != 0) {
    // Unlike a move, this puts the handle at the mouse's absolute page position.
    for (CDrawObj* o : selected) o->MoveHandleTo(s.dragHandle, p, &view);
  }
  s.lastPagePoint = p;
  // Kind 0 means a resize of an existing object, which keeps the handle's cursor. During creation
  // the kind is not 0 and the cross stays.
  if (s.mode == SelectMode::Size && s.currentKind == 0) {
    s.lastPoint = point;
    if (!selected.empty())
      view.canvas()->setCursor(
          CDrawRptView::cursorOf(selected.front()->GetHandleCursor(s.dragHandle)));
  } else {
    s.lastPoint = point;
    if (s.currentKind == 0) CDrawTool::OnMouseMove(view, flags, point);
  }
}

void CSelectTool::OnLButtonUp(CDrawRptView& view, Qt::KeyboardModifiers flags, QPoint point) {
  DrawToolState& s = drawToolState();
  if (s.capture == &view) {
    if (s.mode == SelectMode::Band) {
      view.HideBand();
      const QRect band = QRect(s.pressPoint, s.lastPoint).normalized();
      // Adding suits both cases, since a press without Shift has already emptied the selection.
      view.SelectInRect({band.left(), band.top(), band.right(), band.bottom()}, true);
    } else if (s.mode == SelectMode::Move || s.mode == SelectMode::Size) {
      if (CDrawRptDoc* r = view.report()) r->UpdateAllViews(&view, HintAll, nullptr);
    }
  }
  s.mode = SelectMode::None;
  CDrawTool::OnLButtonUp(view, flags, point);
}

void CSelectTool::OnLButtonDblClk(CDrawRptView& view, Qt::KeyboardModifiers flags, QPoint point) {
  if (flags & Qt::ShiftModifier) {
    if (CDrawRptDoc* r = view.report()) view.Deselect(r->ObjectAt(pagePoint(view, point)));
    return;
  }
  if (view.selection().size() == 1) view.selection().front()->OnOpen(&view);
}

// --- Creation tools ----------------------------------------------------------------------------

void CCreateTool::OnLButtonDown(CDrawRptView& view, Qt::KeyboardModifiers flags, QPoint point) {
  // Must come first: it refreshes the placeholder mode read below and sets the capture that lets
  // later moves resize the new object.
  CDrawTool::OnLButtonDown(view, flags, point);
  CDrawRptDoc* r = view.report();
  if (!r) return;
  const RptPoint p = pagePoint(view, point);
  std::unique_ptr<CDrawObj> obj = makeToolObject(kind(), p, placeholderMode(), view.toolData());
  if (!obj) return;
  CDrawObj* added = r->AddObject(std::move(obj));
  // Makes the new object the whole selection, so the moves resize it alone and the release finds
  // it at the back.
  view.Select(added, false);
  DrawToolState& s = drawToolState();
  s.mode = SelectMode::Size;
  s.dragHandle = 1;
  s.lastPagePoint = p;
}

void CCreateTool::OnMouseMove(CDrawRptView& view, Qt::KeyboardModifiers flags, QPoint point) {
  view.canvas()->setCursor(Qt::CrossCursor);
  selectTool().OnMouseMove(view, flags, point);
}

void CCreateTool::OnLButtonUp(CDrawRptView& view, Qt::KeyboardModifiers flags, QPoint point) {
  DrawToolState& s = drawToolState();
  // A data block dragged from (100, 100) to (160, 115) is 60 wide but only 15 high, so it is
  // dropped. User text and shapes are dropped only when released exactly on the press point.
  const bool data = tool_kind::isDataBlock(kind()) && kind() != tool_kind::UserText;
  // Data blocks need a drag of at least 50 x 20 pixels down and right.
  const bool tooSmall = data
                            ? point.x() - s.pressPoint.x() < 50 || point.y() - s.pressPoint.y() < 20
                            : point == s.pressPoint;
  if (tooSmall && !view.selection().empty()) {
    CDrawObj* fresh = view.selection().back();
    // Done before the removal, while the object still exists.
    if (data) fresh->InvalidateViews();
    if (CDrawRptDoc* r = view.report()) r->RemoveObject(fresh);
    // A click selects what lies there.
    selectTool().OnLButtonDown(view, flags, point);
  }
  // Ends the drag whether the object was kept or the click became a selection.
  selectTool().OnLButtonUp(view, flags, point);
}

}  // namespace kv
