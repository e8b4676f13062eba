/*
 * Gives callers the program's version as text.
 */
#include "plat/core/version.h"

namespace plat {
// A literal with static storage: callers must not free it.
const char* programVersion() { return "0.1"; }
}  // namespace plat
