#pragma once
// The report view: every page of a report or template one below the other as white sheets,
// with page frames, headers and footers; selecting, moving, resizing and deleting objects with
// the mouse, in-place editing of free texts, page commands, printing and preview.
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <optional>
#include <vector>

#include "plat/ui/printing.h"
#include "plat/ui/scroll_view.h"
#include "report/report_doc.h"
#include "report/report_pages.h"
#include "report/report_selection.h"
#include "report/tool_objects.h"
#include "results/report_data.h"

class QImage;
class QPlainTextEdit;

namespace kv {

class ReportDocument;

// Command ids of the report view.
class CDrawRptView : public plat::ui::ScrollView, public RptViewLink {
 public:
  CDrawRptView();
  ~CDrawRptView() override;

  ReportDocument* GetDocument() const;
  CDrawRptDoc* report() const;

  // View
  void onInitialUpdate() override;
  void onUpdate(plat::ui::View* sender, std::intptr_t hint, void* obj) override;
  void onActivateView(bool active) override;
  void onDraw(plat::ui::Dc& dc) override;
  bool onPreparePrinting(plat::ui::PrintInfo& info) override;
  void onBeginPrinting(plat::ui::Dc& dc, plat::ui::PrintInfo& info) override;
  void onPrepareDC(plat::ui::Dc& dc, plat::ui::PrintInfo& info) override;
  void onPrint(plat::ui::Dc& dc, plat::ui::PrintInfo& info) override;
  void onEndPrinting(plat::ui::Dc& dc, plat::ui::PrintInfo& info) override;

  // RptViewLink: client coordinates are the view's pixels over the whole document.
  RptPoint PageToClient(RptPoint p) const override;
  RptRect ClientToPage(const RptRect& r) const override;
  RptPoint ClientToPage(RptPoint p) const;
  void InvalidateObject(CDrawObj* obj) override;
  void StartInPlaceEdit(const RptRect& pagePos, const plat::gbk& text) override;
  bool EditUserDefinedText(plat::gbk& text) override;
  bool EditExperimentText(plat::gbk& text) override;
  bool EditSampleInfo(SampleInfoRecord& record) override;
  bool EditPictureAxes(AxisChoice& axes) override;

  // Selection and editing.
  bool IsSelected(const CDrawObj* obj) const { return selection_ && selection_->IsSelected(obj); }
  const std::vector<CDrawObj*>& selection() const;
  // Replaces (add false) or extends the selection; replacing commits an in-place edit first.
  void Select(CDrawObj* obj, bool add);
  void Deselect(CDrawObj* obj);
  void DropFromSelection(CDrawObj* obj);
  void SelectInRect(const RptRect& clientRect, bool add);
  void DuplicateSelection();
  plat::gbk EndInPlaceEdit();
  bool inPlaceEditing() const;
  // Delete (ID_EDIT_CLEAR): every selected object leaves the document.
  void OnEditClear();

  // Pages.
  RptSize GetPageSize() const;
  void SetPageSize(RptSize docSize);
  void UpdateScrollSizes();
  int pageCount() const { return pageCount_; }
  void AddPage();
  void RemovePage();
  void ResetPageCount() { pageCount_ = 1; }
  void SetPageHeadFont(const plat::gbk& face, int size);
  void SetHeadTail(const plat::gbk& head, const plat::gbk& tail);
  void SetHeadFootFlags(std::int32_t header, std::int32_t footer);
  // The page (from 0) under the point where the context menu was last opened.
  int CurrentPage() const;
  void setContextPoint(RptPoint pagePoint) { contextPoint_ = pagePoint; }
  void OnAddPage();
  // Asks first (62320); false when cancelled.
  bool OnDeletePage();
  void OnPageMove(PageMove move);
  void OnHeadFoot();

  // Printing (FilePrint dialog, FilePrintDirect, FilePrintPreview) in the document's orientation.
  bool OnFilePrint(plat::ui::PrintMode mode);
  // Page `page` (from 0) at one pixel per page unit; a null image when it cannot be made.
  QImage RenderPage(int page);
  // Every page as a picture file named after the chosen one; the files that failed.
  QStringList ExportPictures(const QString& chosen);
  // ExportReportPictures: asks for the name, exports and reports each file that could not be
  // written.
  void OnExportPictures();

  // The report data of the analysis the report was built from.
  ReportData& reportData() { return data_; }
  void SetResultOptions(std::int32_t namedOnly, std::int32_t groupsIntoTotal);
  void SetSignalUnit(const plat::gbk& unit) { unit_ = unit; }
  void RecountShownPeaks();
  int ShownRowCount() const { return int(data_.groups.size()) + shownPeaks_; }
  int InstInfoHeight() const { return kv::InstInfoHeight(data_.instrument); }
  bool IsPortrait() const;

  // Drawing tools: what new objects are filled with, the rubber band (client pixels) and the
  // cursor of a handle.
  ToolObjectData toolData() const;
  void ShowBand(const QRect& clientRect);
  void HideBand();
  static Qt::CursorShape cursorOf(HandleCursor c);
  // Whether the point (client pixels) lies outside the part of the report the window shows.
  bool outsideWindow(QPoint client) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void paint(plat::ui::Dc& dc, bool printing);
  void paintPageFrames(plat::ui::Dc& dc, bool printing);
  void copyFromDocument();
  void invalidateSelection();
  void toolCommand(int kind);
  void contextMenu(QPoint client, QPoint global);
  int dpiX() const;
  int dpiY() const;

  std::unique_ptr<RptSelection> selection_;
  bool active_ = false;
  QPointer<QPlainTextEdit> editor_;
  RptPoint contextPoint_{0, -1};
  ReportData data_;
  plat::gbk unit_;
  std::int32_t namedOnly_ = 0, groupsIntoTotal_ = 0;
  int shownPeaks_ = 0;
  std::int32_t footerOn_ = 1, headerOn_ = 1;
  int pageCount_ = 1;
  plat::gbk head_, tail_;
  bool printStartedVisible_ = false;
  plat::gbk headFace_;
  int headSize_ = 0;
  std::optional<QRect> band_;  // the rubber band in client pixels
};

// A report window: one report view in a child frame.
plat::ui::ChildFrame* makeReportFrame(plat::ui::Document& doc);
// Wires the documents to the application's printer paper.
void useApplicationPrinterPaper();

}  // namespace kv
