#pragma once
// Puts the condition library tree into the third tab of the main frame's workspace pane and
// gives the condition windows (pages, sheet, summary) what they need of the program: the
// installed modules, the acquisition state, the instrument link, the frame's blank values, the
// library and the project services.
class CMainFrame;
class CInstView;
class CProjectView;

CInstView* plugConditionViews(CMainFrame& frame, CProjectView* projects);
