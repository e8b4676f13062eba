/*
 * Keeps autosampler data as raw byte records and answers lookups from them by queue position or
 * method index. Queue entries are parsed into a map once, while method records stay in file
 * layout, with their analysis times cached separately in times_. Code that changes the time field
 * of a record must refresh that cache, because methodTime and sampleRunTime read only the cache.
 */
#include "instrument/sampler_copies.h"

#include <algorithm>
#include <cstring>

#include "plat/core/format.h"

namespace inst {

namespace {
constexpr std::size_t kTimeField = 46;  // analysis time in tenths of a minute
constexpr int kNotASample = 180;

// Low byte first: the bytes 0x2C 0x01 read as 300, which as an analysis time is 30.0 minutes.
std::uint16_t word(const std::uint8_t* b) { return std::uint16_t(b[0] | b[1] << 8); }
void putWord(std::uint8_t* b, std::uint16_t v) {
  b[0] = std::uint8_t(v);
  b[1] = std::uint8_t(v >> 8);
}
// The analysis time in minutes held by a method record.
float analysisTime(const std::uint8_t* record) { return float(word(record + kTimeField)) * 0.1f; }
// A zero-terminated text of a fixed field; a field without a terminator ends at its size.
std::string text(std::string_view entry, std::size_t at, std::size_t size) {
  const std::string_view field = entry.substr(at, size);
  // Without a terminator find returns npos, and min cuts that to the field's size.
  return std::string(field.substr(0, std::min(field.find('\0'), field.size())));
}
}  // namespace

SamplerCopies::SamplerCopies() {
  // Without a method file the methods last 10, 20 … 100 minutes.
  for (int i = 0; i < kMethods; ++i)
    putWord(methods_[std::size_t(i)].data() + kTimeField, std::uint16_t((i + 1) * 100));
  takeTimes();
}

void SamplerCopies::takeTimes() {
  for (std::size_t i = 0; i < kMethods; ++i) times_[i] = analysisTime(methods_[i].data());
}

void SamplerCopies::clearQueue() { queue_.clear(); }

void SamplerCopies::loadQueue(std::string_view bytes) {
  queue_.clear();
  int position = 0;
  for (std::size_t at = 0; at + kSampleBytes <= bytes.size(); at += kSampleBytes) {
    const std::string_view e = bytes.substr(at, kSampleBytes);
    // The cast matters where char is signed: a byte of 200 would otherwise be negative and pass as
    // a sample. Skipping before the increment below keeps positions consecutive.
    if (std::uint8_t(e[0]) >= kNotASample) continue;
    // Two 32-byte texts are followed by the name, which takes the remaining 96 bytes; byte 2 is
    // the method index as methodTime counts it, from 0.
    queue_[++position] = {text(e, 40, 32), text(e, 72, 32), text(e, 104, kSampleBytes - 104),
                          std::uint8_t(e[2])};
  }
}

void SamplerCopies::loadMethods(std::optional<std::string_view> bytes) {
  if (!bytes) return;
  // Only whole records are copied: 250 bytes fill three methods, and the other seven keep what
  // they held.
  for (std::size_t i = 0; i < kMethods && (i + 1) * kMethodBytes <= bytes->size(); ++i)
    std::memcpy(methods_[i].data(), bytes->data() + i * kMethodBytes, kMethodBytes);
  takeTimes();
}

// Changes the cached times only and leaves the records alone, so the two can differ until
// takeTimes runs again. With a 160-byte file, indexes 0 and 1 come from the file and index 2 gets
// 30 minutes.
void SamplerCopies::reloadMethodTimes(std::optional<std::string_view> bytes) {
  for (std::size_t i = 0; i < kMethods; ++i) {
    times_[i] =
        bytes && (i + 1) * kMethodBytes <= bytes->size()
            ? analysisTime(reinterpret_cast<const std::uint8_t*>(bytes->data()) + i * kMethodBytes)
            : float(i + 1) * 10.0f;
  }
}

void SamplerCopies::loadParams(std::optional<std::string_view> bytes) {
  if (bytes && bytes->size() >= kParaBytes) std::memcpy(para_.data(), bytes->data(), kParaBytes);
}

void SamplerCopies::setMethods(const std::array<MethodRecord, kMethods>& m) {
  methods_ = m;
  takeTimes();
}

// The pointer is valid only until the queue is cleared or loaded again, so the public getters
// return copies.
const SamplerCopies::Sample* SamplerCopies::sample(int position) const {
  auto it = queue_.find(position);
  return it == queue_.end() ? nullptr : &it->second;
}

std::string SamplerCopies::queueProject(int position) const {
  const Sample* s = sample(position);
  return s ? s->project : std::string();
}

std::string SamplerCopies::queueGroup(int position) const {
  const Sample* s = sample(position);
  return s ? s->group : std::string();
}

std::string SamplerCopies::sampleName(int position) const {
  const Sample* s = sample(position);
  return s ? s->name : std::string();
}

float SamplerCopies::methodTime(int index) const {
  return index >= 0 && index < kMethods ? times_[std::size_t(index)] : 0.0f;
}

float SamplerCopies::sampleRunTime(int position) const {
  const Sample* s = sample(position);
  // The method byte comes unchecked from the file; methodTime turns an index above 9 into 0.
  return s ? methodTime(s->method) : 0.0f;
}

void SamplerCopies::setASParams(const CInstPacket& p) {
  para_[0] = p.GetByte4();
  para_[1] = p.GetByte5();
  para_[2] = p.GetByte6();
  // The three words are stored in reverse order, the first at offset 8 and the last at 4. Byte 3
  // and the bytes from 10 on keep their values.
  putWord(para_.data() + 8, p.GetWord8());
  putWord(para_.data() + 6, p.GetWord10());
  putWord(para_.data() + 4, p.GetWord12());
}

std::optional<std::string> SamplerCopies::setASMethodInfo(const CInstPacket& p, bool second) {
  // Read as signed, so 0x80 and above turn negative and are rejected with 0. The number counts
  // from 1, the records from 0.
  const int n = static_cast<std::int8_t>(p.GetByte4());
  if (n < 1 || n > kMethods) return std::nullopt;
  std::uint8_t* m = methods_[std::size_t(n - 1)].data();
  if (!second) {
    m[32] = p.GetByte5();
    m[38] = p.GetByte6();
    m[39] = p.GetByte7();
    // Bytes 33 and 34 are not in the answer; they are derived as 1 or 0 from whether the value
    // just stored is nonzero.
    m[33] = m[38] != 0;
    m[34] = m[39] != 0;
    m[37] = std::uint8_t(p.GetWord8());
    putWord(m + 40, p.GetWord10());
    putWord(m + 42, p.GetWord12());
    putWord(m + 44, p.GetWord14());
    return std::nullopt;
  }
  // The answer to 0x22 comes in two halves, told apart by byte 5; any other value leaves the
  // record unchanged.
  switch (p.GetByte5()) {
    case 0:
      putWord(m + 46, p.GetWord8());
      putWord(m + 48, p.GetWord10());
      putWord(m + 50, p.GetWord12());
      putWord(m + 56, p.GetWord14());
      m[35] = word(m + 50) != 0;
      m[36] = word(m + 56) != 0;
      // This half carries the time field, so the cache is renewed here. For method 3 with 255
      // tenths, the line returned shows index 2 and 25.5.
      times_[std::size_t(n - 1)] = analysisTime(m);
      return plat::fmt("SetASMethodInfo[%d],AnalysisTime=%.1f", n - 1,
                       double(times_[std::size_t(n - 1)]));
    case 1:
      // The words interleave two groups, 52 and 54 with 58 and 60, so the offsets do not rise in
      // packet order.
      putWord(m + 52, p.GetWord8());
      putWord(m + 58, p.GetWord10());
      putWord(m + 54, p.GetWord12());
      putWord(m + 60, p.GetWord14());
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

}  // namespace inst
