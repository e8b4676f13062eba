#pragma once
// The texts the methods folder names in code; the tables under res/ hold them by these keys.
#include "plat/core/text_id.h"

namespace txt::methods {

inline constexpr plat::TextId actualContent{62919};        // 实际含量
inline constexpr plat::TextId askDeleteAllMethods{62291};  // 你确认要删除所有的分析方法吗?
inline constexpr plat::TextId askDeleteMethod{62290};    // 你确认要删除分析方法[%s]吗?
inline constexpr plat::TextId bandWindowColumn{62022};   // 时间带/窗
inline constexpr plat::TextId bandWindowItems{62057};    // #1;时间带|#0;时间窗
inline constexpr plat::TextId componentColumn{62020};    // 组分名
inline constexpr plat::TextId conversionFactor{62923};   // 换算倍数
inline constexpr plat::TextId currentContent{62920};     // 当前含量
inline constexpr plat::TextId dilution{62922};           // 稀释倍数
inline constexpr plat::TextId duplicateMethod{62015};    // 重复的分析方法!
inline constexpr plat::TextId clearPassword{62901};      // 清空
inline constexpr plat::TextId endColumn{62031};          // 结束时间[min]
inline constexpr plat::TextId enterMethodName{62060};    // 请输入分析方法名!
inline constexpr plat::TextId eventNumberColumn{62028};  // 序号
inline constexpr plat::TextId eventTypeColumn{62029};    // 事件类型
inline constexpr plat::TextId eventTypeItems{62133};  // #1;峰宽|#2;斜率|#3;漂移|#4;最小面积|#5;…
inline constexpr plat::TextId factor1Column{62025};     // 因子1
inline constexpr plat::TextId factor2Column{62026};     // 因子2
inline constexpr plat::TextId groupName{62830};         // 组_%c
inline constexpr plat::TextId istdAmountColumn{62027};  // 内标量
inline constexpr plat::TextId istdColumn{62024};        // 内标物
inline constexpr plat::TextId madeUpVolume{62921};      // 定容体积
inline constexpr plat::TextId normalization{62072};     // 归一法
inline constexpr plat::TextId numberColumn{62019};      // 序号
inline constexpr plat::TextId passwordsDiffer{62900};   // 密码不一致，请重新输入！
inline constexpr plat::TextId properties{62052};        // 属性
inline constexpr plat::TextId retTimeColumn{62021};     // 保留时间
inline constexpr plat::TextId sampleAmount{62924};      // 样品量
inline constexpr plat::TextId startColumn{62030};       // 起始时间[min]
inline constexpr plat::TextId unitColumn{62023};        // 单位
inline constexpr plat::TextId useColumn{62033};         // 使用
inline constexpr plat::TextId valueColumn{62032};
inline constexpr plat::TextId wrongAdminPassword{62344};  // 管理员密码错误!       // 取值
inline constexpr plat::TextId protectionStoreFailed{
    "protect.storeFailed"};                       // 项目保护无法写入设置。
inline constexpr plat::TextId viewOnly{62903};    // 你只能查看属性, 无权修改！
inline constexpr plat::TextId yesNoItems{62056};  // #1;是|#0;否

inline constexpr plat::TextId correctedNormalization{62073};  // 修正归一法
inline constexpr plat::TextId internalStandard{62074};        // 内标法
inline constexpr plat::TextId externalStandard{62075};        // 外标法
inline constexpr plat::TextId exponential{62076};             // 指数法
// Reports of failed saves and loads; each but the last takes the file's path as %s.
inline constexpr plat::TextId adjustSaveFailed{"methods.adjust_save_failed"};
inline constexpr plat::TextId librarySaveFailed{"methods.library_save_failed"};
inline constexpr plat::TextId componentSaveFailed{"methods.component_save_failed"};
inline constexpr plat::TextId componentLoadFailed{"methods.component_load_failed"};
inline constexpr plat::TextId componentTableEmpty{"methods.component_table_empty"};

}  // namespace txt::methods
