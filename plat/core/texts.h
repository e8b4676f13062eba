#pragma once
// The texts the framework's core names in code and the folders above share: the refusals of a
// number field. The tables under res/ hold them by these keys.
#include "plat/core/text_id.h"

namespace txt::core {

inline constexpr plat::TextId enterNumber{61713};         // 请键入一个数。
inline constexpr plat::TextId enterNumberBetween{61715};  // 请填入一个在%1和%2之间的数字。

}  // namespace txt::core
