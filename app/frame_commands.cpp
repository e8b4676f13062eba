#include "app/frame_commands.h"

#include <QFileInfo>
#include <QPointer>
#include <cstring>

#include "display/texts.h"
#include "data/texts.h"
#include "report/texts.h"
#include "app/acquisition_frame.h"
#include "app/main_frame.h"
#include "app/option_dialogs.h"
#include "app/templates.h"
#include "display/channel_functions.h"
#include "display/ui/chl_func_dlg.h"
#include "display/ui/draw_pic_view.h"
#include "plat/core/gbk.h"
#include "plat/ui/app.h"
#include "plat/ui/child_frame.h"
#include "plat/ui/doc_template.h"
#include "plat/ui/document.h"
#include "plat/ui/file_dialog.h"
#include "plat/ui/message_box.h"
#include "plat/ui/messages.h"
#include "plat/ui/status_bar.h"
#include "plat/ui/tabbed_mdi.h"
#include "plat/ui/text.h"
#include "plat/ui/view.h"

using namespace plat::ui;

void OnFileNameStyle(CMainFrame& frame) {
  CFileNameStyleDlg dlg(&frame);
  dlg.SetChannel(1);
  if (dlg.doModal() != IDOK) return;
  // The station's current style and text stay as they are until the station is chosen again.
  for (int i = 0; i < 3; ++i) {
    const std::size_t c = std::size_t(i);
    frame.m_nFileNameStyles[c] = dlg.GetStyle(i);
    const plat::gbk text = dlg.GetUserDefine(i);
    if (text != frame.m_strUserDefines[c]) {
      frame.m_strUserDefines[c] = text;
      frame.fileNamer().setCounter(i, 2, 1);
    }
  }
}

void OnInjectionOptions(CMainFrame& frame) {
  CInjectAdvDlg dlg(&frame);
  dlg.SetMask(frame.m_nJYAdvanceMask);
  if (dlg.doModal() == IDOK) frame.m_nJYAdvanceMask = dlg.GetMask();
}

void OnLcCurveOptions(CMainFrame& frame) {
  CLcCurveDlg dlg(&frame);
  if (dlg.doModal() != IDOK) return;
  frame.LoadCurveSettings();
  frame.SendPumpVoltSwitch(false);
  if (frame.IsCMCPumpInstalled()) frame.SendPumpVoltSwitch(true);
}

namespace {

kv::ChlFuncRecord recordOf(const ChannelFunctionSetting& s) {
  kv::ChlFuncRecord r;
  r.enabled = s.enabled;
  r.type = s.type;
  // No stored unit reads as the dialog shows it, the first of its list: choosing nothing for
  // a channel must not count as a change of its function.
  plat::setField(r.unit, s.unit.empty() ? plat::gbk("mV") : s.unit);
  r.a = s.coef[0];
  r.b = s.coef[1];
  r.c = s.coef[2];
  r.d = s.coef[3];
  return r;
}

ChannelFunctionSetting settingOf(const kv::ChlFuncRecord& r) {
  ChannelFunctionSetting s;
  s.enabled = r.enabled;
  s.type = r.type;
  s.unit = plat::getField(r.unit);
  s.coef = {r.a, r.b, r.c, r.d};
  return s;
}

// The record as its 32 bytes compare.
bool sameRecord(const kv::ChlFuncRecord& a, const kv::ChlFuncRecord& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

kv::CDrawPicView* chartOf(ChildFrame* f) {
  auto* d = dynamic_cast<CDblChlChildFrame*>(f);
  return d ? dynamic_cast<kv::CDrawPicView*>(d->GetChartView()) : nullptr;
}

}  // namespace

void OnChannelFunctions(CMainFrame& frame) {
  kv::ChlFuncPair old{recordOf(frame.m_chlFunc[0]), recordOf(frame.m_chlFunc[1])};
  kv::CChlFuncDlg dlg(&frame);
  dlg.SetFuncs(old.data(), 2);
  if (dlg.doModal() != IDOK) return;
  kv::ChlFuncPair now = old;
  dlg.GetFuncs(now.data(), 2);
  bool changed[2] = {};
  for (std::size_t k = 0; k < 2; ++k) {
    changed[k] = !sameRecord(old[k], now[k]);
    frame.m_chlFunc[k] = settingOf(now[k]);
  }
  // The windows to close are collected first: one that refuses is asked once, not again.
  std::vector<QPointer<ChildFrame>> closing;
  for (const auto& [key, f] : frame.m_mapChannelWnd) {
    kv::CDrawPicView* chart = f ? chartOf(f) : nullptr;
    if (!chart) continue;
    const int channel = chart->GetChannelID();
    if ((channel == 0 && changed[0]) || (channel == 1 && changed[1])) closing.emplace_back(f);
  }
  for (const QPointer<ChildFrame>& f : closing)
    if (f) f->closeFrame();
}

void OnPrintReports(CMainFrame& frame) {
  const std::vector<QString> paths =
      fileDialog(FileDialogMode::Open, qtext(txt::report::reportFileFilter), QStringLiteral("rpt"),
                 {}, {}, FileDialogFlags::MultiSelect | FileDialogFlags::MustExist);
  App* app = App::instance();
  DocTemplate* reports = app ? app->templateById(kTemplateReport) : nullptr;
  if (!reports) return;
  for (const QString& path : paths) {
    const QString key = App::canonicalPath(path);
    if (app->isFileOpen(key)) {
      // An open report prints in its own window.
      app->activateDocWindow(key, {});
      if (View* v = frame.activeView()) sendCommand(v, Cmd::FilePrintDirect);
      continue;
    }
    // A file the template cannot open has had its message; the next one follows.
    Document* doc = reports->openDocumentFile(path, false);
    if (!doc || doc->views().empty()) continue;
    View* view = doc->views().front();
    QPointer<ChildFrame> f = view->frame();
    sendCommand(view, Cmd::FilePrintDirect);
    if (f) f->closeFrame();
  }
}

void OnStatusBarDblClk(CMainFrame& frame, int pane) {
  if (pane != 2) return;
  ChildFrame* f = frame.activeChild();
  kv::CDrawPicView* chart = f ? chartOf(f) : nullptr;
  if (!chart) return;
  const QString current = frame.statusPanes()->paneText(2);
  if (current.isEmpty()) return;
  FileDialogRequest rq;
  rq.mode = FileDialogMode::Save;
  rq.filters = convertFilter(qtext(txt::data::chromFileFilter));
  rq.defaultExt = QStringLiteral("src");
  rq.folder = QFileInfo(current).absolutePath();
  rq.name = QFileInfo(current).fileName();
  rq.flags = FileDialogFlags::OverwritePrompt;
  const std::vector<QString> chosen = fileDialog(rq);
  if (chosen.empty()) return;
  const QString path = addDefaultExtension(chosen.front(), QStringLiteral("src"));
  if (toGbk(QFileInfo(path).fileName()).size() > std::size_t(kMaxRunFileName)) {
    msgBox(txt::display::nameTooLong, MB_OK | MB_ICONWARNING);
    return;
  }
  frame.SetStatusPaneText(2, path);
  chart->SetRunFileName(path.toStdString());
}

void declareFrameCommands(CMainFrame& frame) {
  frame.commands()
      .add(Cmd::FileNameStyle, [&frame] { OnFileNameStyle(frame); })
      .add(Cmd::InjectionOptions, [&frame] { OnInjectionOptions(frame); })
      .add(Cmd::LcCurveOptions, [&frame] { OnLcCurveOptions(frame); })
      .add(Cmd::ChannelFunctions, [&frame] { OnChannelFunctions(frame); })
      .add(Cmd::PrintReports, [&frame] { OnPrintReports(frame); })
      // The tab strip's menu acts on the tab it was opened on, which the right click made the
      // active one.
      .add(Cmd::ActivateTabWindow,
           [&frame] {
             if (ChildFrame* f = frame.activeChild()) frame.mdi()->activate(f);
           })
      // Help has no pages yet; the two keys are kept free.
      .add(Cmd::Help, [] {})
      .add(Cmd::NoCommandK, [] {})
      .add(Cmd::NoCommandS, [] {});
  // After a save or a rename: the tab shows the new title, and the window refreshes the status
  // bar as on an activation (its path).
  frame.messages().on<Msg::UPDATETABTEXT>([&frame] {
    if (ChildFrame* f = frame.activeChild()) {
      frame.mdi()->updateTabText(f);
      f->onMdiActivate(true);
    }
    return 1;
  });
  frame.statusPanes()->onPaneDoubleClick = [&frame](int pane) { OnStatusBarDblClk(frame, pane); };
}
