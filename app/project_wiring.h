#pragma once
// Puts the project tree into the first tab of the main frame's workspace pane and connects it
// to the frame: the instrument link, the audit trail, open documents and the file counters.
class CMainFrame;
class CProjectView;

CProjectView* plugProjectView(CMainFrame& frame, int station);
