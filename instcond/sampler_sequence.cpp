/*
 * Holds the sequence as rows whose numbers stay text, and turns them into fixed records only when
 * they are stored or sent. Rows come from a file through take() or from tray clicks through
 * newRow(), and edits change them in place with little checking. problems() is the gate to
 * storing: records(), confirm() and saveAs() pass through it, and record() relies on the limits it
 * sets. The loop volume has to be set before open(), because open() already checks the rows it
 * reads against it. The look of the tray is not stored: count() and face() derive it from the rows
 * and current_.
 */
#include "instcond/sampler_sequence.h"

#include <algorithm>

#include "instcond/sampler_input.h"
#include "instcond/texts.h"
#include "plat/core/folders.h"
#include "plat/core/format.h"
#include "plat/core/gbk.h"
#include "plat/core/strings.h"

namespace kv {

namespace {

using Col = SequenceColumn;
// The largest count that fits the std::uint8_t record() stores it in.
constexpr int kMaxInjections = 255;

// Positions count from 0, unlike table rows, which count from 1.
bool isPosition(int p) { return p >= 0 && p < kTrayPositions; }

std::string message(plat::TextId id) { return plat::text(id); }
// Cell texts are GBK but messages are UTF-8, so a name from a row goes through here before it is
// put into a message.
std::string utf8(std::string_view gbk) { return plat::gbkToUtf8(gbk); }

bool containsNoCase(const std::vector<std::string>& list, std::string_view name) {
  return std::any_of(list.begin(), list.end(),
                     [&](const std::string& s) { return plat::equalsNoCase(s, name); });
}

}  // namespace

// Only a reference to the project tree is kept, so it must outlive this object.
SampleSequence::SampleSequence(SequenceProjects& projects, std::string dataFolder)
    : projects_(projects), folder_(std::move(dataFolder)) {}

std::vector<std::string> SampleSequence::columnHeaders() {
  return plat::splitBar(plat::text(txt::instcond::sequenceColumns));
}

std::vector<SequenceProblem> SampleSequence::open() {
  // Without loadMethods_ the names stay as they were; cellText() then falls back to showing the
  // method's index.
  if (loadMethods_) LoadSamplerMethodNames(methodNames_, folder_);
  otherProjects_ = projects_.otherProjectNames();
  users_ = readUserFile(samplerFilePath(folder_, kSamplerUserFile));
  // Without the file the table is empty.
  return take(readSampleFile(samplerFilePath(folder_, kSampleQueueFile)).value_or(SampleFile{}));
}

std::vector<SequenceProblem> SampleSequence::take(const SampleFile& file) {
  // The old rows go first, so callers must have the new file in hand before they call this. Values
  // are copied in even when they are out of range, so that the user can see and correct them.
  rows_.clear();
  for (const SampleRecord& s : file.samples) {
    SequenceRow r;
    r.position = s.position;
    r.sampleName = plat::getField(s.sampleName);
    r.injections = plat::fmt("%d", s.injections);
    r.volume = plat::fmt("%d", s.volume);
    r.method = s.method;
    r.project = plat::getField(s.project);
    r.group = plat::getField(s.group);
    r.fileName = plat::getField(s.fileName);
    r.remark = plat::getField(s.remark);
    rows_.push_back(std::move(r));
  }
  std::vector<SequenceProblem> found;
  // Row 0 marks a problem of the whole file rather than of one row. It is put ahead of the row
  // problems.
  if (file.overflow) found.push_back({0, Col::Number, message(txt::instcond::overflow)});
  const std::vector<SequenceProblem> rows = check();
  found.insert(found.end(), rows.begin(), rows.end());
  return found;
}

// ---- the table ----

std::string SampleSequence::cellText(int row, SequenceColumn column) const {
  if (!isSampleRow(row)) return {};
  if (column == Col::Number) return plat::fmt("%d", row);
  const SequenceRow& r = this->row(row);
  switch (column) {
    case Col::Position:
      return trayLabel(r.position);
    case Col::SampleName:
      return r.sampleName;
    case Col::Injections:
      return r.injections;
    case Col::Volume:
      return r.volume;
    case Col::Method:
      // An index with no loaded name is shown as its number instead of reading past the list.
      return r.method >= 0 && r.method < int(methodNames_.size())
                 ? methodNames_[std::size_t(r.method)]
                 : plat::fmt("%d", r.method);
    case Col::Project:
      // An empty project means the current one. The label is UTF-8 and cells are GBK, hence the
      // conversion.
      return r.project.empty() ? plat::utf8ToGbk(plat::text(txt::instcond::currentProject))
                               : r.project;
    case Col::Group:
      return r.group;
    case Col::FileName:
      return r.fileName;
    case Col::Remark:
      return r.remark;
    case Col::Number:
      break;
  }
  return {};
}

bool SampleSequence::canEdit(int row, SequenceColumn column) const {
  // Also true for the method and project cells, although setCellText() refuses them: their values
  // are set through setMethod() and setProject().
  return isSampleRow(row) && column != Col::Number && column != Col::Position;
}

bool SampleSequence::setCellText(int row, SequenceColumn column, std::string text) {
  if (!canEdit(row, column)) return false;
  // Rows are 1-based and the vector 0-based; canEdit() has already proved that the row exists. The
  // text is stored as typed, and problems() judges it later.
  SequenceRow& r = rows_[std::size_t(row - 1)];
  switch (column) {
    case Col::SampleName:
      r.sampleName = std::move(text);
      return true;
    case Col::Injections:
      r.injections = std::move(text);
      return true;
    case Col::Volume:
      r.volume = std::move(text);
      return true;
    case Col::Group:
      r.group = std::move(text);
      return true;
    case Col::FileName:
      r.fileName = std::move(text);
      return true;
    case Col::Remark:
      r.remark = std::move(text);
      return true;
    default:
      return false;
  }
}

bool SampleSequence::setMethod(int row, int index) {
  // The bound is the fixed number of methods, not methodNames_.size(), so a method can be chosen
  // even when no names were loaded.
  if (!isSampleRow(row) || index < 0 || index >= kSamplerMethods) return false;
  rows_[std::size_t(row - 1)].method = index;
  return true;
}

std::vector<std::string> SampleSequence::projectChoices() const {
  std::vector<std::string> out{std::string()};
  out.insert(out.end(), otherProjects_.begin(), otherProjects_.end());
  // Checking against the growing list keeps a project named by several rows, in whatever case,
  // down to one entry, spelled as it was first met.
  for (const SequenceRow& r : rows_)
    if (!r.project.empty() && !containsNoCase(out, r.project)) out.push_back(r.project);
  return out;
}

bool SampleSequence::setProject(int row, std::string project) {
  if (!isSampleRow(row)) return false;
  rows_[std::size_t(row - 1)].project = std::move(project);
  return true;
}

SampleSequence::GroupChoices SampleSequence::groupChoices(int row) {
  GroupChoices c;
  if (!isSampleRow(row)) return c;
  const SequenceRow& r = this->row(row);
  // The blank is always entry 0, so the searches below start at 1 and never match it.
  c.entries.push_back(" ");
  for (std::string& g : projects_.groupNames(r.project)) c.entries.push_back(std::move(g));
  if (isNoGroup(r.group)) {
    c.selected = 0;
    return c;
  }
  // The group the cell names; else the first that begins with its text (a group typed in
  // part), as the list's own search finds it.
  for (std::size_t i = 1; i < c.entries.size(); ++i)
    if (plat::equalsNoCase(c.entries[i], r.group)) {
      c.selected = int(i);
      return c;
    }
  // Runs only after the exact search has failed. With groups "A10" and "A1", a cell holding "A1"
  // must select "A1", but a prefix search alone would stop at "A10". An entry shorter than the
  // cell's text cannot match, since substr() then returns the entry whole.
  for (std::size_t i = 1; i < c.entries.size(); ++i)
    if (plat::equalsNoCase(c.entries[i].substr(0, r.group.size()), r.group)) {
      c.selected = int(i);
      return c;
    }
  return c;
}

// ---- the tray ----

int SampleSequence::count(int position) const {
  return int(std::count_if(rows_.begin(), rows_.end(),
                           [&](const SequenceRow& r) { return r.position == position; }));
}

PositionFace SampleSequence::face(int position) const {
  if (!checked(position)) return PositionFace::Free;
  PositionFace face = PositionFace::InSequence;
  // With a busy autosampler or no current sample, a used position shows only that it is in the
  // sequence.
  if (busy_ || current_ == 0) return face;
  // Walks the rows in running order, because a position can occur several times. With positions 5,
  // 7, 5 and current_ 2, position 5 is Done through row 1, and row 3 ends the loop without
  // changing that. With current_ 3 it is Current, which wins over the earlier Done.
  for (int k = 1; k <= sampleCount(); ++k) {
    if (rows_[std::size_t(k - 1)].position != position) continue;
    if (k < current_) face = PositionFace::Done;
    if (k == current_) return PositionFace::Current;
    if (k > current_) break;
  }
  return face;
}

SequenceRow SampleSequence::newRow(int position) const {
  SequenceRow r;
  r.position = position;
  r.injections = plat::fmt("%d", defaultInjections_);
  r.volume = plat::fmt("%d", defaultVolume_);
  r.method = defaultMethod_;
  // A position that has remembered names starts with them; otherwise both stay empty for the user
  // to fill in.
  if (auto it = users_.find(position); it != users_.end()) {
    r.sampleName = plat::getField(it->second.sampleName);
    r.fileName = plat::getField(it->second.fileName);
  }
  return r;
}

SampleSequence::Click SampleSequence::clickPosition(int position, bool ctrl) {
  if (!isPosition(position)) return Click::Unchanged;
  const int n = count(position);
  // Ctrl adds a row even when the position is already used, which is how a position comes to have
  // several rows.
  if (n == 0 || ctrl) {
    if (sampleCount() >= kRows) return Click::Full;
    rows_.push_back(newRow(position));
    return Click::Added;
  }
  if (n > 1) return Click::Unchanged;  // locked: only "删除" takes its rows away
  // Exactly one row has this position here, so find_if() cannot return end().
  rows_.erase(std::find_if(rows_.begin(), rows_.end(),
                           [&](const SequenceRow& r) { return r.position == position; }));
  return Click::Removed;
}

// ---- editing ----

std::optional<std::pair<int, int>> SampleSequence::moveUp(std::vector<int> selected) {
  if (selected.empty()) return std::nullopt;
  // Topmost first, so that a block moves as one. In A B C D with rows 3 and 4 selected, C swaps
  // with B, then D with B, giving A C D B and the new selection 2 to 3. Starting from the bottom
  // would swap C and D with each other. A selection that includes row 1 stops before anything
  // moves.
  std::sort(selected.begin(), selected.end());
  for (int r : selected) {
    if (r <= 1 || !isSampleRow(r)) return std::nullopt;
    std::swap(rows_[std::size_t(r - 1)], rows_[std::size_t(r - 2)]);
  }
  return std::pair{selected.front() - 1, selected.back() - 1};
}

std::optional<std::pair<int, int>> SampleSequence::moveDown(std::vector<int> selected) {
  if (selected.empty()) return std::nullopt;
  std::sort(selected.begin(), selected.end());
  // The mirror of moveUp(): the lowest row goes first, so each row swaps with one outside the
  // block. A selection that includes the last row stops at once, as there is no row r + 1.
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
    const int r = *it;
    if (r <= 0 || !isSampleRow(r) || !isSampleRow(r + 1)) return std::nullopt;
    std::swap(rows_[std::size_t(r - 1)], rows_[std::size_t(r)]);
  }
  return std::pair{selected.front() + 1, selected.back() + 1};
}

bool SampleSequence::deleteRow(int row) {
  if (!isSampleRow(row)) return false;
  rows_.erase(rows_.begin() + (row - 1));
  return true;
}

void SampleSequence::clear() { rows_.clear(); }

void SampleSequence::setDefaultMethod(int index) {
  if (index >= 0 && index < kSamplerMethods) defaultMethod_ = index;
}

void SampleSequence::setDefaultInjections(std::string_view text) {
  // Text that is not a whole number becomes 0, and new rows then carry a value that problems()
  // refuses. The upper bound only keeps the value well inside int; the real limit of 255 is
  // checked per row.
  defaultInjections_ = int(std::clamp<long long>(parseWhole(text).value_or(0), 0, 1 << 20));
}

void SampleSequence::setDefaultVolume(std::string_view text) {
  defaultVolume_ = int(std::clamp<long long>(parseWhole(text).value_or(0), 0, 1 << 20));
}

// ---- progress ----

bool SampleSequence::SetCurID(int sample) {
  // 0 is accepted and means no current sample. The limit is the table's capacity, not
  // sampleCount(), because the number may arrive before open() has filled the rows;
  // openingSelection() compares it with the actual rows.
  if (sample < 0 || sample > kRows || sample == current_) return false;
  current_ = sample;
  return true;
}

std::optional<int> SampleSequence::openingSelection() const {
  if (busy_ || current_ < 1 || current_ > sampleCount()) return std::nullopt;
  return current_;
}

// ---- checking, storing, sending ----

std::vector<SequenceProblem> SampleSequence::problems(bool projectsMustBeOpen) const {
  std::vector<SequenceProblem> out;
  auto refuse = [&](int row, Col column, std::string text) {
    out.push_back({row, column, std::move(text)});
  };
  // Returns true when the name was refused, so that callers can skip checks that depend on it.
  auto badName = [&](int row, Col column, const std::string& name) {
    if (plat::componentProblem(name, kNameBytes) == plat::NameProblem::None) return false;
    refuse(row, column, plat::fmt(message(txt::instcond::badName), row, utf8(name)));
    return true;
  };
  for (int row = 1; row <= sampleCount(); ++row) {
    const SequenceRow& r = this->row(row);
    const auto injections = parseWhole(r.injections);
    if (!injections || *injections < 1 || *injections > kMaxInjections)
      refuse(row, Col::Injections, plat::fmt(message(txt::instcond::badInjections), row));
    const auto volume = parseWhole(r.volume);
    // With a loop volume of 100, "1" and "100" pass, while "0", "101" and text that is no whole
    // number are refused.
    if (!volume || *volume < 1 || *volume > loopVolume_)
      refuse(row, Col::Volume, plat::fmt(message(txt::instcond::badVolume), row, loopVolume_));
    if (r.method < 0 || r.method >= kSamplerMethods)
      refuse(row, Col::Method, plat::fmt(message(txt::instcond::badMethod), row));
    if (!r.fileName.empty()) badName(row, Col::FileName, r.fileName);
    const bool projectNamed = !r.project.empty();
    // Without a usable project its groups cannot be looked up, so the group check is skipped and
    // the row gets no second message for the same cause.
    if (projectNamed && badName(row, Col::Project, r.project)) continue;
    if (projectNamed && projectsMustBeOpen && !projects_.isLoaded(r.project)) {
      refuse(row, Col::Project,
             plat::fmt(message(txt::instcond::projectNotOpen), row, utf8(r.project)));
      continue;
    }
    // The order matters: badName() runs before the projectsMustBeOpen test, so saveAs() still has
    // group names checked, yet never asks the project tree for groups.
    if (isNoGroup(r.group) || badName(row, Col::Group, r.group) || !projectsMustBeOpen) continue;
    if (!containsNoCase(projects_.groupNames(r.project), r.group)) {
      // Both branches give GBK, so the single utf8() call below suits either.
      const std::string project =
          projectNamed ? r.project : plat::utf8ToGbk(plat::text(txt::instcond::currentProject));
      refuse(row, Col::Group,
             plat::fmt(message(txt::instcond::groupMissing), row, utf8(project), utf8(r.group)));
    }
  }
  return out;
}

std::vector<SequenceProblem> SampleSequence::check() const { return problems(true); }

SampleRecord SampleSequence::record(const SequenceRow& r) const {
  SampleRecord s;
  // The narrowing casts rely on problems() having passed: both callers run it first, which keeps
  // injections within 1 to 255 and the method in range.
  s.position = std::uint8_t(r.position);
  s.injections = std::uint8_t(parseWhole(r.injections).value_or(0));
  s.method = std::uint8_t(r.method);
  s.volume = std::int32_t(parseWhole(r.volume).value_or(0));
  plat::setField(s.sampleName, r.sampleName);
  plat::setField(s.project, r.project);
  // The blank the group list offers names no group: stored as none.
  plat::setField(s.group, isNoGroup(r.group) ? std::string() : r.group);
  plat::setField(s.fileName, r.fileName);
  plat::setField(s.remark, r.remark);
  return s;
}

std::optional<std::vector<SampleRecord>> SampleSequence::records(SequenceProblem* problem) const {
  const std::vector<SequenceProblem> found = check();
  if (!found.empty()) {
    // Problems are gathered in row order, so the front one belongs to the topmost refused row. The
    // caller may pass null if it does not want the reason.
    if (problem) *problem = found.front();
    return std::nullopt;
  }
  std::vector<SampleRecord> out;
  for (const SequenceRow& r : rows_) out.push_back(record(r));
  return out;
}

bool SampleSequence::confirm(SamplerLink& link, SequenceProblem* problem) {
  if (!canConfirm()) {
    if (problem) *problem = {0, Col::Number, message(txt::instcond::busy)};
    return false;
  }
  const std::optional<std::vector<SampleRecord>> samples = records(problem);
  if (!samples) return false;
  UserRecords users;
  for (const SampleRecord& s : *samples) {
    // One entry per position: when several rows use the same one, the last row's names replace the
    // earlier ones. The map is built from this sequence alone, so positions it does not use drop
    // out of the remembered names.
    AsUserRecord& u = users[s.position];
    u = AsUserRecord{};
    u.position = s.position;
    u.reserved1 = s.reserved3;
    plat::setField(u.sampleName, plat::getField(s.sampleName));
    plat::setField(u.fileName, plat::getField(s.fileName));  // cut to 15 bytes
  }
  // The names offered next time first: should the sequence itself then fail to be written,
  // nothing that a run depends on has changed.
  const std::string userPath = samplerFilePath(folder_, kSamplerUserFile);
  const std::string queuePath = samplerFilePath(folder_, kSampleQueueFile);
  const bool written = writeUserFile(userPath, users);
  if (!written || !writeSampleFile(queuePath, *samples)) {
    // written tells which of the two files failed, so the message names the right path.
    if (problem) *problem = {0, Col::Number, writeFailedMessage(written ? queuePath : userPath)};
    return false;
  }
  // Only after both files are written do the new names replace those newRow() offers, and only
  // then is anything sent.
  users_ = std::move(users);
  for (const inst::Command& c : sampler::queue(link.address(), *samples)) link.send(c);
  return true;
}

bool SampleSequence::saveAs(const std::string& path, SequenceProblem* problem) const {
  // Passing false leaves out the checks against the open projects, so a sequence can be saved
  // while its projects are closed.
  const std::vector<SequenceProblem> found = problems(false);
  if (!found.empty()) {
    if (problem) *problem = found.front();
    return false;
  }
  std::vector<SampleRecord> samples;
  for (const SequenceRow& r : rows_) samples.push_back(record(r));
  if (writeSampleFile(path, samples)) return true;
  if (problem) *problem = {0, Col::Number, writeFailedMessage(path)};
  return false;
}

std::optional<std::vector<SequenceProblem>> SampleSequence::load(const std::string& path) {
  const std::optional<SampleFile> file = readSampleFile(path);
  // Returning before take() is what keeps the present rows when the file cannot be read; open()
  // instead treats that case as an empty table.
  if (!file) return std::nullopt;
  return take(*file);
}

}  // namespace kv
