/*
 * Connects the status panel's autosampler group to the sampler model that the main frame holds.
 * Captions and listeners go through a shared pointer to that model, while starting, washing and
 * the dialogs reach it through the frame. A dialog works on the model or its values, and its
 * result goes back only when it ends with OK. The sequence dialog also gets a small adapter that
 * answers its questions about projects.
 */
#include "app/sampler_wiring.h"

#include "app/main_frame.h"
#include "instcond/sampler_sequence.h"
#include "instcond/ui/sample_select_dlg.h"
#include "instcond/ui/sampler_method_dlg.h"
#include "instcond/ui/sampler_para_dlg.h"
#include "instrument/ui/admin_pwd_dlg.h"
#include "plat/core/gbk.h"
#include "plat/core/strings.h"
#include "plat/ui/message_box.h"
#include "plat/ui/messages.h"
#include "project/project_services.h"
#include "project/ui/project_view.h"

namespace {

// The project tree as the sequence dialog asks it.
class TreeProjects : public kv::SequenceProjects {
 public:
  explicit TreeProjects(CMainFrame& frame) : frame_(frame) {}
  std::vector<std::string> otherProjectNames() override {
    // The cast yields null when the tab holds no view or another kind of view; the dialog then
    // gets an empty list.
    auto* tree = dynamic_cast<CProjectView*>(frame_.workspaceView(CMainFrame::ProjectTab));
    return tree ? tree->GetOtherProjectNames() : std::vector<std::string>{};
  }
  std::vector<std::string> groupNames(const std::string& project) override {
    const kv::ProjectStore* store = frame_.projectStore();
    return store ? kv::GetGroupNames(*store, project) : std::vector<std::string>{};
  }
  bool isLoaded(const std::string& project) override {
    const kv::ProjectStore* store = frame_.projectStore();
    if (!store) return false;
    // Names match without regard to case, so "Run1" finds an open project "RUN1"; the groups of
    // each entry are not looked at.
    for (const auto& [name, groups] : store->openProjects())
      if (plat::equalsNoCase(name, project)) return true;
    return false;
  }

 private:
  CMainFrame& frame_;
};

class FrameSamplerGroup : public inst::SamplerGroup {
 public:
  explicit FrameSamplerGroup(CMainFrame& frame)
      : frame_(frame), model_(frame.sharedSampler()), projects_(frame) {}

  Shown shown() const override {
    const kv::SamplerModel& m = *model_;
    return {m.stateText(),   m.vialText(),     m.injectionText(),
            m.runTimeText(), m.startCaption(), m.washCaption()};
  }
  Start startStop() override {
    switch (frame_.sampler().startStop()) {
      case kv::SamplerModel::Start::Started:
        return Start::Started;
      case kv::SamplerModel::Start::Stopped:
        return Start::Stopped;
      case kv::SamplerModel::Start::EmptyQueue:
        return Start::EmptyQueue;
      // Leaves the switch for the return below, which also catches a value that no case names.
      case kv::SamplerModel::Start::Ignored:
        break;
    }
    return Start::Ignored;
  }
  void wash() override { frame_.sampler().wash(); }

  void openSequence(QWidget* parent) override {
    kv::SamplerModel& m = frame_.sampler();
    CSampleSelectDlg dlg(m, frame_.samplerLink(), projects_, frame_.dataFolderPath(), parent);
    dlg.SetLoadMethods(true);
    // Any state but 0 counts as busy, read once before the dialog opens.
    dlg.SetSamplerBusy(m.state() != 0);
    dlg.SetCurID(m.currentSample());
    // The dialog sent the sequence itself: the frame reads it again, and the next start goes
    // without sending it once more.
    if (dlg.doModal() == plat::ui::IDOK) m.sequenceConfirmed(frame_.dataFolderPath());
  }
  void openMethods(QWidget* parent) override {
    kv::SamplerModel& m = frame_.sampler();
    CSamplerMethodDlg dlg(m.methods(), frame_.samplerLink(), frame_.dataFolderPath(), parent);
    if (dlg.doModal() != plat::ui::IDOK) return;
    // The model takes the methods before the message goes out, so its handler already meets the
    // new set. Cancel returned above and does neither.
    m.setMethods(dlg.methods());
    plat::ui::sendMsg<plat::ui::Msg::SAMPLERSTARTSTOP>(&frame_);
  }
  void openParams(QWidget* parent) override {
    kv::SamplerModel& m = frame_.sampler();
    // The valve switches are the administrator's: the password dialog guards them.
    CSamplerParaDlg dlg(
        m, frame_.samplerLink(), frame_.dataFolderPath(), [parent] { return runAdminGate(parent); },
        parent);
    if (dlg.doModal() == plat::ui::IDOK) m.setParams(dlg.params());
  }

  // Panels may close after the frame has gone: they reach the model they listen to.
  int addListener(std::function<void()> f) override { return model_->addListener(std::move(f)); }
  void removeListener(int id) override { model_->removeListener(id); }

 private:
  CMainFrame& frame_;
  // Shared ownership keeps the model alive as long as this group, so shown() and the listener
  // calls do not need frame_. The other methods do, and must not run once the frame is gone.
  std::shared_ptr<kv::SamplerModel> model_;
  TreeProjects projects_;
};

}  // namespace

std::unique_ptr<inst::SamplerGroup> makeSamplerGroup(CMainFrame& frame) {
  return std::make_unique<FrameSamplerGroup>(frame);
}
