#include "data/record_io.h"

#include <array>
#include <cstring>

#include "data/float_math.h"
#include "data/le_bytes.h"
#include "plat/core/files.h"

namespace kv {

using namespace le;

// ---- byte streams ----------------------------------------------------------------------------

std::size_t MemorySource::read(void* dst, std::size_t n) {
  const std::size_t k = n < data_.size() - pos_ ? n : data_.size() - pos_;
  if (k) std::memcpy(dst, data_.data() + pos_, k);
  pos_ += k;
  return k;
}

bool MemorySource::skip(std::uint64_t n) {
  if (n > remaining()) {
    pos_ = data_.size();
    return false;
  }
  pos_ += static_cast<std::size_t>(n);
  return true;
}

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
  const off_t pos = ::ftello(f_);
  if (pos < 0 || static_cast<std::uint64_t>(pos) >= size_) return 0;
  return size_ - static_cast<std::uint64_t>(pos);
}

bool FileSource::skip(std::uint64_t n) {
  if (!f_) return false;
  const std::uint64_t left = remaining();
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
  if (count <= 0) return {};
  const std::uint64_t bytes = static_cast<std::uint64_t>(count) * size;
  if (bytes > in.remaining()) {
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

struct CondCounts {
  std::int32_t grad = 0;
  std::int32_t wave = 0;
  std::uint8_t extract = 0;
  std::uint8_t cmc = 0;
};

void decodeInstCondFixed(const std::uint8_t* b, InstCondRecord& c, CondCounts& n) {
  getBytes(b, 0, c.CondName, 20);
  getBytes(b, 20, c.InstName, 20);
  c.ExtractSlot = getU32(b, 40);
  c.derivTemp = getF32(b, 44);
  c.microPumpFlow = getF32(b, 48);
  getBytes(b, 52, c.ColumnModel, 20);
  getBytes(b, 72, c.Reserved72, 2);
  c.TenPortValve = getU8(b, 74);
  c.SixPortValve = getU8(b, 75);
  c.CmcStartTime = getF32(b, 76);
  c.CmcStartHeight = getI16(b, 80);
  c.CmcEndHeight = getI16(b, 82);
  getBytes(b, 84, c.ColumnSpec, 24);
  c.CmcLowerPressure = getF32(b, 108);
  c.CmcUpperPressure = getF32(b, 112);
  c.FlowA = getF32(b, 116);
  c.FlowB = getF32(b, 120);
  c.OvenTemp = getF32(b, 124);
  getBytes(b, 128, c.MobilePhase, 40);
  c.CmcOvenTemp = getF32(b, 168);
  c.CmcSlot = getU32(b, 172);
  c.CmcFlow = getF32(b, 176);
  c.ExtractFlow = getF32(b, 180);
  for (int i = 0; i < 4; ++i) c.QuatRatio[i] = getI16(b, 184 + 2 * i);
  c.PumpMode = getU8(b, 192);
  n.cmc = getU8(b, 193);
  n.extract = getU8(b, 194);
  c.ExtractMode = getU8(b, 195);
  c.PumpSetting = getU8(b, 196);
  c.CmcWorkMode = getU8(b, 197);
  c.CmcPressureUnit = getU8(b, 198);
  c.CmcOvenAutoStart = getU8(b, 199);
  n.grad = getI32(b, 200);
  c.LowerPressure = getF32(b, 204);
  c.UpperPressure = getF32(b, 208);
  c.PressureUnit = getI32(b, 212);
  getBytes(b, 216, c.Reserved216, 4);
  c.CarriedValue1 = getF32(b, 220);
  c.CarriedValue2 = getF32(b, 224);
  c.TotalFlow = getF32(b, 228);
  c.ScanMode = getI32(b, 232);
  c.ResponseTime = getF32(b, 236);
  c.DetMode = getI32(b, 240);
  c.Wavelength = getF32(b, 244);
  c.ScanEnd = getF32(b, 248);
  c.ScanStart = getF32(b, 252);
  c.ScanStep = getF32(b, 256);
  n.wave = getI32(b, 260);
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
  if (!in.readExact(b.data(), b.size())) return 0;
  typename Layout::Record scratch;
  Counts n;
  layout.decode(b.data(), scratch, n);
  readArrays(scratch, n);
  r = std::move(scratch);
  return 1;
}

bool isCurrentHead(const std::array<std::uint8_t, kHeadDiskSize>& b) {
  return FloatEqual(disk::kHead.read<&AnalysisRecord::Version>(b.data()), kRecordVersion);
}

}  // namespace

// ---- fixed parts -----------------------------------------------------------------------------

std::string encodeComponentRows(const ComponentRow* rows, std::size_t count) {
  std::string out(count * kComponentRowDiskSize, '\0');
  disk::kComponentRow.encodeArray(rows, count, reinterpret_cast<std::uint8_t*>(out.data()));
  return out;
}

void encodeInstCondFixed(const InstCondRecord& c, std::uint8_t* b) {
  std::memset(b, 0, kInstCondDiskSize);
  putBytes(b, 0, c.CondName, 20);
  putBytes(b, 20, c.InstName, 20);
  putU32(b, 40, c.ExtractSlot);
  putF32(b, 44, c.derivTemp);
  putF32(b, 48, c.microPumpFlow);
  putBytes(b, 52, c.ColumnModel, 20);
  putBytes(b, 72, c.Reserved72, 2);
  putU8(b, 74, c.TenPortValve);
  putU8(b, 75, c.SixPortValve);
  putF32(b, 76, c.CmcStartTime);
  putI16(b, 80, c.CmcStartHeight);
  putI16(b, 82, c.CmcEndHeight);
  putBytes(b, 84, c.ColumnSpec, 24);
  putF32(b, 108, c.CmcLowerPressure);
  putF32(b, 112, c.CmcUpperPressure);
  putF32(b, 116, c.FlowA);
  putF32(b, 120, c.FlowB);
  putF32(b, 124, c.OvenTemp);
  putBytes(b, 128, c.MobilePhase, 40);
  putF32(b, 168, c.CmcOvenTemp);
  putU32(b, 172, c.CmcSlot);
  putF32(b, 176, c.CmcFlow);
  putF32(b, 180, c.ExtractFlow);
  for (int i = 0; i < 4; ++i) putI16(b, 184 + 2 * i, c.QuatRatio[i]);
  putU8(b, 192, c.PumpMode);
  putU8(b, 193, c.CmcStepCount());
  putU8(b, 194, c.ExtractStepCount());
  putU8(b, 195, c.ExtractMode);
  putU8(b, 196, c.PumpSetting);
  putU8(b, 197, c.CmcWorkMode);
  putU8(b, 198, c.CmcPressureUnit);
  putU8(b, 199, c.CmcOvenAutoStart);
  putI32(b, 200, c.GradStepCount());
  putF32(b, 204, c.LowerPressure);
  putF32(b, 208, c.UpperPressure);
  putI32(b, 212, c.PressureUnit);
  putBytes(b, 216, c.Reserved216, 4);
  putF32(b, 220, c.CarriedValue1);
  putF32(b, 224, c.CarriedValue2);
  putF32(b, 228, c.TotalFlow);
  putI32(b, 232, c.ScanMode);
  putF32(b, 236, c.ResponseTime);
  putI32(b, 240, c.DetMode);
  putF32(b, 244, c.Wavelength);
  putF32(b, 248, c.ScanEnd);
  putF32(b, 252, c.ScanStart);
  putF32(b, 256, c.ScanStep);
  putI32(b, 260, c.WaveStepCount());
}

// ---- record operations -----------------------------------------------------------------------

bool WriteAnalysisHead(ByteSink& out, const AnalysisRecord& r) {
  return writeFixed(out, disk::kHead, r);
}

int ReadAnalysisHead(ByteSource& in, AnalysisRecord& r) {
  std::array<std::uint8_t, kHeadDiskSize> b;
  if (!in.readExact(b.data(), b.size()) || !isCurrentHead(b)) return 0;
  disk::kHead.decode(b.data(), r);
  return 1;
}

bool WriteAnalysisParam(ByteSink& out, const AnalysisParam& p) {
  if (p.Components.size() > 0xFFFF) return false;
  return writeFixed(out, disk::kParam, p) && writeArray(out, p.Components, disk::kComponentRow) &&
         writeArray(out, p.HandEvents, disk::kHandEvent) &&
         (p.Extra.empty() || out.write(p.Extra.data(), p.Extra.size()));
}

int ReadAnalysisParam(ByteSource& in, AnalysisParam& p) {
  return readCounted<disk::ParamCounts>(
      in, disk::kParam, p, [&](AnalysisParam& m, const disk::ParamCounts& n) {
        m.Components = readArray(in, n.components, disk::kComponentRow);
        m.HandEvents = readArray(in, n.handEvents, disk::kHandEvent);
        m.Extra = readBlock(in, n.extraSize, 1);
      });
}

bool WriteInstCondRecord(ByteSink& out, const InstCondRecord& c) {
  if (c.ExtractSteps.size() > 255 || c.CmcSteps.size() > 255) return false;
  std::array<std::uint8_t, kInstCondDiskSize> b;
  encodeInstCondFixed(c, b.data());
  return out.write(b.data(), b.size()) && writeArray(out, c.GradSteps, disk::kGradStep) &&
         writeArray(out, c.WaveSteps, disk::kWaveStep) &&
         writeArray(out, c.ExtractSteps, disk::kProgStep) &&
         writeArray(out, c.CmcSteps, disk::kProgStep);
}

int ReadInstCondRecord(ByteSource& in, InstCondRecord& c) {
  std::array<std::uint8_t, kInstCondDiskSize> b;
  if (!in.readExact(b.data(), b.size())) return 0;
  InstCondRecord scratch;
  CondCounts n;
  decodeInstCondFixed(b.data(), scratch, n);
  scratch.GradSteps = readArray(in, n.grad, disk::kGradStep);
  scratch.WaveSteps = readArray(in, n.wave, disk::kWaveStep);
  scratch.ExtractSteps = readArray(in, n.extract, disk::kProgStep);
  scratch.CmcSteps = readArray(in, n.cmc, disk::kProgStep);
  c = std::move(scratch);
  return 1;
}

bool WriteAnalysisRecord(ByteSink& out, const AnalysisRecord& r) {
  // Refuse before writing anything, so a refused record never leaves half a trailer.
  if (r.Param.Components.size() > 0xFFFF || r.InstCond.ExtractSteps.size() > 255 ||
      r.InstCond.CmcSteps.size() > 255)
    return false;
  return WriteAnalysisHead(out, r) && WriteAnalysisParam(out, r.Param) &&
         WriteInstCondRecord(out, r.InstCond);
}

int ReadAnalysisRecord(ByteSource& in, AnalysisRecord& r) {
  std::array<std::uint8_t, kHeadDiskSize> b;
  if (!in.readExact(b.data(), b.size())) {
    r = AnalysisRecord();
    return 1;
  }
  if (!isCurrentHead(b)) return 0;
  disk::kHead.decode(b.data(), r);
  if (!ReadAnalysisParam(in, r.Param)) {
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
  WriteAnalysisRecord(out, r);
  return bytes;
}

// ---- component tables ------------------------------------------------------------------------

bool WriteComponentFile(const std::string& path, const ComponentRow* rows, int count) {
  if (count <= 0 || !rows) return false;
  return plat::fs::writeFileAtomic(path,
                                   encodeComponentRows(rows, static_cast<std::size_t>(count)));
}

bool WriteComponentVector(const std::string& path, const std::vector<ComponentRow>& rows) {
  if (rows.empty() || rows.size() > 0x7FFFFFFF) return false;
  return WriteComponentFile(path, rows.data(), static_cast<int>(rows.size()));
}

}  // namespace kv
