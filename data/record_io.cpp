/*
 * Turns analysis records into their disk bytes and back, over byte sources and sinks that work on
 * memory or on a C stream. A record part is a fixed block followed by arrays whose counts stand in
 * that block, so each reader must take the arrays in the order its writer put them out. A full
 * analysis record is the head, then the parameters, then the instrument conditions. The layout
 * objects do the field-by-field conversion, while the code here handles sizes, short input and
 * limits. The C stream forms wrap the stream in an adapter and forward to the same functions.
 */
#include "data/record_io.h"

#include <array>
#include <cstring>

#include "data/float_math.h"
#include "plat/core/files.h"

namespace kv {

// ---- byte streams ----------------------------------------------------------------------------

std::size_t MemorySource::read(void* dst, std::size_t n) {
  // pos_ never passes data_.size(), so the subtraction cannot wrap. With 10 bytes held and pos_ at
  // 8, a request for 4 returns 2.
  const std::size_t k = n < data_.size() - pos_ ? n : data_.size() - pos_;
  if (k) std::memcpy(dst, data_.data() + pos_, k);
  pos_ += k;
  return k;
}

bool MemorySource::skip(std::uint64_t n) {
  if (n > remaining()) {
    // A skip that is too long still moves to the end, so later reads get nothing.
    pos_ = data_.size();
    return false;
  }
  pos_ += static_cast<std::size_t>(n);
  return true;
}

// The size is measured once, here, and the stream is put back where it was; bytes added to the
// file afterwards are not counted by remaining().
FileSource::FileSource(std::FILE* f) : f_(f) {
  if (!f_) return;
  // Seeking to the end (and back) also sees bytes still held in the stream's write buffer.
  const off_t pos = ::ftello(f_);
  if (pos < 0 || ::fseeko(f_, 0, SEEK_END) != 0) return;
  const off_t end = ::ftello(f_);
  if (::fseeko(f_, pos, SEEK_SET) != 0) {
    f_ = nullptr;  // the position is lost: read nothing rather than the wrong bytes
    return;
  }
  if (end > 0) size_ = static_cast<std::uint64_t>(end);
}

std::size_t FileSource::read(void* dst, std::size_t n) {
  if (!f_ || n == 0) return 0;
  return std::fread(dst, 1, n, f_);
}

std::uint64_t FileSource::remaining() const {
  if (!f_) return 0;
  // Asks the stream for its position each time, so reads made directly on the same stream are
  // taken into account.
  const off_t pos = ::ftello(f_);
  if (pos < 0 || static_cast<std::uint64_t>(pos) >= size_) return 0;
  return size_ - static_cast<std::uint64_t>(pos);
}

bool FileSource::skip(std::uint64_t n) {
  if (!f_) return false;
  const std::uint64_t left = remaining();
  // Seeking beyond the end of a file can succeed, so the distance is clipped first and a short
  // skip is reported by comparing k with n.
  const std::uint64_t k = n < left ? n : left;
  if (::fseeko(f_, static_cast<off_t>(k), SEEK_CUR) != 0) return false;
  return k == n;
}

bool StringSink::write(const void* src, std::size_t n) {
  out_.append(static_cast<const char*>(src), n);
  return true;
}

bool FileSink::write(const void* src, std::size_t n) {
  if (!f_) return false;
  return n == 0 || std::fwrite(src, 1, n, f_) == n;
}

namespace {

// The bytes of n records of `size` bytes when the count is sane and the file holds them all;
// otherwise none, and the rest of the file is consumed, as a short read would.
std::vector<std::uint8_t> readBlock(ByteSource& in, std::int64_t count, std::size_t size) {
  // A zero or negative count consumes nothing, so the next array starts at the same place.
  if (count <= 0) return {};
  const std::uint64_t bytes = static_cast<std::uint64_t>(count) * size;
  // Compared before the buffer is allocated: a damaged count of 1,000,000 in a 2 KB file costs no
  // memory.
  if (bytes > in.remaining()) {
    // With the rest consumed, the arrays that follow come back empty instead of being decoded from
    // the wrong position.
    in.skip(in.remaining());
    return {};
  }
  std::vector<std::uint8_t> buf(static_cast<std::size_t>(bytes));
  if (!in.readExact(buf.data(), buf.size())) return {};
  return buf;
}

template <class Layout, class T = typename Layout::Record>
std::vector<T> readArray(ByteSource& in, std::int64_t count, const Layout& layout) {
  const std::vector<std::uint8_t> buf = readBlock(in, count, Layout::size);
  // The length comes from the bytes actually obtained, not from the stored count, so a failed
  // block gives an empty vector.
  std::vector<T> out(buf.size() / Layout::size);
  layout.decodeArray(buf.data(), out.size(), out.data());
  return out;
}

template <class Layout, class T>
bool writeArray(ByteSink& out, const std::vector<T>& items, const Layout& layout) {
  if (items.empty()) return true;
  std::vector<std::uint8_t> buf(items.size() * Layout::size);
  layout.encodeArray(items.data(), items.size(), buf.data());
  return out.write(buf.data(), buf.size());
}

template <class Layout>
bool writeFixed(ByteSink& out, const Layout& layout, const typename Layout::Record& r) {
  const auto b = layout.bytes(r);
  return out.write(b.data(), b.size());
}

// A fixed part read whole, then the arrays it counts; the record is taken over only when the
// fixed part was whole.
template <class Counts, class Layout, class ReadArrays>
int readCounted(ByteSource& in, const Layout& layout, typename Layout::Record& r,
                ReadArrays readArrays) {
  std::array<std::uint8_t, Layout::size> b;
  // A short fixed part returns 0 with r untouched, although the source has moved on.
  if (!in.readExact(b.data(), b.size())) return 0;
  typename Layout::Record scratch;
  Counts n;
  layout.decode(b.data(), scratch, n);
  // Needs the counts that decode has just filled in. Arrays that come up short are left empty and
  // do not make the read fail.
  readArrays(scratch, n);
  r = std::move(scratch);
  return 1;
}

bool isCurrentHead(const std::array<std::uint8_t, kHeadDiskSize>& b) {
  return FloatEqual(disk::kHead.read<&AnalysisRecord::Version>(b.data()), kRecordVersion);
}

}  // namespace

// rows must point to at least count elements; the result is exactly count times the row size, with
// no header or count in front.
std::string encodeComponentRows(const ComponentRow* rows, std::size_t count) {
  std::string out(count * kComponentRowDiskSize, '\0');
  disk::kComponentRow.encodeArray(rows, count, reinterpret_cast<std::uint8_t*>(out.data()));
  return out;
}

// ---- record operations -----------------------------------------------------------------------

bool WriteAnalysisHead(ByteSink& out, const AnalysisRecord& r) {
  return writeFixed(out, disk::kHead, r);
}

int ReadAnalysisHead(ByteSource& in, AnalysisRecord& r) {
  std::array<std::uint8_t, kHeadDiskSize> b;
  // A wrong version mark leaves r unchanged, but the head's bytes have been consumed by then.
  if (!in.readExact(b.data(), b.size()) || !isCurrentHead(b)) return 0;
  disk::kHead.decode(b.data(), r);
  return 1;
}

bool WriteAnalysisParam(ByteSink& out, const AnalysisParam& p) {
  // The bound is the largest 16-bit number: 65535 components are written, 65536 are refused before
  // any byte goes out.
  if (p.Components.size() > 0xFFFF) return false;
  return writeFixed(out, disk::kParam, p) && writeArray(out, p.Components, disk::kComponentRow) &&
         writeArray(out, p.HandEvents, disk::kHandEvent) &&
         (p.Extra.empty() || out.write(p.Extra.data(), p.Extra.size()));
}

int ReadAnalysisParam(ByteSource& in, AnalysisParam& p) {
  return readCounted<disk::ParamCounts>(
      in, disk::kParam, p, [&](AnalysisParam& m, const disk::ParamCounts& n) {
        // Same order as in WriteAnalysisParam; swapping two of these lines would decode one
        // array's bytes as another's.
        m.Components = readArray(in, n.components, disk::kComponentRow);
        m.HandEvents = readArray(in, n.handEvents, disk::kHandEvent);
        // Extra is a run of raw bytes, hence a record size of 1.
        m.Extra = readBlock(in, n.extraSize, 1);
      });
}

bool WriteInstCondRecord(ByteSink& out, const InstCondRecord& c) {
  // Checked before the fixed part is written. After that, the && chain stops at the first failing
  // write, and what was already written stays in the sink.
  if (c.ExtractSteps.size() > 255 || c.CmcSteps.size() > 255) return false;
  return writeFixed(out, disk::kInstCond, c) && writeArray(out, c.GradSteps, disk::kGradStep) &&
         writeArray(out, c.WaveSteps, disk::kWaveStep) &&
         writeArray(out, c.ExtractSteps, disk::kProgStep) &&
         writeArray(out, c.CmcSteps, disk::kProgStep);
}

int ReadInstCondRecord(ByteSource& in, InstCondRecord& c) {
  return readCounted<disk::CondCounts>(in, disk::kInstCond, c,
                                       [&](InstCondRecord& k, const disk::CondCounts& n) {
                                         k.GradSteps = readArray(in, n.grad, disk::kGradStep);
                                         k.WaveSteps = readArray(in, n.wave, disk::kWaveStep);
                                         k.ExtractSteps = readArray(in, n.extract, disk::kProgStep);
                                         k.CmcSteps = readArray(in, n.cmc, disk::kProgStep);
                                       });
}

bool WriteAnalysisRecord(ByteSink& out, const AnalysisRecord& r) {
  // Refuse before writing anything, so a refused record never leaves half a trailer.
  if (r.Param.Components.size() > 0xFFFF || r.InstCond.ExtractSteps.size() > 255 ||
      r.InstCond.CmcSteps.size() > 255)
    return false;
  return WriteAnalysisHead(out, r) && WriteAnalysisParam(out, r.Param) &&
         WriteInstCondRecord(out, r.InstCond);
}

// Three outcomes: a source too short for a head resets r and returns 1, a foreign version mark
// returns 0 with r untouched, and otherwise the result is 1. A source that ends right after a
// valid head gives that head with default parameters and conditions.
int ReadAnalysisRecord(ByteSource& in, AnalysisRecord& r) {
  std::array<std::uint8_t, kHeadDiskSize> b;
  if (!in.readExact(b.data(), b.size())) {
    r = AnalysisRecord();
    return 1;
  }
  if (!isCurrentHead(b)) return 0;
  disk::kHead.decode(b.data(), r);
  if (!ReadAnalysisParam(in, r.Param)) {
    // Assigning a fresh object first removes the caller's earlier contents, whichever fields
    // SetDefaults sets.
    r.Param = AnalysisParam();
    r.Param.SetDefaults();
  }
  if (!ReadInstCondRecord(in, r.InstCond)) {
    r.InstCond = InstCondRecord();
    r.InstCond.SetDefaults();
  }
  return 1;
}

// ---- C stream forms --------------------------------------------------------------------------

namespace {

// The type of the write parameter picks the ByteSink overload of the function named by the caller;
// the FILE* overload of the same name does not fit it, so the forwarding cannot call itself.
template <class Rec>
bool writeToStream(std::FILE* f, const Rec& r, bool (*write)(ByteSink&, const Rec&)) {
  if (!f) return false;
  FileSink out(f);
  return write(out, r);
}

template <class Rec>
int readFromStream(std::FILE* f, Rec& r, int (*read)(ByteSource&, Rec&), int onNullStream = 0) {
  if (!f) return onNullStream;
  FileSource in(f);
  return read(in, r);
}

}  // namespace

bool WriteAnalysisRecord(std::FILE* f, const AnalysisRecord& r) {
  return writeToStream(f, r, WriteAnalysisRecord);
}
int ReadAnalysisRecord(std::FILE* f, AnalysisRecord& r) {
  // A null stream gives 1 here and leaves r as it was, while the other three stream readers return
  // 0.
  return readFromStream(f, r, ReadAnalysisRecord, 1);
}
bool WriteAnalysisHead(std::FILE* f, const AnalysisRecord& r) {
  return writeToStream(f, r, WriteAnalysisHead);
}
int ReadAnalysisHead(std::FILE* f, AnalysisRecord& r) {
  return readFromStream(f, r, ReadAnalysisHead);
}
bool WriteAnalysisParam(std::FILE* f, const AnalysisParam& p) {
  return writeToStream(f, p, WriteAnalysisParam);
}
int ReadAnalysisParam(std::FILE* f, AnalysisParam& p) {
  return readFromStream(f, p, ReadAnalysisParam);
}
bool WriteInstCondRecord(std::FILE* f, const InstCondRecord& c) {
  return writeToStream(f, c, WriteInstCondRecord);
}
int ReadInstCondRecord(std::FILE* f, InstCondRecord& c) {
  return readFromStream(f, c, ReadInstCondRecord);
}

std::string recordBytes(const AnalysisRecord& r) {
  std::string bytes;
  StringSink out(bytes);
  // The result can be ignored: StringSink accepts every write, and a record over the limits is
  // refused before the first one, which gives an empty string.
  WriteAnalysisRecord(out, r);
  return bytes;
}

// ---- component tables ------------------------------------------------------------------------

bool WriteComponentFile(const std::string& path, const ComponentRow* rows, int count) {
  // No rows means no write, so an existing file is not replaced by an empty one.
  if (count <= 0 || !rows) return false;
  return plat::fs::writeFileAtomic(path,
                                   encodeComponentRows(rows, static_cast<std::size_t>(count)));
}

bool WriteComponentVector(const std::string& path, const std::vector<ComponentRow>& rows) {
  // The bound is the largest 32-bit int, so the cast below cannot turn the count negative.
  if (rows.empty() || rows.size() > 0x7FFFFFFF) return false;
  return WriteComponentFile(path, rows.data(), static_cast<int>(rows.size()));
}

}  // namespace kv
