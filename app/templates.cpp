/*
 * Creates the program's document templates and gives each its document and frame makers, its text
 * and the shared menu. Both public create functions pass their kinds to add(), which prefers
 * makers found in templateFactories(), then the ones in the call, then placeholders. The makers
 * are chosen while add() runs, so a subsystem has to plug its own in before the create function
 * for that kind is called.
 */
#include "app/templates.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/audit_doc.h"
#include "app/acquisition_frame.h"
#include "app/audit_view.h"
#include "app/child_frames.h"
#include "app/chrom_frame.h"
#include "app/zelo_doc.h"
#include "plat/ui/app.h"
#include "plat/ui/child_frame.h"
#include "plat/ui/document.h"
#include "plat/ui/text.h"
#include "plat/ui/view.h"
#include "report/ui/draw_rpt_view.h"
#include "report/ui/report_document.h"

using namespace plat::ui;

namespace {

// Equal to kTemplatePlain in value, but used as a menu id, not as a template id.
constexpr int kSharedMenu = 130;

// Keeps the file's bytes so that a kind whose document is not built yet still opens and saves.
class PlaceholderDocument : public Document {
 protected:
  bool load(std::string_view bytes) override {
    // Copies the bytes, since a string_view does not own them. Nothing is parsed, so a load does
    // not reject any content and save() returns exactly what was read.
    bytes_.assign(bytes);
    return true;
  }
  std::optional<std::string> save() const override { return bytes_; }

 private:
  std::string bytes_;
};

class PlaceholderView : public View {
 public:
  PlaceholderView() {
    auto* lay = new QVBoxLayout(this);
    label_ = new QLabel(this);
    label_->setAlignment(Qt::AlignCenter);
    lay->addWidget(label_);
    // Qt fills a plain child widget with its palette's Window colour only when this is on; without
    // it the white set below would not show.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
  }
  void onUpdate(View*, std::intptr_t, void*) override {
    if (document()) label_->setText(document()->title());
  }

 private:
  QLabel* label_;
};

FrameKind kindOf(int id) {
  return id == kTemplateAcquisition || id == kTemplatePlain || id == kTemplateAudit
             ? FrameKind::Gathered
             : FrameKind::Other;
}

// A kind's own document and frame (`ownDoc`, `ownFrame`) unless templateFactories() plugs in
// others.
void add(App& app, int id, bool registered, bool multiTemplate, DocTemplate::MakeDoc ownDoc = {},
         DocTemplate::MakeFrame ownFrame = {}) {
  auto& f = templateFactories();
  if (!ownDoc) ownDoc = [] { return std::make_unique<PlaceholderDocument>(); };
  if (!ownFrame)
    ownFrame = [id](Document& d) {
      // The id is captured by value because this maker is called long after add() has returned.
      auto* frame = new ChildFrame(&d, kindOf(id));
      frame->setView(new PlaceholderView);
      return frame;
    };
  // The maker is copied out of the map, so a later change to templateFactories() does not reach a
  // template already added.
  DocTemplate::MakeDoc makeDoc = f.docs.count(id) ? f.docs[id] : ownDoc;
  DocTemplate::MakeFrame makeFrame = f.frames.count(id) ? f.frames[id] : ownFrame;
  // The template id is also the key of its text: template 2000 takes text 2000, so a new id needs
  // a text under the same number.
  const QString docString = qtext(plat::TextId(std::uint32_t(id)));
  std::unique_ptr<DocTemplate> t =
      multiTemplate
          ? std::make_unique<CMyMultiDocTemplate>(id, docString, std::move(makeDoc),
                                                  std::move(makeFrame))
          : std::make_unique<DocTemplate>(id, docString, std::move(makeDoc), std::move(makeFrame));
  t->setMenuId(kSharedMenu);
  app.addTemplate(std::move(t), registered);
}

}  // namespace

TemplateFactories& templateFactories() {
  static TemplateFactories f;
  return f;
}

void createFirstTemplates(App& app) {
  // InitInstance() calls this before it registers file types, because fileTypeRegistration() looks
  // these five up by id and leaves out a kind it does not find.
  add(app, kTemplateSource, true, true, &CZeloDoc::create, &makeChromatogramFrame);
  kv::useApplicationPrinterPaper();
  add(app, kTemplateReport, true, true, &kv::ReportDocument::create, &makeReportWindowFrame);
  add(app, kTemplateReportTemplate, true, true, &kv::ReportDocument::create,
      &makeReportWindowFrame);
  add(app, kTemplateOverlay, true, false, &CZeloDoc::create, &makeOverlayFrame);
  add(app, kTemplateArithmetic, true, false, &CZeloDoc::create, &makeArithmeticFrame);
}

void createRemainingTemplates(App& app) {
  // The empty document maker makes add() fall back to PlaceholderDocument unless a subsystem has
  // plugged one in for that id.
  add(app, kTemplatePlain, false, false, {}, &makeTrendFrame);
  add(app, kTemplateAcquisition, true, false, {}, &makeAcquisitionFrame);
  add(app, kTemplateCalibration, true, false, {}, &makeCalibrationFrame);
  add(app, kTemplateAudit, true, false, &CAudit_TrailDoc::create, &makeAuditWindowFrame);
}
