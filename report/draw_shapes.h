#pragma once
// Report objects that carry no chromatography data: lines, rectangles and rounded rectangles
// (CDrawRect), free texts (CDrawEdit) and the user-defined text block (CDrawUD). They archive
// and draw the same whether or not they are template placeholders.
#include <vector>

#include "report/draw_obj.h"

namespace kv {

class CDrawRect : public CDrawObj {
 public:
  enum Shape : std::int32_t { Rectangle = 0, RoundRectangle = 1, Ellipse = 2, Line = 3 };

  CDrawRect() = default;
  explicit CDrawRect(const RptRect& position) : CDrawObj(position, 0) {}

  const char* className() const override { return "CDrawRect"; }
  void serialize(plat::ArchiveReader& ar) override;
  void serialize(plat::ArchiveWriter& ar) const override;
  int GetHandleCount() const override;
  RptPoint GetHandle(int handle) const override;
  HandleCursor GetHandleCursor(int handle) const override;
  bool Intersects(const RptRect& rect) const override;
  void MoveHandleTo(int handle, RptPoint point, RptViewLink* view) override;
  std::unique_ptr<CDrawObj> Clone() const override;

  // Report building's kinds: 0 line, 1 rectangle, anything else a rounded rectangle.
  void SetShape(int kind);
  bool IsLine() const { return shape_ == Line; }
  bool IsRectangle() const { return shape_ == Rectangle; }
  std::int32_t shape() const { return shape_; }
  void setShape(Shape s) { shape_ = s; }
  RptPoint roundness() const { return roundness_; }
  // The line's ends pulled inwards by half the pen width, since the pen draws inside the frame.
  RptRect lineEnds() const;

 private:
  std::int32_t shape_ = Rectangle;
  RptPoint roundness_{16, 16};
};

// One band of a free text: its line and the rectangle it is drawn in.
struct TextBand {
  RptRect rect;
  plat::gbk line;
};

// Texts are not cloned as texts: a copy is a plain CDrawObj (the base's Clone), as stored
// reports hold them.
class CDrawEdit : public CDrawObj {
 public:
  CDrawEdit() = default;
  explicit CDrawEdit(const RptRect& position) : CDrawObj(position, 0) {}

  const char* className() const override { return "CDrawEdit"; }
  void serialize(plat::ArchiveReader& ar) override;
  void serialize(plat::ArchiveWriter& ar) const override;
  // Starts the view's in-place editor and marks the document modified at once.
  void OnOpen(RptViewLink* view) override;

  void SetContent(const plat::gbk& text) { text_ = text; }
  plat::gbk GetContent() const { return text_; }
  // Every line of the text gets an equal share of the object's height (CR LF lines).
  std::vector<TextBand> textBands() const;

 protected:
  plat::gbk text_ = "Hello";
};

class CDrawUD : public CDrawEdit {
 public:
  CDrawUD() { text_ = "User Define"; }
  explicit CDrawUD(const RptRect& position) : CDrawEdit(position) { text_ = "User Define"; }

  const char* className() const override { return "CDrawUD"; }
  // The user-defined text dialog; a changed text marks the document modified and repaints.
  void OnOpen(RptViewLink* view) override;
};

}  // namespace kv
