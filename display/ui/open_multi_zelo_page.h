#pragma once
// COpenMultiZeloPage: the file-list tab of the overlay window (dialog 231). One grid row per
// overlaid chromatogram (number, file with its check mark, injection time, X and Y offsets), the
// colour swatch of each list position beside it, the add, clear and remove buttons and the
// alignment options behind ">>". The list's logic is OverlayFileList; this is its window.
#include <QWidget>
#include <array>
#include <functional>

#include "display/overlay_file_list.h"
#include "plat/ui/form_description.h"

namespace plat::ui {
class Grid;
}

namespace kv {

class CColorButton;

class COpenMultiZeloPage : public QWidget, public plat::ui::Form {
 public:
  enum class Control {
    Grid = 1277,
    Colour1 = 1043,  // to Colour1 + 11 = 1054
    Add = 1038,
    Remove = 1039,
    Clear = 1040,
    RtUseXOffset = 1058,
    More = 3,
    AutoOffset = 1059,
    PeakNoLabel = 1063,
    PeakNo = 1249,
    RtWindowLabel = 1153,
    RtWindow = 1248,
    Percent = 1154,
  };
  static Control colourButton(int position) { return Control(int(Control::Colour1) + position); }

  COpenMultiZeloPage(MultiChromDisplay& overlay, QWidget* parent = nullptr);
  ~COpenMultiZeloPage() override;

  // The document changed through the page.
  std::function<void()> onModified;

  // The grid from the overlay's curves; the swatches take the curves' colours.
  void RefreshList();
  void SetOptions(int autoOffset, int peakNo, int rtWindow);
  void SetRtUseXOffsetCheck(int on);

  void OnAddFiles();
  void OnRemoveFile();
  void OnClearFiles();
  void OnColorButton(int position, COLORREF chosen);
  void OnCheckRtUseXOffset();
  void OnCheckAutoOffset();
  void OnChangePeakNo();
  void OnChangeRtWindow();
  void OnMoreOptions();

  plat::ui::Grid& grid() const { return *grid_; }
  CColorButton& swatch(int position) const { return *swatches_[std::size_t(position)]; }
  const OverlayFileList& list() const { return list_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  plat::ui::FormDescription describe();
  void writeRow(int row);
  void showOptions();
  void placeSwatches();
  void modified();
  // A check mark clicked in column 1.
  void onCheckMark(int gridRow);

  OverlayFileList list_;
  plat::ui::Grid* grid_ = nullptr;
  std::array<CColorButton*, kMaxOverlayCurves> swatches_{};
  bool moreShown_ = false;
  bool filling_ = false;
};

}  // namespace kv
