#pragma once
// The texts the display folder names in code; the tables under res/ hold them by these keys.
#include "plat/core/text_id.h"

namespace txt::display {

inline constexpr plat::TextId copyChromatogram{"menu.202.EditCopy"};  // 复制谱图
// Overlaid chromatograms and their repeatability.
inline constexpr plat::TextId overlayIncompatible{
    62268};  // 无效谱图操作! 谱图的类型或是谱图的采样速度不同,不可以进行叠加或是相减.
inline constexpr plat::TextId overlayFull{62333};  // 最多同时显示十二张谱图!
inline constexpr plat::TextId overlayUnreadable{
    "overlay.unreadable"};  // 谱图文件[%s]无法读取或不是谱图文件。
inline constexpr plat::TextId overlayIncomplete{
    "overlay.incomplete"};  // 文件[%s]不完整, 只读出了其中的一部分。
inline constexpr plat::TextId overlayNotOpened{"overlay.notOpened"};  // 文件[%s]无法打开。
inline constexpr plat::TextId overlayNotMultiFile{
    "overlay.notMultiFile"};  // 文件[%s]不是多谱图文件。
inline constexpr plat::TextId overlaySaveFailed{
    "overlay.saveFailed"};  // 文件[%s]无法写入, 原有的文件未被改动。
inline constexpr plat::TextId overlayExportFilter{
    "overlay.exportFilter"};  // 文本格式 (*.txt)|*.txt||
inline constexpr plat::TextId overlayFileColumns{
    62266};  // 序号|文件名称|进样时间|X偏移 [秒]|Y偏移|
inline constexpr plat::TextId repeatStatisticsColumns{
    62332};  // 序号|组分名|平均时间|时间RSD%|平均面积|面积RSD%|平均峰高|峰高RSD%|平均含量|…
inline constexpr plat::TextId repeatDetailColumns{62628};  // 谱图文件|保留时间|面积|峰高|
inline constexpr plat::TextId generatedNamePrefix{62350};  // Varnek别名
inline constexpr plat::TextId fileListTab{62330};          // 文件列表
inline constexpr plat::TextId repeatabilityTab{62331};     // 重复性
// Cam test, noise and drift.
inline constexpr plat::TextId camInvalid{62447};  // 无效的凸轮数据!
inline constexpr plat::TextId camColumns{62448};  // 序号|低点夹角|高点夹角|主凸轮|副凸轮|
inline constexpr plat::TextId camExportFailed{"cam.exportFailed"};  // 文件[%s]无法写入。
inline constexpr plat::TextId noiseColumns{62828};  // 序号|起始时间|结束时间|方式|噪声|漂移|
inline constexpr plat::TextId noiseSettingsFailed{
    "noise.settingsFailed"};  // 噪声计算方式未能保存到设置中。
inline constexpr plat::TextId noiseOutsideRun{
    "noise.outsideRun"};  // 时间范围 %.1f ~ %.1f min 不在谱图之内（谱图长 %.2f min），…
inline constexpr plat::TextId noiseShorterThanInterval{
    "noise.shorterThanInterval"};  // 时间范围短于 ASTM 时长 %.2f min，…
// File dialogs and axes.
inline constexpr plat::TextId dataFolder{2162};  // 数据目录
inline constexpr plat::TextId clickToPreview{
    "filedlg.clickToPreview"};  // \n\n\n\n    点击谱图文件进行预览!
inline constexpr plat::TextId previewOff{"filedlg.previewOff"};  // \n\n\n\n      处于非预览状态！
inline constexpr plat::TextId importEntries{
    62196};  // 临时文件|文本文件|色谱数据系统 A (*.org)|色谱数据系统 B (*.org)|…
inline constexpr plat::TextId userAxisDefaults{62514};    // 设置用户缺省坐标
inline constexpr plat::TextId rangeInverted{62054};       // 最大量程不可小于最小量程！
inline constexpr plat::TextId exportEnergyHeader{62349};  // 波长[nm] 能量\r
inline constexpr plat::TextId exportScanHeader{62348};    // 波长[nm] 吸光度[mAU]\r
inline constexpr plat::TextId exportTimeHeader{62347};    // 时间[min] 数据[%s]\r
inline constexpr plat::TextId invalidRunPath{
    62506};  // 无效的谱图文件路径[%s],请重新设置谱图文件名!
inline constexpr plat::TextId nameTooLong{62375};   // 谱图文件名的最大长度为28位!
inline constexpr plat::TextId noiseReadout{62398};  // 峰高: %.1fuv 漂移: %.1fuv/min
inline constexpr plat::TextId overload{62289};      // 过载
inline constexpr plat::TextId offScale{"display.offScale"};  // 超出量程
inline constexpr plat::TextId pumpAdvanced{62505};  // 泵高级参数
inline constexpr plat::TextId runAutoNamed{
    "picview.runAutoNamed"};  // 未指定谱图文件名, 谱图已保存为[%s]
inline constexpr plat::TextId runFileExists{62634};  // 谱图已经存在, 请选择新的谱图文件名!
inline constexpr plat::TextId runNotWritten{
    "picview.runNotWritten"};  // 谱图文件[%s]无法写入, 采集数据保存在[%s]!
inline constexpr plat::TextId saveFailed{"display.saveFailed"};  // 谱图文件[%s]无法写入。
inline constexpr plat::TextId settingsFailed{
    "display.settingsFailed"};  // 通道数据函数无法保存到设置中。
inline constexpr plat::TextId optionsNotSaved{
    "options.settingsFailed"};  // 设置无法保存, 下次启动时仍用原来的设置。

}  // namespace txt::display
