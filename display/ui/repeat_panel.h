#pragma once
// CRepeatPanel: the repeatability tab of the overlay window (dialog 381). The statistics list
// above, one row per group of peaks; below it the detail list, each overlaid file's peak of the
// row chosen above. The check boxes keep the two options stored with the overlay file: groups
// of named components only, and a title of its own for the printed report. The texts of both
// lists are repeat_table.h's.
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "display/overlay_records.h"
#include "plat/ui/form_description.h"

class QSplitter;
class QTreeWidget;

namespace kv {

class CZeloRepeatView : public QWidget {
 public:
  explicit CZeloRepeatView(QWidget* parent = nullptr);
  // 0 statistics (initial), 1 detail.
  void SetMode(int mode);
  void SetResults(const std::vector<CurveInfo>& curves, const std::vector<RepeatRow>& rows,
                  const GroupMap& groups);
  // The detail of statistics row m (1-based; 0 none).
  void ShowGroup(int m);
  // Asks for a ".txt" and writes the statistics to it.
  void ExportStatistics();
  const std::vector<RepeatRow>& GetRepeatRows() const { return rows_; }
  QTreeWidget& list() const { return *list_; }
  // A row of the statistics list was chosen (1-based).
  std::function<void(int)> onRowChosen;

 private:
  void SetupColumns();
  void FillStatistics();
  void FillCurves();
  void fitColumns(std::initializer_list<int> columns);

  QTreeWidget* list_;
  int m_nMode = 0;
  int m_nSelRow = 0;
  std::vector<CurveInfo> curves_;
  std::vector<RepeatRow> rows_;
  GroupMap groups_;
};

class CRepeatPanel : public QWidget, public plat::ui::Form {
 public:
  enum class Control { NamedOnly = 1058, TitleOn = 1059, Title = 1003, Lists = 1043 };
  explicit CRepeatPanel(QWidget* parent = nullptr);

  void SetResults(const std::vector<CurveInfo>& curves, const std::vector<RepeatRow>& rows,
                  const GroupMap& groups);
  void ExportResults() { stats_->ExportStatistics(); }
  const std::vector<RepeatRow>& GetRepeatRows() const { return stats_->GetRepeatRows(); }
  void SetNamedOnly(int on);
  void SetTitleSettings(int on, const QString& title);
  void GetTitleSettings(int* on, QString* title) const;

  // The named-only option changed: the overlay recomputes and hands the rows back.
  std::function<void(int)> onNamedOnly;
  // The document changed through the panel.
  std::function<void()> onModified;

  CZeloRepeatView& statistics() const { return *stats_; }
  CZeloRepeatView& detail() const { return *detail_; }

 private:
  plat::ui::FormDescription describe();
  void modified();

  int m_bNamedOnly = 0;
  int m_bTitleOn = 0;
  QString m_strTitle;
  bool setting_ = false;
  QSplitter* splitter_ = nullptr;
  CZeloRepeatView* stats_ = nullptr;
  CZeloRepeatView* detail_ = nullptr;
};

}  // namespace kv
