#pragma once
// The main frame's copies of what the autosampler works from while runs go on: the sample
// queue (project, group, sample name and method of every queue position), the ten autosampler
// methods with their analysis times, and the autosampler parameters. The files are read by the
// caller and handed in as bytes; the autosampler's answers update the records in place.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "instrument/inst_packet.h"

namespace inst {

class SamplerCopies {
 public:
  static constexpr int kMethods = 10;
  static constexpr std::size_t kSampleBytes = 200, kMethodBytes = 80, kParaBytes = 20;
  using MethodRecord = std::array<std::uint8_t, kMethodBytes>;
  using ParaRecord = std::array<std::uint8_t, kParaBytes>;

  SamplerCopies();

  // "sampler.pty": 200-byte entries back to back. Entries with a tray position of 180 or more
  // are not samples and take no position; a cut last entry is ignored. Positions count from 1.
  void loadQueue(std::string_view bytes);
  void clearQueue();
  // "asmethod.pty" (none when the file is missing): the ten methods and their analysis times.
  // A file of fewer methods leaves the others at their defaults (times 10, 20 … 100 minutes).
  void loadMethods(std::optional<std::string_view> bytes);
  // The analysis times alone from "asmethod.pty" (the autosampler was started or stopped);
  // methods the file does not hold, or all without the file, last 10, 20 … 100 minutes.
  void reloadMethodTimes(std::optional<std::string_view> bytes);
  // "aspara.pty"; a missing or short file leaves the parameters as they are.
  void loadParams(std::optional<std::string_view> bytes);

  // GBK texts of the queue position; empty when the position is unknown.
  std::string queueProject(int position) const;
  std::string queueGroup(int position) const;
  std::string sampleName(int position) const;
  // The analysis time in minutes of the sample's method; 0 when the sample or its method is
  // unknown.
  float sampleRunTime(int position) const;
  // The analysis time of method index 0..9; 0 outside.
  float methodTime(int index) const;

  // The autosampler's answer to "set parameters" (0x20).
  void setASParams(const CInstPacket& p);
  // An answer about method n (payload byte 4, 1..10; others are ignored): flag false for the
  // answer to 0x21, true for 0x22. Returns the audit line when an analysis time was taken.
  std::optional<std::string> setASMethodInfo(const CInstPacket& p, bool second);

  const std::array<MethodRecord, kMethods>& methods() const { return methods_; }
  void setMethods(const std::array<MethodRecord, kMethods>& m);
  const ParaRecord& params() const { return para_; }
  void setParams(const ParaRecord& p) { para_ = p; }

 private:
  struct Sample {
    std::string project, group, name;
    int method = 0;
  };
  void takeTimes();
  // The queue entry at the position; null when the position is unknown.
  const Sample* sample(int position) const;

  std::map<int, Sample> queue_;
  std::array<MethodRecord, kMethods> methods_{};
  ParaRecord para_{};
  std::array<float, kMethods> times_{};
};

}  // namespace inst
