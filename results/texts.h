#pragma once
// The texts the results folder names in code; the tables under res/ hold them by these keys.
#include "plat/core/text_id.h"

namespace txt::results {

inline constexpr plat::TextId askRewrite{
    62368};  // 分析结果积分参数或屏幕坐标已改变, 你需要重新保存谱图文件…
inline constexpr plat::TextId componentPrefix{62188};  // 组份
inline constexpr plat::TextId evaluationColumns{
    62294};  // 峰序|组分名|保留时间[min]|半峰宽[min]|理论塔…
inline constexpr plat::TextId instrumentConditions{"dlg.229"};  // 仪器条件
inline constexpr plat::TextId resultColumns{62296};  // 组分名|峰序|保留时间[min]|半峰宽[min]|峰高[…
inline constexpr plat::TextId resultSheet{62301};       // 分析结果
inline constexpr plat::TextId resultTab{62039};         // 分析结果
inline constexpr plat::TextId scanColumns{62255};       // 峰序|波长[nm]|峰高[mAU]|
inline constexpr plat::TextId systemEvaluation{62295};  // 系统评价
inline constexpr plat::TextId textExportFailed{
    "results.text_export_failed"};  // 结果文本文件“%s”未能写入。
inline constexpr plat::TextId textFilter{"results.filter.txt"};  // 文本格式 (*.txt)|*.txt||
inline constexpr plat::TextId totalsLabel{62369};                // 总计:
inline constexpr plat::TextId writeFailed{
    "results.write_failed"};  // 分析结果未能写入谱图文件“%s”，原文件保持不变。
inline constexpr plat::TextId writeRefused{
    "results.write_refused"};  // 谱图文件“%s”中的采样点已不是本窗口积分的采样点（文件可…
inline constexpr plat::TextId xlsExportFailed{
    "results.xls_export_failed"};  // Excel 文件“%s”未能写入。
inline constexpr plat::TextId xlsFilter{"results.filter.xls"};  // Excel格式 (*.xls)|*.xls||

}  // namespace txt::results
