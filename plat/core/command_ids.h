/*
 * Holds the command list as a macro that applies a caller-supplied X to every row, so the enum
 * below and the lookup tables are all generated from the same rows and cannot drift apart. To
 * build another table, define a two-parameter row macro, pass it to KV_COMMANDS and undefine it
 * afterwards. Two helpers at the end do plain arithmetic on the numbers, which works only while a
 * run such as RecentFile1 to RecentFile16 (57616 to 57631) stays consecutive. Comments between
 * rows must keep the block form, since a line comment would swallow the continued lines after it.
 */
#pragma once
// Every command of the program by name (widget-free, so models below the windows can name
// commands too): menus, toolbars, accelerators and handler tables use
// these names; the numbers are those stored data and the dialog and menu templates rely on.
// The menu data (app/menus.txt) and the string tables ("cmd.<name>", "tip.<name>") name
// commands by the names below; a name the list does not hold stops the menu data loading.
#include <optional>
#include <span>
#include <string>
#include <string_view>

// X(name, number). A new command is one line here.
#define KV_COMMANDS(X)                                                          \
  /* framework */                                                               \
  X(FileNew, 57600)                                                             \
  X(FileOpen, 57601)                                                            \
  X(FileClose, 57602)                                                           \
  X(FileSave, 57603)                                                            \
  X(FileSaveAs, 57604)                                                          \
  X(FilePrintSetup, 57606)                                                      \
  X(FilePrint, 57607)                                                           \
  X(FilePrintDirect, 57608)                                                     \
  X(FilePrintPreview, 57609)                                                    \
  X(RecentFile1, 57616)                                                         \
  X(RecentFile2, 57617)                                                         \
  X(RecentFile3, 57618)                                                         \
  X(RecentFile4, 57619)                                                         \
  X(RecentFile5, 57620)                                                         \
  X(RecentFile6, 57621)                                                         \
  X(RecentFile7, 57622)                                                         \
  X(RecentFile8, 57623)                                                         \
  X(RecentFile9, 57624)                                                         \
  X(RecentFile10, 57625)                                                        \
  X(RecentFile11, 57626)                                                        \
  X(RecentFile12, 57627)                                                        \
  X(RecentFile13, 57628)                                                        \
  X(RecentFile14, 57629)                                                        \
  X(RecentFile15, 57630)                                                        \
  X(RecentFile16, 57631)                                                        \
  X(ID_EDIT_CLEAR, 57632)                                                       \
  X(EditCopy, 57634)                                                            \
  X(AppAbout, 57664)                                                            \
  X(AppExit, 57665)                                                             \
  X(ViewToolbar, 59392)                                                         \
  X(ViewStatusBar, 59393)                                                       \
  /* main frame and application */                                              \
  X(NewProject, 40006)                                                          \
  X(DeleteProject, 40008)                                                       \
  X(ProjectProperties, 40009)                                                   \
  X(SetCurrentProject, 40130)                                                   \
  X(OpenChromatogram, 40112)                                                    \
  X(OpenProject, 40113)                                                         \
  X(CloseProject, 40114)                                                        \
  X(ImportProject, 40115)                                                       \
  X(PrintReports, 40143)                                                        \
  X(ViewWorkspace, 40052)                                                       \
  X(ViewInstStatus, 40053)                                                      \
  X(ViewChromBars, 40055)                                                       \
  /* display options: bit n of the option mask belongs to ViewNoPeakInfo + n */ \
  X(ViewNoPeakInfo, 40041)                                                      \
  X(ViewPeakNumber, 40042)                                                      \
  X(ViewRetentionTime, 40043)                                                   \
  X(ViewComponentName, 40044)                                                   \
  X(ViewPeakHeight, 40045)                                                      \
  X(ViewPeakEnds, 40046)                                                        \
  X(ViewGrid, 40047)                                                            \
  X(ViewBaseline, 40048)                                                        \
  X(ViewSystemEvaluation, 40049)                                                \
  X(ViewSampleCoordinates, 40050)                                               \
  X(ViewComponentTable, 40051)                                                  \
  X(FullScreen, 40111)                                                          \
  X(RealTimeIntegration, 1051)                                                  \
  X(Calibration, 40020)                                                         \
  X(SetInternalStandard, 40177)                                                 \
  X(CloseCalibrationWindow, 40154)                                              \
  X(SetUniformConcentration, 41119)                                             \
  X(MakeReport, 40019)                                                          \
  X(Reanalyse, 32794)                                                           \
  X(Parameters, 32792)                                                          \
  X(AddMethod, 32786)                                                           \
  X(DeleteMethod, 32787)                                                        \
  X(MethodProperties, 32791)                                                    \
  X(DeleteAllMethods, 40155)                                                    \
  X(AddInstCond, 32788)                                                         \
  X(DeleteInstCond, 32789)                                                      \
  X(InstCondProperties, 32790)                                                  \
  X(DeleteAllInstConds, 40156)                                                  \
  X(ImportConditionFile, 41116)                                                 \
  X(NewMultiChromatogram, 40132)                                                \
  X(NewChromatogramArithmetic, 40134)                                           \
  X(PortSettings, 40001)                                                        \
  X(FileNameStyle, 40116)                                                       \
  X(ReportSettings, 40117)                                                      \
  X(InjectionOptions, 40120)                                                    \
  X(NewReportTemplate, 40174)                                                   \
  X(ShowLogWindow, 1269)                                                        \
  X(ChangeAdminPassword, 41190)                                                 \
  X(CloseAll, 41067)                                                            \
  X(Help, 40135)                                                                \
  X(ChannelFunctions, 41091)                                                    \
  X(LcCurveOptions, 328)                                                        \
  X(NoCommandK, 324)                                                            \
  X(NoCommandS, 40186)                                                          \
  X(ActivateTabWindow, 41102)                                                   \
  X(Reconnect, 1094)                                                            \
  X(ArrangeVertical, 40152)                                                     \
  X(ArrangeHorizontal, 40153)                                                   \
  X(ChannelSwitch1, 40138)                                                      \
  X(ChannelSwitch2, 40139)                                                      \
  /* project tree */                                                            \
  X(TreeNewProject, 40011)                                                      \
  X(ProtectProjects, 40010)                                                     \
  X(NewGroup, 41106)                                                            \
  X(DeleteGroup, 41107)                                                         \
  X(DeleteAllGroups, 41108)                                                     \
  X(SetCurrentGroup, 41109)                                                     \
  X(ClearCurrentGroup, 41110)                                                   \
  X(DeleteProjectFiles, 2107)                                                   \
  X(DeleteGroupFiles, 2106)                                                     \
  X(DeleteFiles, 40077)                                                         \
  X(ImportData, 40078)                                                          \
  X(ImportChromatogram, 40076)                                                  \
  X(MoveChromatogram, 41112)                                                    \
  X(ImportMethod, 147)                                                          \
  X(ImportInstCond, 148)                                                        \
  X(ExportMethod, 106)                                                          \
  X(ExportInstCond, 107)                                                        \
  X(RenameItem, 241)                                                            \
  X(PrintChromReport, 40144)                                                    \
  X(RefreshTree, 41090)                                                         \
  X(ExecPrj, 40131)                                                             \
  X(FindCharacteristicWavelength, 40133)                                        \
  /* acquisition */                                                             \
  X(AcqStart, 1270)                                                             \
  X(AcqStop, 1271)                                                              \
  X(AcqCancel, 1272)                                                            \
  X(InjectStandard, 40015)                                                      \
  X(InjectSample, 40016)                                                        \
  X(InjectBaseline, 40017)                                                      \
  X(Zero, 40142)                                                                \
  X(Channel, 40184)                                                             \
  /* chromatogram display */                                                    \
  X(PumpParams, 5)                                                              \
  X(AddPeak, 40091)                                                             \
  X(DeletePeak, 40092)                                                          \
  X(ValleyBaseline, 40093)                                                      \
  X(ForcePerpendicular, 40094)                                                  \
  X(ForceTailing, 40095)                                                        \
  X(MovePeakStart, 40096)                                                       \
  X(MovePeakEnd, 40097)                                                         \
  X(FindNegativePeaks, 40101)                                                   \
  X(AddSinglePeak, 40102)                                                       \
  X(DeleteSinglePeak, 40103)                                                    \
  X(InvertNegativePeaks, 40104)                                                 \
  X(ZoomPrevious, 40073)                                                        \
  X(ZoomNext, 40074)                                                            \
  X(ZoomClear, 40075)                                                           \
  X(ZoomInX, 40032)                                                             \
  X(ZoomOutX, 40033)                                                            \
  X(ZoomInY, 40034)                                                             \
  X(ZoomOutY, 40035)                                                            \
  X(FullView, 40036)                                                            \
  X(FullViewSecondPeak, 40037)                                                  \
  X(TimeToZero, 41080)                                                          \
  X(BaselineToZero, 41081)                                                      \
  X(BaselinePos10, 41082)                                                       \
  X(BaselinePos20, 41083)                                                       \
  X(BaselinePos30, 41084)                                                       \
  X(BaselinePos40, 41085)                                                       \
  X(BaselinePos0, 41086)                                                        \
  X(CamTest, 41088)                                                             \
  X(CamTestList, 41089)                                                         \
  X(PdfReport, 41098)                                                           \
  X(FirstPage, 33010)                                                           \
  X(PreviousPage, 33011)                                                        \
  X(NextPage, 33012)                                                            \
  X(LastPage, 33013)                                                            \
  X(ExportText, 41068)                                                          \
  X(MovingAverage, 41111)                                                       \
  X(NoiseDrift, 33039)                                                          \
  X(ColourSettings, 32784)                                                      \
  /* chromatogram views */                                                      \
  X(SelectTool, 33000)                                                          \
  X(MoveTool, 33001)                                                            \
  X(MoveDivider, 40098)                                                         \
  X(AddDivider, 40099)                                                          \
  X(DeleteDivider, 40100)                                                       \
  X(ExtendBaselineBefore, 40105)                                                \
  X(ExtendBaselineAfter, 40106)                                                 \
  X(GroupComponents, 40107)                                                     \
  X(UndoHandEvent, 41113)                                                       \
  X(SerialTest, 41115)                                                          \
  X(ScanFindPoint, 41096)                                                       \
  X(ScanFindPeak, 41097)                                                        \
  X(UserRange, 1042)                                                            \
  X(SetUserAxes, 41099)                                                         \
  X(UseUserAxes, 41100)                                                         \
  X(CloseChartWindow, 40148)                                                    \
  /* report drawing */                                                          \
  X(DrawSelect, 40057)                                                          \
  X(DrawLine, 40058)                                                            \
  X(DrawRect, 40059)                                                            \
  X(DrawRoundRect, 40060)                                                       \
  X(DrawLabel, 40061)                                                           \
  X(DrawSampleInfo, 40062)                                                      \
  X(DrawInstCond, 40063)                                                        \
  X(DrawChromatogram, 40064)                                                    \
  X(DrawResults, 40065)                                                         \
  X(DrawSummary, 40066)                                                         \
  X(DrawComponentTable, 40067)                                                  \
  X(DrawIntegrationParams, 40068)                                               \
  X(DrawQuantParams, 40069)                                                     \
  X(DrawSystemEvaluation, 40070)                                                \
  X(DrawUserText, 40071)                                                        \
  X(DrawGasHeat, 40072)                                                         \
  X(HeaderFooter, 40175)                                                        \
  /* report pages */                                                            \
  X(CloseReport, 40150)                                                         \
  X(AddReportPage, 40171)                                                       \
  X(DeleteReportPage, 40173)                                                    \
  X(ExportReportPictures, 40178)                                                \
  X(OutputParams, 41066)                                                        \
  /* result exports of a chromatogram window */                                 \
  X(ExportRepeatResults, 40180)                                                 \
  X(ExportResultText, 41069)                                                    \
  X(ExportResultXls, 41065)

namespace plat {

// The fixed underlying type lets any int be cast to Cmd, listed or not, so holding a Cmd does not
// prove that the command exists; commandFromNumber() does that check. commandAt() checks no bounds
// either: commandAt(RecentFile1, 15) is 57631, RecentFile16, but 16 gives 57632, which is
// ID_EDIT_CLEAR. In the other direction offsetIn(ViewNoPeakInfo, ViewGrid) is 40047 - 40041 = 6,
// so ViewGrid owns bit 6 of the option mask. Inserting a display option in the middle of that run
// would shift the bits of those after it.
enum class Cmd : int {
  // Kept out of KV_COMMANDS, so allCommands() does not list it and commandName() returns an empty
  // name for it. A value-initialised Cmd equals None, and the compile-time check beside the tables
  // stops a listed command from taking 0.
  None = 0,  // separators, actions without a command
// Turns a row into one enumerator, so X(FileNew, 57600) becomes FileNew = 57600. The explicit
// value makes a command's number independent of its place in the list: rows can be moved or
// grouped without changing any number, though the order of allCommands() moves with them.
#define KV_COMMAND_ENUM(name, number) name = number,
  // A name listed twice fails to compile here as a repeated enumerator. A number listed twice
  // passes here and is caught only by the static_assert where the lookup tables are built.
  KV_COMMANDS(KV_COMMAND_ENUM)
#undef KV_COMMAND_ENUM
};

// The command's name as the menu data and the string tables write it; empty for None or a
// number the list does not hold.
std::string_view commandName(Cmd id);
// The reverse of commandName() for every listed command. An unknown name gives nullopt and not
// Cmd::None, so test the result before using it; commandFromNumber() differs in reporting an
// unlisted number as None.
std::optional<Cmd> commandByName(std::string_view name);
// Every command of the list, in the list's order.
std::span<const Cmd> allCommands();
// A number from outside (a QAction's data) as a command; None when the list does not hold it.
Cmd commandFromNumber(int number);
// The string-table keys of a command: its menu text and its toolbar tooltip.
std::string commandTextKey(Cmd id);
// Only builds the key, for example "tip.ZoomInX"; it does not look up whether the string table has
// such an entry. None or an unlisted number gives just "tip.".
std::string commandTipKey(Cmd id);

// The command `n` places after `first` in a numbered run (recent files, display options).
constexpr Cmd commandAt(Cmd first, int n) { return Cmd(static_cast<int>(first) + n); }
// The place of `id` in the run that starts at `first`; negative or past the end when outside.
constexpr int offsetIn(Cmd first, Cmd id) { return static_cast<int>(id) - static_cast<int>(first); }

}  // namespace plat
