/*
 * Turns the KV_COMMANDS list into two constant tables and answers lookups between a command's
 * number and its name from them. One table pairs ids with names, the other holds the ids alone,
 * and both follow the order of the list. Uniqueness of the numbers is checked while compiling, so
 * the searches can stop at the first match. The tables never change after that, so any thread may
 * read them without a lock.
 */
#include "plat/core/command_ids.h"

#include <algorithm>
#include <array>
#include <utility>

namespace plat {

namespace {
// The name refers to a string literal made from the row's name, so views handed out by
// commandName() stay valid for the whole run.
struct Named {
  Cmd id;
  std::string_view name;
};

// Each row expands to one pair, for example {Cmd::FileNew, "FileNew"}. Since the text is made from
// the enumerator itself, renaming a command also changes its menu-data name and its string-table
// keys.
constexpr auto kNamed = std::to_array<Named>({
#define KV_COMMAND_ROW(name, number) {Cmd::name, #name},
    KV_COMMANDS(KV_COMMAND_ROW)
#undef KV_COMMAND_ROW
});

// After sorting by number, equal numbers stand next to each other, so one pass over neighbours
// finds any duplicate. The front element is then the smallest, and requiring it to be above None
// refuses zero and negative numbers for the whole list.
constexpr bool numbersAreUnique() {
  // A copy is sorted because kNamed is constant and has to keep the order of the list.
  auto ids = kNamed;
  std::sort(ids.begin(), ids.end(), [](Named a, Named b) { return a.id < b.id; });
  return std::adjacent_find(ids.begin(), ids.end(),
                            [](Named a, Named b) { return a.id == b.id; }) == ids.end() &&
         ids.front().id > Cmd::None;
}
// An enum accepts two names with the same number without complaint. commandName() would then
// return the first row's name for both, and the second command would lose its own menu text and
// tooltip keys.
static_assert(numbersAreUnique(), "two commands share a number, or one uses 0");

// A separate array of bare ids, because allCommands() returns a span, which needs the Cmd values
// side by side in memory. Index i here is the same command as index i in kNamed.
constexpr auto kAll = std::to_array<Cmd>({
#define KV_COMMAND_ID(name, number) Cmd::name,
    KV_COMMANDS(KV_COMMAND_ID)
#undef KV_COMMAND_ID
});
}  // namespace

// The span refers to static storage, so callers may keep it.
std::span<const Cmd> allCommands() { return kAll; }

// A linear search over the list. An empty result can only mean "not listed", because a row's name
// is an identifier and so never empty; commandFromNumber() relies on this.
std::string_view commandName(Cmd id) {
  for (const Named& n : kNamed)
    if (n.id == id) return n.name;
  return {};
}

// The match is exact, including case. "None" and the empty string have no row, so both give
// nullopt.
std::optional<Cmd> commandByName(std::string_view name) {
  for (const Named& n : kNamed)
    if (n.name == name) return n.id;
  return std::nullopt;
}

// The cast is defined for every int because Cmd has int as its fixed underlying type; the name
// lookup then decides whether the value is a listed command. For example 57604 gives FileSaveAs,
// while 57605, a gap in the list, gives None.
Cmd commandFromNumber(int number) {
  const Cmd id = Cmd(number);
  return commandName(id).empty() ? Cmd::None : id;
}

// FileOpen gives "cmd.FileOpen". None or an unlisted number gives the bare prefix "cmd.", so check
// the id first where that key would matter.
std::string commandTextKey(Cmd id) { return "cmd." + std::string(commandName(id)); }
std::string commandTipKey(Cmd id) { return "tip." + std::string(commandName(id)); }

}  // namespace plat
