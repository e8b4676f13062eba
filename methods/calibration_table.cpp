/*
 * Keeps the list of calibrations, the selected one and the selected component row, and applies
 * edits to them. rows_ holds the labels shown and rowComponent_, in step with it, the component
 * index behind each; fillComponentRows rebuilds both when standards or components come or go. An
 * edit changes a calibration's points or options first, then transforms what that touched, then
 * fits, because the fit reads only stored fit values. Adding or rereading standards stops after
 * the transform, and new lines wait for a recalculation.
 */
#include "methods/calibration_table.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "data/float_math.h"
#include "data/src_file.h"
#include "data/units.h"
#include "methods/calibration_fit.h"
#include "methods/texts.h"
#include "plat/core/folders.h"
#include "plat/core/format.h"
#include "plat/core/strings.h"

namespace kv {

namespace {

// Field sizes in bytes. Names and paths may use one byte less, which leaves room for a closing
// zero.
constexpr std::size_t kNameField = sizeof(AdjustInfo::name);
constexpr std::size_t kPathField = sizeof(AdjustSample::path);

// Table captions by method (1..4) and response basis (area, height).
constexpr plat::TextId kCaptions[4][2] = {
    {txt::methods::correctedAreaColumns, txt::methods::correctedHeightColumns},
    {txt::methods::internalAreaColumns, txt::methods::internalHeightColumns},
    {txt::methods::externalAreaColumns, txt::methods::externalHeightColumns},
    {txt::methods::exponentialAreaColumns, txt::methods::exponentialHeightColumns}};

// An unknown method number, or no calibration, counts as method 1, so that method - 1 is a valid
// row of kCaptions.
int methodIndex(const AdjustInfo* info) {
  const int m = info ? info->quantMethod : 1;
  return m >= 1 && m <= 4 ? m : 1;
}

std::vector<plat::gbk> splitCaptions(const std::string& text) {
  std::vector<plat::gbk> out;
  std::size_t from = 0;
  for (;;) {
    // Split before the conversion: in GBK the second byte of a character can equal '|', while in
    // UTF-8 no byte of a multi-byte character can.
    const std::size_t bar = text.find('|', from);
    out.push_back(plat::utf8ToGbk(text.substr(from, bar - from)));
    if (bar == std::string::npos) break;
    from = bar + 1;
  }
  // "a|b|" ends with its separator: no empty last column.
  if (out.size() > 1 && out.back().empty()) out.pop_back();
  return out;
}

// The names of a chromatogram's named peaks, in peak-list then group-list order, each with the
// list it was last seen in.
struct SeenNames {
  std::set<plat::gbk> peaks, groups;
  bool seen(const plat::gbk& n) const { return peaks.count(n) || groups.count(n); }
};

}  // namespace

// ---- calibrations ----

void CalibrationTable::setCalibrations(std::vector<AdjustInfo> list) {
  list_ = std::move(list);
  select(list_.empty() ? kNone : 0);
}

std::vector<plat::gbk> CalibrationTable::calibrationNames() const {
  std::vector<plat::gbk> out;
  out.reserve(list_.size());
  for (const auto& info : list_) out.push_back(info.nameText());
  return out;
}

// Null when nothing is selected. The pointer leads into list_ and must not be kept across a call
// that adds, removes or replaces calibrations.
AdjustInfo* CalibrationTable::calibration() {
  return current_ >= 0 && current_ < int(list_.size()) ? &list_[std::size_t(current_)] : nullptr;
}
const AdjustInfo* CalibrationTable::calibration() const {
  return const_cast<CalibrationTable*>(this)->calibration();
}

void CalibrationTable::select(int index) {
  current_ = index >= 0 && index < int(list_.size()) ? index : kNone;
  fillComponentRows();
  componentRow_ = rows_.empty() ? kNone : 0;
}

int CalibrationTable::create(std::string_view name, QuantMethod method) {
  // Cut before comparing, since stored names are cut as well: two long names with the same leading
  // bytes are one calibration. An existing one is selected and keeps its method.
  const plat::gbk cut = plat::cutGbk(name, kNameField - 1);
  for (std::size_t i = 0; i < list_.size(); ++i)
    if (plat::equalsNoCase(list_[i].nameText(), cut)) {
      select(int(i));
      return int(i);
    }
  list_.push_back(AdjustInfo::create(cut, method));
  select(int(list_.size()) - 1);
  return current_;
}

void CalibrationTable::remove(int index) {
  if (index < 0 || index >= int(list_.size())) return;
  list_.erase(list_.begin() + index);
  select(list_.empty() ? kNone : 0);
}

// ---- components ----

void CalibrationTable::fillComponentRows() {
  // Leaves componentRow_ alone, so callers must bring it back into range.
  rows_.clear();
  rowComponent_.clear();
  const AdjustInfo* info = calibration();
  // A calibration without standards shows no components.
  if (!info || info->samples.empty()) return;
  for (std::size_t i = 0; i < info->components.size(); ++i) {
    const AdjustComponent& c = info->components[i];
    const plat::gbk label = componentLabel(c);
    // Names that differ only in case or in the star share one row. Components A, *a, B give rows
    // A, B and rowComponent_ 0, 2, which is why a row must go through componentOfRow to reach the
    // list.
    const plat::gbk other = c.isIstd ? c.nameText() : "*" + c.nameText();
    const bool listed = std::any_of(rows_.begin(), rows_.end(), [&](const plat::gbk& r) {
      return plat::equalsNoCase(r, label) || plat::equalsNoCase(r, other);
    });
    if (listed) continue;
    rows_.push_back(label);
    rowComponent_.push_back(int(i));
  }
}

int CalibrationTable::componentOfRow(int row) const {
  return row >= 0 && row < int(rowComponent_.size()) ? rowComponent_[std::size_t(row)] : kNone;
}

void CalibrationTable::selectComponent(int row) {
  componentRow_ = row >= 0 && row < int(rows_.size()) ? row : kNone;
}

plat::gbk CalibrationTable::componentName() const {
  return componentRow_ == kNone ? plat::gbk() : componentOfLabel(rows_[std::size_t(componentRow_)]);
}

bool CalibrationTable::toggleInternalStandard(int row) {
  AdjustInfo* info = calibration();
  const int c = componentOfRow(row);
  if (!info || c == kNone) return false;
  AdjustComponent& entry = info->components[std::size_t(c)];
  entry.isIstd = entry.isIstd ? 0 : 1;
  rows_[std::size_t(row)] = componentLabel(entry);
  // The flag can change the reference of other components, so all points are transformed anew.
  refitAll();
  componentRow_ = row;
  return true;
}

bool CalibrationTable::moveComponent(int row, int step) {
  AdjustInfo* info = calibration();
  const int target = row + step;
  const int from = componentOfRow(row), to = componentOfRow(target);
  if (!info || (step != -1 && step != 1) || from == kNone || to == kNone) return false;
  // The order of the list decides which internal standard a component refers to, hence the refit.
  // rowComponent_ needs no change: entries and labels both trade places, so rows that stood for
  // components 0 and 2 still do.
  std::swap(info->components[std::size_t(from)], info->components[std::size_t(to)]);
  std::swap(rows_[std::size_t(row)], rows_[std::size_t(target)]);
  refitAll();
  componentRow_ = target;
  return true;
}

void CalibrationTable::refitAll() {
  AdjustInfo* info = calibration();
  if (!info) return;
  transformAll(*info);
  // The qualifier picks the free function; the member of that name would also reset the selected
  // row.
  kv::recalculate(*info);
}

// Fits from the stored fit values without transforming, so a caller that changed raw values must
// transform them first. The selection returns to the first row.
void CalibrationTable::recalculate() {
  AdjustInfo* info = calibration();
  if (!info) return;
  kv::recalculate(*info);
  componentRow_ = rows_.empty() ? kNone : 0;
}

// ---- standards ----

int CalibrationTable::standardCount() const {
  const AdjustInfo* info = calibration();
  return info ? int(info->samples.size()) : 0;
}

AddStandardResult CalibrationTable::addStandard(const std::string& path) {
  AdjustInfo* info = calibration();
  if (!info) return AddStandardResult::NoCalibration;
  // Standards are told apart by their file names: a file of the same name from another folder
  // is the same standard.
  const plat::gbk fileName =
      plat::cutGbk(plat::utf8ToGbk(plat::fileNameOf(path)), sizeof(AdjustSample::fileName) - 1);
  for (const auto& s : info->samples)
    if (s.fileNameText() == fileName) return AddStandardResult::AlreadyListed;
  bool lossless = true;
  const plat::gbk gbkPath = plat::utf8ToGbk(path, &lossless);
  // A cut path would name another file, which "save components" would then write into.
  if (!lossless || gbkPath.size() > kPathField - 1 || gbkPath.find('\0') != std::string::npos)
    return AddStandardResult::PathUnusable;

  AdjustSample standard;
  standard.setFileName(fileName);
  standard.setPath(gbkPath);
  // The first standard with points sets the response basis; the others take theirs in it, so
  // areas and heights never meet in one line.
  const bool firstWithPoints =
      std::none_of(info->samples.begin(), info->samples.end(),
                   [](const AdjustSample& s) { return !s.points.empty(); });
  // May add components and set the response basis, so it has to come before transformStandard,
  // which looks up references in the component list.
  std::optional<std::vector<AdjustPoint>> points = readPoints(path, firstWithPoints);
  if (points) standard.points = std::move(*points);
  const bool withPoints = !standard.points.empty();
  transformStandard(*info, standard);
  info->samples.push_back(std::move(standard));
  fillComponentRows();
  if (componentRow_ == kNone || componentRow_ >= int(rows_.size()))
    componentRow_ = rows_.empty() ? kNone : 0;
  if (!points) return AddStandardResult::AddedUnreadable;
  return withPoints ? AddStandardResult::Added : AddStandardResult::AddedNoPoints;
}

// None means the file could not be used; an empty vector means it was read but has no named peaks.
// In both cases components and basis stay untouched. Otherwise the call also adds the file's new
// components to the calibration, besides returning the points.
std::optional<std::vector<AdjustPoint>> CalibrationTable::readPoints(const std::string& path,
                                                                     bool setsBasis) {
  AdjustInfo* info = calibration();
  SrcFile file;
  if (!info || reader_(path, file) != SrcStatus::Ok || file.recordStatus != 1) return std::nullopt;
  const AnalysisParam& method = file.record.Param;
  SeenNames seen;
  std::vector<const PeakResult*> named;
  for (const auto& p : file.results.peaks)
    if (!p.name().empty()) {
      named.push_back(&p);
      seen.peaks.insert(plat::gbk(p.name()));
    }
  for (const auto& p : file.results.groups)
    if (!p.name().empty()) {
      named.push_back(&p);
      const plat::gbk n(p.name());
      seen.peaks.erase(n);  // a name seen in both lists counts as a group's
      seen.groups.insert(n);
    }
  std::vector<AdjustPoint> points;
  if (named.empty()) return points;
  // The components: the method's rows that name a peak of the standard, then the groups' names
  // in byte order.
  for (const auto& row : method.Components) {
    // A name found only among the peaks and in no method row gets a point but no component; a
    // group name gets both.
    const plat::gbk n = plat::getField(row.CompName);
    if (n.empty() || !seen.seen(n) || info->findComponent(n)) continue;
    AdjustComponent c;
    c.setName(n);
    // Converting NaN or infinity to an integer is undefined, so they count as 0.
    c.isIstd = static_cast<std::int32_t>(std::isfinite(row.IsIstd) ? row.IsIstd : 0.0f);
    info->components.push_back(c);
  }
  for (const plat::gbk& n : seen.groups) {
    if (info->findComponent(n)) continue;
    AdjustComponent c;
    c.setName(n);
    info->components.push_back(c);
  }
  if (setsBasis) info->responseBasis = method.QuantBasis ? 1 : 0;
  info->reserved = 0;
  // A copy with the calibration's basis, so the file's own choice of area or height is overridden
  // when the points are taken.
  AnalysisParam inBasis = method;
  inBasis.QuantBasis = info->responseBasis;
  for (const PeakResult* p : named) points.push_back(info->pointOf(*p, inBasis));
  return points;
}

std::vector<std::string> CalibrationTable::rereadStandards() {
  std::vector<std::string> unread;
  AdjustInfo* info = calibration();
  if (!info) return unread;
  for (std::size_t i = 0; i < info->samples.size(); ++i) {
    const std::string path = plat::gbkToUtf8(info->samples[i].pathText());
    // The basis may change only while no other standard has points in it; a lone standard may thus
    // switch from area to height.
    bool othersHavePoints = false;
    for (std::size_t j = 0; j < info->samples.size(); ++j)
      if (j != i && !info->samples[j].points.empty()) othersHavePoints = true;
    std::optional<std::vector<AdjustPoint>> points = readPoints(path, !othersHavePoints);
    if (!points) {
      unread.push_back(path);
      continue;
    }
    AdjustSample& standard = info->samples[i];
    // Entered concentrations are carried over by component name, before the old points are
    // replaced.
    for (AdjustPoint& p : *points)
      if (const AdjustPoint* before = standard.findPoint(p.nameText())) p.conc = before->conc;
    standard.points = std::move(*points);
  }
  // Waits for the whole loop, as a file read later may add components and so change references.
  transformAll(*info);
  fillComponentRows();
  if (componentRow_ == kNone || componentRow_ >= int(rows_.size()))
    componentRow_ = rows_.empty() ? kNone : 0;
  return unread;
}

bool CalibrationTable::removeStandard(int index) {
  AdjustInfo* info = calibration();
  if (!info || index < 0 || index >= int(info->samples.size())) return false;
  info->samples.erase(info->samples.begin() + index);
  // Components go only with the last standard. Until then a name may stay that no standard has a
  // point for, and fitComponent returns false for it.
  if (info->samples.empty()) {
    info->components.clear();
    fillComponentRows();
  }
  recalculate();
  return true;
}

// ---- table and curve ----

std::vector<plat::gbk> CalibrationTable::columnTitles() const {
  const AdjustInfo* info = calibration();
  const int basis = info && info->responseBasis ? 1 : 0;
  return splitCaptions(plat::text(kCaptions[methodIndex(info) - 1][basis]));
}

std::vector<StandardRow> CalibrationTable::rows() const {
  std::vector<StandardRow> out;
  const AdjustInfo* info = calibration();
  if (!info) return out;
  const int method = methodIndex(info);
  const plat::gbk name = componentName();
  for (std::size_t i = 0; i < info->samples.size(); ++i) {
    const AdjustSample& s = info->samples[i];
    const AdjustPoint* found = name.empty() ? nullptr : s.findPoint(name);
    // A standard without the component still gets a row, filled with default values.
    const AdjustPoint p = found ? *found : AdjustPoint{};
    StandardRow row;
    // The same test curveOf applies when everyPoint is false, so the flag agrees with the points
    // of curve().
    row.drawn = found && !FloatEqual(found->conc, 0.0f);
    auto& c = row.cells;
    c.push_back(plat::fmt("%d", int(i) + 1));
    c.push_back(s.fileNameText());
    c.push_back(plat::fmt("%.3f", p.response));
    c.push_back(plat::fmt("%.4f", p.conc));
    // Methods 1 to 4 yield 5, 7, 6 and 8 cells, and columnTitles picks its captions by the same
    // method number.
    switch (method) {
      case 2:
        c.push_back(plat::fmt("%.3f", p.fitY));
        c.push_back(plat::fmt("%.4f", p.fitX));
        break;
      case 3:
        c.push_back(plat::fmt("%.4f", p.fitX));
        break;
      case 4: {
        // ln(100/W) has no value without a sample amount.
        const double w = p.sampleAmount;
        // A sample amount of 50 shows as 0.6931, which is ln 2.
        c.push_back(w > 0 ? plat::fmt("%.4f", std::log(100.0f / p.sampleAmount)) : plat::gbk());
        c.push_back(plat::fmt("%.3f", p.fitY));
        c.push_back(plat::fmt("%.4f", p.fitX));
        break;
      }
      default:
        break;
    }
    c.push_back(plat::fmt("%.4f", p.deviation));
    out.push_back(std::move(row));
  }
  return out;
}

CalibCurve CalibrationTable::curve() const { return curveOf(componentName(), false); }

CalibCurve CalibrationTable::curveOf(const plat::gbk& name, bool everyPoint) const {
  CalibCurve c;
  const AdjustInfo* info = calibration();
  if (!info) return c;
  c.unit = ConcUnitName(info->concUnit);
  c.componentName = name;
  c.fromZero = info->throughOrigin ? 1 : 0;
  if (!name.empty())
    for (const auto& s : info->samples) {
      const AdjustPoint* p = s.findPoint(name);
      // Without everyPoint, points with no concentration yet are left out; printed curves keep
      // them.
      if (p && (everyPoint || !FloatEqual(p->conc, 0.0f)))
        c.addPoint(p->fitX, p->fitY, p->slope, p->intercept, p->determination);
    }
  c.method = info->quantMethod;
  c.orientation = info->lineForm;
  c.heightBasis = info->responseBasis;
  c.option = info->reserved;
  return c;
}

std::vector<CalibCurve> CalibrationTable::printedCurves() const {
  std::vector<CalibCurve> out;
  // Goes through the component list, not the rows, so names that share a row get a curve each.
  if (const AdjustInfo* info = calibration())
    for (const AdjustComponent& comp : info->components)
      out.push_back(curveOf(comp.nameText(), true));
  return out;
}

// ---- concentrations and options ----

bool CalibrationTable::setConcentration(int index, std::string_view text) {
  AdjustInfo* info = calibration();
  if (!info || index < 0 || index >= int(info->samples.size())) return false;
  AdjustSample& s = info->samples[std::size_t(index)];
  AdjustPoint* p = s.findPoint(componentName());
  if (!p) return false;
  p->conc = static_cast<float>(plat::atofC(text));
  // Transforming this one standard is enough, as references are looked up within a standard. The
  // selected name has been used by now, which matters because recalculate moves the selection to
  // the first row.
  transformStandard(*info, s);
  recalculate();
  return true;
}

void CalibrationTable::setConcentrations(int index, const std::vector<AdjustPoint>& points,
                                         int unit) {
  AdjustInfo* info = calibration();
  if (!info || index < 0 || index >= int(info->samples.size())) return;
  AdjustSample& s = info->samples[std::size_t(index)];
  s.points = points;
  // A unit out of range leaves the current one.
  if (unit >= 0 && unit < kConcUnitCount) info->concUnit = static_cast<std::uint8_t>(unit);
  transformStandard(*info, s);
  recalculate();
}

void CalibrationTable::setAverage(bool on) {
  if (AdjustInfo* info = calibration()) {
    // The option affects only the fit, so no transform is needed; the same holds for the origin
    // option.
    info->averageEqual = on ? 1 : 0;
    recalculate();
  }
}

void CalibrationTable::setThroughOrigin(bool on) {
  if (AdjustInfo* info = calibration()) {
    info->throughOrigin = on ? 1 : 0;
    recalculate();
  }
}

std::vector<StandardSave> CalibrationTable::savePlan(
    const std::function<std::string(const std::string& path)>& projectOf) const {
  std::vector<StandardSave> out;
  const AdjustInfo* info = calibration();
  if (!info) return out;
  std::set<std::string> projects;
  for (std::size_t i = 0; i < info->samples.size(); ++i) {
    StandardSave step;
    step.path = plat::gbkToUtf8(info->samples[i].pathText());
    // Points into the calibration, so the plan holds only until its standards change.
    step.standard = &info->samples[i];
    // insert reports true only for a project not seen before: projects P, P, Q give true, false,
    // true. Without projectOf all paths count as one project.
    step.updateProject = projects.insert(projectOf ? projectOf(step.path) : std::string()).second;
    step.offerExport = i == 0;
    out.push_back(std::move(step));
  }
  return out;
}

}  // namespace kv
