/*
 * Connects the chart views to the program: a service object answers their questions about channel,
 * file name and project by asking the main frame and the project store. Most answers start from
 * the view's frame, and a view outside a CDblChlChildFrame gets a neutral value instead.
 * Installing registers the object, adds the real-time integration command and supplies the chart
 * factory if none is set. The object holds a reference to the main frame, so it must be
 * uninstalled before that frame goes.
 */
#include "app/acquisition_services.h"

#include <memory>

#include "app/acquisition_frame.h"
#include "app/main_frame.h"
#include "app/status_wiring.h"
#include "audit/audit_log.h"
#include "display/ui/draw_pic_view.h"
#include "display/ui/run_services.h"
#include "instrument/status_model.h"
#include "instrument/ui/admin_pwd_dlg.h"
#include "instrument/ui/param_dialogs.h"
#include "plat/core/folders.h"
#include "plat/core/gbk.h"
#include "plat/core/settings.h"
#include "plat/ui/app.h"
#include "plat/ui/command.h"
#include "plat/ui/view.h"
#include "project/project_store.h"
#include "project/ui/project_view.h"

namespace {

class ProgramRunServices final : public kv::RunServices {
 public:
  explicit ProgramRunServices(CMainFrame& f) : f_(f) {}

  int channelOf(const plat::ui::View& v) override {
    const CDblChlChildFrame* fr = frameOf(v);
    return fr ? fr->channelId() : 0;
  }
  int injectTypeOf(const plat::ui::View& v) override {
    const CDblChlChildFrame* fr = frameOf(v);
    // The frame counts standard, sample and baseline as 0 to 2; views get 1 to 3, which leaves 0
    // to mean no such frame.
    return fr ? fr->GetInjectType() + 1 : 0;
  }
  bool isDataCurveFrame(const plat::ui::View& v) override {
    const CDblChlChildFrame* fr = frameOf(v);
    return fr && fr->IsIndependent();
  }
  int detectorModeOf(const plat::ui::View& v) override {
    const CDblChlChildFrame* fr = frameOf(v);
    // -1 marks a view outside an acquisition window, trend windows included. An acquisition window
    // without a project store gets 0.
    if (!fr || fr->IsIndependent()) return -1;
    kv::ProjectStore* store = f_.projectStore();
    return store ? store->GetCurrentInstCond(0).DetMode : 0;
  }

  bool hasMainFrame() override { return true; }
  std::string runFileName(const std::string& prefix, int channel, bool ask, int injectType,
                          int queueKey) override {
    return f_.GetJYFileName(prefix, channel, {}, ask, injectType, queueKey);
  }
  std::string automaticFileName(const std::string& prefix, int channel, int injectType) override {
    if (channel < 0 || channel >= int(f_.m_nFileNameStyles.size())) return {};
    const int style = f_.m_nFileNameStyles[std::size_t(channel)];
    // The channel's naming style is set to 0 for this one call and put back below, so the style
    // chosen for the channel survives. The range test above comes first because the channel is
    // used as an index: with two styles, channels 0 and 1 pass and 2 gives an empty name.
    f_.m_nFileNameStyles[std::size_t(channel)] = 0;
    std::string name = f_.GetJYFileName(prefix, channel, {}, false, injectType, 0);
    f_.m_nFileNameStyles[std::size_t(channel)] = style;
    return name;
  }
  int injectionOptions() override { return f_.m_nJYAdvanceMask; }
  bool realTimeIntegration() override { return f_.m_bAutoPeak != 0; }
  void setChooseFileName(bool on) override { f_.SetChooseFileName(on); }
  void setStatusPaneText(int pane, const std::string& text) override {
    f_.SetStatusPaneText(pane, QString::fromStdString(text));
  }
  bool isActiveFrame(const plat::ui::View& v) override {
    return v.frame() && f_.activeChild() == v.frame();
  }
  void audit(const std::string& line) override { kv::auditLog().LogText(0, line); }
  // Command 5 of a chart in mV: the factory parameters of the pump the display options name.
  void showPumpParams() override {
    inst::StatusModel* status = processStatusModel();
    // The model is tested first, so the admin gate is not shown when there is no instrument status
    // to work on.
    if (!status || !runAdminGate(&f_)) return;
    int pump = 0;
    // Opening an existing key only means that looking does not create it. A missing key, a missing
    // value or a value other than 1 selects pump 0.
    if (const auto key =
            plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Existing))
      pump = key->getDword("VuPumpAdjust").value_or(0) == 1 ? 1 : 0;
    CPumpParamDlg dlg(status->host(), pump, &f_);
    dlg.doModal();
  }

  std::string currentProjectName(int station) override {
    kv::ProjectStore* store = f_.projectStore();
    return store ? store->GetCurrentProjectName(station) : std::string();
  }
  std::optional<kv::AnalysisRecord> runRecord(const std::string& project, int) override {
    kv::ProjectStore* store = f_.projectStore();
    return store ? store->runRecord(project, 0, 0.0f) : std::nullopt;
  }
  std::optional<kv::AnalysisRecord> currentRecord(int station) override {
    kv::ProjectStore* store = f_.projectStore();
    if (!store) return std::nullopt;
    return *store->GetCurrentProjectRecord(station);
  }
  std::pair<std::string, std::string> projectOfFile(const std::string& path) override {
    kv::ProjectStore* store = f_.projectStore();
    if (!store) return {};
    std::string group;
    std::string project = store->projectOfFolder(plat::folderOf(path), &group);
    return {project, group};
  }
  void addFileToProject(const std::string& project, const std::string& group,
                        const std::string& path) override {
    // Through the tree when it is there, so the new file shows at once.
    if (auto* tree = dynamic_cast<CProjectView*>(f_.workspaceView(CMainFrame::ProjectTab)))
      tree->AddSampleFile(project, plat::fileNameOf(path), group);
    else if (kv::ProjectStore* store = f_.projectStore())
      store->AddSampleFile(project, plat::fileNameOf(path), group);
  }

 private:
  static const CDblChlChildFrame* frameOf(const plat::ui::View& v) {
    return dynamic_cast<const CDblChlChildFrame*>(v.frame());
  }
  CMainFrame& f_;
};

// The views hold a plain pointer to this object through setRunServices, so it has to live until
// uninstallAcquisitionViews has cleared that pointer. ownFactory records that the chart factory
// was set here.
std::unique_ptr<ProgramRunServices> services;
bool ownFactory = false;

// Real-time integration on or off: remembered, and at once in every channel window.
void toggleRealTimeIntegration(CMainFrame& f) {
  // The new value takes effect even when it cannot be saved; the failure is logged and the windows
  // are still updated.
  f.m_bAutoPeak = f.m_bAutoPeak ? 0 : 1;
  auto key = plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Create);
  if (!key || !key->setDword("AutoPeak", std::uint32_t(f.m_bAutoPeak)))
    kv::auditLog().LogText(0, "AutoPeak setting not saved");
  // Entries without a frame are skipped, and so are views that are not a CDrawBasePicView, such as
  // the status panel or a placeholder chart.
  for (const auto& [channel, frame] : f.m_mapChannelWnd) {
    if (!frame) continue;
    for (plat::ui::View* v : frame->frameViews())
      if (auto* chart = dynamic_cast<kv::CDrawBasePicView*>(v))
        chart->SetRealTimeIntegration(f.m_bAutoPeak);
  }
}

}  // namespace

// The services are registered before the factory, so a chart made by that factory finds them in
// place. The command's handlers keep a reference to the frame.
void installAcquisitionViews(CMainFrame& frame) {
  services = std::make_unique<ProgramRunServices>(frame);
  kv::setRunServices(services.get());
  frame.commands().add(
      plat::Cmd::RealTimeIntegration, [&frame] { toggleRealTimeIntegration(frame); },
      [&frame](plat::ui::CmdUi& ui) { ui.setCheck(frame.m_bAutoPeak != 0); });
  if (!acquisitionViewFactory()) {
    acquisitionViewFactory() = [] { return new kv::CDrawPicView; };
    ownFactory = true;
  }
}

void uninstallAcquisitionViews() {
  // The registered pointer is cleared before the object is destroyed, so it does not dangle in
  // between. A chart factory installed by someone else is left in place; resetting ownFactory
  // allows a later install to start afresh.
  kv::setRunServices(nullptr);
  services.reset();
  if (ownFactory) acquisitionViewFactory() = nullptr;
  ownFactory = false;
}
