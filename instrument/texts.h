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

}  // namespace txt::instrument
