#pragma once
// The lower pane of the calibration window: the curve of the component selected in the table
// above, its copy to the clipboard, and the print-out of every component's curve, three a page.
#include <QImage>
#include <QRect>
#include <vector>

#include "methods/calib_curve.h"
#include "plat/core/gbk.h"
#include "plat/ui/view.h"

namespace kv {

class CAdjustView;

// What the print-out takes from the workstation's report settings.
struct CurvePrintSettings {
  plat::gbk head, tail;  // empty: the program's own texts
  bool showHead = true, showTail = true;
  plat::gbk font = "宋体";
  plat::gbk pageHeadFont = "黑体";
};

// The curve shown: what the table view last gave it, laid out in a rectangle of the view.
class CAdjustCurveCtrl {
 public:
  void clear() { curve_ = CalibCurve{}; }
  void set(CalibCurve curve) { curve_ = std::move(curve); }
  const CalibCurve& curve() const { return curve_; }
  QRect rect;  // in the view, as the curve control stands in it

  // Draws texts, axes, grid, line and points with the plot's top-left corner at `origin`.
  void draw(plat::ui::Dc& dc, QPoint origin, const plat::gbk& face) const;

 private:
  CalibCurve curve_;
};

class CAdjustCurveView : public plat::ui::View {
 public:
  explicit CAdjustCurveView(CurvePrintSettings settings = {}, QWidget* parent = nullptr);

  CAdjustCurveCtrl& control() { return ctrl_; }
  // The table view of the same window: the calibration being shown.
  CAdjustView* adjustView() const;
  // Shows another curve (the table view calls it after each change).
  void showCurve(CalibCurve curve);
  // The curve as the clipboard gets it: the control's size and 90 pixels more each way.
  QImage curvePicture() const;
  void OnEditCopy();

  bool onPreparePrinting(plat::ui::PrintInfo& info) override;
  void onBeginPrinting(plat::ui::Dc& dc, plat::ui::PrintInfo& info) override;
  void onPrepareDC(plat::ui::Dc& dc, plat::ui::PrintInfo& info) override;
  void onPrint(plat::ui::Dc& dc, plat::ui::PrintInfo& info) override;
  void onEndPrinting(plat::ui::Dc& dc, plat::ui::PrintInfo& info) override;
  void onDraw(plat::ui::Dc& dc) override;
  int printPageCount() const { return pages_; }

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  void printHeadAndTail(plat::ui::Dc& dc, int page) const;

  CAdjustCurveCtrl ctrl_;
  CurvePrintSettings settings_;
  // What is printed: taken when printing starts.
  plat::gbk printName_;
  std::vector<CalibCurve> printCurves_;
  int pages_ = 1;
  bool printStartedVisible_ = false;
};

}  // namespace kv
