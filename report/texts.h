#pragma once
// The texts the report folder names in code; the tables under res/ hold them by these keys.
#include "plat/core/text_id.h"

namespace txt::report {

inline constexpr plat::TextId askDeletePage{
    62320};  // 你确认要删除当前报表页吗? 所有选中的组件将被删除!
inline constexpr plat::TextId askRebuild{62366};  // 报表设置已改,你需要重新生成报表吗?
inline constexpr plat::TextId choosePdfFolder{62882};          // 选择PDF报表路径
inline constexpr plat::TextId chooseResultFolder{62881};       // 选择分析结果路径
inline constexpr plat::TextId footerLabel{62225};              // 页脚:
inline constexpr plat::TextId footerSettings{62223};           // 页脚设置
inline constexpr plat::TextId headerLabel{62224};              // 页眉:
inline constexpr plat::TextId headerSettings{62222};           // 页眉设置
inline constexpr plat::TextId pdfFailed{"report.pdf_failed"};  // PDF报表未能写入: %1 %2
inline constexpr plat::TextId pdfFileFilter{62886};            // 报表格式(*.pdf)|*.pdf||
inline constexpr plat::TextId pictureFailed{
    "report.picture_failed"};                            // 这些报表图形文件未能写入: %1
inline constexpr plat::TextId pictureFileFilter{62334};  // 图形格式(*.jpg)|*.jpg|图形格式(*.bmp)…
inline constexpr plat::TextId reportFileFilter{62367};  // 报表格式(*.rpt)|*.rpt||
inline constexpr plat::TextId rtfFileFilter{62317};     // 文本格式(*.rtf)|*.rtf||
inline constexpr plat::TextId reportSettings{62221};    // 报表设置
inline constexpr plat::TextId rtfReadFailed{
    "report.rtf_read_failed"};  // 文件“%1”无法读取或不是RTF格式。
inline constexpr plat::TextId rtfWriteFailed{"report.rtf_write_failed"};  // 文件“%1”未能写入。
inline constexpr plat::TextId saveFailed{"report.save_failed"};  // 报表“%1”未能保存。
inline constexpr plat::TextId settingsFailed{"report.settings_failed"};  // 报表设置未能保存。
inline constexpr plat::TextId userTextCaption{62529};  // 设置报表用户自定义内容

}  // namespace txt::report
