/*
 * Converts the calibration list to and from its file image and moves that image to and from disk.
 * The record layouts at the top fix the byte offsets and serve both directions, so reading and
 * writing cannot drift apart. Loading parses block after block and keeps what was whole when the
 * data ends early; saving serialises each block through blockBytes() and commits only after every
 * write succeeded.
 */
#include "methods/adjust_file.h"

#include <algorithm>

#include "plat/core/files.h"
#include "plat/core/folders.h"
#include "plat/core/record_layout.h"

namespace kv {

namespace {

using plat::layout::count;
using plat::layout::field;
using plat::layout::readRecord;
using plat::layout::record;
using plat::layout::writeRecord;

// Lengths of the lists that follow a head or a standard.
struct ListCounts {
  // Used only while reading: the counts land here because the vectors have to be sized before
  // their records are read. Writing takes them from the vectors through the functions below.
  std::int32_t samples = 0;
  std::int32_t components = 0;
  std::int32_t points = 0;
};
std::size_t sampleCount(const AdjustInfo& info) { return info.samples.size(); }
std::size_t componentCount(const AdjustInfo& info) { return info.components.size(); }
std::size_t pointCount(const AdjustSample& s) { return s.points.size(); }

// The offsets are the file format, so moving one makes existing files unreadable. The sample count
// (36) precedes the component count (44) in the head, yet the component entries come first in the
// block's body.
constexpr auto kHeadDisk = record<AdjustInfo, kAdjustHeadSize>(
    field<&AdjustInfo::name>(0), field<&AdjustInfo::quantMethod>(32),
    field<&AdjustInfo::responseBasis>(33), field<&AdjustInfo::concUnit>(34),
    field<&AdjustInfo::reserved>(35), count<&ListCounts::samples, sampleCount>(36),
    field<&AdjustInfo::averageEqual>(40), field<&AdjustInfo::throughOrigin>(42),
    field<&AdjustInfo::lineForm>(43), count<&ListCounts::components, componentCount>(44));

constexpr auto kComponentDisk = record<AdjustComponent, kAdjustComponentSize>(
    field<&AdjustComponent::name>(0), field<&AdjustComponent::isIstd>(32));

constexpr auto kSampleDisk = record<AdjustSample, kAdjustSampleSize>(
    field<&AdjustSample::fileName>(0), field<&AdjustSample::path>(32),
    count<&ListCounts::points, pointCount>(288));

constexpr auto kPointDisk = record<AdjustPoint, kAdjustPointSize>(
    field<&AdjustPoint::name>(0), field<&AdjustPoint::isIstd>(32),
    field<&AdjustPoint::response>(36), field<&AdjustPoint::conc>(40),
    field<&AdjustPoint::sampleAmount>(44), field<&AdjustPoint::fitY>(48),
    field<&AdjustPoint::fitX>(52), field<&AdjustPoint::deviation>(56),
    field<&AdjustPoint::slope>(60), field<&AdjustPoint::intercept>(64),
    field<&AdjustPoint::determination>(68), field<&AdjustPoint::count>(72),
    field<&AdjustPoint::retTime>(76));

// Reads up to `count` records (none for count <= 0), as many as the rest holds; false when the
// rest held fewer.
template <class Layout, class T>
bool readList(plat::bytes::Reader& r, std::int32_t count, const Layout& layout,
              std::vector<T>& out) {
  const std::size_t want = count > 0 ? static_cast<std::size_t>(count) : 0;
  // Bounding by the bytes left keeps a damaged count from causing a huge allocation. With a count
  // of 5, 36-byte records and 100 bytes left, 100 / 36 = 2 records are read and the result is
  // false.
  out.resize(std::min(want, r.left() / Layout::size));
  for (T& item : out) readRecord(r, layout, item);
  return out.size() == want;
}

}  // namespace

AdjustReadStatus parseAdjustFile(std::string_view data, std::vector<AdjustInfo>& list) {
  plat::bytes::Reader r(data);
  for (;;) {
    AdjustInfo info;
    ListCounts head;
    if (!readRecord(r, kHeadDisk, info, head)) break;
    // After a short component list no standards are read, since their position in the data is no
    // longer known.
    bool cut = !readList(r, head.components, kComponentDisk, info.components);
    for (std::int32_t s = 0; !cut && s < head.samples; ++s) {
      AdjustSample sample;
      ListCounts n;
      // Each standard needs at least its 292 bytes.
      if (!readRecord(r, kSampleDisk, sample, n)) {
        cut = true;
        break;
      }
      // A standard with a short point list is still added with the whole points it has; one whose
      // own 292-byte record is incomplete is dropped above.
      cut = !readList(r, n.points, kPointDisk, sample.points);
      info.samples.push_back(std::move(sample));
    }
    // Stored before the cut is reported, so the caller also gets the partial last calibration.
    list.push_back(std::move(info));
    if (cut) return AdjustReadStatus::Cut;
  }
  // The loop ends when no further head fits. Nothing left means the data ended on a block
  // boundary; a remainder shorter than 48 bytes counts as cut.
  return r.left() == 0 ? AdjustReadStatus::Ok : AdjustReadStatus::Cut;
}

namespace {

std::string blockBytes(const AdjustInfo& info) {
  plat::bytes::Writer w;
  // The order head, components, then each standard directly followed by its points must match
  // parseAdjustFile(), because the records carry no tags to tell them apart.
  writeRecord(w, kHeadDisk, info);
  for (const auto& c : info.components) writeRecord(w, kComponentDisk, c);
  for (const auto& s : info.samples) {
    writeRecord(w, kSampleDisk, s);
    for (const auto& p : s.points) writeRecord(w, kPointDisk, p);
  }
  return w.take();
}

}  // namespace

std::string adjustFileBytes(const std::vector<AdjustInfo>& list) {
  std::string out;
  for (const auto& info : list) out += blockBytes(info);
  return out;
}

AdjustReadStatus LoadAdjustFile(const std::string& folder, std::vector<AdjustInfo>& list) {
  auto data = plat::fs::readFile(plat::joinPath(folder, kAdjustFileName));
  if (!data) return AdjustReadStatus::Missing;
  return parseAdjustFile(*data, list);
}

bool saveAdjustFile(const std::string& folder, const std::vector<AdjustInfo>& list) {
  plat::fs::ensureFolders(folder);  // the data folder of a fresh installation
  // LoadAdjustFile() reports an absent and an unreadable file alike as Missing, so the difference
  // has to be established again here before anything is replaced.
  const std::string path = plat::joinPath(folder, kAdjustFileName);
  // A file that exists but cannot be read is never replaced: what it holds was never loaded.
  if (plat::fs::exists(path) && !plat::fs::readFile(path)) return false;
  plat::fs::AtomicFile file(path);
  if (!file.isOpen()) return false;
  // An early return skips commit(), so a partly written list never takes the old file's place.
  for (const auto& info : list)
    if (!file.write(blockBytes(info))) return false;
  return file.commit();
}

}  // namespace kv
