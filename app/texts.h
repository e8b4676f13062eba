#pragma once
// The texts the app folder names in code; the tables under res/ hold them by these keys.
#include "plat/core/text_id.h"

namespace txt::app {

inline constexpr plat::TextId attenuation{"dlg.356.label"};  // 衰减
inline constexpr plat::TextId auditOpenFile{62811};          // 打开文件：%s
inline constexpr plat::TextId auditTrail{62816};             // 日志
inline constexpr plat::TextId channel{62277};                // 通道
inline constexpr plat::TextId checkCode{62511};              // 检验码:0x%04x
inline constexpr plat::TextId chromBarTitle{"bar.165"};      // 谱图工具栏
inline constexpr plat::TextId cmcOvenTitle{62870};           // CMC柱箱
inline constexpr plat::TextId cmcPumpStarted{62872};         // CMC泵启动
inline constexpr plat::TextId cmcPumpStopped{62873};         // CMC泵停止
inline constexpr plat::TextId cmcPumpVoltTitle{62871};       // CMC泵[mV]
inline constexpr plat::TextId derivTitle{62629};             // 衍生
inline constexpr plat::TextId errorCaption{62227};           // 错误
inline constexpr plat::TextId frameTitle{62288};             // KV7400液相色谱工作站 - %1
inline constexpr plat::TextId linkBatch{
    "link.batch"};  // 仪器命令: 写出 %d 条, 丢弃 %d 条, 失败 %d…
inline constexpr plat::TextId linkBatchWithdrawn{
    "link.batchWithdrawn"};  // 仪器命令: 写出 %d 条, 丢弃 %d 条, 失败 %d…
inline constexpr plat::TextId linkNoPort{"link.noPort"};  // 未选择串口。
inline constexpr plat::TextId linkWent{"link.went"};  // 与仪器的连接中断（最后收到数据：%1）。
inline constexpr plat::TextId linkBack{"link.back"};  // 与仪器的连接恢复。
inline constexpr plat::TextId linkRunEnded{
    "link.runEnded"};  // 进样在连接中断处结束，数据已保存到 %1
inline constexpr plat::TextId linkRunsEnded{
    "link.runsEnded"};  // 与仪器的连接中断（最后收到数据：%1）。进行中的进样已在中断处结束…
inline constexpr plat::TextId linkQueueFull{
    "link.queueFull"};  // 仪器发送队列已满(%d 条等待): 队列清空前拒绝新命令,…
inline constexpr plat::TextId linkSimFailed{"link.simFailed"};  // 无法启动模拟仪器 %1。
inline constexpr plat::TextId openDeviceFailed{62346};          // 打开设备失败!
inline constexpr plat::TextId ovenTitle{62247};                 // 柱箱
inline constexpr plat::TextId pathPane{62285};                  // 路径:
inline constexpr plat::TextId printNoChromatogram{
    "print.nochromatogram"};  // 没有打印：只有谱图文件（.src）能打印它的报告。
inline constexpr plat::TextId printNoResults{
    "print.noresults"};  // 谱图“%1”没有分析结果（两小时以上的谱图打开时不积分），…
inline constexpr plat::TextId newProject{62062};  // 新建项目
inline constexpr plat::TextId conditionsKeptWhileAcquiring{
    62554};  // 正在进样,当前项目的改动的仪器条件数据将不被保存!
inline constexpr plat::TextId propertiesUnreadable{"wizard.unreadable"};  // 项目[%s]的记录无法读取…
inline constexpr plat::TextId propertiesNotStored{"wizard.storeFailed"};  // 项目[%s]无法保存。
// After the wizard's Finish: the new project cannot become the current one while a channel
// acquires, or its folder could not be made.
inline constexpr plat::TextId newProjectNotCurrent{
    "wizard.notMadeCurrent"};  // 正在进样, 新项目[%s]没有设为当前项目。
inline constexpr plat::TextId newProjectFolderNotMade{
    "wizard.folderNotMade"};  // 项目[%s]的目录无法建立, 项目建立在数据目录中。
inline constexpr plat::TextId propertiesFileOpen{"wizard.fileOpen"};  // 谱图文件[%s]已在窗口中打开…
inline constexpr plat::TextId propertiesFileFailed{"wizard.fileFailed"};  // 谱图文件[%s]无法改写…
inline constexpr plat::TextId projectsTab{62065};                         // 项目
inline constexpr plat::TextId methodsTab{62066};                          // 方法
inline constexpr plat::TextId conditionsTab{62067};                       // 仪器
inline constexpr plat::TextId pumpStarted{62832};                         // 泵%c启动
inline constexpr plat::TextId pumpStateChanged{62831};             // 泵%c状态从%s变为%s %s
inline constexpr plat::TextId pumpStopped{62833};                  // 泵%c停止
inline constexpr plat::TextId pumpTitle{62248};                    // 泵
inline constexpr plat::TextId pumpVoltTitle{62249};                // 泵[mV]
inline constexpr plat::TextId readingChromatogram{"doc.reading"};  // 正在读取谱图 %1 …
inline constexpr plat::TextId replaceIncomplete{
    "doc.replaceIncomplete"};  // 文件“%1”打开时不完整，窗口中只有读出的部分。保存会用它替换…
inline constexpr plat::TextId reportBarTitle{"bar.175"};           // 报表工具栏
inline constexpr plat::TextId reportBuilding{"report.building"};   // 正在生成报表…
inline constexpr plat::TextId systemFilesMissing{62543};  // 系统文件缺失, 仪器可能无法正常工作!
inline constexpr plat::TextId toolBarTitle{"bar.129"};    // 标准工具栏
inline constexpr plat::TextId workstationClosed{62804};   // 退出工作站
inline constexpr plat::TextId workstationStarted{62803};  // 启动工作站
inline constexpr plat::TextId wrongFileVersion{62891};    // 谱图文件版本不正确！
// Communication settings.
inline constexpr plat::TextId simulatorPort{"dlg.263.simulator"};  // 模拟仪器
inline constexpr plat::TextId deviceNotFound{62226};               // 设备没有找到！
inline constexpr plat::TextId commSettingsNotStored{
    "comm.writeFailed"};  // 通讯设置无法保存, 下次启动时仍用原来的设置。
// The frame: full screen, leaving while acquiring.
inline constexpr plat::TextId fullScreenBarTitle{62200};  // 全屏幕显示
inline constexpr plat::TextId askExitWhileAcquiring{62282};  // 正在进行采样, 你确认要退出系统吗?
// File-name options.
inline constexpr plat::TextId enterUserField{62877};  // 请输入用户自定义的字段！
inline constexpr plat::TextId userFieldInUse{
    62635};  // 通道%d已经使用了此用户自定义的文件名,请选择是否重新输入!
// Overlaid chromatograms: their printout and their arithmetic.
inline constexpr plat::TextId repeatReportTitle{62337};     // 重复性报告
inline constexpr plat::TextId repeatResultsCaption{62338};  // 重复性结果
inline constexpr plat::TextId windowInverted{62521};        // 起始时段应该小于结束时段!

}  // namespace txt::app
