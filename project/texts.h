#pragma once
// The texts the project folder names in code; the tables under res/ hold them by these keys.
#include "plat/core/text_id.h"

namespace txt::project {

inline constexpr plat::TextId alreadyInDataFolder{
    62546};  // 工作站当前数据目录下的项目不需要导入, 只需要执行打开项目…
inline constexpr plat::TextId askDeleteFile{62136};  // 你确认要删除进样文件%s吗?
inline constexpr plat::TextId askDeleteGroupData{62517};  // 你确认要删除组%s下的所有进样数据?
inline constexpr plat::TextId askDeleteProject{
    62063};  // 项目%s下的所有进样数据将被删除,你确认要删除这个项目吗?
inline constexpr plat::TextId askDeleteProjectData{62284};  // 你确认要删除项目%s下的所有进样数据?
inline constexpr plat::TextId askReplaceConditions{
    62465};  // 你想用当前谱图文件中的仪器条件替换项目[%s]中的仪器条件…
inline constexpr plat::TextId askReplaceCurrentConditions{
    62466};  // 你想用当前谱图文件中的仪器条件替换当前项目[%s]中的仪器…
inline constexpr plat::TextId chooseConditionProject{62467};  // 选择保存仪器条件的项目
inline constexpr plat::TextId chooseProjectFolder{62209};     // 选择项目路径
inline constexpr plat::TextId currentGroupKept{62518};        // 当前组不可以被删除!
inline constexpr plat::TextId currentProjectKept{62283};  // 当前项目不可以被删除或关闭!
inline constexpr plat::TextId diskFailed{"ptree.diskFailed"};  // [%s] 的文件或文件夹无法改动。
inline constexpr plat::TextId duplicateProject{62210};  // 重复的项目名称,请重新设置!
inline constexpr plat::TextId fileExists{"ptree.fileExists"};  // 文件[%s]已存在。
inline constexpr plat::TextId groupName{62516};                // 组名
inline constexpr plat::TextId invalidName{
    "project.invalidName"};                     // 名称[%s]不能用作文件夹或文件名。
inline constexpr plat::TextId newGroup{62515};  // 新建组
inline constexpr plat::TextId noRecord{
    "project.noRecord"};  // 项目[%s]没有可用的记录, 将使用默认的分析方法和仪器条…
inline constexpr plat::TextId runAcquiring{62433};  // 正在进样, 没有发送最新设置数据至仪器!
inline constexpr plat::TextId save{62468};  // 保存
inline constexpr plat::TextId unreadableRecord{
    "project.unreadableRecord"};  // 项目[%s]的记录文件(project.pty)无法读取,…

}  // namespace txt::project
