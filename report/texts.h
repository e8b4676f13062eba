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
inline constexpr plat::TextId pdfLibraryFailed{
    "report.pdf_library_failed"};  // PDF库出错(error_no=%1, detail_no=%2)。
inline constexpr plat::TextId pdfNoMemory{"report.pdf_no_memory"};  // 内存不足。
inline constexpr plat::TextId pdfPictureFailed{
    "report.pdf_picture_failed"};  // 报表块的图形无法生成。
inline constexpr plat::TextId pdfWriteFailed{"report.pdf_write_failed"};  // 文件无法写入。
inline constexpr plat::TextId pdfWriting{"report.pdf_writing"};  // 正在写入PDF报表 %1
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

// The labels of the report's objects.
inline constexpr plat::TextId resultColumns{
    62298};  // 峰序|组分名|保留时间|半峰宽|峰高|峰面积|峰面积|含量|峰类型|
inline constexpr plat::TextId resultUnits{62299};  // ||[min]|[min]|[uV]|[uV*s]|[%]|[ug/L]||
inline constexpr plat::TextId gasHeatText{
    62636};  //  在标准状态(273.15K,101325Pa)下: 平均分子量=%.3f …
inline constexpr plat::TextId sampleInfo{62321};  // 样品信息
inline constexpr plat::TextId sampleInfoLabels{
    62642};  // 样品名称|实验单位|计算方法|采样时间|分析周期|谱图路径|
inline constexpr plat::TextId sampleInfoMoreLabels{62643};  // 批次|实验人|送验单位|斜率|峰宽|
inline constexpr plat::TextId oldSampleInfoLabels{
    62069};  // 样品名称|实验单位|计算方法|采样时间|分析周期|
inline constexpr plat::TextId oldSampleInfoMoreLabels{
    62070};  // 实验人|送验单位|谱图路径|斜率|峰宽|
inline constexpr plat::TextId instrumentLabels{
    62256};  // 仪器名称|柱温|柱型号|柱规格|流动相||检测器|流量|
inline constexpr plat::TextId scanInstrumentLabels{
    62260};  // 仪器名称|柱温|柱型号|柱规格|波长下限|波长上限|扫描步长|检测器|
inline constexpr plat::TextId wavelength{62261};      // 波长
inline constexpr plat::TextId programColumns{62262};  // 波长|时间|
inline constexpr plat::TextId gradientLabel{62264};   // 梯度:
inline constexpr plat::TextId gradientColumns{
    62263};  // 时间(min)|泵A(mL/min)|泵B(mL/min)|泵C(mL/min)|泵D(mL/min)|
inline constexpr plat::TextId summaryLabel{62308};  // 实验简介:
inline constexpr plat::TextId integrationLabels{
    62309};  // 锁定时间|变参时间|斜率|最小峰高|使用手动事件|
inline constexpr plat::TextId integrationMoreLabels{62310};  // 结束时间|漂移|峰宽|最小面积|
inline constexpr plat::TextId integrationParameters{62311};  // 积分参数
inline constexpr plat::TextId quantParameters{62312};        // 定量参数
inline constexpr plat::TextId quantLabels{62313};            // 样品量|定量基准|
inline constexpr plat::TextId quantMoreLabels{62314};        // 内标组分量|校正方法|
inline constexpr plat::TextId yes{62304};                    // 是
inline constexpr plat::TextId no{62305};                     // 否
inline constexpr plat::TextId area{62315};                   // 面积
inline constexpr plat::TextId height{62316};                 // 峰高
inline constexpr plat::TextId performanceColumns{
    62318};  // 峰序|组分名|保留时间|半峰宽|理论塔板数|分离度|拖尾因子|
inline constexpr plat::TextId performanceUnits{62319};  // ||[min]|[min]||||
inline constexpr plat::TextId componentTable{62302};    // 组分表
inline constexpr plat::TextId componentColumns{
    62303};  // 序号|组分名|保留时间|时间带/窗|单位|内标物|因子1|因子2|内标量|
inline constexpr plat::TextId timeBand{62306};    // 时间带
inline constexpr plat::TextId timeWindow{62307};  // 时间窗

// Each label beside the one a report prints instead when its labels are in English.
inline constexpr plat::TextId englishLabels[][2] = {
    {plat::TextId{62301}, plat::TextId{62556}},  // 分析结果 / Analysis result
    {plat::TextId{62510}, plat::TextId{62557}},
    {plat::TextId{62215}, plat::TextId{62558}},
    {plat::TextId{62216}, plat::TextId{62559}},
    {plat::TextId{62173}, plat::TextId{62560}},
    {plat::TextId{62172}, plat::TextId{62561}},
    {plat::TextId{62257}, plat::TextId{62257}},  // 单波长 / 单波长
    {plat::TextId{62258}, plat::TextId{62258}},  // 时间波长 / 时间波长
    {plat::TextId{62259}, plat::TextId{62259}},  // 波长扫描 / 波长扫描
    {plat::TextId{62217}, plat::TextId{62565}},
    {plat::TextId{62256},
     plat::TextId{62566}},  // 仪器名称|柱温|柱型号|柱规格|流动相||检测器 / Inst name|Col temp|Pole
    {plat::TextId{62261}, plat::TextId{62567}},  // 波长 / Wave length
    {plat::TextId{62262}, plat::TextId{62569}},  // 波长|时间| / Wave length|Time|
    {plat::TextId{62260},
     plat::TextId{62570}},  // 仪器名称|柱温|柱型号|柱规格|波长下限|波长上 / Inst Type|COL Temp|Pole
    {plat::TextId{62264}, plat::TextId{62571}},  // 梯度: / Grads:
    {plat::TextId{62263},
     plat::TextId{62572}},  // 时间(min)|泵A(mL/min)|泵B(mL / Time(min)|PumpA(mL/min)|
    {plat::TextId{62302}, plat::TextId{62573}},  // 组分表 / Composition table
    {plat::TextId{62304}, plat::TextId{62574}},  // 是 / Yes
    {plat::TextId{62305}, plat::TextId{62575}},  // 否 / No
    {plat::TextId{62306}, plat::TextId{62576}},  // 时间带 / Time strip
    {plat::TextId{62307}, plat::TextId{62577}},  // 时间窗 / Time window
    {plat::TextId{62308}, plat::TextId{62578}},  // 实验简介: / Introduction:
    {plat::TextId{62309},
     plat::TextId{
         62579}},  // 锁定时间|变参时间|斜率|最小峰高|使用手动事件 / Lock time|CP time|Slope|
    {plat::TextId{62310},
     plat::TextId{62580}},  // 结束时间|漂移|峰宽|最小面积| / Stop time|Drift|Wavewidt
    {plat::TextId{62311}, plat::TextId{62581}},  // 积分参数 / Integral parameter
    {plat::TextId{62312}, plat::TextId{62582}},  // 定量参数 / Quantitative Parameter
    {plat::TextId{62313}, plat::TextId{62583}},  // 样品量|定量基准| / Sample weight|Quantitati
    {plat::TextId{62314}, plat::TextId{62584}},  // 内标组分量|校正方法| / Internal standard|Calibr
    {plat::TextId{62315}, plat::TextId{62585}},  // 面积 / Area
    {plat::TextId{62316}, plat::TextId{62586}},  // 峰高 / Peak height
    {plat::TextId{62318},
     plat::TextId{
         62587}},  // 峰序|组分名|保留时间|半峰宽|理论塔板数|分离 / Peak Seq|Composit|RT|Hpk
    {plat::TextId{62303},
     plat::TextId{62589}},  // 序号|组分名|保留时间|时间带/窗|单位|内标物 / Seq|Composit|RT|strip/wi
    {plat::TextId{62295}, plat::TextId{62590}},  // 系统评价 / System performance
    {plat::TextId{62513}, plat::TextId{62591}},
    {plat::TextId{62220}, plat::TextId{62592}},
    {plat::TextId{62298},
     plat::TextId{62593}},  // 峰序|组分名|保留时间|半峰宽|峰高|峰面积|峰 / Peak Seq|Composit|RT|Hpk
    {plat::TextId{62255},
     plat::TextId{62594}},  // 峰序|波长[nm]|峰高[mAU]| / Peak no|Wave length[nm]|
    {plat::TextId{62321}, plat::TextId{62595}},  // 样品信息 / Sample information
    {plat::TextId{62069},
     plat::TextId{
         62596}},  // 样品名称|实验单位|计算方法|采样时间|分析周期 / Sample Name|Exp Corp|Fil
    {plat::TextId{62070},
     plat::TextId{62597}},  // 实验人|送验单位|谱图路径|斜率|峰宽| / Experimenter|Tester Corp
    {plat::TextId{62072}, plat::TextId{62598}},  // 归一法 / Normalization Method
    {plat::TextId{62073}, plat::TextId{62599}},  // 修正归一法 / Regulated Normalization
    {plat::TextId{62074}, plat::TextId{62600}},  // 内标法 / Internal Standardization
    {plat::TextId{62075}, plat::TextId{62601}},  // 外标法 / External Standardization
    {plat::TextId{62076}, plat::TextId{62602}},  // 指数法 / Direct Deflection Method
    {plat::TextId{62211}, plat::TextId{62603}},
    {plat::TextId{62212}, plat::TextId{62604}},
    {plat::TextId{62213}, plat::TextId{62605}},
    {plat::TextId{62214}, plat::TextId{62606}},
    {plat::TextId{62504}, plat::TextId{62607}},  // 隐藏
};

}  // namespace txt::report
