#pragma once
// The report document in the window framework: it owns the report (CDrawRptDoc), loads and
// saves its file and tells the report views what changed.
#include <memory>

#include "plat/ui/document.h"
#include "report/report_doc.h"

namespace kv {

class ReportDocument : public plat::ui::Document, public RptDocHost {
 public:
  ReportDocument();
  ~ReportDocument() override;

  CDrawRptDoc& report() { return *report_; }
  const CDrawRptDoc& report() const { return *report_; }

  bool onSaveDocument(const QString& path) override;
  // The Save and Save As commands: under the present name, or under one the analyst chooses
  // (askName, or a report that has none yet). False when cancelled or not written.
  bool saveAs(bool askName);
  // Reports built unattended save without asking (into a temporary file renamed over the old
  // one); a failed save is logged and the document closes anyway.
  bool saveModified() override;

  // RptDocHost
  void onModified() override { setModified(true); }
  void updateAllViews(RptViewLink* sender, int hint, void* obj) override;
  void dropFromSelections(CDrawObj* obj) override;
  void docSizeChanged() override;

  static std::unique_ptr<plat::ui::Document> create();

 protected:
  bool load(std::string_view bytes) override;
  std::optional<std::string> save() const override;

 private:
  std::unique_ptr<CDrawRptDoc> report_;
};

}  // namespace kv
