#pragma once
// The texts the display folder names in code; the tables under res/ hold them by these keys.
#include "plat/core/text_id.h"

namespace txt::display {

inline constexpr plat::TextId copyChromatogram{"menu.202.EditCopy"};  // 复制谱图
inline constexpr plat::TextId exportEnergyHeader{62349};              // 波长[nm] 能量\r
inline constexpr plat::TextId exportScanHeader{62348};                // 波长[nm] 吸光度[mAU]\r
inline constexpr plat::TextId exportTimeHeader{62347};                // 时间[min] 数据[%s]\r
inline constexpr plat::TextId invalidRunPath{
    62506};  // 无效的谱图文件路径[%s],请重新设置谱图文件名!
inline constexpr plat::TextId nameTooLong{62375};   // 谱图文件名的最大长度为28位!
inline constexpr plat::TextId noiseReadout{62398};  // 峰高: %.1fuv 漂移: %.1fuv/min
inline constexpr plat::TextId overload{62289};      // 过载
inline constexpr plat::TextId pumpAdvanced{62505};  // 泵高级参数
inline constexpr plat::TextId runAutoNamed{
    "picview.runAutoNamed"};  // 未指定谱图文件名, 谱图已保存为[%s]
inline constexpr plat::TextId runFileExists{62634};  // 谱图已经存在, 请选择新的谱图文件名!
inline constexpr plat::TextId runNotWritten{
    "picview.runNotWritten"};  // 谱图文件[%s]无法写入, 采集数据保存在[%s]!
inline constexpr plat::TextId saveFailed{"display.saveFailed"};  // 谱图文件[%s]无法写入。
inline constexpr plat::TextId settingsFailed{
    "display.settingsFailed"};  // 通道数据函数无法保存到设置中。
inline constexpr plat::TextId textFileFilter{62135};  // 文本格式 (*.txt)|*.txt||

}  // namespace txt::display
