#pragma once
// COpenMultiZeloView: the lower pane of the overlay window, two tabs under the chart: the file
// list and the repeatability panel. It is the overlay control's host: after every change of the
// curves it hands the list, the statistics rows and the groups to both tabs, and after a file is
// read its options. Saving the document goes through here to the chart view.
#include <QPointer>
#include <QString>

#include "display/multi_chrom_display.h"
#include "plat/ui/view.h"

class QTabWidget;

namespace kv {

class CDrawMultiPicView;
class COpenMultiZeloPage;
class CRepeatPanel;

class COpenMultiZeloView : public plat::ui::View, public MultiChromHost {
 public:
  COpenMultiZeloView();
  ~COpenMultiZeloView() override;

  // The chart view above: the tabs are made over its overlay control.
  void attachChart(CDrawMultiPicView& chart);

  bool OnDocumentSave(const QString& path);
  void ExportRepeatResults();
  std::vector<RepeatRow> GetRepeatRows() const;
  void GetTitleSettings(int* on, QString* title) const;

  // MultiChromHost
  void overlayChanged(bool refreshList) override;
  void overlayLoaded(const MultiPrintInfo& info) override;

  COpenMultiZeloPage* listPage() const { return m_ListPage; }
  CRepeatPanel* repeatPanel() const { return m_RepeatPanel; }
  QTabWidget* tabs() const { return m_TabCtrl; }

 private:
  void setDocModified();

  QTabWidget* m_TabCtrl;
  // The chart view may go first when the window closes.
  QPointer<CDrawMultiPicView> m_pChart;
  COpenMultiZeloPage* m_ListPage = nullptr;
  CRepeatPanel* m_RepeatPanel = nullptr;
};

}  // namespace kv
