#pragma once
// The administrator password that guards the operations which change an instrument's factory
// or maintenance state or throw records away (resetting counters, factory parameters, the
// autosampler's hardware options, clearing the alarm log). The password is a setting: stored
// only as a salted slow hash in the user's own settings file; until it is changed it is the
// documented default. Nothing here logs anything.
//
// The gate fails closed: a stored value that is no such hash, one lost with a settings file the
// store set aside as unparsable, or a settings file that cannot be read refuses every entry,
// the default too, until the value's line is removed from the file (then the default holds
// again, to be changed at once).
//
// A guarded operation runs the gate's dialog (which calls adminGatePasses on OK and stays open
// on a wrong entry) and acts only when it ends with OK. Widget-free callers take the dialog as
// an AdminGate callback, so tests can answer it.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

inline constexpr std::string_view kAdminPasswordValue = "AdminPassword";

// True when `typedGbk` is the administrator password: byte for byte in the multi-byte code
// page, case-sensitive, nothing trimmed; an empty entry never passes, nor does any while the
// stored password is damaged.
bool adminGatePasses(std::string_view typedGbk);

// The file that holds a damaged or unreadable stored password (the settings file, or the one
// set aside); nullopt when the gate can compare.
std::optional<std::string> damagedAdminPassword();

// Makes `newGbk` the password when `currentGbk` passes the gate. False, and nothing changes,
// when the current entry is wrong, the new one is empty or the setting cannot be written.
bool changeAdminPassword(std::string_view currentGbk, std::string_view newGbk);

// Runs the gate (the administrator password dialog) and says whether it ended with OK.
using AdminGate = std::function<bool()>;

}  // namespace kv
