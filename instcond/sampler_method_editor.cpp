/*
 * Keeps a working copy of the ten methods and edits one at a time through a form. formOf turns a
 * record into the form's texts, read checks a form and builds a record from it, and commit stores
 * that record at current_ and notes in changed_ that the file is out of date. Both choose and
 * confirm commit the shown form first, so a refused value blocks switching as well as sending.
 */
#include "instcond/sampler_method_editor.h"

#include "instcond/sampler_files.h"
#include "instcond/texts.h"
#include "plat/core/gbk.h"
#include "plat/core/strings.h"

namespace kv {

namespace {

using C = MethodControl;
// The largest value the 16-bit record fields hold; with a higher limit the casts in read would
// wrap, 65536 becoming 0.
constexpr long long kWord = 65535;
// A multiple of ten, so the limit shown, 6553, is the one enforced. With 65535 the message would
// say 6553 while 6553.5 was accepted.
constexpr long long kWordTenths = 65530;  // whole units in the range message

constexpr FieldRule kAirGap{int(C::AirGap), 0, 10, false, "uL"};
constexpr FieldRule kDepth{int(C::Depth), 0, 440, true, "mm"};
constexpr FieldRule kPreElution{int(C::PreElutionVolume), 0, 100, false, "uL"};
constexpr FieldRule kPostElution{int(C::PostElutionVolume), 0, 100, false, "uL"};
constexpr FieldRule kAnalysis{int(C::AnalysisTime), 0, kWordTenths, true, "min"};
constexpr FieldRule kDelay{int(C::DelayTime), 0, kWordTenths, true, "min"};
constexpr FieldRule kAspirate{int(C::AspirateSpeed), 0, kWord, false, "uL/min"};
constexpr FieldRule kDispense{int(C::DispenseSpeed), 0, kWord, false, "uL/min"};

// Relies on the three controls of a wash group having consecutive ids, starting at `first`.
FieldRule washRule(C first, std::size_t i) { return {int(first) + int(i), 0, kWord, false, "uL"}; }

}  // namespace

SamplerMethodEditor::SamplerMethodEditor(const SamplerMethods& methods) : methods_(methods) {}

std::vector<std::string> SamplerMethodEditor::methodChoices() {
  std::vector<std::string> out;
  for (int i = 1; i <= kSamplerMethods; ++i)
    out.push_back(plat::fmt(txt::instcond::samplerMethodN, i));
  return out;
}

MethodForm SamplerMethodEditor::formOf(const AsMethodRecord& m) {
  MethodForm f;
  f.name = plat::getField(m.name);
  // A mode other than 1 shows as 0 and a nonzero switch as 1. Since read writes only 0 or 1, other
  // stored values do not survive a round trip through the form.
  f.mode = m.mode == 1 ? 1 : 0;
  f.preElution = m.preElution != 0 ? 1 : 0;
  f.postElution = m.postElution != 0 ? 1 : 0;
  f.preWash = m.preWash != 0 ? 1 : 0;
  f.postWash = m.postWash != 0 ? 1 : 0;
  f.analysisTime = fieldText(m.analysisTime, true);
  f.delayTime = fieldText(m.delayTime, true);
  f.preElutionVolume = fieldText(m.preElutionVolume, false);
  f.postElutionVolume = fieldText(m.postElutionVolume, false);
  f.airGap = fieldText(m.airGap, false);
  f.aspirateSpeed = fieldText(m.aspirateSpeed, false);
  f.dispenseSpeed = fieldText(m.dispenseSpeed, false);
  f.depth = fieldText(m.depth, true);
  for (std::size_t i = 0; i < 3; ++i) {
    f.preWashVolumes[i] = fieldText(m.preWashVolumes[i], false);
    f.postWashVolumes[i] = fieldText(m.postWashVolumes[i], false);
  }
  return f;
}

// Stops at the first field that fails, so the order of the checks decides which control the
// refusal names. The stored methods are not touched; commit replaces one only after the whole form
// has passed.
std::optional<AsMethodRecord> SamplerMethodEditor::read(const MethodForm& f,
                                                        InputRefusal* refusal) {
  // The ranges the autosampler documents come first, in the order the dialog always checked.
  const auto airGap = readField(f.airGap, kAirGap, refusal);
  if (!airGap) return std::nullopt;
  const auto depth = readField(f.depth, kDepth, refusal);
  if (!depth) return std::nullopt;
  const auto pre = readField(f.preElutionVolume, kPreElution, refusal);
  if (!pre) return std::nullopt;
  const auto post = readField(f.postElutionVolume, kPostElution, refusal);
  if (!post) return std::nullopt;
  const auto analysis = readField(f.analysisTime, kAnalysis, refusal);
  if (!analysis) return std::nullopt;
  const auto delay = readField(f.delayTime, kDelay, refusal);
  if (!delay) return std::nullopt;
  const auto aspirate = readField(f.aspirateSpeed, kAspirate, refusal);
  if (!aspirate) return std::nullopt;
  const auto dispense = readField(f.dispenseSpeed, kDispense, refusal);
  if (!dispense) return std::nullopt;

  AsMethodRecord m;
  for (std::size_t i = 0; i < 3; ++i) {
    const auto preWash = readField(f.preWashVolumes[i], washRule(C::PreWashVolume1, i), refusal);
    if (!preWash) return std::nullopt;
    const auto postWash = readField(f.postWashVolumes[i], washRule(C::PostWashVolume1, i), refusal);
    if (!postWash) return std::nullopt;
    m.preWashVolumes[i] = std::uint16_t(*preWash);
    m.postWashVolumes[i] = std::uint16_t(*postWash);
  }
  // A name that is too long is shortened to its field, not refused.
  plat::setField(m.name, plat::cutGbk(f.name, kNameBytes));
  m.mode = std::uint8_t(f.mode == 1 ? 1 : 0);
  m.preElution = f.preElution != 0 ? 1 : 0;
  m.postElution = f.postElution != 0 ? 1 : 0;
  m.preWash = f.preWash != 0 ? 1 : 0;
  m.postWash = f.postWash != 0 ? 1 : 0;
  // The narrowing casts from here on lose nothing, because the rules have already bounded the
  // values: at most 100 for the byte fields and 65535 for the words.
  m.airGap = std::uint8_t(*airGap);
  m.depth = std::uint16_t(*depth);
  m.preElutionVolume = std::uint8_t(*pre);
  m.postElutionVolume = std::uint8_t(*post);
  m.analysisTime = std::uint16_t(*analysis);
  m.delayTime = std::uint16_t(*delay);
  m.aspirateSpeed = std::uint16_t(*aspirate);
  m.dispenseSpeed = std::uint16_t(*dispense);
  return m;
}

SamplerMethodEditor::Commit SamplerMethodEditor::commit(const MethodForm& shown,
                                                        InputRefusal* refusal) {
  const std::optional<AsMethodRecord> m = read(shown, refusal);
  if (!m) return Commit::Refused;
  AsMethodRecord& stored = methods_[std::size_t(current_)];
  // An unchanged form leaves changed_ as it is, so merely looking through the methods does not
  // cause a file write.
  if (m->IsSameAs(stored)) return Commit::Unchanged;
  // The two bytes nothing reads stay as they were.
  AsMethodRecord replaced = *m;
  std::copy(std::begin(stored.unused62), std::end(stored.unused62), replaced.unused62);
  stored = replaced;
  // Stays set even if a later commit restores the old values; confirm then still writes the file.
  changed_ = true;
  return Commit::Changed;
}

bool SamplerMethodEditor::choose(int index, const MethodForm& shown, InputRefusal* refusal) {
  // Checked before the commit, so a bad index returns false with nothing stored and `refusal` not
  // filled in.
  if (index < 0 || index >= kSamplerMethods) return false;
  if (commit(shown, refusal) == Commit::Refused) return false;
  // Moved only after the commit, which files the shown form under the method being left.
  current_ = index;
  return true;
}

bool SamplerMethodEditor::confirm(const MethodForm& shown, const std::string& folder,
                                  SamplerLink& link, InputRefusal* refusal) {
  if (commit(shown, refusal) == Commit::Refused) return false;
  // The file is written before anything is sent, so a failed write leaves the autosampler with its
  // old methods too. changed_ remains set, and the next confirm tries the write again.
  if (changed_ && !SaveSamplerMethods(methods_, folder)) {
    if (refusal)
      *refusal = {int(C::Method), writeFailedMessage(samplerFilePath(folder, kSamplerMethodFile))};
    return false;
  }
  // All ten methods go out, twenty commands, even when nothing was edited.
  for (const inst::Command& c : sampler::methods(link.address(), methods_)) link.send(c);
  return true;
}

}  // namespace kv
