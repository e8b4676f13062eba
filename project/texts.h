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
inline constexpr plat::TextId folderMissing{
    "project.folderMissing"};  // 找不到项目[%s]的文件夹…, 没有做任何改动。
inline constexpr plat::TextId linkRefused{
    "project.linkRefused"};  // [%s]是指向别处的符号链接, 不会经由它建立项目、组或文件。
inline constexpr plat::TextId groupName{62516};  // 组名
inline constexpr plat::TextId invalidName{
    "project.invalidName"};                     // 名称[%s]不能用作文件夹或文件名。
inline constexpr plat::TextId newGroup{62515};  // 新建组
inline constexpr plat::TextId noRecord{
    "project.noRecord"};  // 项目[%s]没有可用的记录, 将使用默认的分析方法和仪器条…
inline constexpr plat::TextId renameFailed{
    "project.renameFailed"};  // 项目[%s]没有改名: 有文件无法写入…, 一切保持原样。
inline constexpr plat::TextId save{62468};  // 保存
inline constexpr plat::TextId unreadableRecord{
    "project.unreadableRecord"};  // 项目[%s]的记录文件(project.pty)无法读取,…

// Data files of other systems and chromatogram files brought into a project.
inline constexpr plat::TextId importOpenFailed{"import.openFailed"};    // 无法打开文件[%s]。
inline constexpr plat::TextId importFileType{"import.fileType"};        // File Type Error
inline constexpr plat::TextId importFileVersion{"import.fileVersion"};  // File Version Error
inline constexpr plat::TextId importDamaged{
    "import.damaged"};  // 文件[%s]已损坏或不是所选来源的数据文件…
inline constexpr plat::TextId importScanTooShort{
    "import.scanTooShort"};  // 文件[%s]中的波长扫描少于两个点…
inline constexpr plat::TextId importNoSamples{"import.noSamples"};  // 文件[%s]中没有数据…
inline constexpr plat::TextId importNoName{"import.noName"};  // 无法为导入的数据确定新的谱图文件名…
inline constexpr plat::TextId importShort{
    "import.short"};  // 文件[%s]中的数据少于文件头所记录的数目…
// A text table whose time column names no unit: the unit its words gave, or minutes.
inline constexpr plat::TextId importAssumedMinutes{
    "import.assumedMinutes"};  // 文件[%s]已导入。时间列的名称旁没有标明单位…按分钟读入…
inline constexpr plat::TextId importAssumedSeconds{
    "import.assumedSeconds"};  // 文件[%s]已导入。时间列的名称旁没有标明单位…按秒读入…
inline constexpr plat::TextId notChromatogram{
    "import.notChromatogram"};  // [%s] 不是谱图文件, 已跳过。
inline constexpr plat::TextId openInWindow{"import.openInWindow"};  // 文件[%s]已在窗口中打开…
inline constexpr plat::TextId askReplaceFile{"import.replace"};  // 文件[%s]已存在, 要替换它吗?
inline constexpr plat::TextId selectProject{62064};              // 请选择一个项目!

// The file dialog filters of the import sources.
inline constexpr plat::TextId tmpFilter{62197};     // 谱图临时文件(*.tmp)|*.tmp||
inline constexpr plat::TextId textFilter{62231};    // 文本文件(*.txt;*.csv)|…
inline constexpr plat::TextId orgStdFilter{62228};  // 色谱数据文件(*.org;*.std)|*.org;*.std||
inline constexpr plat::TextId sgSigFilter{62229};   // 信号文件(*.sg;*.sig)|*.sg;*.sig||
inline constexpr plat::TextId datPairsFilter{62230};   // 数据对文件(*.dat)|*.dat||
inline constexpr plat::TextId rawFilter{62232};        // 原始数据文件(*.raw)|*.raw||
inline constexpr plat::TextId srdFilter{62233};        // SRD 数据文件(*.srd)|*.srd||
inline constexpr plat::TextId datScaledFilter{62234};  // 计数数据文件(*.dat)|*.dat||
inline constexpr plat::TextId hwFilter{62235};         // HW 数据文件(*.hw)|*.hw||
inline constexpr plat::TextId slaSlbFilter{62236};  // 24 位数据文件(*.sla;*.slb)|*.sla;*.slb||
inline constexpr plat::TextId cheFilter{62237};     // CHE 数据文件(*.che)|*.che||

// Methods and conditions exchanged with the libraries.
inline constexpr plat::TextId exchangeUnreadable{
    "exchange.unreadable"};  // 无法读取或改写谱图文件[%s]的记录。
inline constexpr plat::TextId notStored{"exchange.notStored"};  // [%s] 没有保存到库中。
inline constexpr plat::TextId notInLibrary{"exchange.notInLibrary"};  // 库中没有[%s]。

}  // namespace txt::project
