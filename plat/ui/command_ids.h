#pragma once
// The windows use the program's command list under the platform layer's names.
#include "plat/core/command_ids.h"

namespace plat::ui {
using plat::allCommands;
using plat::Cmd;
using plat::commandAt;
using plat::commandByName;
using plat::commandFromNumber;
using plat::commandName;
using plat::commandTextKey;
using plat::commandTipKey;
using plat::offsetIn;
}  // namespace plat::ui
