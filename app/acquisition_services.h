#pragma once
// The acquisition and chromatogram views plugged into the program: their factory for
// acquisition and trend windows, and what they ask of the main frame and the project tree.
class CMainFrame;

// Installs the views' services over the frame, and the acquisition view as the chart of
// acquisition and trend windows unless a chart is already installed (tests install their own).
void installAcquisitionViews(CMainFrame& frame);
// Removes the services again (the frame is going).
void uninstallAcquisitionViews();
