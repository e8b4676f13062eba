#pragma once
// CChildFrame1: the window of an opened chromatogram: a splitter with the chromatogram view
// above and the result panel below. The frame connects the two: the chart's clicks reach the
// result panel, and the panel's peaks and baselines reach the chart.
#include <QPointer>

#include "plat/ui/child_frame.h"

namespace plat::ui {
class CMySplitterWnd;
class View;
}  // namespace plat::ui

namespace kv {
class CAnaResultView;
class ChromFileView;
}  // namespace kv

class CChildFrame1 : public plat::ui::ChildFrame {
 public:
  explicit CChildFrame1(plat::ui::Document* doc);
  ~CChildFrame1() override;

  // The chromatogram view in the upper pane and the result panel in the lower one.
  kv::ChromFileView* GetDrawPicView() const { return picView_; }
  kv::CAnaResultView* GetAnaResultView() const { return resultView_; }
  plat::ui::CMySplitterWnd* splitter() const { return splitter_; }

  // Changed results are offered for saving before the window goes.
  bool canClose() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void bindCommands();
  void followFocus();

  plat::ui::CMySplitterWnd* splitter_ = nullptr;
  kv::ChromFileView* picView_ = nullptr;
  kv::CAnaResultView* resultView_ = nullptr;
  int toolClicks_ = 0;  // clicks of a two-point tool so far
  bool sized_ = false;
};

// The frame of template 2000.
plat::ui::ChildFrame* makeChromatogramFrame(plat::ui::Document& doc);
