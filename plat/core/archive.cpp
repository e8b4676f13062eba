/*
 * Writes and reads a tree of objects in the tagged layout of MFC's CArchive. The first object of a
 * class carries the class name, and later ones refer to it by index. The reader rebuilds that
 * numbering as it goes, so both sides must count alike: a new class takes one number and each
 * non-null object takes the next, before its content. Objects are made through the factories in
 * the registry, and damaged or unsupported data ends in an ArchiveError.
 */
#include "plat/core/archive.h"

namespace plat {
namespace {

constexpr std::uint16_t nullTag = 0;
constexpr std::uint16_t newClassTag = 0xFFFF;
constexpr std::uint16_t classTag = 0x8000;
constexpr std::uint16_t bigObjectTag = 0x7FFF;  // a DWORD tag follows
constexpr std::uint32_t bigClassTag = 0x80000000u;
constexpr std::uint16_t wideStringMarker = 0xFFFE;
constexpr std::size_t maxClassNameBytes = 63;
constexpr int maxNesting = 100;  // far deeper than any real document; stops runaway recursion

std::string at(std::size_t pos) { return " (at byte " + std::to_string(pos) + ")"; }

}  // namespace

// --- Registry ---------------------------------------------------------------------------------

void ArchiveRegistry::add(std::string name, Factory make) {
  // Adding a name again replaces its factory.
  factories_[std::move(name)] = std::move(make);
}

const ArchiveRegistry::Factory* ArchiveRegistry::find(std::string_view name) const {
  auto it = factories_.find(name);
  return it == factories_.end() ? nullptr : &it->second;
}

// --- Writer -----------------------------------------------------------------------------------

void ArchiveWriter::u8(std::uint8_t v) { out_.u8(v); }
void ArchiveWriter::u16(std::uint16_t v) { out_.u16(v); }
void ArchiveWriter::u32(std::uint32_t v) { out_.u32(v); }
void ArchiveWriter::i32(std::int32_t v) { out_.i32(v); }
void ArchiveWriter::f32(float v) { out_.f32(v); }
void ArchiveWriter::f64(double v) { out_.f64(v); }
void ArchiveWriter::bytes(const void* p, std::size_t n) { out_.raw(p, n); }

// The length prefix grows with the text: 254 takes one byte, 300 takes 0xFF and a 16-bit 300. From
// 0xFFFE on the 32-bit form is used, because 0xFFFE in the 16-bit place marks wide text, which the
// reader refuses.
void ArchiveWriter::string(std::string_view gbkText) {
  const std::size_t n = gbkText.size();
  if (n > UINT32_MAX) throw ArchiveError("text too long for an archive");
  if (n < 0xFF) {
    u8(static_cast<std::uint8_t>(n));
  } else if (n < wideStringMarker) {
    u8(0xFF);
    u16(static_cast<std::uint16_t>(n));
  } else {
    u8(0xFF);
    u16(0xFFFF);
    u32(static_cast<std::uint32_t>(n));
  }
  bytes(gbkText.data(), n);
}

void ArchiveWriter::count(std::uint32_t n) {
  // 0xFFFF itself announces the 32-bit form, so 65534 is the largest count written in 16 bits.
  if (n < 0xFFFF) {
    u16(static_cast<std::uint16_t>(n));
  } else {
    u16(0xFFFF);
    u32(n);
  }
}

// An object reached twice is written twice in full; no back references are made, and the reader
// accepts none.
void ArchiveWriter::object(const ArchiveObject* obj) {
  if (!obj) {
    u16(nullTag);
    return;
  }
  const std::string_view name = obj->className();
  if (name.empty() || name.size() > maxClassNameBytes)
    throw ArchiveError("class name unfit for an archive");
  if (auto it = classIndex_.find(name); it != classIndex_.end()) {
    // The short form ends below 0x7FFF: that index with the class bit would give 0xFFFF, the mark
    // of a new class.
    if (it->second < bigObjectTag) {
      u16(static_cast<std::uint16_t>(classTag | it->second));
    } else {
      u16(bigObjectTag);
      u32(bigClassTag | it->second);
    }
  } else {
    u16(newClassTag);
    u16(0);  // schema
    u16(static_cast<std::uint16_t>(name.size()));
    bytes(name.data(), name.size());
    classIndex_.emplace(std::string(name), next_++);
  }
  // Counted before serialize(), because nested objects take the numbers that follow. Counting
  // afterwards would shift their indexes against the reader's.
  ++next_;  // the object's own index
  obj->serialize(*this);
}

// --- Reader -----------------------------------------------------------------------------------

ArchiveReader::ArchiveReader(std::string_view data, const ArchiveRegistry& registry, void* owner)
    : data_(data),
      registry_(registry),
      owner_(owner),
      classByIndex_(1) {}  // index 0 is the null tag

const unsigned char* ArchiveReader::need(std::size_t n) {
  // Tested before the position moves, so a failed read consumes nothing by itself.
  if (n > bytesLeft()) throw ArchiveError("end of data inside a record" + at(pos_));
  const auto* p = reinterpret_cast<const unsigned char*>(data_.data()) + pos_;
  pos_ += n;
  return p;
}

std::uint8_t ArchiveReader::u8() { return *need(1); }
std::uint16_t ArchiveReader::u16() { return plat::bytes::getU16(need(2), 0); }
std::uint32_t ArchiveReader::u32() { return plat::bytes::getU32(need(4), 0); }
std::int32_t ArchiveReader::i32() { return plat::bytes::getI32(need(4), 0); }
float ArchiveReader::f32() { return plat::bytes::getF32(need(4), 0); }
double ArchiveReader::f64() { return plat::bytes::getF64(need(8), 0); }
void ArchiveReader::bytes(void* p, std::size_t n) { plat::bytes::getBytes(need(n), 0, p, n); }

std::string ArchiveReader::string() {
  const std::size_t start = pos_;
  std::uint32_t n = u8();
  if (n == 0xFF) {
    n = u16();
    if (n == wideStringMarker) throw ArchiveError("wide-character text in an archive" + at(start));
    if (n == 0xFFFF) n = u32();
  }
  // need() would catch this too, but would report the position after the length prefix and not the
  // start of the text.
  if (n > bytesLeft()) throw ArchiveError("text longer than the data left" + at(start));
  const char* p = reinterpret_cast<const char*>(need(n));
  return std::string(p, n);
}

std::uint32_t ArchiveReader::count(std::size_t minRecordBytes) {
  const std::size_t start = pos_;
  std::uint32_t n = u16();
  if (n == 0xFFFF) n = u32();
  if (minRecordBytes == 0) minRecordBytes = 1;
  // Bounds the count before the caller acts on it: with 100 bytes left and records of at least 8
  // bytes, 12 passes and 13 is refused. A minimum of 0 is taken as 1, which also avoids a division
  // by zero.
  if (n > bytesLeft() / minRecordBytes)
    throw ArchiveError("count beyond the data left" + at(start));
  return n;
}

std::unique_ptr<ArchiveObject> ArchiveReader::object(bool allowNull) {
  const std::size_t start = pos_;
  const std::uint16_t word = u16();
  std::string name;
  if (word == newClassTag) {
    const std::uint16_t schema = u16();
    const std::uint16_t length = u16();
    if (schema != 0)
      throw ArchiveError("unknown class version " + std::to_string(schema) + at(start));
    if (length == 0 || length > maxClassNameBytes)
      throw ArchiveError("class name of bad length" + at(start));
    const auto* p = need(length);
    name.assign(reinterpret_cast<const char*>(p), length);
    if (!registry_.find(name)) throw ArchiveError("unknown class in archive" + at(start));
    // The class takes its slot before the object does, in the order the writer numbers them.
    classByIndex_.push_back(name);
  } else {
    // A 16-bit tag moves its class bit to the top, as the 32-bit form has it.
    const std::uint32_t tag =
        word == bigObjectTag
            ? u32()
            : ((static_cast<std::uint32_t>(word & classTag) << 16) | (word & 0x7FFFu));
    // Only a 16-bit zero is the null object; a zero in the 32-bit form falls through and is
    // refused as a reference.
    if (tag == 0 && word == nullTag) {
      if (allowNull) return nullptr;
      throw ArchiveError("missing object" + at(start));
    }
    if (!(tag & bigClassTag)) throw ArchiveError("reference to an object already read" + at(start));
    const std::uint32_t index = tag & ~bigClassTag;
    // Slot 0 and the slots of objects hold empty names, so an index that points at one of them is
    // refused like one past the end.
    if (index >= classByIndex_.size() || classByIndex_[index].empty())
      throw ArchiveError("class index names no class" + at(start));
    name = classByIndex_[index];
  }
  // Left empty to mark an object, and added before serialize() so that nested objects get the same
  // numbers as in the writer.
  classByIndex_.emplace_back();  // the object's own slot
  if (depth_ >= maxNesting) throw ArchiveError("objects nested too deeply" + at(start));
  const auto* make = registry_.find(name);
  std::unique_ptr<ArchiveObject> obj = make ? (*make)() : nullptr;
  if (!obj) throw ArchiveError("class cannot be made: " + name);
  ++depth_;
  try {
    obj->serialize(*this);
  } catch (...) {
    // Restored on failure as well, so that a caller who catches the error does not leave the
    // reader counting a level too deep.
    --depth_;
    throw;
  }
  --depth_;
  return obj;
}

}  // namespace plat
