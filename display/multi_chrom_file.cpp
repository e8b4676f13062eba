/*
 * Turns a set of overlay curves, with head, display header, repeatability rows and print settings,
 * into one byte stream and back. Reading fills a local MultiChromFile and refuses it over a bad
 * head, version or header; damage after that point merely clears its complete flag. Reader and
 * writer walk through the same sequence of blocks, so a change of order or record size on one side
 * must be made on the other. The overloads that take a path add opening, replacement of the target
 * and status codes to the stream versions.
 */
#include "display/multi_chrom_file.h"

#include <array>
#include <bit>
#include <limits>

#include "data/le_bytes.h"
#include "data/src_file.h"

namespace kv {

using namespace le;

// Compares bits, not values, so there is no tolerance. The default of version and
// kMultiFileVersionBits must change together, or files written here would be refused on reading.
bool MultiChromHead::hasVersion() const {
  return std::bit_cast<std::uint32_t>(version) == kMultiFileVersionBits;
}

// The bits are reinterpreted, not converted: an offset of 1.0 is stored as 0x3F800000. A file can
// hold any pattern, so the result may be NaN or infinite and the caller has to check.
float zeroOffsetOf(const SrcFileHeader& h) { return std::bit_cast<float>(h.CurveColor); }

void setZeroOffset(SrcFileHeader& h, float zeroOffset) {
  h.CurveColor = std::bit_cast<std::uint32_t>(zeroOffset);
}

namespace {

// A count of the file: false when it cannot be read whole.
bool readCount(ByteSource& in, std::int32_t& n) {
  std::uint8_t b[4];
  if (!in.readExact(b, 4)) return false;
  n = getI32(b, 0);
  return true;
}

// A count and up to that many records of `size` bytes, bounded by the bytes left, each handed
// to `take`. False when the count or any record was missing (the section is then short).
template <typename Take>
bool readSection(ByteSource& in, std::size_t size, Take take) {
  std::int32_t n = 0;
  if (!readCount(in, n) || n < 0) return false;
  // Bounds the count before anything is allocated. A count of 1000000 with 500 bytes left and
  // 124-byte records gives fit = 4: four records are taken, the last 4 bytes are skipped and the
  // result is false.
  const std::uint64_t fit = in.remaining() / size;
  const std::uint64_t k = std::min<std::uint64_t>(static_cast<std::uint64_t>(n), fit);
  constexpr std::size_t kChunk = 4096;
  std::vector<std::uint8_t> buf;
  for (std::uint64_t done = 0; done < k;) {
    const std::size_t m = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, k - done));
    buf.resize(m * size);
    // Records of earlier chunks have already gone to take and stay there when a later chunk fails.
    if (!in.readExact(buf.data(), buf.size())) return false;
    for (std::size_t i = 0; i < m; ++i) take(buf.data() + i * size);
    done += m;
  }
  if (k == static_cast<std::uint64_t>(n)) return true;
  in.skip(in.remaining());  // the rest is less than a record: no later count can be trusted
  return false;
}

bool writeCount(ByteSink& out, std::size_t n) {
  // A larger size would turn negative in the int32, which the reader refuses.
  if (n > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return false;
  std::uint8_t b[4];
  putI32(b, 0, static_cast<std::int32_t>(n));
  return out.write(b, 4);
}

// A count and the records, encoded through a buffer of at most a few thousand at a time.
template <typename Range, typename Encode>
bool writeSection(ByteSink& out, const Range& items, std::size_t size, Encode encode) {
  if (!writeCount(out, items.size())) return false;
  std::vector<std::uint8_t> buf;
  buf.reserve(std::min<std::size_t>(items.size(), 4096) * size);
  for (const auto& item : items) {
    const std::size_t at = buf.size();
    buf.resize(at + size);
    encode(item, buf.data() + at);
    // Flushes whole batches: 9000 records go out as 4096, 4096 and, by the final write, 808. An
    // empty range writes its count alone.
    if (buf.size() >= 4096 * size) {
      if (!out.write(buf.data(), buf.size())) return false;
      buf.clear();
    }
  }
  return buf.empty() || out.write(buf.data(), buf.size());
}

}  // namespace

MultiFileStatus readMultiChromFile(ByteSource& in, MultiChromFile& out) {
  // Filled aside, so out stays untouched when the file is refused.
  MultiChromFile f;
  std::array<std::uint8_t, disk::kMultiChromHead.size> head;
  if (!in.readExact(head.data(), head.size())) return MultiFileStatus::NotMultiFile;
  disk::kMultiChromHead.decode(head.data(), f.head);
  if (!f.head.hasVersion()) return MultiFileStatus::NotMultiFile;
  if (!ReadSrcHeader(in, f.header)) return MultiFileStatus::NotMultiFile;

  const int n = f.head.count;
  // A negative count is read like 0, with the print settings expected right after the header, but
  // the result is marked incomplete.
  if (n < 0) f.complete = false;
  if (n > 0) {
    const std::uint64_t fit = in.remaining() / disk::kCurveInfo.size;
    const std::size_t k = static_cast<std::size_t>(std::min<std::uint64_t>(n, fit));
    f.curves.resize(k);
    std::vector<std::uint8_t> buf(k * disk::kCurveInfo.size);
    if (!in.readExact(buf.data(), buf.size())) f.curves.clear();
    for (std::size_t i = 0; i < f.curves.size(); ++i) {
      disk::kCurveInfo.decode(buf.data() + i * disk::kCurveInfo.size, f.curves[i].info);
      f.curves[i].hasResults = true;
    }
    bool whole = f.curves.size() == static_cast<std::size_t>(n);
    // With n = 3 and 400 bytes left, two descriptors of 172 fit and 56 bytes remain. Skipping them
    // makes the later sections fail at their count instead of taking part of a descriptor for one.
    if (!whole) in.skip(in.remaining());
    // Uses &= and not &&, because each section must be read even after a short one; a section
    // passed over would shift all that follow.
    whole &= readSection(in, disk::kRepeatRow.size, [&](const std::uint8_t* b) {
      disk::kRepeatRow.decode(b, f.rows.emplace_back());
    });
    // The sections hold one entry per curve of the head; entries past the curves read are
    // past the end of the file anyway.
    for (OverlayCurve& c : f.curves)
      whole &= readSection(in, kPeakResultDiskSize, [&](const std::uint8_t* b) {
        disk::kPeakResult.decode(b, c.peaks.emplace_back());
      });
    for (OverlayCurve& c : f.curves)
      whole &= readSection(in, kBaseLineDiskSize, [&](const std::uint8_t* b) {
        BaseLine s;
        disk::kBaseLine.decode(b, s);
        // The key is rebuilt from the record, so of two segments with the same start and end the
        // later one wins.
        c.baseLines[{s.lStart, s.lEnd}] = s;
      });
    for (OverlayCurve& c : f.curves)
      whole &= readSection(in, kBaseLineDiskSize, [&](const std::uint8_t* b) {
        BaseLine s;
        disk::kBaseLine.decode(b, s);
        // Drop lines are keyed by their start alone.
        c.dropLines[s.lStart] = s;
      });
    for (OverlayCurve& c : f.curves) {
      std::int32_t k = 0;
      if (!readCount(in, k) || k < 0) {
        whole = false;
        continue;
      }
      whole &= ReadSampleBlock(c.samples, in, k) == static_cast<std::size_t>(k);
    }
    f.complete = f.complete && whole;
  }
  std::array<std::uint8_t, disk::kMultiPrintInfo.size> print;
  // After a cut section the source is already at its end, so the print settings keep their
  // defaults.
  if (in.readExact(print.data(), print.size()))
    disk::kMultiPrintInfo.decode(print.data(), f.print);
  else
    f.complete = false;
  out = std::move(f);
  return MultiFileStatus::Ok;
}

MultiFileStatus readMultiChromFile(const std::string& path, MultiChromFile& out) {
  plat::fs::FilePtr f = plat::fs::openRead(path);
  if (!f) return MultiFileStatus::OpenFailed;
  // Borrows the handle; f owns it and must outlive the source.
  FileSource in(f.get());
  return readMultiChromFile(in, out);
}

bool writeMultiChromFile(ByteSink& out, MultiChromHead head, const SrcFileHeader& header,
                         const std::vector<OverlayCurve>& curves,
                         const std::vector<RepeatRow>& rows, const MultiPrintInfo& print) {
  if (curves.size() > static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max()))
    return false;
  head.count = static_cast<std::int16_t>(curves.size());
  if (!out.write(disk::kMultiChromHead.bytes(head).data(), disk::kMultiChromHead.size) ||
      !WriteSrcHeader(out, header))
    return false;
  // Without curves the rows are not written either, even if some are passed, since the reader
  // expects no sections at a count of 0.
  if (!curves.empty()) {
    std::vector<std::uint8_t> infos(curves.size() * disk::kCurveInfo.size);
    for (std::size_t i = 0; i < curves.size(); ++i)
      disk::kCurveInfo.encode(curves[i].info, infos.data() + i * disk::kCurveInfo.size);
    if (!out.write(infos.data(), infos.size())) return false;
    if (!writeSection(out, rows, disk::kRepeatRow.size,
                      [](const RepeatRow& r, std::uint8_t* b) { disk::kRepeatRow.encode(r, b); }))
      return false;
    for (const OverlayCurve& c : curves)
      if (!writeSection(
              out, c.peaks, kPeakResultDiskSize,
              [](const PeakResult& p, std::uint8_t* b) { disk::kPeakResult.encode(p, b); }))
        return false;
    // Stores the map's value without its key. The key must therefore agree with the lStart and
    // lEnd of the segment, or the entry comes back under another one.
    auto segment = [](const auto& entry, std::uint8_t* b) {
      disk::kBaseLine.encode(entry.second, b);
    };
    for (const OverlayCurve& c : curves)
      if (!writeSection(out, c.baseLines, kBaseLineDiskSize, segment)) return false;
    for (const OverlayCurve& c : curves)
      if (!writeSection(out, c.dropLines, kBaseLineDiskSize, segment)) return false;
    for (const OverlayCurve& c : curves)
      if (!writeCount(out, c.samples.size()) || !WriteSampleBlock(c.samples, out)) return false;
  }
  return out.write(disk::kMultiPrintInfo.bytes(print).data(), disk::kMultiPrintInfo.size);
}

MultiFileStatus writeMultiChromFile(const std::string& path, const MultiChromHead& head,
                                    const SrcFileHeader& header,
                                    const std::vector<OverlayCurve>& curves,
                                    const std::vector<RepeatRow>& rows,
                                    const MultiPrintInfo& print) {
  // Checked here as well because the stream version can answer just false, and before the target
  // is opened.
  if (curves.size() > static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max()))
    return MultiFileStatus::TooManyCurves;
  if (path.empty()) return MultiFileStatus::OpenFailed;
  plat::fs::AtomicFile file(path);
  if (!file.isOpen()) return MultiFileStatus::OpenFailed;
  AtomicSink sink(file);
  if (!writeMultiChromFile(sink, head, header, curves, rows, print))
    return MultiFileStatus::WriteFailed;
  // The commit puts the new file in place, so it comes after the last successful write; the
  // returns above leave without it.
  return file.commit() ? MultiFileStatus::Ok : MultiFileStatus::WriteFailed;
}

}  // namespace kv
