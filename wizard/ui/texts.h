#pragma once
// The texts the wizard names in code; the tables under res/ hold them by these keys.
#include "plat/core/text_id.h"

namespace txt::wizard {

inline constexpr plat::TextId projectDescription{62199};  // 项目说明
inline constexpr plat::TextId baselineFilter{62254};      // 基线文件(*.src)|*.src||
inline constexpr plat::TextId templateFilter{62322};      // 报表模板文件(*.pan)|*.pan||
inline constexpr plat::TextId enterProjectName{62059};    // 请输入项目名称!

}  // namespace txt::wizard
