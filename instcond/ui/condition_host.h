#pragma once
// What the condition windows need of the program around them: the installed pump hardware and
// modules, whether a channel acquires, where instrument commands go, the main frame's blank
// values, the condition library and the project services that take a condition. The program sets
// it once at start-up; every member may stay unset (then the window behaves as with no
// instrument: pump A only, nothing acquiring, nothing sent).
#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include "data/records.h"
#include "instcond/condition_notice.h"
#include "instcond/condition_send.h"
#include "instrument/condition_download.h"

namespace plat::ui {
class Form;
}

namespace kv {

class ConditionLibrary;

struct ConditionHost {
  std::function<int()> pumpType;  // 0 pump A, 1 pump B, 2 pumps A and B, 3 quaternary unit
  std::function<bool(int slot)> moduleAlive;
  std::function<bool()> extractPumpInstalled;
  std::function<bool()> cmcPumpInstalled;
  std::function<bool()> anyAcquiring;
  std::function<std::uint8_t()> address;
  inst::DownloadSink sink;
  // The main frame's collections of blank values: emptied before a blank request, then read.
  std::function<void()> resetBlankValues;
  std::function<void()> resetScanValues;
  std::function<int()> blankValueCount;
  std::function<std::map<int, float>()> scanValues;
  // The condition library of the workspace tree.
  std::function<ConditionLibrary*()> library;
  // The library's service that stores a condition under its name (and lists a new name).
  std::function<void(const InstCondRecord&)> addInstCond;
  // The project services: a condition for the current project, or for a chosen one.
  std::function<void(const InstCondRecord&)> replaceCurrentInstCond;
  std::function<void(const InstCondRecord&)> replaceChosenInstCond;
};

ConditionHost& conditionHost();

// The host's answers, with the defaults of a program without an instrument.
int hostPumpType();
bool hostModuleAlive(int slot);
bool hostAcquiring();
std::uint8_t hostAddress();
ConditionLibrary* hostLibrary();

// Shows a model's notice (its text with the arguments put in) and gives its control the focus
// when `form` has it.
void showNotice(const Notice& notice, plat::ui::Form* form = nullptr);
// Shows the plan's warnings, then its refusal, or queues its commands. True when sent.
bool sendPlan(const SendPlan& plan, plat::ui::Form* form = nullptr);
// Queues commands for the instrument unless a channel acquires (62433). True when sent.
bool sendSteps(const inst::DownloadSteps& steps, plat::ui::Form* form = nullptr);

}  // namespace kv
