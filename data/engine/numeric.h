#pragma once
// The engine's saturating float-to-int truncation for time-to-index conversions is the program's
// own (data/float_math.h).
#include "data/float_math.h"

namespace kv::engine {
using kv::toIntSat;
}  // namespace kv::engine
