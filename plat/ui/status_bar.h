#pragma once
// A status bar of panes addressed by index.
#include <QStatusBar>
#include <functional>
#include <vector>

class QLabel;
class QProgressBar;

namespace plat::ui {

struct StatusPane {
  int width = 0;  // pixels; ignored when stretching
  bool stretch = false;
  bool noBorder = false;
};

class StatusBar : public QStatusBar {
 public:
  explicit StatusBar(QWidget* parent = nullptr);
  void setPanes(const std::vector<StatusPane>& panes);
  int paneCount() const { return int(labels_.size()); }
  void setPaneText(int index, const QString& text);
  QString paneText(int index) const;
  // Double-click on a pane, with its index.
  std::function<void(int)> onPaneDoubleClick;

  // A bar before the panes showing how far long work has come (permille, 0 to 1000), painted
  // at once: the work runs on this thread and no event loop paints meanwhile.
  void showProgress(const QString& text, int permille);
  void hideProgress();
  QProgressBar* progressBar() const { return progress_; }

 private:
  std::vector<StatusPane> panes_;
  std::vector<QLabel*> labels_;
  QProgressBar* progress_ = nullptr;
};

}  // namespace plat::ui
