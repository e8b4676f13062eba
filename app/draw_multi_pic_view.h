#pragma once
// CDrawMultiPicView: the chart view of the overlay window. It hosts the overlay control, reads
// the ".msr" file of its document, keeps the page header and footer that are stored with it, and
// prints the repeatability report: the title and the chart on the first page, the statistics
// table over as many pages as its rows need, header and footer on every page.
#include <QString>
#include <functional>
#include <vector>

#include "display/ui/draw_base_pic_view.h"
#include "display/ui/multi_draw_pic.h"

namespace kv {

class CDrawMultiPicView : public CDrawBasePicView {
 public:
  CDrawMultiPicView();
  ~CDrawMultiPicView() override;

  CMultiDrawPic& Chart() { return m_MultiPic; }

  // Shows the file its document read (an overlay or arithmetic file).
  void onInitialUpdate() override;
  // Shows a file read from `path`, and says when it was incomplete.
  MultiLoadResult ShowMultiFile(MultiChromFile file, const QString& path);
  MultiFileStatus SaveMultiFile(const QString& path, int titleOn, const QString& title);

  // What the printed report shows besides the chart; the list view of the window gives them
  // (an arithmetic window has none: one page, the default title, no table).
  std::function<std::vector<RepeatRow>()> repeatRows;
  std::function<void(int* on, QString* title)> titleSettings;

  // 22 rows on the first page, 47 on each further one.
  int GetPageCount() const;
  void OnFilePrint();
  void OnFilePrintPreview();
  void OnHeadFoot();

  // The page header and footer (GBK) and whether they print.
  plat::gbk m_strHead, m_strFoot;
  int m_bHeadShow = 0, m_bFootShow = 0;
  plat::gbk m_strReportFont, m_strHeadFont;

 protected:
  bool onPreparePrinting(plat::ui::PrintInfo& info) override;
  void onBeginPrinting(plat::ui::Dc& dc, plat::ui::PrintInfo& info) override;
  void onPrepareDC(plat::ui::Dc& dc, plat::ui::PrintInfo& info) override;
  void onPrint(plat::ui::Dc& dc, plat::ui::PrintInfo& info) override;
  void onEndPrinting(plat::ui::Dc& dc, plat::ui::PrintInfo& info) override;

 private:
  void DrawResultTable(plat::ui::Dc& dc, int page, const std::vector<RepeatRow>& rows);
  void DrawHeadFoot(plat::ui::Dc& dc, int page);
  void DrawChart(plat::ui::Dc& dc);

  CMultiDrawPic m_MultiPic;
  int m_nPageCount = 1;
  bool m_bFrameBarHidden = false;
};

}  // namespace kv
