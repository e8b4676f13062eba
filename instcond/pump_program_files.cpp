/*
 * Turns pump programs into bytes and back, and moves those bytes to and from disk. One pair of
 * templates handles both step types; the caller supplies the record layout and, for reading, the
 * step cap. Reading goes from file to bytes to checked steps, writing from size check to bytes to
 * file replacement. Each outcome is a ProgramFileStatus, which programFileNotice turns into the
 * message for the user.
 */
#include "instcond/pump_program_files.h"

#include <cstdint>

#include "instcond/condition_limits.h"
#include "instcond/texts.h"
#include "data/record_io.h"
#include "plat/core/bytes.h"
#include "plat/core/files.h"

namespace kv {
namespace {

constexpr std::size_t kCountSize = 4;

// Each failure returns with an empty step list, so a caller never gets part of a refused program.
template <class Step, class Layout>
ProgramFileContent<Step> parse(std::string_view bytes, const Layout& layout, std::size_t most) {
  ProgramFileContent<Step> out;
  if (bytes.size() < kCountSize) {
    out.status = ProgramFileStatus::Damaged;
    return out;
  }
  const std::int32_t count = plat::bytes::getI32(bytes.data(), 0);
  // Must come before the cast to size_t below: -1 would become a huge number, and the minimum
  // would then accept whatever steps the file holds.
  if (count < 0) {
    out.status = ProgramFileStatus::Damaged;
    return out;
  }
  // A count beyond the file gives the steps that are there; nothing is asked for beyond them.
  const std::size_t present = (bytes.size() - kCountSize) / Layout::size;
  // Only whole steps count: with 12-byte steps, a count of 5 in a 45-byte file gives (45 - 4) / 12
  // = 3, and the last 5 bytes are ignored. The cap is tested on this result, not on the stored
  // count.
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), present);
  if (n > most) {
    out.status = ProgramFileStatus::TooManySteps;
    return out;
  }
  out.steps.resize(n);
  layout.decodeArray(reinterpret_cast<const std::uint8_t*>(bytes.data()) + kCountSize, n,
                     out.steps.data());
  for (const Step& s : out.steps) {
    if (!acceptable(s)) {
      out.steps.clear();
      out.status = ProgramFileStatus::Damaged;
      return out;
    }
  }
  return out;
}

template <class Step, class Layout>
std::string encode(const std::vector<Step>& steps, const Layout& layout) {
  std::string out(kCountSize + steps.size() * Layout::size, '\0');
  plat::bytes::putI32(out.data(), 0, static_cast<std::int32_t>(steps.size()));
  layout.encodeArray(steps.data(), steps.size(),
                     reinterpret_cast<std::uint8_t*>(out.data()) + kCountSize);
  return out;
}

template <class Content, class Parse>
Content read(const std::string& path, Parse parse) {
  auto bytes = plat::fs::readFile(path);
  if (!bytes) {
    Content out;
    out.status = ProgramFileStatus::CannotOpen;
    return out;
  }
  return parse(*bytes);
}

ProgramFileStatus write(const std::string& path, std::string_view bytes) {
  plat::fs::AtomicFile file(path);
  AtomicSink sink(file);
  // The conditions run in order, so commit is reached only after the file opened and took all the
  // bytes.
  if (!file.isOpen() || !sink.write(bytes.data(), bytes.size()) || !file.commit())
    return ProgramFileStatus::CannotWrite;
  return ProgramFileStatus::Ok;
}

}  // namespace

ProgramFileContent<PumpGradStep> parseGradientProgram(std::string_view bytes) {
  // The largest size_t means no cap, so reading a gradient program never gives TooManySteps.
  return parse<PumpGradStep>(bytes, disk::kGradStep, std::size_t(-1));
}

ProgramFileContent<PumpProgStep> parsePumpProgram(std::string_view bytes) {
  return parse<PumpProgStep>(bytes, disk::kProgStep, kMaxProgramSteps);
}

std::string encodeGradientProgram(const std::vector<PumpGradStep>& steps) {
  return encode(steps, disk::kGradStep);
}

std::string encodePumpProgram(const std::vector<PumpProgStep>& steps) {
  return encode(steps, disk::kProgStep);
}

ProgramFileContent<PumpGradStep> readGradientProgram(const std::string& path) {
  return read<ProgramFileContent<PumpGradStep>>(path, parseGradientProgram);
}

ProgramFileContent<PumpProgStep> readPumpProgram(const std::string& path) {
  return read<ProgramFileContent<PumpProgStep>>(path, parsePumpProgram);
}

ProgramFileStatus writeGradientProgram(const std::string& path,
                                       const std::vector<PumpGradStep>& steps) {
  // Checked before encoding, because encode narrows the size to the int32 count without a test.
  if (steps.size() > 0x7FFFFFFF) return ProgramFileStatus::TooManySteps;
  return write(path, encodeGradientProgram(steps));
}

ProgramFileStatus writePumpProgram(const std::string& path,
                                   const std::vector<PumpProgStep>& steps) {
  if (steps.size() > kMaxProgramSteps) return ProgramFileStatus::TooManySteps;
  return write(path, encodePumpProgram(steps));
}

std::optional<Notice> programFileNotice(ProgramFileStatus status, const std::string& path) {
  switch (status) {
    case ProgramFileStatus::Ok:
      return std::nullopt;
    case ProgramFileStatus::CannotOpen:
      return Notice{txt::instcond::programReadFailed.key(), {path}};
    case ProgramFileStatus::Damaged:
      return Notice{txt::instcond::programDamaged.key(), {path}};
    case ProgramFileStatus::TooManySteps:
      return Notice{txt::instcond::programTooLong.key(), {path}};
    case ProgramFileStatus::CannotWrite:
      return Notice{txt::instcond::programWriteFailed.key(), {path}};
  }
  // Reached only for a value outside the enumeration.
  return std::nullopt;
}

}  // namespace kv
