#pragma once
// The main frame's project windows: the new-project wizard (File/New, the toolbar's "新建" and
// the project tree's "新建项目"), the properties of the project tree's selected project or
// chromatogram file, and the switch of project protection.
class CMainFrame;

// Runs the wizard and, when it ends with Finish, creates the project in the tree's store.
void runNewProjectWizard(CMainFrame& frame);
// The properties sheet of the tree's selected project or chromatogram file.
void showSelectedProperties(CMainFrame& frame);
// Whether the tree's selection is a project or a chromatogram file.
bool hasSelectedProperties(CMainFrame& frame);
// Protection on (dialog 408) or, with the user name and password, off (dialog 409).
void toggleProjectProtection(CMainFrame& frame);
