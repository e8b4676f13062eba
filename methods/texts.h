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
inline constexpr plat::TextId numberColumn{62019};      // 序号
inline constexpr plat::TextId passwordsDiffer{62900};   // 密码不一致，请重新输入！
inline constexpr plat::TextId retTimeColumn{62021};     // 保留时间
inline constexpr plat::TextId sampleAmount{62924};      // 样品量
inline constexpr plat::TextId startColumn{62030};       // 起始时间[min]
inline constexpr plat::TextId unitColumn{62023};        // 单位
inline constexpr plat::TextId useColumn{62033};         // 使用
inline constexpr plat::TextId valueColumn{62032};       // 取值

inline constexpr plat::TextId protectionStoreFailed{
    "protect.storeFailed"};                       // 项目保护无法写入设置。
inline constexpr plat::TextId yesNoItems{62056};  // #1;是|#0;否

// Calibration: the standards table's columns by method and response basis, the curve, the
// calculators.
inline constexpr plat::TextId correctedAreaColumns{62183};  // 序号|谱图文件|面积A|浓度C|偏差%|
inline constexpr plat::TextId correctedHeightColumns{62646};  // 序号|谱图文件|峰高H|浓度C|偏差%|
inline constexpr plat::TextId internalAreaColumns{
    62186};  // 序号|谱图文件|面积A|浓度C|A/Ai|C/Ci|偏差%|
inline constexpr plat::TextId internalHeightColumns{
    62648};  // 序号|谱图文件|峰高H|浓度C|H/Hi|C/Ci|偏差%|
inline constexpr plat::TextId externalAreaColumns{62185};  // 序号|谱图文件|面积A|浓度C|纯量W|偏差%|
inline constexpr plat::TextId externalHeightColumns{
    62647};  // 序号|谱图文件|峰高H|浓度C|纯量W|偏差%|
inline constexpr plat::TextId exponentialAreaColumns{
    62187};  // 序号|谱图文件|面积A|浓度C|Ln(100/W)|Ln(A)|Ln(C)|偏差%|
inline constexpr plat::TextId exponentialHeightColumns{
    62649};  // 序号|谱图文件|峰高H|浓度C|Ln(100/W)|Ln(H)|Ln(C)|偏差%|
inline constexpr plat::TextId curveEquation{62184};                       // 曲线方程
inline constexpr plat::TextId correlationLabel{62512};                    // 相关系数:
inline constexpr plat::TextId calibrationTitle{"calib.title"};            // 校正
inline constexpr plat::TextId calibrationCurve{62496};                    // 校正曲线
inline constexpr plat::TextId calibrationNameLabel{62497};                // 校正名称:  %s
inline constexpr plat::TextId copyCalibrationCurve{"menu.389.EditCopy"};  // 复制校正曲线
inline constexpr plat::TextId componentNameColumn{62194};                 // 组分名
inline constexpr plat::TextId concentration{62193};                       // 浓度
inline constexpr plat::TextId setUniformConcentration{62627};  // 设置组分统一浓度
// Reports of refused calculations and files; %s is the unit or the file's path.
inline constexpr plat::TextId calibrationSaveFailed{
    "calib.save_failed"};  // 校正文件“%s”无法写入，校正的修改尚未保存。
inline constexpr plat::TextId calibrationDamaged{
    "calib.adjust_damaged"};  // 校正文件“%s”不完整，只读出了其中完整的校正。原文件已另存为“%s”。
inline constexpr plat::TextId calibrationDamagedNoCopy{
    "calib.adjust_damaged_nocopy"};  // 校正文件“%s”不完整，只读出了其中完整的校正；无法另存原文件。
inline constexpr plat::TextId standardPathUnusable{
    "calib.path_unusable"};  // 谱图文件“%s”的路径太长或含有无法保存的字符，未作为标样加入。
inline constexpr plat::TextId standardWithoutPoints{
    "calib.standard_no_points"};  // 谱图“%s”中没有已命名的峰：它已作为标样列入，但没有数据点。…
inline constexpr plat::TextId standardUnreadable{
    "calib.standard_unreadable"};  // “%s”不是可读的谱图文件：它已作为标样列入，但没有数据点。…
inline constexpr plat::TextId standardsNotReread{
    "calib.standards_not_reread"};  // 以下标样的谱图文件无法读取，保留了原有数据点：%s
inline constexpr plat::TextId calculatorNoFactor{
    "calib.calc_no_factor"};  // 浓度单位“%s”不能用浓度计算器计算。
inline constexpr plat::TextId calculatorZero{
    "calib.calc_zero"};  // 标准品量、组分纯度和定量体积都必须大于0。
// Reports of failed saves and loads; each but the last takes the file's path as %s.
inline constexpr plat::TextId adjustSaveFailed{"methods.adjust_save_failed"};
inline constexpr plat::TextId librarySaveFailed{"methods.library_save_failed"};
inline constexpr plat::TextId componentSaveFailed{"methods.component_save_failed"};
inline constexpr plat::TextId componentLoadFailed{"methods.component_load_failed"};
inline constexpr plat::TextId componentTableEmpty{"methods.component_table_empty"};

}  // namespace txt::methods
