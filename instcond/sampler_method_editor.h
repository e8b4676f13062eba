#pragma once
// What the autosampler method dialog edits: copies of the ten injection methods, one shown at a
// time. A method leaves the controls only when every value fits (refused values keep the dialog
// and the method as they were and name the range); "asmethod.pty" is written only when the
// dialog is confirmed and a method changed, and the ten methods are sent on every confirmation.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "instcond/sampler_commands.h"
#include "instcond/sampler_input.h"
#include "instcond/sampler_records.h"

namespace kv {

// The controls of the method dialog, by their template numbers.
enum class MethodControl : int {
  Method = 2153,
  Name = 1579,
  Normal = 1371,
  Lossless = 1372,
  AnalysisTime = 1009,
  DelayTime = 1562,
  PreElution = 1560,
  PreElutionVolume = 1564,
  PostElution = 1563,
  PostElutionVolume = 1565,
  AirGap = 1004,
  AspirateSpeed = 1578,
  DispenseSpeed = 1577,
  Depth = 1010,
  PreWash = 1561,
  PostWash = 1566,
  PreWashVolume1 = 1567,  // solvent 1, solvent 2 (disabled), auxiliary (disabled)
  PostWashVolume1 = 1570,
};

// One method as the dialog's controls hold it.
struct MethodForm {
  std::string name;  // GBK
  int mode = 0;      // 0 normal (1371), 1 lossless (1372)
  // Check boxes: 0 off, 1 on.
  int preElution = 0, postElution = 0, preWash = 0, postWash = 0;
  std::string analysisTime, delayTime;  // minutes, "%.1f"
  std::string preElutionVolume, postElutionVolume, airGap;
  std::string aspirateSpeed, dispenseSpeed;
  std::string depth;  // mm, "%.1f"
  std::array<std::string, 3> preWashVolumes, postWashVolumes;

  bool operator==(const MethodForm&) const = default;
};

class SamplerMethodEditor {
 public:
  static constexpr std::size_t kNameBytes = 31;

  // Starts from the main frame's methods; method 1 is shown.
  explicit SamplerMethodEditor(const SamplerMethods& methods);

  // The entries of the method list: "进样方法%d" with 1..10 (UTF-8).
  static std::vector<std::string> methodChoices();
  // The post-elution controls are enabled in lossless mode only.
  static bool postElutionEnabled(int mode) { return mode == 1; }
  static MethodForm formOf(const AsMethodRecord& m);
  // The record the controls hold (fields the controls do not show keep their defaults), or
  // nullopt with the first value that does not fit: air gap, depth, elution volumes first.
  static std::optional<AsMethodRecord> read(const MethodForm& form, InputRefusal* refusal);

  int current() const { return current_; }
  const SamplerMethods& methods() const { return methods_; }
  MethodForm currentForm() const { return formOf(methods_[std::size_t(current_)]); }
  // A method differs from what the dialog started with.
  bool changed() const { return changed_; }

  enum class Commit { Refused = -1, Unchanged = 0, Changed = 1 };
  // Takes the shown controls into the current method.
  Commit commit(const MethodForm& shown, InputRefusal* refusal);
  // Another method of the list becomes current; false (the list goes back) when the shown one
  // is refused.
  bool choose(int index, const MethodForm& shown, InputRefusal* refusal);
  // "确认": commits the shown method; writes "asmethod.pty" when any method changed; sends the
  // ten methods. False, with nothing sent, when a value is refused or the file cannot be
  // written; the dialog then stays open. On true the caller hands methods() to the main frame.
  bool confirm(const MethodForm& shown, const std::string& folder, SamplerLink& link,
               InputRefusal* refusal);

 private:
  SamplerMethods methods_;
  int current_ = 0;
  bool changed_ = false;
};

}  // namespace kv
