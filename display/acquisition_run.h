#pragma once
// The run of an acquisition window without the window: the corrections of each acquired value
// (blank chromatogram, detector time program), the safety copy of the samples on its cadence,
// freezing the samples when the stop is asked for, and the naming rules at the stop.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "data/records.h"

namespace kv {

class ChromDisplay;

// The safety copy of a running acquisition: the samples as 32-bit floats, back to back, no
// header. Every save writes the samples not yet in the file before it returns, so a process
// killed at any moment leaves every sample up to the last save in the file.
class SafetyCopy {
 public:
  enum class Mode {
    Create,  // (re)creates the file: a new run's first save
    Append,  // appends, reopening the file when it was closed
    Close,   // appends the rest, then closes the file
  };

  SafetyCopy() = default;
  ~SafetyCopy();
  SafetyCopy(const SafetyCopy&) = delete;
  SafetyCopy& operator=(const SafetyCopy&) = delete;

  void setPath(std::string path);
  const std::string& path() const { return path_; }
  bool isOpen() const { return fd_ >= 0; }
  // Samples already in the file.
  int written() const { return written_; }
  // A new run: nothing of it written yet (an open file is closed).
  void reset();
  // Writes samples [written(), size) to the file; false when the file could not be opened or
  // written (the run goes on without it).
  bool save(const std::vector<float>& samples, Mode mode);
  // Moves the copy to the first free "<stem>-n.tmp" beside it, so the next run does not replace
  // it; the new path, or empty when it could not be moved.
  std::string keep();

 private:
  void close();
  std::string path_;
  int fd_ = -1;
  int written_ = 0;
};

// The blank and program corrections, the sample counter and the safety copy of one window.
class AcquisitionRun {
 public:
  static constexpr int kSafetyInterval = 300;

  // Program map: the sample index at which a detector program step ends, to the blank value
  // subtracted while that step runs. Built from the steps' durations (seconds).
  void buildProgramMap(const std::vector<WaveProgStep>& steps, int periodMs);
  const std::map<int, float>& programMap() const { return programMap_; }

  float correctByBlank(float value, bool scanData) const;
  float correctByProgram(float value) const;

  // A new run in the display: its samples cleared, running, the counter and the copy reset.
  void begin(ChromDisplay& d);
  // One acquired value: corrected, appended to the display, counted, and the safety copy
  // written on every 300th sample of a running display. False when the value was dropped
  // (program mode without compensation while running).
  bool addSample(ChromDisplay& d, float value, int smooth);
  // The stop: the samples of the run as they are now, with the display no longer running and
  // the safety copy completed and closed. Values that arrive later are not part of the run.
  std::vector<float> freeze(ChromDisplay& d);

  // The blank chromatogram of a ".src" file; an empty path empties it. False (and the blank
  // kept) when the file cannot be read as a chromatogram.
  bool loadBlankFile(const std::string& path);

  int counter() const { return counter_; }
  bool programMode = false;
  bool programCompensation = false;
  bool rawScan = false;
  std::vector<float> blank;
  std::string blankPath;
  SafetyCopy safety;

 private:
  std::map<int, float> programMap_;
  int counter_ = 0;
};

// The longest file name (extension included) a stopped run may take.
inline constexpr std::size_t kMaxRunFileName = 28;

// A chosen run file path whose name part is longer than 28 characters keeps its first 28
// characters and gets ".src" appended (its own extension counts among the 28); `cut` says so.
struct RunFileName {
  std::string path;
  bool cut = false;
};
RunFileName cutRunFileName(const std::string& path);

// The file-name prefix of a window's runs: the detector letter of the title's stem (the title
// without one trailing digit) followed by '1' + channel; "B1" for other titles and trend
// windows. `channelWord` is the text that stands for the generic detector ("通道", UTF-8).
std::string runFilePrefix(std::string_view title, int channel, bool dataCurve,
                          std::string_view channelWord);

// The folder of the safety copies and previews of a station: "temp" beside the program, and
// its "station2" folder for the second station, so two stations never share a file.
std::string runTempFolder(int station);

}  // namespace kv
