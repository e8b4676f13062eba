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

}  // namespace txt::instcond
