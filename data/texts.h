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
// The detector's modes by their stored number 0..2.
inline constexpr plat::TextId detectorModeNames[] = {plat::TextId{62257},   // 单波长
                                                     plat::TextId{62258},   // 时间波长
                                                     plat::TextId{62259}};  // 波长扫描
// The quantitation methods by their stored number 0..4.
inline constexpr plat::TextId quantMethodNames[] = {plat::TextId{62072},   // 归一法
                                                    plat::TextId{62073},   // 修正归一法
                                                    plat::TextId{62074},   // 内标法
                                                    plat::TextId{62075},   // 外标法
                                                    plat::TextId{62076}};  // 指数法
// What a printed page's header and footer say when the user has set none.
inline constexpr plat::TextId defaultFooterText{62219};  // Orsa分析仪器有限公司
inline constexpr plat::TextId defaultHeaderText{62218};  // 色谱KV6610数据工作站
inline constexpr plat::TextId passwordRefused{62902};  // 密码验证不通过，不可以执行此操作！
inline constexpr plat::TextId saveAs{62457};           // 另存为
inline constexpr plat::TextId viewOnly{62903};  // 你只能查看属性, 无权修改！
inline constexpr plat::TextId runAcquiring{62433};  // 正在进样, 没有发送最新设置数据至仪器!
inline constexpr plat::TextId properties{62052};          // 属性
inline constexpr plat::TextId textFileFilter{62135};      // 文本格式 (*.txt)|*.txt||
inline constexpr plat::TextId wrongAdminPassword{62344};  // 管理员密码错误!

}  // namespace txt::data
