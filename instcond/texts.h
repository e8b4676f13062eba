#pragma once
// The texts the instrument-condition folder names in code; the tables under res/ hold them by
// these keys.
#include <array>

#include "plat/core/text_id.h"

namespace txt::instcond {

// The autosampler's states as it reports them (0 to 12), then its alarm.
inline constexpr std::array<plat::TextId, 14> samplerStates{
    plat::TextId{62931}, plat::TextId{62932}, plat::TextId{62933}, plat::TextId{62934},
    plat::TextId{62935}, plat::TextId{62936}, plat::TextId{62937}, plat::TextId{62938},
    plat::TextId{62939}, plat::TextId{62940}, plat::TextId{62941}, plat::TextId{62942},
    plat::TextId{62943}, plat::TextId{62944}};  // 停止 … 清洗, 报警
// The panel's actions in the order of sampler::Control: 启动, 停止, 清洗, 停止清洗.
inline constexpr std::array<plat::TextId, 4> samplerActions{
    plat::TextId{62835}, plat::TextId{62836}, plat::TextId{62837}, plat::TextId{62838}};
inline constexpr plat::TextId samplerControlLog{62834};  // 自动进样器%s
inline constexpr plat::TextId samplerMethodN{62928};     // 进样方法%d
inline constexpr plat::TextId valueRange{62929};         // 取值范围: %d - %d %s
inline constexpr plat::TextId moveAxis{62930};           // 移动%c轴
inline constexpr plat::TextId axisCorrect{62549};        // 正确
inline constexpr plat::TextId axisWrong{62550};          // 错误
inline constexpr plat::TextId sequenceColumns{
    62925};  // 序号|样品\n位置|样品组名|进样\n次数|进样量\n[uL]|进样方法|谱图项目|…
inline constexpr plat::TextId currentProject{62926};    // 当前项目
inline constexpr plat::TextId sampleFileFilter{62534};  // 进样样品格式(*.spl)|*.spl||
inline constexpr plat::TextId trayA{"dlg.420.trayA"};   // 样品盘A
inline constexpr plat::TextId trayB{"dlg.420.trayB"};   // 样品盘B

inline constexpr plat::TextId writeFailed{
    "sampler.writeFailed"};  // 文件[%s]无法写入, 原有的文件未被改动…
inline constexpr plat::TextId readFailed{
    "sampler.readFailed"};  // 文件[%s]无法读取, 进样序列未改变。
inline constexpr plat::TextId busy{"sampler.busy"};  // 自动进样器正在运行, 进样序列不能修改。
inline constexpr plat::TextId overflow{"sampler.overflow"};  // 文件中的样品超过180个…
// %d the rows a sequence holds.
inline constexpr plat::TextId sequenceFull{"sampler.full"};  // 进样序列已有%d个样品, 不能再增加…
inline constexpr plat::TextId badInjections{
    "sampler.badInjections"};  // 第%d行: 进样次数应为1 - 255。
inline constexpr plat::TextId badVolume{"sampler.badVolume"};  // 第%d行: 进样量应为1 - %d uL…
inline constexpr plat::TextId badMethod{"sampler.badMethod"};  // 第%d行: 进样方法无效。
inline constexpr plat::TextId badName{"sampler.badName"};  // 第%d行: [%s]不能用作文件夹或文件名。
inline constexpr plat::TextId projectNotOpen{
    "sampler.projectNotOpen"};  // 第%d行: 项目[%s]没有打开。
inline constexpr plat::TextId groupMissing{
    "sampler.groupMissing"};  // 第%d行: 项目[%s]中没有分组[%s]。
inline constexpr plat::TextId conditionsNotSaved{
    "operate.conditionsNotSaved"};  // 仪器条件无法写入当前项目, 更改只在本…

// Pump programs and the condition library; each but the last two takes the file's path as %s.
inline constexpr plat::TextId programReadFailed{
    "cond.program_read_failed"};  // 无法读取程序文件[%s]。
inline constexpr plat::TextId programDamaged{
    "cond.program_damaged"};  // 文件[%s]不是可用的程序文件, 程序未被改变。
inline constexpr plat::TextId programWriteFailed{
    "cond.program_write_failed"};  // 程序文件[%s]无法写入。
inline constexpr plat::TextId programTooLong{
    "cond.program_too_long"};  // 文件[%s]中的程序超过255步, 无法加载。
inline constexpr plat::TextId librarySaveFailed{
    "cond.library_save_failed"};  // 仪器条件库文件[%s]无法写入, 这次更改没有做, 原文件保持不变。
// Part of the file could not be read, or held values the pages do not accept; those conditions
// are left out.
inline constexpr plat::TextId libraryDamaged{
    "cond.library_damaged"};  // 仪器条件库文件[%s]已损坏, 损坏的仪器条件没有读入。
inline constexpr plat::TextId programFull{"cond.program_full"};  // 程序最多只能有255步!
// %s the program's steps, then twice the rows of the detector page's grid.
inline constexpr plat::TextId programBeyondGrid{
    "cond.program_beyond_grid"};  // 此仪器条件的时间波长程序有%s步, 检测器页只能容纳%s步…
// %s the highest limit in the chosen unit, %s the unit.
inline constexpr plat::TextId pressureRange{"cond.pressure_range"};  // 压力限必须在0到%s %s之间!
// Refusals and warnings of the condition pages.
inline constexpr plat::TextId enterConditionName{62061};      // 请输入仪器条件名!
inline constexpr plat::TextId duplicateConditionName{62035};  // 重复的仪器条件名!
inline constexpr plat::TextId wavelengthRange{62341};         // 波长的范围是:190-700nm.
inline constexpr plat::TextId durationRange{62342};           // 时间范围: 0-3600(秒)
inline constexpr plat::TextId scanStartAboveEnd{62339};  // 波长扫描的起点波长必须大于始点波长!
inline constexpr plat::TextId blankFirst{62343};  // 必须先进行空白校正!
inline constexpr plat::TextId scanBlankProgress{
    62340};  // 正在进行波长扫描的空白校正, 完成%d%%,请稍候...
inline constexpr plat::TextId lowerPressureAboveUpper{62242};  // 泵压的下限必须低于下限!
inline constexpr plat::TextId flowAdvice{62351};  // 流量建议不超过5ml,否则可能会影响泵的寿命!
inline constexpr plat::TextId setPumpCaption{62431};  // 设置泵%c

inline constexpr plat::TextId askDeleteCondition{62293};  // 你确认要删除仪器条件[%s]吗?
inline constexpr plat::TextId askDeleteAllConditions{62292};  // 你确认要删除所有的仪器条件吗?
inline constexpr plat::TextId conditionFileFilter{62545};  // 仪器条件格式(*.pty)|*.pty||
inline constexpr plat::TextId libraryReadFailed{
    "cond.library_read_failed"};  // 无法读取仪器条件文件[%s]。

inline constexpr plat::TextId replaceConditionAsk{
    "cond.replace_ask"};                            // 仪器条件[%s]已存在, 要替换它吗?
inline constexpr plat::TextId blankColumns{62246};  // 序号|空白值(mAU)|时间(s)|波长[nm]|
// The summary of a condition.
inline constexpr plat::TextId summarySingle{62464};  // 单波长: %d nm
inline constexpr plat::TextId isocratic{62463};      // 高压等度
inline constexpr plat::TextId gradient{62462};       // 高压梯度

// The column oven's limits.
inline constexpr plat::TextId ovenTooHot{62328};   // 柱箱的最高温度不得高于80度!
inline constexpr plat::TextId derivTooHot{62615};  // 衍生炉的最高温度不得高于180度!
inline constexpr plat::TextId microPumpTooFast{62616};  // 微量泵的最高流量不得高于6.0mL/min!

// The pump program's step functions, its flow titles, columns and file filters.
inline constexpr plat::TextId stepFlow{62243};               // 流量
inline constexpr plat::TextId stepFunction{62244};           // 函数
inline constexpr plat::TextId stepPumpStop{62273};           // 停泵
inline constexpr plat::TextId flowTitle{62483};              // 流量
inline constexpr plat::TextId totalFlowTitle{62484};         // 总流量
inline constexpr plat::TextId pumpProgramColumns{62239};     // 时间|功能|A(%)|B(%)|C(%)|D(%)|
inline constexpr plat::TextId pumpProgramFilter{62404};      // 泵梯度程序 (*.pgr)|*.pgr||
inline constexpr plat::TextId extractProgramColumns{62652};  // 序号|时间(分)|操作|数值|
inline constexpr plat::TextId extractProgramFilter{62653};  // 萃取泵梯度程序 (*.cgr)|*.cgr||
inline constexpr plat::TextId cmcProgramColumns{62859};     // 序号|时间(分)|操作|参数|

}  // namespace txt::instcond
