#pragma once
// The texts more than one folder above data names in code; the tables under res/ hold them by
// these keys.
#include "plat/core/text_id.h"

namespace txt::data {

inline constexpr plat::TextId channel{62201};              // 通道
inline constexpr plat::TextId componentFileFilter{62195};  // 组分格式(*.zf)|*.zf||
inline constexpr plat::TextId passwordRefused{62902};  // 密码验证不通过，不可以执行此操作！

}  // namespace txt::data
