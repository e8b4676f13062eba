/*
 * Mirrors the autosampler in memory and turns panel presses into commands and audit entries. The
 * load functions fill the copies from disk, the instrument's answers then overwrite them, and the
 * panel texts and sample lookups read the copies without asking the instrument. state_ moves with
 * onStatus, not with a press, and decides what startStop and wash may do; sequenceSent_ decides
 * whether the queue goes out before the start command. Valve and axis answers pass through to the
 * open parameter dialog and are not kept here. Accepted answers and presses end in changed(),
 * which notifies the listeners.
 */
#include "instcond/sampler_model.h"

#include <algorithm>

#include "data/time_text.h"
#include "instcond/sampler_files.h"
#include "instcond/sampler_para_editor.h"
#include "instcond/sampler_sequence.h"
#include "instcond/texts.h"
#include "plat/core/format.h"
#include "plat/core/gbk.h"
#include "plat/core/settings.h"
#include "plat/core/strings.h"

namespace kv {

namespace {

using txt::instcond::samplerActions;
constexpr plat::TextId kStart = samplerActions[0], kStop = samplerActions[1],
                       kWash = samplerActions[2];
constexpr int kAlarmText = 13;
constexpr int kNameBytes = 64;  // what the settings key's names are read with

// The audit event code of each control action.
int eventCode(sampler::Control a) {
  // Wash and WashStop both fall to the default and are recorded as 8.
  switch (a) {
    case sampler::Control::Start:
      return 1;
    case sampler::Control::Stop:
      return 2;
    default:
      return 8;
  }
}

}  // namespace

SamplerModel::SamplerModel(SamplerLink& link) : link_(link) {
  for (std::size_t i = 0; i < times_.size(); ++i) times_[i] = unstoredMethodTime(int(i));
}

// ---- the copies ----

void SamplerModel::loadSettings(const std::string& folder) {
  for (AsMethodRecord& m : methods_) m.SetDefaults();
  params_.SetDefaults();
  LoadSamplerPara(params_, folder);
  // The times follow the methods just read: the file is not read a second time for them.
  const bool stored = LoadSamplerMethods(methods_, folder);
  // Without a stored file the times cannot come from the records: their default of 100 tenths
  // would give all ten methods 10.0 minutes, so unstoredMethodTime supplies a time by index.
  for (std::size_t i = 0; i < times_.size(); ++i)
    times_[i] = stored ? methods_[i].analysisMinutes() : unstoredMethodTime(int(i));
}

void SamplerModel::loadQueue(const std::string& folder) {
  const std::optional<SampleFile> file = readSampleFile(samplerFilePath(folder, kSampleQueueFile));
  // A file that cannot be read empties the queue; the previous samples are not kept.
  queue_ = file ? file->samples : std::vector<SampleRecord>();
  changed();
}

void SamplerModel::reloadMethodTimes(const std::string& folder) {
  std::vector<float> times;
  LoadSamplerMethodTimes(times, folder);
  // Always ten: the loader gives one per method.
  for (std::size_t i = 0; i < times_.size(); ++i)
    times_[i] = i < times.size() ? times[i] : unstoredMethodTime(int(i));
}

void SamplerModel::readSampleNames() {
  const auto key = plat::reg::openKey(plat::SettingsKeys::autosampler(), plat::reg::Open::Create);
  if (!key) return;
  for (const auto& [prefix, names] : {std::pair{"SampleName", &names_}, {"B_SampleName", &namesB_}})
    for (int i = 1; i <= kRegistryNames; ++i) {
      const plat::reg::SzResult r = key->getSz(plat::fmt("%s%02d", prefix, i), kNameBytes);
      if (r.status == plat::reg::SzStatus::Ok) (*names)[std::size_t(i - 1)] = r.text;
    }
}

// The one bounds check behind the lookups by place. The pointer leads into queue_, so it must not
// be held across loadQueue, which replaces the vector.
const SampleRecord* SamplerModel::sample(int n) const {
  return n >= 1 && n <= int(queue_.size()) ? &queue_[std::size_t(n - 1)] : nullptr;
}

std::string SamplerModel::queueProject(int n) const {
  const SampleRecord* s = sample(n);
  return s ? plat::getField(s->project) : std::string();
}

std::string SamplerModel::queueGroup(int n) const {
  const SampleRecord* s = sample(n);
  const std::string group = s ? plat::getField(s->group) : std::string();
  return isNoGroup(group) ? std::string() : group;
}

std::string SamplerModel::sampleName(int n) const {
  const SampleRecord* s = sample(n);
  return s ? plat::getField(s->fileName) : std::string();
}

float SamplerModel::methodTime(int index) const {
  return index >= 0 && index < kSamplerMethods ? times_[std::size_t(index)] : 0.0f;
}

// The method byte comes from the file unchecked; methodTime turns an index of 10 or more into 0.
float SamplerModel::sampleRunTime(int n) const {
  const SampleRecord* s = sample(n);
  return s ? methodTime(s->method) : 0.0f;
}

// ---- answers ----

void SamplerModel::setASParams(const CInstPacket& p) {
  params_.syringe = p.GetByte4();
  params_.trayA = p.GetByte5();
  params_.trayB = p.GetByte6();
  // The packet's words run depth, wash volume, loop volume, unlike the record's own order, so
  // copying them as a block would mix up the fields.
  params_.washDepth = p.GetWord8();
  params_.washVolume = p.GetWord10();
  params_.loopVolume = p.GetWord12();
  changed();
}

std::optional<std::string> SamplerModel::setASMethodInfo(const CInstPacket& p, bool second) {
  // Read as signed: a byte of 200 becomes -56 and is dropped by the range check, as 0 and 11 are.
  const int n = static_cast<std::int8_t>(p.GetByte4());
  if (n < 1 || n > kSamplerMethods) return std::nullopt;
  AsMethodRecord& m = methods_[std::size_t(n - 1)];
  std::optional<std::string> line;
  if (!second) {
    m.mode = p.GetByte5();
    m.preElutionVolume = p.GetByte6();
    m.postElutionVolume = p.GetByte7();
    // The switches are derived from the volumes taken above: volume 45 means on, volume 0 means
    // off.
    m.preElution = m.preElutionVolume != 0;
    m.postElution = m.postElutionVolume != 0;
    m.airGap = std::uint8_t(p.GetWord8());
    m.depth = p.GetWord10();
    m.aspirateSpeed = p.GetWord12();
    m.dispenseSpeed = p.GetWord14();
  } else if (p.GetByte5() == 0) {
    m.analysisTime = p.GetWord8();
    m.delayTime = p.GetWord10();
    m.preWashVolumes[0] = p.GetWord12();
    m.postWashVolumes[0] = p.GetWord14();
    // Solvent 1 alone decides the wash switches; the branch for the other solvents leaves them as
    // they are.
    m.preWash = m.preWashVolumes[0] != 0;
    m.postWash = m.postWashVolumes[0] != 0;
    // methodTime reads times_, not the records, so the copy must follow here. A reported 155
    // becomes 15.5 minutes.
    times_[std::size_t(n - 1)] = m.analysisMinutes();
    line = plat::fmt("SetASMethodInfo[%d],AnalysisTime=%.1f", n - 1,
                     double(times_[std::size_t(n - 1)]));
  } else if (p.GetByte5() == 1) {
    // The other solvents' wash volumes, in the order the autosampler reports them.
    m.preWashVolumes[1] = p.GetWord8();
    m.postWashVolumes[1] = p.GetWord10();
    m.preWashVolumes[2] = p.GetWord12();
    m.postWashVolumes[2] = p.GetWord14();
  }
  changed();
  return line;
}

void SamplerModel::onStatus(int state, int vial, int injection, int injections,
                            std::uint16_t seconds, int currentSample) {
  if (current_ != currentSample) {
    current_ = currentSample;
    if (sequence_) sequence_->SetCurID(currentSample);
  }
  // Must run before state_ is overwritten, since it needs the old state. It restores the caption
  // when washing ends without a press of the button.
  if (state_ == kWashing && state != kWashing) washCaption_ = kWash;
  state_ = state;
  vial_ = vial;
  injection_ = injection;
  injections_ = injections;
  seconds_ = seconds;
  changed();
}

void SamplerModel::onValveStates(int injectValve, int syringeValve, int syringeValve2) {
  if (!para_) return;
  para_->SetValveStates(injectValve, syringeValve, syringeValve2);
  changed();
}

void SamplerModel::onAxisCheck(int axis, int result) {
  if (!para_) return;
  para_->SetAxisCheckResult(axis, result);
  changed();
}

void SamplerModel::sendQueue() {
  for (const inst::Command& c : sampler::queue(link_.address(), queue_)) link_.send(c);
}

// ---- the panel ----

std::string SamplerModel::stateText() const {
  const int index = state_ >= 0 && state_ <= kWashing ? state_ : kAlarmText;
  return plat::text(txt::instcond::samplerStates[std::size_t(index)]);
}

std::string SamplerModel::injectionText() const {
  return plat::fmt("%d/%d", injection_, injections_);
}

std::string SamplerModel::runTimeText() const { return FormatSecondsHms(seconds_); }

void SamplerModel::control(sampler::Control action) {
  link_.send(sampler::control(link_.address(), action));
  // The enum value is the index into samplerActions, so the order of sampler::Control and of that
  // table must stay in step.
  const std::string what = plat::text(samplerActions[std::size_t(action)]);
  link_.audit(eventCode(action),
              plat::utf8ToGbk(plat::fmt(txt::instcond::samplerControlLog, what)));
}

SamplerModel::Start SamplerModel::startStop() {
  // Washing and the states above it leave the button without effect; states 1 to 11 go on to the
  // stop below.
  if (state_ >= kWashing) return Start::Ignored;
  if (state_ != 0) {
    control(sampler::Control::Stop);
    startCaption_ = kStart;
    changed();
    return Start::Stopped;
  }
  if (!sequenceSent_) {
    // This test applies only while the queue is still to be sent. Once sequenceSent_ is set, a
    // start goes out without looking at queue_.
    if (queue_.empty()) return Start::EmptyQueue;
    sendQueue();
    sequenceSent_ = true;
  }
  control(sampler::Control::Start);
  startCaption_ = kStop;
  changed();
  return Start::Started;
}

bool SamplerModel::wash() {
  if (state_ == kWashing) {
    control(sampler::Control::WashStop);
    washCaption_ = kWash;
  } else if (state_ == 0) {
    control(sampler::Control::Wash);
    washCaption_ = kStop;
  } else {
    // States 1 to 11 and those above 12 send nothing and leave the caption alone.
    return false;
  }
  changed();
  return true;
}

void SamplerModel::onReturned() {
  for (const inst::Command& c : sampler::query(link_.address())) link_.send(c);
  // With the flag cleared, the next startStop also tests for an empty queue again.
  sequenceSent_ = false;
}

void SamplerModel::sequenceConfirmed(const std::string& folder) {
  loadQueue(folder);
  sequenceSent_ = true;
}

// The returned id is the handle removeListener takes, so a window has to keep it for as long as
// its callback is registered.
int SamplerModel::addListener(std::function<void()> f) { return listeners_.add(std::move(f)); }

void SamplerModel::removeListener(int id) { listeners_.remove(id); }

void SamplerModel::changed() { listeners_.notify(); }

}  // namespace kv
