#pragma once
// The drawing tools of the report designer: the select tool picks, moves and resizes objects
// and selects with a rubber band; each creation tool places one new object by pressing and
// dragging, after which the select tool is current again. One set of tools and one current
// tool serve every report window.
#include <QPoint>
#include <Qt>

#include "report/geometry.h"

namespace kv {

class CDrawRptView;

// What the current drag does.
enum class SelectMode { None, Band, Move, Size };

// The state the tools share: the current tool and the drag under way.
struct DrawToolState {
  int currentKind = 0;
  Qt::KeyboardModifiers pressFlags;
  QPoint pressPoint, lastPoint;  // client pixels
  SelectMode mode = SelectMode::None;
  int dragHandle = 0;
  RptPoint lastPagePoint;
  CDrawRptView* capture = nullptr;  // the view holding the mouse
};
DrawToolState& drawToolState();

class CDrawTool {
 public:
  explicit CDrawTool(int kind) : kind_(kind) {}
  virtual ~CDrawTool() = default;
  CDrawTool(const CDrawTool&) = delete;
  CDrawTool& operator=(const CDrawTool&) = delete;

  int kind() const { return kind_; }
  bool placeholderMode() const { return placeholderMode_; }

  virtual void OnLButtonDown(CDrawRptView& view, Qt::KeyboardModifiers flags, QPoint point);
  virtual void OnLButtonDblClk(CDrawRptView& view, Qt::KeyboardModifiers flags, QPoint point);
  virtual void OnLButtonUp(CDrawRptView& view, Qt::KeyboardModifiers flags, QPoint point);
  virtual void OnMouseMove(CDrawRptView& view, Qt::KeyboardModifiers flags, QPoint point);
  virtual void OnCancel();

  // The tool of a kind (0, 1, 2, 3, 7, 8 to 18); none for any other.
  static CDrawTool* FindTool(int kind);

 private:
  int kind_;
  bool placeholderMode_ = false;
};

class CSelectTool : public CDrawTool {
 public:
  CSelectTool() : CDrawTool(0) {}
  void OnLButtonDown(CDrawRptView& view, Qt::KeyboardModifiers flags, QPoint point) override;
  void OnLButtonDblClk(CDrawRptView& view, Qt::KeyboardModifiers flags, QPoint point) override;
  void OnLButtonUp(CDrawRptView& view, Qt::KeyboardModifiers flags, QPoint point) override;
  void OnMouseMove(CDrawRptView& view, Qt::KeyboardModifiers flags, QPoint point) override;
};

// Shapes, texts and data blocks: the new object's left-top corner follows the mouse while its
// right-bottom corner stays at the press point.
class CCreateTool : public CDrawTool {
 public:
  using CDrawTool::CDrawTool;
  void OnLButtonDown(CDrawRptView& view, Qt::KeyboardModifiers flags, QPoint point) override;
  void OnLButtonDblClk(CDrawRptView&, Qt::KeyboardModifiers, QPoint) override {}
  void OnLButtonUp(CDrawRptView& view, Qt::KeyboardModifiers flags, QPoint point) override;
  void OnMouseMove(CDrawRptView& view, Qt::KeyboardModifiers flags, QPoint point) override;
};

}  // namespace kv
