#pragma once
// The autosampler as the program knows it, once per process:
// - the copies the main frame keeps while runs go on: the queue of the sequence confirmed last
//   (each sample's project, group, file name and method by its place in the queue), the ten
//   methods with their analysis times (always ten), the parameters, and the sample names of
//   the autosampler's settings key; the autosampler's answers keep them current;
// - its reported state, and what the status panel's autosampler buttons do with it;
// - the queue sent once per request of the instrument, however many windows are open;
// - the answers handed on to the sequence or parameter dialog that is open.
// Windows show it and call it; it sends through the link's paced queue.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "instcond/sampler_commands.h"
#include "instcond/sampler_records.h"
#include "instcond/texts.h"
#include "instrument/inst_packet.h"
#include "plat/core/listeners.h"

namespace kv {

class SampleSequence;
class SamplerParaEditor;

class SamplerModel {
 public:
  static constexpr int kWashing = 12;  // the state of a washing autosampler
  static constexpr int kRegistryNames = 16;

  explicit SamplerModel(SamplerLink& link);

  // ---- the copies ----
  // At start: the methods and parameters from "asmethod.pty" and "aspara.pty" over their
  // defaults (methods without a file get their default names), and the analysis times.
  void loadSettings(const std::string& folder);
  // The queue from "sampler.pty": empty without the file.
  void loadQueue(const std::string& folder);
  // The analysis times from "asmethod.pty" (10, 20 … 100 minutes for methods it lacks).
  void reloadMethodTimes(const std::string& folder);
  // "SampleName01".."16" and "B_SampleName01".."16" of "Software\varnek\AS5520"; a value that
  // cannot be read leaves its name as it was.
  void readSampleNames();

  // By the place of a sample in the queue (1, 2, …); empty or 0 when the queue has no such
  // sample. Texts are GBK; a group of one blank is no group.
  const std::vector<SampleRecord>& queue() const { return queue_; }
  std::string queueProject(int sample) const;
  std::string queueGroup(int sample) const;
  std::string sampleName(int sample) const;  // its chromatogram file name
  // The analysis time in minutes of the sample's method; 0 when unknown.
  float sampleRunTime(int sample) const;
  // The analysis time of method index 0..9; 0 outside.
  float methodTime(int index) const;

  const SamplerMethods& methods() const { return methods_; }
  void setMethods(const SamplerMethods& m) { methods_ = m; }
  const AsParaRecord& params() const { return params_; }
  void setParams(const AsParaRecord& p) { params_ = p; }
  const std::array<std::string, kRegistryNames>& registryNames(bool trayB) const {
    return trayB ? namesB_ : names_;
  }

  // ---- the autosampler's answers ----
  // The echo of 0x20.
  void setASParams(const CInstPacket& p);
  // The echoes of 0x21 (second false) and 0x22 (true) for method 1..10 (payload byte 4; others
  // are ignored). The audit line when an analysis time was taken.
  std::optional<std::string> setASMethodInfo(const CInstPacket& p, bool second);
  // Status 0x80: state, vial (1..180 as the autosampler counts), injection of injections, run
  // seconds, current sample.
  void onStatus(int state, int vial, int injection, int injections, std::uint16_t seconds,
                int currentSample);
  // 0x84 and the echo of 0x23, for an open parameter dialog.
  void onValveStates(int injectValve, int syringeValve, int syringeValve2);
  void onAxisCheck(int axis, int result);
  // The instrument asks for the queue (0x27): every sample, then the end of the queue.
  void sendQueue();

  // ---- the status panel's autosampler group ----
  int state() const { return state_; }
  int currentSample() const { return current_; }
  // Text 1113: strings 62931 + state (13 for anything above 12), UTF-8.
  std::string stateText() const;
  std::string vialText() const { return vialLabel(vial_); }
  std::string injectionText() const;  // "%d/%d"
  std::string runTimeText() const;    // "hh:mm:ss"
  // "启动" (2119): idle, the queue goes out first unless it went out already, then the start;
  // running, the stop; washing, nothing. Without a queue nothing is sent (message 62946).
  enum class Start { Started, Stopped, EmptyQueue, Ignored };
  Start startStop();
  // "清洗" (1574): idle, washing starts; washing, it stops; otherwise nothing.
  bool wash();
  // The captions of the two buttons (string ids), as the last presses and states left them.
  plat::TextId startCaption() const { return startCaption_; }
  plat::TextId washCaption() const { return washCaption_; }
  // The autosampler is back (its controls enabled): it is asked for its number, parameters and
  // methods, and the next start sends the queue again.
  void onReturned();
  // The sequence dialog was confirmed (it sent the sequence itself): the queue is read again.
  void sequenceConfirmed(const std::string& folder);
  bool sequenceSent() const { return sequenceSent_; }

  // ---- open dialogs (one of each at a time; null when closed) ----
  void setOpenSequence(SampleSequence* s) { sequence_ = s; }
  void setOpenParams(SamplerParaEditor* p) { para_ = p; }

  // Windows listen for changes (every answer, every button).
  int addListener(std::function<void()> f);
  void removeListener(int id);

 private:
  const SampleRecord* sample(int n) const;
  void control(sampler::Control action);
  void changed();

  SamplerLink& link_;
  std::vector<SampleRecord> queue_;
  SamplerMethods methods_{};
  std::array<float, kSamplerMethods> times_{};
  AsParaRecord params_;
  std::array<std::string, kRegistryNames> names_, namesB_;

  int state_ = 0, vial_ = 0, injection_ = 0, injections_ = 0, current_ = 0;
  std::uint16_t seconds_ = 0;
  bool sequenceSent_ = false;
  plat::TextId startCaption_ = txt::instcond::samplerActions[0];
  plat::TextId washCaption_ = txt::instcond::samplerActions[2];

  SampleSequence* sequence_ = nullptr;
  SamplerParaEditor* para_ = nullptr;
  plat::Listeners listeners_;
};

}  // namespace kv
