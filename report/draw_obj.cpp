/*
 * Holds a page object's geometry and drawing style, moves them to and from the archive, and turns
 * mouse points into hits and new positions. A resize runs from HitTest, which yields a handle
 * number, through MoveHandleTo, which builds the new rectangle, to MoveTo, which stores it.
 * Repainting through InvalidateViews and marking the report modified both need the document
 * pointer that reading or setDocument supplies; without it they do nothing.
 */
#include "report/draw_obj.h"

#include <algorithm>

#include "report/report_doc.h"

namespace kv {

CDrawObj::CDrawObj() = default;

CDrawObj::CDrawObj(const RptRect& position, std::int32_t placeholder)
    : position_(position), placeholder_(placeholder) {}

// Reads the fields in the order the writer puts them, so the two must change together: 16 bytes of
// position, 2 + 16 of pen, 2 + 12 of brush and 4 of placeholder make up the 52. Fonts and scale
// are not stored.
void CDrawObj::serialize(plat::ArchiveReader& ar) {
  // The cast is unchecked, so the archive's owner has to be the report document.
  setDocument(static_cast<CDrawRptDoc*>(ar.owner()));
  position_.left = ar.i32();
  position_.top = ar.i32();
  position_.right = ar.i32();
  position_.bottom = ar.i32();
  penFlag_ = ar.u16();
  pen_.style = ar.u32();
  pen_.widthX = ar.i32();
  pen_.widthY = ar.i32();
  pen_.color = ar.u32();
  brushFlag_ = ar.u16();
  brush_.style = ar.u32();
  brush_.color = ar.u32();
  brush_.hatch = ar.i32();
  placeholder_ = ar.i32();
}

void CDrawObj::serialize(plat::ArchiveWriter& ar) const {
  ar.i32(position_.left);
  ar.i32(position_.top);
  ar.i32(position_.right);
  ar.i32(position_.bottom);
  // The flag has 32 bits in memory but 16 in the archive.
  ar.u16(static_cast<std::uint16_t>(penFlag_));
  ar.u32(pen_.style);
  ar.i32(pen_.widthX);
  ar.i32(pen_.widthY);
  ar.u32(pen_.color);
  ar.u16(static_cast<std::uint16_t>(brushFlag_));
  ar.u32(brush_.style);
  ar.u32(brush_.color);
  ar.i32(brush_.hatch);
  ar.i32(placeholder_);
}

int CDrawObj::GetHandleCount() const { return 8; }

// Handles run clockwise from the top-left corner: odd numbers are corners, even ones edge middles.
RptPoint CDrawObj::GetHandle(int handle) const {
  const RptRect& r = position_;
  const int cx = r.left + r.width() / 2;
  const int cy = r.top + r.height() / 2;
  switch (baseHandle(handle)) {
    case 2:
      return {cx, r.top};
    case 3:
      return {r.right, r.top};
    case 4:
      return {r.right, cy};
    case 5:
      return {r.right, r.bottom};
    case 6:
      return {cx, r.bottom};
    case 7:
      return {r.left, r.bottom};
    case 8:
      return {r.left, cy};
    default:
      return {r.left, r.top};
  }
}

HandleCursor CDrawObj::GetHandleCursor(int handle) const {
  switch (baseHandle(handle)) {
    case 2:
    case 6:
      return HandleCursor::SizeNS;
    case 3:
    case 7:
      return HandleCursor::SizeNESW;
    case 4:
    case 8:
      return HandleCursor::SizeWE;
    default:
      return HandleCursor::SizeNWSE;
  }
}

void CDrawObj::SetText(const plat::gbk& face, int size) {
  fontFace_ = face;
  // The sizes are bytes: a packed setting (page-head size above the body size) paints with its
  // low byte.
  const auto body = static_cast<std::uint8_t>(size);
  // A size of 0x140F gives body 15, large 20 and small 12.
  fontSize_ = body;
  largeFontSize_ = static_cast<std::uint8_t>(body + 5);
  smallFontSize_ = static_cast<std::uint8_t>(body - 3);
}

void CDrawObj::SetLineColor(std::uint32_t color) {
  pen_.color = color;
  InvalidateViews();
  setModified();
}

void CDrawObj::SetFillColor(std::uint32_t color) {
  brush_.color = color;
  InvalidateViews();
  setModified();
}

void CDrawObj::OnOpen(RptViewLink*) { OnEditProperties(); }

void CDrawObj::MoveTo(const RptRect& position, RptViewLink* view) {
  if (position == position_) return;
  // Invalidated at the old position and again at the new one, so that both areas get repainted; a
  // null view falls back to the document's views.
  if (view)
    view->InvalidateObject(this);
  else
    InvalidateViews();
  position_ = position;
  if (view)
    view->InvalidateObject(this);
  else
    InvalidateViews();
  setModified();
}

int CDrawObj::HitTest(RptPoint point, const RptViewLink* view, bool selected) const {
  // A point inside a selected object but off its handles gives 0. Where handle squares overlap,
  // the lowest number wins.
  if (selected) {
    const int n = GetHandleCount();
    for (int h = 1; h <= n; ++h)
      if (GetHandleRect(h, view).contains(point)) return h;
    return 0;
  }
  return position_.contains(point) ? 1 : 0;
}

bool CDrawObj::Intersects(const RptRect& rect) const { return intersects(position_, rect); }

void CDrawObj::MoveHandleTo(int handle, RptPoint p, RptViewLink* view) {
  RptRect r = position_;
  switch (baseHandle(handle)) {
    case 1:
      r.left = p.x;
      r.top = p.y;
      break;
    case 2:
      r.top = p.y;
      break;
    case 3:
      r.right = p.x;
      r.top = p.y;
      break;
    case 4:
      r.right = p.x;
      break;
    case 5:
      r.right = p.x;
      r.bottom = p.y;
      break;
    case 6:
      r.bottom = p.y;
      break;
    case 7:
      r.left = p.x;
      r.bottom = p.y;
      break;
    case 8:
      r.left = p.x;
      break;
  }
  // Dragging a handle past the opposite edge leaves the rectangle reversed here; paint code
  // normalizes the position before using it.
  MoveTo(r, view);
}

std::unique_ptr<CDrawObj> CDrawObj::Clone() const {
  auto copy = std::make_unique<CDrawObj>();
  copyCommonTo(*copy);
  return copy;
}

// The document pointer is left out as well, so a copy neither repaints nor marks a report modified
// until setDocument is called on it.
void CDrawObj::copyCommonTo(CDrawObj& to) const {
  to.position_ = position_;
  to.placeholder_ = 0;
  to.penFlag_ = penFlag_;
  to.pen_ = pen_;
  to.brushFlag_ = brushFlag_;
  to.brush_ = brush_;
}

RptRect CDrawObj::GetHandleRect(int handle, const RptViewLink* view) const {
  RptPoint p = GetHandle(handle);
  if (!view) return RptRect{p.x, p.y, p.x, p.y}.inflated(3, 3, 3, 3);
  // Inflating in window pixels keeps the square the same size on screen at any zoom.
  p = view->PageToClient(p);
  return view->ClientToPage(RptRect{p.x, p.y, p.x, p.y}.inflated(3, 3, 3, 3));
}

void CDrawObj::InvalidateViews() {
  if (document_) document_->UpdateAllViews(nullptr, HintObject, this);
}

void CDrawObj::setModified() {
  if (document_) document_->SetModifiedFlag();
}

}  // namespace kv
