#pragma once
// Dialog 420, the autosampler's sample sequence: the two trays of round position buttons and
// the table of samples. A click on a free position adds a sample with the default injections,
// volume and method, a second click takes it away, Ctrl+click adds the same position once more;
// rows are edited in the table, moved, deleted or cleared. While the autosampler runs the
// positions show its progress. "确认" checks every row, stores the sequence and the names of
// the positions, and sends the sequence. A thin shell over kv::SampleSequence.
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "instcond/sampler_commands.h"
#include "instcond/sampler_model.h"
#include "instcond/sampler_sequence.h"
#include "plat/ui/dialog.h"

class CRgnButton;
namespace plat::ui {
class Grid;
}

class CSampleSelectDlg : public plat::ui::Dialog {
 public:
  static constexpr int kDialogId = 420;
  static constexpr int kFirstPosition = 41200;  // + position index 0..179
  enum class Control {
    Trays = -2,  // the two trays of position buttons
    Grid = 1277,
    MethodLabel = 1064,
    Method = 2153,
    InjectionsLabel = 1153,
    Injections = 2155,
    VolumeLabel = 1154,
    Volume = 1499,
    Expand = 1450,
    Up = 1044,
    Down = 1046,
    Delete = 1039,
    Clear = 1050,
    Save = 32792,
    Load = 3,
  };

  // The sequence of the data folder, edited for the autosampler the model knows (its loop
  // volume, its current sample); `link` takes what "确认" sends.
  CSampleSelectDlg(kv::SamplerModel& sampler, kv::SamplerLink& link, kv::SequenceProjects& projects,
                   const std::string& dataFolder, QWidget* parent = nullptr);
  ~CSampleSelectDlg() override;

  // Set before the dialog is shown.
  void SetLoadMethods(bool on) { sequence_.SetLoadMethods(on); }
  void SetSamplerBusy(bool busy) { sequence_.SetSamplerBusy(busy); }
  // The autosampler's current sample (1-based); before or while the dialog runs.
  void SetCurID(int sample);

  const kv::SampleSequence& sequence() const { return sequence_; }
  plat::ui::Grid* grid() const { return grid_; }
  CRgnButton* position(int index) const;
  static plat::ui::ControlId positionId(int index);
  // The face colours of the tray positions.
  static QColor colour(kv::Rgb c) { return QColor(c.r, c.g, c.b); }

 protected:
  plat::ui::FormDescription describe() override;
  bool onInitDialog() override;
  void onOK() override;

 private:
  QWidget* makeTrays(QWidget* parent);
  QWidget* makeGrid(QWidget* parent);
  void setUpGrid();
  void showRows();
  void writeRow(int row);
  void showPositions();
  void showProgressChange();
  void clickPosition(int index);
  void beforeEdit(int row, int col, bool& cancel);
  void afterEdit(int row, int col);
  void moveRows(bool up);
  void deleteRow();
  void clearRows();
  void toggleDefaults();
  void saveFile();
  void loadFile();
  void showProblems(const std::vector<kv::SequenceProblem>& found);
  void pointAt(const kv::SequenceProblem& p);

  kv::SamplerModel& sampler_;
  kv::SamplerLink& link_;
  kv::SampleSequence sequence_;
  int listener_ = 0;
  int shownCurrent_ = 0;
  bool expanded_ = false;
  plat::ui::Grid* grid_ = nullptr;
  std::array<CRgnButton*, kv::kTrayPositions> buttons_{};
};
