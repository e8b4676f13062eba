#pragma once
// A window view that shows an opened chromatogram file in a display control, until the full
// chromatogram view with its result panel takes its place.
#include "display/ui/draw_pic.h"
#include "plat/ui/view.h"

namespace kv {

class ChromFileView : public plat::ui::View {
 public:
  ChromFileView();
  CDrawPic& chart() { return *chart_; }
  void onInitialUpdate() override;

 private:
  void bindCommands();
  CDrawPic* chart_;
};

}  // namespace kv
