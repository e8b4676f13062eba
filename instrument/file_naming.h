#pragma once
// Names the chromatogram file of each run: six styles per channel, a sequence counter per
// channel and style, and never an existing file's name. Texts are GBK bytes.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace inst {

// Local time at the call.
struct NamingTime {
  int month = 1, day = 1, hour = 0, minute = 0;
};

// What the namer needs of the world: the folder, the clock, the save dialog, the sample queue
// and the audit trail. The default reads the real folder.
class NamingHost {
 public:
  virtual ~NamingHost() = default;
  virtual bool fileExists(const std::string& path);
  // File names (not folders) of `folder`.
  virtual std::vector<std::string> filesIn(const std::string& folder);
  virtual NamingTime localTime() = 0;
  virtual std::string stationDataPath(int channel) = 0;
  // The save dialog of the hand-entered styles; nullopt when cancelled or not allowed.
  virtual std::optional<std::string> chooseFile(const std::string& folder) = 0;
  virtual std::string sampleFolder(int sampleNumber) = 0;
  virtual std::string sampleName(int sampleNumber) = 0;
  virtual void log(const std::string& text) = 0;
};

class FileNamer {
 public:
  static constexpr int kChannels = 3, kStyles = 6;

  struct Channel {
    int style = 0;
    std::string userText;  // GBK, styles 2 and 3
  };
  std::array<Channel, kChannels> channels;

  FileNamer() { resetCounters(); }

  // The full path of the channel's next chromatogram, or empty (bad channel or style, a
  // cancelled dialog). `letter` is the injection-type letter, `prefix` the name prefix.
  std::string nextName(NamingHost& host, const std::string& prefix, int channel, std::string folder,
                       bool allowDialog, char letter, int sampleNumber);

  // The next free number among "<stem><number>.src" in `folder`: the largest + 1, 1 when none.
  static int nextFileNumber(const std::vector<std::string>& files, const std::string& stem);

  int counter(int channel, int style) const { return seq_[index(channel, style)]; }
  void setCounter(int channel, int style, int n) { seq_[index(channel, style)] = n; }
  // A cancelled run gives its number back; never below 1. False for a channel outside 0..2.
  bool stepBack(int channel);
  void resetCounters() { seq_.fill(1); }

 private:
  static std::size_t index(int channel, int style) {
    return std::size_t(channel * kStyles + style);
  }
  std::string autoName(NamingHost& host, const std::string& folder, const std::string& head,
                       const NamingTime& t);

  std::array<int, kChannels * kStyles> seq_{};
  std::string lastAutoName_;
};

}  // namespace inst
