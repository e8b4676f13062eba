#pragma once
// The texts the wizard names in code; the tables under res/ hold them by these keys.
#include "plat/core/text_id.h"

namespace txt::wizard {

inline constexpr plat::TextId projectDescription{62199};  // 项目说明
inline constexpr plat::TextId baselineFilter{62254};      // 基线文件(*.src)|*.src||
inline constexpr plat::TextId templateFilter{62322};      // 报表模板文件(*.pan)|*.pan||
inline constexpr plat::TextId enterProjectName{62059};    // 请输入项目名称!
// The project folder the head names cannot be used: a question before step 2.
inline constexpr plat::TextId folderUnusable{
    "wizard.folderUnusable"};  // 项目目录[%s]无法使用…项目将建立在数据目录中。要这样继续吗?
// A path a file or folder chooser gave that no record can hold.
inline constexpr plat::TextId pathNotStorable{
    "wizard.pathNotStorable"};  // 路径[%s]太长, 或含有无法记录的字符…

}  // namespace txt::wizard
