#pragma once
// The texts the ui folder names in code; the tables under res/ hold them by these keys.
#include "plat/core/text_id.h"

namespace txt::ui {

inline constexpr plat::TextId allFilesFilter{61442};              // 所有文件 (*.*)
inline constexpr plat::TextId applicationName{57344};             // 色谱工作站
inline constexpr plat::TextId back{"sheet.back"};                 // < 上一步(&B)
inline constexpr plat::TextId badFileFormat{61697};               // 文件格式不正确。
inline constexpr plat::TextId cancel{"button.cancel"};            // 取消
inline constexpr plat::TextId cancelling{"progress.cancelling"};  // 正在取消…
inline constexpr plat::TextId enterAtMostCharacters{61716};  // 请输入不超过 %1 个字符。
inline constexpr plat::TextId enterInteger{61712};           // 请输入一个整数。
inline constexpr plat::TextId enterIntegerBetween{61714};  // 请输入一个介于 %1 和 %2 之间的整数。
inline constexpr plat::TextId enterPositiveInteger{61719};       // 请填入一个正整数。
inline constexpr plat::TextId fileMissing{"doc.missing"};        // 文件不存在。
inline constexpr plat::TextId fileUnreadable{"doc.unreadable"};  // 文件无法读取（%1）。
inline constexpr plat::TextId finish{"sheet.finish"};            // 完成
inline constexpr plat::TextId nameBadCharacter{
    "name.badCharacter"};  // 名称[%s]不能用作文件夹或文件名: 名称中不能有 \\ …
inline constexpr plat::TextId nameEmpty{"name.empty"};  // 名称不能为空。
inline constexpr plat::TextId nameReserved{
    "name.reserved"};  // 名称[%s]是系统保留的名称(如 CON、NUL、AUX,…
inline constexpr plat::TextId nameTooLong{
    "name.tooLong"};  // 名称[%s]太长: 最多%d个字节(一个汉字占两个字节)。
inline constexpr plat::TextId next{"sheet.next"};            // 下一步(&N) >
inline constexpr plat::TextId no{"button.no"};               // 否(&N)
inline constexpr plat::TextId noPrinter{"print.noprinter"};  // 没有可用的打印机。
inline constexpr plat::TextId ok{"button.ok"};               // 确定
inline constexpr plat::TextId open{61440};                   // 打开
inline constexpr plat::TextId openElsewhere{
    "doc.openElsewhere"};  // “%1”已在另一个窗口中打开，不能以它的名字另存。请先关闭…
inline constexpr plat::TextId printFailed{
    "print.failed"};  // 打印失败：打印机“%1”无法开始或完成打印作业。
inline constexpr plat::TextId saveChangesTo{61699};          // 是否保存对 %1 的修改？
inline constexpr plat::TextId saveFailed{"doc.savefailed"};  // 文件保存失败。
inline constexpr plat::TextId settings{62384};               // 设置
inline constexpr plat::TextId yes{"button.yes"};             // 是(&Y)

}  // namespace txt::ui
