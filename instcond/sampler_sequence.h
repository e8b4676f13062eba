#pragma once
// What the sample sequence dialog edits: the autosampler's sequence as a table of up to 180
// sample rows, the 180 tray positions with how often the table uses each, the progress of a
// running sequence, and "确认", which checks every row, stores the sequence and the names given
// to each position, and only then sends the sequence through the paced send queue.
//
// Rows are numbered as the table shows them: 1 .. sampleCount(). Texts are GBK; messages UTF-8.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "instcond/sampler_commands.h"
#include "instcond/sampler_files.h"
#include "instcond/sampler_records.h"

namespace kv {

enum class SequenceColumn : int {
  Number = 0,
  Position,
  SampleName,
  Injections,
  Volume,
  Method,
  Project,
  Group,
  FileName,
  Remark,
};
inline constexpr int kSequenceColumns = 10;

// What the sequence needs of the project tree.
class SequenceProjects {
 public:
  virtual ~SequenceProjects() = default;
  // The open projects other than the current one, in the tree's order.
  virtual std::vector<std::string> otherProjectNames() = 0;
  // The groups of a project; "" is the current project.
  virtual std::vector<std::string> groupNames(const std::string& project) = 0;
  // The project is open with its record (names compared ignoring case).
  virtual bool isLoaded(const std::string& project) = 0;
};

// One sample row. The numbers are kept as typed until "确认" checks them.
struct SequenceRow {
  int position = 0;
  std::string sampleName;
  std::string injections, volume;
  int method = 0;       // index of the method list
  std::string project;  // empty: the current project
  std::string group, fileName, remark;

  bool operator==(const SequenceRow&) const = default;
};

// A row that cannot be used as it stands (or a file that cannot be written: row 0).
struct SequenceProblem {
  int row = 0;
  SequenceColumn column = SequenceColumn::Number;
  std::string message;  // UTF-8
};

// How a tray position looks.
enum class PositionFace {
  Free,        // not in the sequence (the button's normal face, unchecked)
  InSequence,  // checked, in the in-sequence colour
  Done,        // a sample before the current one
  Current,     // the autosampler's current sample
};
struct Rgb {
  std::uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};
inline constexpr Rgb kInSequenceColour{52, 117, 205};
inline constexpr Rgb kCurrentColour{0, 176, 80};
inline constexpr Rgb kDoneColour{175, 194, 218};

class SampleSequence {
 public:
  static constexpr int kRows = kTrayPositions;
  static constexpr std::size_t kNameBytes = 31, kRemarkBytes = 63, kUserFileBytes = 15;

  SampleSequence(SequenceProjects& projects, std::string dataFolder);

  // ---- set before opening (the status panel's flags) ----
  void SetLoadMethods(bool on) { loadMethods_ = on; }
  // The autosampler was not idle: "确认" is refused and no progress is shown.
  void SetSamplerBusy(bool busy) { busy_ = busy; }
  // The loop volume of the autosampler's parameters: the largest volume a row may inject.
  void setLoopVolume(int uL) { loopVolume_ = uL; }

  // Opening: the method names (when asked for), the project list, "sampler.pty" and
  // "samplerud.pty". Returns what is wrong with the rows read (kept as they are: "确认" refuses
  // them until they are put right).
  std::vector<SequenceProblem> open();

  // ---- the table ----
  static std::vector<std::string> columnHeaders();  // UTF-8, "\n" breaks a header
  int sampleCount() const { return int(rows_.size()); }
  const SequenceRow& row(int row) const { return rows_.at(std::size_t(row - 1)); }
  // What a cell of a sample row shows (GBK): the row number, position label, method name,
  // "当前项目" for the current project, the texts as typed. Other rows are empty.
  std::string cellText(int row, SequenceColumn column) const;
  // Only the cells of sample rows, and not their number or position.
  bool canEdit(int row, SequenceColumn column) const;
  // A text column (sample name, injections, volume, group, file name, remark); false when the
  // cell cannot be edited.
  bool setCellText(int row, SequenceColumn column, std::string text);
  const std::vector<std::string>& methodNames() const { return methodNames_; }
  bool setMethod(int row, int index);
  // The project list: "" (the current project) first, then the other open projects, then the
  // projects rows name that are not open (shown with a warning, never retargeted).
  std::vector<std::string> projectChoices() const;
  bool setProject(int row, std::string project);
  // The group editor over a group cell: a blank (no group), then the groups of the row's
  // project; selected is the entry the cell's text names (a blank cell: the blank), none when
  // the text names no group of the project (the cell then keeps its text).
  struct GroupChoices {
    std::vector<std::string> entries;
    std::optional<int> selected;
  };
  GroupChoices groupChoices(int row);

  // ---- the tray ----
  int count(int position) const;
  // A used position is checked; one used twice or more is locked against plain clicks.
  bool checked(int position) const { return count(position) > 0; }
  bool locked(int position) const { return count(position) > 1; }
  PositionFace face(int position) const;
  enum class Click { Added, Removed, Unchanged, Full };
  // A click on a position (Ctrl held or not): a plain click toggles a position in and out of
  // the sequence, Ctrl+click adds the same position once more; a position used twice or more
  // loses samples only through deleteRow(). No row is added beyond the 180th.
  Click clickPosition(int position, bool ctrl);

  // ---- editing ----
  // "上移" / "下移" of the selected rows: each moves by one row while it can; when all moved,
  // the new selection (first and last row) is returned.
  std::optional<std::pair<int, int>> moveUp(std::vector<int> selected);
  std::optional<std::pair<int, int>> moveDown(std::vector<int> selected);
  // "删除" of the current row; false when it is not a sample row.
  bool deleteRow(int row);
  // "清空".
  void clear();

  // ---- defaults of new rows ----
  int defaultMethod() const { return defaultMethod_; }
  int defaultInjections() const { return defaultInjections_; }
  int defaultVolume() const { return defaultVolume_; }
  void setDefaultMethod(int index);
  void setDefaultInjections(std::string_view text);
  void setDefaultVolume(std::string_view text);

  // ---- progress ----
  // The sample (1-based) the autosampler reports as current; callable before and while the
  // dialog runs. A value beyond the tray's 180 positions is ignored. True when it changed (the
  // dialog then selects that row and repaints the positions).
  bool SetCurID(int sample);
  int currentSample() const { return current_; }
  // The row selected as the dialog opens: the current sample's, unless the autosampler was busy
  // or the current sample is not in the table.
  std::optional<int> openingSelection() const;
  bool canConfirm() const { return !busy_; }

  // ---- checking, storing, sending ----
  // Every problem of the rows (numbers out of range, names that are no file name, a project not
  // open, a group the project does not have).
  std::vector<SequenceProblem> check() const;
  // The sequence as records; nullopt (with the first problem) when a row is not usable.
  std::optional<std::vector<SampleRecord>> records(SequenceProblem* problem) const;
  // "确认": checks every row, writes "samplerud.pty" and "sampler.pty", then sends the sequence
  // (0x27 per sample, 0x81 with 0x25) through the link. False with the problem, nothing sent,
  // when a row is refused, the autosampler is busy or a file cannot be written.
  bool confirm(SamplerLink& link, SequenceProblem* problem);
  // The hidden "保存": the table to a ".spl" file (its numbers and names checked, not whether
  // the projects are open). False with the problem.
  bool saveAs(const std::string& path, SequenceProblem* problem) const;
  // The hidden "加载": the table from a ".spl" file, with what is wrong with its rows; nullopt
  // (the table unchanged) when the file cannot be read.
  std::optional<std::vector<SequenceProblem>> load(const std::string& path);

 private:
  // The rows of a sample file, and what is wrong with them.
  std::vector<SequenceProblem> take(const SampleFile& file);
  SequenceRow newRow(int position) const;
  std::vector<SequenceProblem> problems(bool projectsMustBeOpen) const;
  SampleRecord record(const SequenceRow& r) const;
  bool isSampleRow(int row) const { return row >= 1 && row <= sampleCount(); }

  SequenceProjects& projects_;
  std::string folder_;
  bool loadMethods_ = false, busy_ = false;
  int loopVolume_ = 100;
  std::vector<std::string> methodNames_, otherProjects_;
  UserRecords users_;
  std::vector<SequenceRow> rows_;
  int defaultMethod_ = 0, defaultInjections_ = 1, defaultVolume_ = 1;
  int current_ = 0;
};

}  // namespace kv
