#pragma once
// Makes the process's one instrument status model and lets every acquisition window show it
// in a status panel below its chart.
class CMainFrame;
namespace inst {
class StatusModel;
}

void plugStatusPanel(CMainFrame& frame);
// The process's status model (pump states, pump type, liveness); null before it is plugged.
inst::StatusModel* processStatusModel();
