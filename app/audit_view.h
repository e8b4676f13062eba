#pragma once
// The audit window's view: the audit records as grid lines, newest on top. The live window
// shows today's day file and then every record the workstation writes, received through the
// audit socket; a file window shows one stored day file, read once.
#include <QString>

#include "audit/audit_view_model.h"
#include "plat/ui/view.h"

namespace plat::ui {
class ChildFrame;
class Document;
class Grid;
}  // namespace plat::ui

class CAudit_TrailView : public plat::ui::View {
 public:
  // The display timer: queued lines reach the grid once a second.
  static constexpr int kDisplayTimer = 1;
  static constexpr int kDisplayPeriodMs = 1000;

  CAudit_TrailView();
  // Stops serving the socket first, so no record arrives for a view that is going.
  ~CAudit_TrailView() override;

  // Set before the initial update; a file view never serves the socket.
  void SetFileMode(bool fileMode) { model_.SetFileMode(fileMode); }
  bool isFileMode() const { return model_.isFileMode(); }
  // The document's path; empty for the live window.
  QString GetDocPath() const;

  void onInitialUpdate() override;
  void onTimer(int id) override;

  plat::ui::Grid* grid() const { return grid_; }
  kv::AuditViewModel& model() { return model_; }

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void SetupLogGrid();
  // Moves the queued lines into the grid, the last queued on top.
  void showPendingLines();

  kv::AuditViewModel model_;
  plat::ui::Grid* grid_;
};

// The title of the live window ("日志"), also its key in the open-window map.
QString liveAuditTitle();

// The audit template's frame: one audit view, gathered at the left of the tab strip.
plat::ui::ChildFrame* makeAuditFrame(plat::ui::Document& doc);

// Brings the live audit window to the front, opening it when none is open. Null when the
// audit template is missing or the window could not be made.
plat::ui::Document* showLiveAuditWindow();
