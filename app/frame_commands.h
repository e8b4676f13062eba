#pragma once
// The main frame's commands that stand apart from a larger topic: the option dialogs (file-name
// style, injection options, the LC data curves, the channel functions), printing several
// report files, the help and key placeholders, and renaming a run's file from the status bar.
#include <QString>

class CMainFrame;

// Adds the commands to the frame's table, its tab-text message, and hooks the status bar;
// called once, from the frame's constructor.
void declareFrameCommands(CMainFrame& frame);

// 40116: the styles and user texts of the three channels, edited for channel 1.
void OnFileNameStyle(CMainFrame& frame);
// 40120: the advanced injection settings.
void OnInjectionOptions(CMainFrame& frame);
// 328: which instrument curves are drawn; the pumps are told whether to output their voltage.
void OnLcCurveOptions(CMainFrame& frame);
// 41091: the data functions of the two channels; the windows of a channel whose function
// changed are closed (each asked once).
void OnChannelFunctions(CMainFrame& frame);
// 40143: each chosen report printed without the print dialog; a report not open is opened
// unseen and closed again.
void OnPrintReports(CMainFrame& frame);
// A double click on status pane 2 of a chart window: the run's file is renamed (at most 28
// characters).
void OnStatusBarDblClk(CMainFrame& frame, int pane);

// The longest chromatogram file name a run takes (GBK bytes, extension included).
inline constexpr int kMaxRunFileName = 28;
