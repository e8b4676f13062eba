#pragma once
// The texts more than one folder above data names in code; the tables under res/ hold them by
// these keys.
#include "plat/core/text_id.h"

namespace txt::data {

inline constexpr plat::TextId analysisMethod{62013};        // 分析方法
inline constexpr plat::TextId channel{62201};               // 通道
inline constexpr plat::TextId chooseAnalysisMethod{62469};  // 选择分析方法
inline constexpr plat::TextId chooseConditions{62470};      // 选择仪器条件
inline constexpr plat::TextId chromFileFilter{62182};       // 谱图格式(*.src)|*.src||
inline constexpr plat::TextId componentFileFilter{62195};   // 组分格式(*.zf)|*.zf||
inline constexpr plat::TextId conditions{62014};            // 仪器条件
inline constexpr plat::TextId passwordRefused{62902};  // 密码验证不通过，不可以执行此操作！
inline constexpr plat::TextId saveAs{62457};           // 另存为

}  // namespace txt::data
