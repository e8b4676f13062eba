#pragma once
// The nine document templates, in the order the program creates them. Subsystems plug in their
// documents and frames through templateFactories(); a template without them uses its own (the
// audit trail's) or a placeholder document (kept bytes) in a frame with one empty view.
#include <map>

#include "plat/ui/doc_template.h"

namespace plat::ui {
class App;
}

constexpr int kTemplateSource = 2000;          // chromatograms, .src
constexpr int kTemplateReport = 2001;          // reports, .rpt
constexpr int kTemplateReportTemplate = 2108;  // report templates, .pan
constexpr int kTemplateOverlay = 2002;         // multi-chromatogram overlays, .msr
constexpr int kTemplateArithmetic = 352;       // chromatogram arithmetic, .osr
constexpr int kTemplatePlain = 130;            // pump trend windows, never registered
constexpr int kTemplateAcquisition = 350;      // acquisition windows
constexpr int kTemplateCalibration = 193;      // the calibration window
constexpr int kTemplateAudit = 2004;           // audit trail, .aud

struct TemplateFactories {
  std::map<int, plat::ui::DocTemplate::MakeDoc> docs;
  std::map<int, plat::ui::DocTemplate::MakeFrame> frames;
};
TemplateFactories& templateFactories();

// 2000, 2001, 2108, 2002, 352, each registered with the shared menu.
void createFirstTemplates(plat::ui::App& app);
// 130 (not registered), then 350, 193, 2004 (registered).
void createRemainingTemplates(plat::ui::App& app);
