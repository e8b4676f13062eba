#pragma once
// The texts the instrument folder names in code; the tables under res/ hold them by these keys.
#include "plat/core/text_id.h"

namespace txt::instrument {

inline constexpr plat::TextId actual{62626};     // 实测:
inline constexpr plat::TextId adjusting{62451};  // 调整中
inline constexpr plat::TextId alarm{62162};      // 报警
inline constexpr plat::TextId askCancel{62280};  // 你确认要取消此次进样吗?
inline constexpr plat::TextId askStop{62286};    // 你确认要停止此次进样吗?
inline constexpr plat::TextId askWaveScan{62888};  // 你确认要开始检测器的特征波长扫描吗？
inline constexpr plat::TextId clean{"status.clean"};                 // 清洗
inline constexpr plat::TextId cleaning{62360};                       // 清洗
inline constexpr plat::TextId cmcColumn{"status.cmcColumn"};         // CMC柱
inline constexpr plat::TextId cmcOven{"status.cmcOven"};             // CMC柱箱
inline constexpr plat::TextId control{"status.control"};             // 控制参数
inline constexpr plat::TextId degasserOff{62489};                    // 脱气关
inline constexpr plat::TextId degasserOn{62488};                     // 脱气开
inline constexpr plat::TextId deriv{62622};                          // 衍生:
inline constexpr plat::TextId derivOff{62618};                       // 衍生关
inline constexpr plat::TextId derivOn{62617};                        // 衍生开
inline constexpr plat::TextId detector{"status.detector"};           // 检测器
inline constexpr plat::TextId ecd{62147};                            // ECD
inline constexpr plat::TextId extract{"status.extract"};             // 萃取泵
inline constexpr plat::TextId extracting{62654};                     // 萃取
inline constexpr plat::TextId extractingLabel{"status.extracting"};  // 萃取:
inline constexpr plat::TextId fid{62145};                            // FID
inline constexpr plat::TextId flow{"status.flow"};                   // 流量:
inline constexpr plat::TextId flowReading{62621};                    // 流量:
inline constexpr plat::TextId fpd{62148};                            // FPD
inline constexpr plat::TextId inject{62860};                         // Inject
inline constexpr plat::TextId injection{"status.injection"};         // 进样:
inline constexpr plat::TextId lampOff{"status.lampOff"};             // 氘灯关
inline constexpr plat::TextId lampOn{"status.lampOn"};               // 氘灯开
inline constexpr plat::TextId load{62861};                           // Load
inline constexpr plat::TextId logDetectorWindow{62874};  // 检测器窗口，lKey=%d, lSize=%d
inline constexpr plat::TextId logOpenWindow{62875};  // 已打开检测器窗口，lKey=%d, hWnd=0x%X
inline constexpr plat::TextId method{"status.method"};            // 方法
inline constexpr plat::TextId microPumpOff{62620};                // 微量泵关
inline constexpr plat::TextId microPumpOn{62619};                 // 微量泵开
inline constexpr plat::TextId mixerOff{62491};                    // 混合器关
inline constexpr plat::TextId mixerOn{62490};                     // 混合器开
inline constexpr plat::TextId npd{62149};                         // NPD
inline constexpr plat::TextId oven{"status.oven"};                // 柱箱-手动进样阀
inline constexpr plat::TextId ovenOff{62272};                     // 柱箱关
inline constexpr plat::TextId ovenOn{62265};                      // 柱箱开
inline constexpr plat::TextId ovenReading{62625};                 // 柱箱:
inline constexpr plat::TextId overheated{62876};                  // 过热
inline constexpr plat::TextId overPressure{62406};                // 过压
inline constexpr plat::TextId params{"status.params"};            // 参数
inline constexpr plat::TextId pdhid{62655};                       // PDHID
inline constexpr plat::TextId plungerWash{"status.plungerWash"};  // 柱塞杆清洗
inline constexpr plat::TextId preparing{62160};                   // 准备中
inline constexpr plat::TextId pressure{"status.pressure"};        // 压力:
inline constexpr plat::TextId program{62430};                     // 程序
inline constexpr plat::TextId pumpA{"status.pumpA"};              // 泵A
inline constexpr plat::TextId pumpB{"status.pumpB"};              // 泵B
inline constexpr plat::TextId quatMixer{62482};                   // 四元梯度混合器
inline constexpr plat::TextId quatRatioFormat{62485};             // %.1f%%,%.1f%%,%.1f%%,%.1f%%
inline constexpr plat::TextId ratio{62486};                       // 配比:
inline constexpr plat::TextId ready{62161};                       // 准备好
inline constexpr plat::TextId run{62018};                         // 运行
inline constexpr plat::TextId running{62159};                     // 运行中
inline constexpr plat::TextId sample{"status.sample"};            // 样品:
inline constexpr plat::TextId emptyQueue{62946};  // 启动自动进样器前，必须先设置进样序列！
inline constexpr plat::TextId sampler{"status.sampler"};    // 自动进样器
inline constexpr plat::TextId scanWait{62345};              // 正在查特征波长,请等待...
inline constexpr plat::TextId settings{"status.settings"};  // 设置
inline constexpr plat::TextId sixPort{"status.sixPort"};    // 六通阀:
inline constexpr plat::TextId solvent{"status.solvent"};    // 溶剂体积
inline constexpr plat::TextId start{"status.start"};        // 启动
inline constexpr plat::TextId startA{"status.startA"};      // 泵A启动
inline constexpr plat::TextId startB{"status.startB"};      // 泵B启动
inline constexpr plat::TextId startC{"status.startC"};      // 泵C启动
inline constexpr plat::TextId startPump{62352};             // 泵启动
inline constexpr plat::TextId state{62492};                 // 状态:
inline constexpr plat::TextId stateLabel{"status.state"};   // 状态:
inline constexpr plat::TextId stopPumpFirst{62538};    // 请先停泵,然后再进行系统清洗!
inline constexpr plat::TextId stopped{62158};          // 停止
inline constexpr plat::TextId stopPump{62353};         // 泵停止
inline constexpr plat::TextId summaryProgram{62326};   // 时间波长: %d-%d nm
inline constexpr plat::TextId summaryResponse{62324};  // 响应时间: %.1f s
inline constexpr plat::TextId summaryScan{62325};      // 波长扫描:%d-%dnm 步长:%.2f
inline constexpr plat::TextId systemClean{"status.systemClean"};  // 系统清洗
inline constexpr plat::TextId tcd{62146};                         // TCD
inline constexpr plat::TextId temp{62624};                        // 温度:
inline constexpr plat::TextId tenPort{"status.tenPort"};          // 十通阀:
inline constexpr plat::TextId time{62487};                        // 时间:
inline constexpr plat::TextId timeLabel{"status.time"};           // 时间:
inline constexpr plat::TextId today{62623};                       // 当日:
inline constexpr plat::TextId underPressure{62407};               // 欠压
inline constexpr plat::TextId uvd{62138};                         // UVD
inline constexpr plat::TextId uvs{62267};                         // UVS
inline constexpr plat::TextId valve{"status.valve"};              // 进样阀:
inline constexpr plat::TextId wavelength{"status.wavelength"};    // 波长:
inline constexpr plat::TextId wavescan{"status.wavescan"};        // 特征波长

// Pump cleaning: the dialogs, the advanced cleaning's steps, the log lines it writes.
inline constexpr plat::TextId advancedCleaning{62357};  // 高级清洗
inline constexpr plat::TextId advancedCleaningSteps[] = {
    plat::TextId{62354},  // 第一步: 流量:5ml, 打开旁路放空阀, 流动相95%水,洗十五分钟.
    plat::TextId{62355},  // 第二步: 流量:1ml, 关闭旁路放空阀, 流动相95%水, 洗三十分钟.
    plat::TextId{62356}};  // 第三步: 流量:1ml, 关闭旁路放空阀, 流动相95%甲淳, 洗三十分钟.
inline constexpr plat::TextId openBypassValve{62362};   // 请打开旁路放空阀!
inline constexpr plat::TextId closeBypassValve{62363};  // 请关闭旁路放空阀!
inline constexpr plat::TextId cleaningFor{62358};  // 正在清洗, 已清洗时间 %s, 请稍候...
inline constexpr plat::TextId cleaningDone{62359};  // 清洗结束!
inline constexpr plat::TextId cleaningCycleFor{
    62364};  // 已经清洗%d次, 正在清洗, 清洗时间%s, 请稍候...
inline constexpr plat::TextId cleaningCyclesDone{62365};  // 已经清洗%d次, 清洗结束!
inline constexpr plat::TextId askStopCleaning{62405};     // 正在清洗, 是否需要停止?
inline constexpr plat::TextId pumpCleaningStarted{
    62408};  // 泵%c开始清洗, 清洗流量%2.f mL, 设定清洗时间%.1f min.
inline constexpr plat::TextId cmcCleaningStarted{
    62864};  // CMC泵开始清洗, 清洗流量%2.f mL, 设定清洗时间%.1f min.
inline constexpr plat::TextId pumpCleaningStopped{62409};  // 泵%c停止清洗.
inline constexpr plat::TextId cmcCleaningStopped{62865};   // CMC泵停止清洗.
inline constexpr plat::TextId cmcModeChanged{62883};  // CMC泵模式切换：从模式%d 至模式%d
inline constexpr plat::TextId plungerCleaningStarted{62410};  // 濡动泵开始清洗, 清洗时间%.1f.
inline constexpr plat::TextId plungerCleaningStopped{62411};  // 濡动泵停止清洗.
inline constexpr plat::TextId cleanLogColumns{62412};         // 序号|时间|清洗事件|
inline constexpr plat::TextId plungerPump{62413};             // 濡动泵
inline constexpr plat::TextId cmcPumpTitle{62869};            // CMC泵
inline constexpr plat::TextId pumpLettered{62414};            // 泵%c
inline constexpr plat::TextId cleanFlowRange{62270};          // 流量范围: 0- 9.999 ml!
inline constexpr plat::TextId cleanTimeRange{
    "maint.cleanTime"};  // 清洗时间必须大于0, 且不超过35790分钟!
inline constexpr plat::TextId cleanSettingsNotSaved{
    "maint.cleanSettingsNotSaved"};  // 清洗参数无法保存; 本次清洗按所示数值照常进行。
inline constexpr plat::TextId stopButton{62361};                 // 停止
inline constexpr plat::TextId receiveButton{62530};              // 接收
inline constexpr plat::TextId cmcSystemCleaning{62866};          // CMC泵系统清洗
inline constexpr plat::TextId pumpSystemCleaning{62424};         // 泵%c系统清洗
inline constexpr plat::TextId plungerCleaning{62425};            // 柱塞杆清洗
inline constexpr plat::TextId pumpAAdvancedCleaning{"dlg.264"};  // 泵A系统高级清洗
inline constexpr plat::TextId pumpBAdvancedCleaning{62429};      // 泵B系统高级清洗
inline constexpr plat::TextId cmcAdvancedCleaning{62867};        // CMC泵系统高级清洗
inline constexpr plat::TextId hideButton{"dlg.267.62504"};       // 隐藏
inline constexpr plat::TextId plungerAdvancedCleaning{62427};    // 柱塞杆高级清洗
// Pump parameters and GLP data, by pump letter or of the CMC pump.
inline constexpr plat::TextId pumpGlpData{62426};         // 泵%c GLP数据
inline constexpr plat::TextId cmcGlpData{62868};          // CMC泵GLP数据
inline constexpr plat::TextId pumpAdvancedParams{62432};  // 泵%c高级控制参数
inline constexpr plat::TextId cmcAdvancedParams{62863};   // CMC泵高级控制参数
inline constexpr plat::TextId pumpParams{62423};          // 泵%c控制参数
inline constexpr plat::TextId cmcParams{62862};           // CMC泵控制参数
inline constexpr plat::TextId valueOutOfShort{
    "maint.outOfShort"};  // 数值超出范围: 乘以1000后必须在 -32768 至 32767 之间!
// The alarm log, the serial monitor, the solvents.
inline constexpr plat::TextId alarmLogColumns{62421};   // 序号|时间|报警信息|
inline constexpr plat::TextId askClearAlarmLog{62459};  // 你确认要删除所有报警记录吗?
inline constexpr plat::TextId alarmLog{"operate.alarmLog"};  // 报警记录
inline constexpr plat::TextId alarmLogNotCleared{
    "operate.logNotCleared"};  // 报警记录文件[%1]无法清除。
inline constexpr plat::TextId exportFailed{"operate.exportFailed"};  // 文件[%1]无法写入。
inline constexpr plat::TextId adminPasswordEmpty{"operate.adminPassword.empty"};  // 新密码不能为空!
inline constexpr plat::TextId adminPasswordsDiffer{
    "operate.adminPassword.differ"};  // 两次输入的新密码不一致!
inline constexpr plat::TextId adminPasswordNotSaved{
    "operate.adminPassword.notSaved"};  // 新密码无法保存, 管理员密码没有更改!
inline constexpr plat::TextId adminPasswordDamaged{
    "operate.adminPassword.damaged"};  // 存储的管理员密码已损坏或无法读取，现在任何密码都不能通过…
inline constexpr plat::TextId askResetSolvent{62493};  // 你确认要重新设置溶剂%c: 实际容量=总容量?

}  // namespace txt::instrument
