#pragma once
// The administrator password that guards the operations which change an instrument's factory
// or maintenance state or throw records away (resetting counters, factory parameters, the
// autosampler's hardware options, clearing the alarm log). The password is a setting: stored
// only as a salted slow hash in the user's own settings file; until it is changed it is the
// documented default. Nothing here logs anything.
//
// A guarded operation runs the gate's dialog (which calls adminGatePasses on OK and stays open
// on a wrong entry) and acts only when it ends with OK. Widget-free callers take the dialog as
// an AdminGate callback, so tests can answer it.
#include <functional>
#include <string_view>

namespace kv {

inline constexpr std::string_view kAdminPasswordValue = "AdminPassword";

// True when `typedGbk` is the administrator password: byte for byte in the multi-byte code
// page, case-sensitive, nothing trimmed; an empty entry never passes.
bool adminGatePasses(std::string_view typedGbk);

// Makes `newGbk` the password when `currentGbk` passes the gate. False, and nothing changes,
// when the current entry is wrong, the new one is empty or the setting cannot be written.
bool changeAdminPassword(std::string_view currentGbk, std::string_view newGbk);

// Runs the gate (the administrator password dialog) and says whether it ended with OK.
using AdminGate = std::function<bool()>;

}  // namespace kv
