// The calibration window: opened by the main frame, one at most, with its table and curve
// views given what they need from the project tree and the report settings.
#include "app/calibration_window.h"

#include "app/main_frame.h"
#include "app/templates.h"
#include "methods/adjust_file.h"
#include "methods/texts.h"
#include "methods/ui/adjust_curve_view.h"
#include "methods/ui/adjust_view.h"
#include "plat/core/folders.h"
#include "plat/ui/app.h"
#include "plat/ui/doc_template.h"
#include "plat/ui/document.h"
#include "plat/ui/tabbed_mdi.h"
#include "plat/ui/text.h"
#include "project/ui/project_view.h"
#include "results/file_results.h"

using namespace plat::ui;

namespace {

CProjectView* projectView() {
  CMainFrame* main = theMainFrame();
  return main ? dynamic_cast<CProjectView*>(main->workspaceView(CMainFrame::ProjectTab)) : nullptr;
}

void saveToSource(const std::string& path, const kv::AdjustSample& standard, bool updateProject,
                  bool offerExport) {
  CProjectView* tree = projectView();
  if (!tree) return;
  std::vector<kv::CalibCoefficients> lines;
  // Names are compared as stored: GBK in the points and in the file's component rows.
  for (const kv::AdjustPoint& p : standard.points)
    lines.push_back({p.nameText(), p.isIstd, p.slope, p.intercept});
  std::vector<kv::ComponentRow> rows;
  if (tree->store().SaveCalibToSrc(path, lines, updateProject, &rows) != kv::SrcStatus::Ok) return;
  if (offerExport) tree->ExportComponentFile(rows);
}

}  // namespace

kv::CAdjustView* makeCalibrationTable() {
  kv::CalibrationServices s;
  CMainFrame* main = theMainFrame();
  s.dataFolder = main && !main->m_strDataFolder.isEmpty()
                     ? toUtf8(main->m_strDataFolder)
                     : plat::joinPath(plat::dataRoot(), "data_vu");
  s.projectOf = [](const std::string& path) {
    CProjectView* tree = projectView();
    return tree ? tree->GetProjectNameOfFile(path) : std::string();
  };
  s.saveToSource = &saveToSource;
  // A standard stored without results is integrated with its own method, as its window would.
  s.readStandard = &kv::readWithResults;
  s.changed = [] {
    if (CMainFrame* main = theMainFrame()) sendMsg<Msg::ADJUSTCHANGED>(main);
  };
  return new kv::CAdjustView(std::move(s));
}

kv::CAdjustCurveView* makeCalibrationCurve() {
  kv::CurvePrintSettings s;
  if (CMainFrame* main = theMainFrame()) {
    main->GetReportHeadTail(s.head, s.tail);
    main->GetReportHeadTailShow(s.showHead, s.showTail);
    main->GetReportFonts(s.font, s.pageHeadFont);
  }
  return new kv::CAdjustCurveView(std::move(s));
}

void CMainFrame::OnCalibration() {
  App* app = App::instance();
  DocTemplate* t = app ? app->templateById(kTemplateCalibration) : nullptr;
  if (!t) return;
  for (Document* d : t->documents()) {
    if (d->frame()) mdi()->activate(d->frame());
    return;
  }
  Document* d = t->openDocumentFile(std::nullopt, true);
  if (!d) return;
  d->setTitle(qtext(txt::methods::calibrationTitle));
  if (d->frame()) mdi()->updateTabText(d->frame());
}

const std::vector<kv::CalibrationEntry>& CMainFrame::GetAdjustComponentList() {
  if (!m_adjustComponents) {
    std::vector<kv::AdjustInfo> list;
    kv::LoadAdjustFile(toUtf8(m_strDataFolder.isEmpty() ? GetDataFolder() : m_strDataFolder), list);
    m_adjustComponents = kv::calibrationCatalog(list);
  }
  return *m_adjustComponents;
}
