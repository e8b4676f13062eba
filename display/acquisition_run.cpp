/*
 * Carries one acquisition from its first value to its stored file name. begin() resets the counter
 * and the safety copy; addSample() then corrects each value, passes it to the display and
 * periodically saves the display's samples; freeze() takes the samples and completes the copy. The
 * sample counter ties this together: it indexes the blank, selects the program step and sets the
 * save cadence, so it must advance once per value kept.
 */
#include "display/acquisition_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>

#include "data/engine/numeric.h"
#include "data/record_io.h"
#include "data/src_file.h"
#include "display/chrom_display.h"
#include "plat/core/files.h"
#include "plat/core/folders.h"
#include "plat/core/format.h"

namespace kv {

// ---- safety copy ----------------------------------------------------------------------

SafetyCopy::~SafetyCopy() { close(); }

void SafetyCopy::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void SafetyCopy::setPath(std::string path) {
  close();
  path_ = std::move(path);
}

void SafetyCopy::reset() {
  close();
  written_ = 0;
}

bool SafetyCopy::save(const std::vector<float>& samples, Mode mode) {
  if (path_.empty()) return false;
  if (mode == Mode::Create) {
    // A copy left open by an earlier run is closed before the file is made anew.
    close();
    written_ = 0;
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  } else if (fd_ < 0) {
    // Without O_CREAT this only continues an existing file, so a run's first save has to use
    // Create.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  }
  if (fd_ < 0) return false;
  bool ok = true;
  // written_ counts samples, not bytes, and moves on only after the whole write succeeded; each
  // save therefore starts at the first sample not yet recorded.
  const std::size_t from = static_cast<std::size_t>(written_);
  if (samples.size() > from) {
    std::string bytes;
    StringSink sink(bytes);
    ok = WriteSampleBlock(samples, sink, from) && ::lseek(fd_, 0, SEEK_END) >= 0 &&
         plat::fs::writeAll(fd_, bytes.data(), bytes.size());
    if (ok) written_ = static_cast<int>(samples.size());
  }
  if (mode == Mode::Close) close();
  return ok;
}

std::string SafetyCopy::keep() {
  close();
  if (path_.empty() || !plat::fs::exists(path_)) return {};
  const std::size_t dot = path_.rfind('.');
  const std::string stem = dot == std::string::npos ? path_ : path_.substr(0, dot);
  const std::string ext = dot == std::string::npos ? std::string() : path_.substr(dot);
  for (int n = 1; n < 10000; ++n) {
    const std::string target = plat::fmt("%s-%d%s", stem, n, ext);
    if (plat::fs::moveNoReplace(path_, target)) return target;
    // A move that failed although the target does not exist was not stopped by a taken name, so
    // trying higher numbers would not help.
    if (!plat::fs::exists(target)) break;
  }
  return {};
}

// ---- corrections and the run ------------------------------------------------------------

void AcquisitionRun::buildProgramMap(const std::vector<WaveProgStep>& steps, int periodMs) {
  programMap_.clear();
  if (periodMs <= 0) return;
  int elapsed = 0;  // whole seconds
  for (const WaveProgStep& s : steps) {
    elapsed = engine::toIntSat(static_cast<double>(elapsed) + engine::toIntSat(s.StepTime));
    // Keys are running totals, not single durations: steps of 60 s and 30 s at 50 ms per sample
    // give keys 1200 and 1800. Steps ending on the same sample share a key, and the later one's
    // blank value stays.
    const int key = engine::toIntSat(static_cast<double>(elapsed) * 1000.0 / periodMs);
    programMap_[key] = s.StepBlank;
  }
}

float AcquisitionRun::correctByBlank(float value, bool scanData) const {
  // Samples beyond the end of the blank pass unchanged, as they all do when no blank is loaded.
  if (counter_ < 0 || static_cast<std::size_t>(counter_) >= blank.size()) return value;
  const float b = blank[static_cast<std::size_t>(counter_)];
  if (!scanData) return value - b;
  return rawScan ? value : b - value;
}

float AcquisitionRun::correctByProgram(float value) const {
  if (programMap_.empty()) return value;
  // upper_bound finds the first step ending after this sample. With keys 1200 and 1800, sample
  // 1199 takes the first step's value and 1200 the second's; from 1800 on the last step's value
  // keeps being used.
  const auto next = programMap_.upper_bound(counter_);
  return value - (next != programMap_.end() ? next->second : programMap_.rbegin()->second);
}

// The safety file itself is not touched here: an earlier run's copy at the same path lasts until
// the new run's sample 300 recreates it, so keep() has to come before that.
void AcquisitionRun::begin(ChromDisplay& d) {
  d.ClearData(1);
  d.BeginRun();
  counter_ = 0;
  safety.reset();
}

// A dropped value returns before the counter moves, so it uses up neither a blank sample nor
// program time.
bool AcquisitionRun::addSample(ChromDisplay& d, float value, int smooth) {
  if (programMode && d.IsRunning()) {
    if (!programCompensation) return false;
    value = correctByProgram(value);
  }
  value = correctByBlank(value, d.IsScanData() != 0);
  d.AddSample(value, smooth);
  ++counter_;
  // The display may have ended the run inside AddSample (its stop time).
  if (d.IsRunning() && counter_ % kSafetyInterval == 0)
    safety.save(d.m_vSamples,
                counter_ == kSafetyInterval ? SafetyCopy::Mode::Create : SafetyCopy::Mode::Append);
  return true;
}

// The samples are copied before EndRun, so the result does not depend on what ending the run does
// to the display. If the copy has samples but its file is closed, the Close save reopens it to
// append the rest.
std::vector<float> AcquisitionRun::freeze(ChromDisplay& d) {
  std::vector<float> samples = d.m_vSamples;
  d.EndRun(0);
  // Only a copy that was started is completed: a run shorter than 300 samples has none.
  if (safety.written() > 0 || safety.isOpen()) safety.save(samples, SafetyCopy::Mode::Close);
  return samples;
}

bool AcquisitionRun::loadBlankFile(const std::string& path) {
  if (path.empty()) {
    blank.clear();
    return false;
  }
  SrcFile file;
  if (readSrcFile(path, file, SrcReadDepth::Record) == SrcStatus::NotChromatogram ||
      !file.header.isValid())
    return false;
  // Tells a missing file from a chromatogram without samples: the first keeps the current blank,
  // the second replaces it with an empty one.
  if (file.samples.empty() && !plat::fs::exists(path)) return false;
  blank = std::move(file.samples);
  return true;
}

// ---- names ------------------------------------------------------------------------------

namespace {

// Byte length of the first n UTF-8 characters of s (all of s when it is shorter).
std::size_t utf8Prefix(std::string_view s, std::size_t n) {
  // Steps over a lead byte and then its continuation bytes (10xxxxxx), so a cut never splits a
  // character; a three-byte character counts as one.
  std::size_t i = 0;
  for (std::size_t k = 0; k < n && i < s.size(); ++k) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  }
  return i;
}

std::size_t utf8Length(std::string_view s) {
  std::size_t n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

}  // namespace

// The folder part is neither counted nor cut. A 30-character name keeps 28 characters and, with
// ".src" added, ends up 32 long.
RunFileName cutRunFileName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
  const std::string_view name = std::string_view(path).substr(nameAt);
  if (utf8Length(name) <= kMaxRunFileName) return {path, false};
  return {path.substr(0, nameAt) + std::string(name.substr(0, utf8Prefix(name, kMaxRunFileName))) +
              ".src",
          true};
}

std::string runFilePrefix(std::string_view title, int channel, bool dataCurve,
                          std::string_view channelWord) {
  if (dataCurve) return "B1";
  std::string_view stem = title;
  // Only one digit goes: "UVD1" on channel 0 gives "U1", while "UVD12" leaves "UVD1", matches no
  // row and gives "B1".
  if (!stem.empty() && stem.back() >= '0' && stem.back() <= '9') stem.remove_suffix(1);
  struct Row {
    std::string_view stem;
    char letter;
  };
  const Row rows[] = {{"FID", 'F'}, {"TCD", 'T'},       {"ECD", 'E'}, {"FPD", 'P'},
                      {"NPD", 'N'}, {channelWord, 'D'}, {"UVD", 'U'}, {"UVS", 'S'}};
  for (const Row& r : rows)
    if (!r.stem.empty() && stem == r.stem) return {r.letter, static_cast<char>('1' + channel)};
  return "B1";
}

std::string runTempFolder(int station) {
  const std::string temp = plat::appFolder() + "temp";
  return station == 2 ? temp + "/station2" : temp;
}

}  // namespace kv
