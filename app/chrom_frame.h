#pragma once
// CChildFrame1: the window of an opened chromatogram: a splitter with the chromatogram view
// above and the result panel below. The frame connects the two: the chart's clicks reach the
// result panel, and the panel's peaks and baselines reach the chart.
#include "plat/ui/child_frame.h"

namespace plat::ui {
class CMySplitterWnd;
}  // namespace plat::ui

namespace kv {
class CAnaResultView;
class CDrawPicView;
}  // namespace kv

class CChildFrame1 : public plat::ui::ChildFrame {
 public:
  explicit CChildFrame1(plat::ui::Document* doc);
  ~CChildFrame1() override;

  // The chromatogram view in the upper pane and the result panel in the lower one.
  kv::CDrawPicView* GetDrawPicView() const { return picView_; }
  kv::CAnaResultView* GetAnaResultView() const { return resultView_; }
  plat::ui::CMySplitterWnd* splitter() const { return splitter_; }

  // Changed results are offered for saving before the window goes.
  bool canClose() override;
  // The path pane of the status bar shows the chromatogram of the active window.
  void onMdiActivate(bool active) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void bindCommands();

  plat::ui::CMySplitterWnd* splitter_ = nullptr;
  kv::CDrawPicView* picView_ = nullptr;
  kv::CAnaResultView* resultView_ = nullptr;
  bool sized_ = false;
};

// The frame of template 2000.
plat::ui::ChildFrame* makeChromatogramFrame(plat::ui::Document& doc);
