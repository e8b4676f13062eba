#pragma once
// Makes the process's one instrument status model and lets every acquisition window show it
// in a status panel below its chart.
class CMainFrame;

void plugStatusPanel(CMainFrame& frame);
