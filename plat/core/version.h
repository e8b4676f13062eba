#pragma once

namespace plat {
const char* programVersion();
}  // namespace plat
