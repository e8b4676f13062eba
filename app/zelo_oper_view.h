#pragma once
// CZeloOperView: the form below the chart of the chromatogram arithmetic window (form 233). It
// collects the two source chromatograms, the operation and what the operation needs (the X
// offset of the second source, the time windows of the segments, the Y shift), shows only
// those, computes through the chart's overlay control, exports the result curve as a new
// chromatogram and stores its inputs with the ".osr" document. The inputs and their rules are
// ArithmeticInputs; this is its window.
#include <QPointer>
#include <QString>
#include <array>
#include <memory>

#include "display/arithmetic_inputs.h"
#include "plat/ui/form_description.h"
#include "plat/ui/view.h"

namespace kv {

class CColorButton;
class CDrawMultiPicView;
class DisplayHost;

class CZeloOperView : public plat::ui::View, public plat::ui::Form, public MultiChromHost {
 public:
  enum class Control {
    File1 = 1084,
    File2 = 1085,
    Browse1 = 1043,
    Browse2 = 1044,
    Colour1 = 1045,  // chromatogram 1; 1046 chromatogram 2, 1047 the result
    Colour2 = 1046,
    Colour3 = 1047,
    Window1Label = 1154,
    Window1Start = 1234,
    Window1End = 1235,
    Window2Label = 1156,
    Window2Start = 1236,
    Window2End = 1237,
    Compute = 1099,
    Sum = 1086,
    Difference = 1087,
    Segments = 1088,
    YShift = 1089,
    Flip = 1090,
    XLabel = 1063,
    XOffset = 1233,
    XUnit = 1153,
    YLabel = 1064,
    YOffset = 1238,
    Export = 1091,
  };
  // The radio button of an operation (CurveOp).
  static Control radioOf(int op);

  CZeloOperView();
  ~CZeloOperView() override;

  // The chart view above: the form computes on its overlay control, which it switches to the
  // arithmetic mode and whose loaded ".osr" it restores its inputs from.
  void attachChart(CDrawMultiPicView& chart);

  void onInitialUpdate() override;

  void OnCompute();
  void OnBrowse(int i);
  void OnColorButton(int i, COLORREF c);
  void OnExport();
  void OnOperation(int op);
  // The document's save: the three curves carry the inputs.
  bool OnDocumentSave(const QString& path);
  // The inputs from the three curves of a loaded ".osr".
  void RestoreFromFile();

  // MultiChromHost
  void arithmeticLoaded() override { RestoreFromFile(); }

  const ArithmeticInputs& inputs() const { return in_; }
  CColorButton& swatch(int i) const { return *swatches_[std::size_t(i)]; }

 private:
  plat::ui::FormDescription describe();
  void UpdateRadios();
  void ShowWindows();
  void ShowControlsForOp(int op);
  bool ReadWindows();
  // The members into the controls.
  void showInputs();

  ArithmeticInputs in_;
  std::array<QString, 2> files_;
  // The chart view may go first when the window closes.
  QPointer<CDrawMultiPicView> m_pChart;
  std::array<CColorButton*, 3> swatches_{};
  // The exported result carries the analysis record of its project, as a run file does.
  std::unique_ptr<DisplayHost> host_;
};

}  // namespace kv
