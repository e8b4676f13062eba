#pragma once
// The texts the audit folder names in code; the tables under res/ hold them by these keys.
#include "plat/core/text_id.h"

namespace txt::audit {

inline constexpr plat::TextId columns{62802};  // 序号|状态|时间|类型|来源|描述|
// The sources of entries, in the order of their codes.
inline constexpr plat::TextId sourceSystem{62813};      // 系统
inline constexpr plat::TextId sourceFile{62814};        // 文件
inline constexpr plat::TextId sourceInstrument{62815};  // 仪器

}  // namespace txt::audit
