/*
 * Shows the repeatability results as two lists built from one view class, whose mode decides
 * whether it fills with statistics rows or with one row per file. New results go to both views;
 * each keeps a copy and rebuilds its rows. Choosing a statistics row sends its 1-based number to
 * the detail view, which works out that group's cells from its own copy. User edits of the options
 * are stored and reported through callbacks, while the setting_ flag keeps values set by the
 * program from counting as edits.
 */
#include "display/ui/repeat_panel.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "display/texts.h"
#include "display/repeat_table.h"
#include "plat/core/format.h"
#include "plat/core/strings.h"
#include "plat/ui/file_dialog.h"
#include "plat/ui/message_box.h"
#include "plat/ui/text.h"

namespace kv {

using namespace plat::ui;
using C = CRepeatPanel::Control;

namespace {
constexpr int kColumnWidth = 70;
// Bounds of a column sized to its content.
constexpr int kMinColumn = 30, kMaxColumn = 400;
}  // namespace

CZeloRepeatView::CZeloRepeatView(QWidget* parent) : QWidget(parent), list_(new QTreeWidget(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(list_);
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setAlternatingRowColors(false);
  list_->setUniformRowHeights(true);
  list_->header()->setStretchLastSection(false);
  connect(list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* it) {
    // The mode is read when the signal arrives, so a view switched to detail after construction
    // stays silent. A null item means no current row.
    if (m_nMode != 0 || !it) return;
    if (onRowChosen) onRowChosen(list_->indexOfTopLevelItem(it) + 1);
  });
  SetupColumns();
}

void CZeloRepeatView::SetMode(int mode) {
  m_nMode = mode;
  SetupColumns();
  m_nMode ? FillCurves() : FillStatistics();
}

// Drops the rows along with the old captions, so SetMode has to fill the list again afterwards.
void CZeloRepeatView::SetupColumns() {
  const std::vector<std::string> captions = m_nMode ? detailCaptions() : statisticsCaptions();
  QStringList titles;
  for (const std::string& c : captions) titles << fromUtf8(c);
  list_->clear();
  list_->setColumnCount(int(titles.size()));
  list_->setHeaderLabels(titles);
  for (int c = 0; c < int(titles.size()); ++c) {
    list_->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    list_->setColumnWidth(c, kColumnWidth);
  }
  // The last column is left out and keeps kColumnWidth.
  for (int c = 0; c + 1 < int(titles.size()); ++c) fitColumns({c});
}

// Takes the larger of content and caption width, then applies the bounds: 55 and 62 give 62, 20
// and 25 give 30, 500 gives 400. Column numbers past the end are skipped.
void CZeloRepeatView::fitColumns(std::initializer_list<int> columns) {
  for (int c : columns) {
    if (c >= list_->columnCount()) continue;
    list_->resizeColumnToContents(c);
    const int caption = list_->header()->sectionSizeHint(c);
    list_->setColumnWidth(
        c, std::clamp(std::max(list_->columnWidth(c), caption), kMinColumn, kMaxColumn));
  }
}

void CZeloRepeatView::SetResults(const std::vector<CurveInfo>& curves,
                                 const std::vector<RepeatRow>& rows, const GroupMap& groups) {
  curves_ = curves;
  rows_ = rows;
  groups_ = groups;
  m_nMode ? FillCurves() : FillStatistics();
}

// Items must keep the order of rows_, because an item's index plus one is what ShowGroup later
// receives as m.
void CZeloRepeatView::FillStatistics() {
  list_->clear();
  for (int k = 0; k < int(rows_.size()); ++k) {
    auto* it = new QTreeWidgetItem(list_);
    const std::vector<std::string> cells = statisticsCells(rows_[std::size_t(k)], k);
    for (int c = 0; c < int(cells.size()); ++c) {
      it->setText(c, fromUtf8(cells[std::size_t(c)]));
      it->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
  }
  fitColumns({2, 4, 6, 8});
}

// Fills in the file names alone; columns 1 to 3 stay empty until ShowGroup writes them.
void CZeloRepeatView::FillCurves() {
  list_->clear();
  m_nSelRow = 0;
  for (const CurveInfo& c : curves_) {
    auto* it = new QTreeWidgetItem(list_);
    it->setText(0, fromGbk(c.file()));
    for (int k = 0; k < 4; ++k) it->setTextAlignment(k, Qt::AlignRight | Qt::AlignVCenter);
  }
  fitColumns({0});
}

void CZeloRepeatView::ShowGroup(int m) {
  m_nSelRow = m;
  if (m == 0) return;
  const auto cells = detailCells(curves_, rows_, groups_, m);
  // Item i belongs to curves_[i], since FillCurves added them in that order. Items beyond the
  // returned cells are blanked, so no text of the group shown before remains.
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* it = list_->topLevelItem(i);
    for (int c = 1; c < 4; ++c)
      it->setText(
          c, i < int(cells.size()) ? fromUtf8(cells[std::size_t(i)][std::size_t(c)]) : QString());
  }
  fitColumns({1, 2});
}

void CZeloRepeatView::ExportStatistics() {
  const std::vector<QString> chosen =
      fileDialog(FileDialogMode::Save, qtext(txt::display::overlayExportFilter),
                 QStringLiteral("txt"), {}, {}, FileDialogFlags::OverwritePrompt);
  // Without a chosen file nothing is written and no message appears.
  if (chosen.empty()) return;
  const std::string path = toUtf8(chosen.front());
  if (!writeRepeatExport(path, rows_))
    msgBox(fromUtf8(plat::fmt(txt::display::overlaySaveFailed, path)), MB_OK | MB_ICONERROR);
}

// ---- the panel ----

FormDescription CRepeatPanel::describe() {
  const auto lists = [this](QWidget* parent) {
    splitter_ = new QSplitter(Qt::Vertical, parent);
    stats_ = new CZeloRepeatView(splitter_);
    detail_ = new CZeloRepeatView(splitter_);
    detail_->SetMode(1);
    // Both views are already children of the splitter; adding them in this order puts the
    // statistics on top.
    splitter_->addWidget(stats_);
    splitter_->addWidget(detail_);
    stats_->onRowChosen = [this](int m) { detail_->ShowGroup(m); };
    return splitter_;
  };
  return {.dialog = 381,
          .rows = {ctl::check(C::NamedOnly).bar().onCheck([this](bool on) {
                     if (setting_) return;
                     m_bNamedOnly = on ? 1 : 0;
                     // The new value is stored and handed to onNamedOnly first, and the change is
                     // announced through modified() after that.
                     if (onNamedOnly) onNamedOnly(m_bNamedOnly);
                     modified();
                   }),
                   ctl::check(C::TitleOn).beside().onCheck([this](bool on) {
                     if (setting_) return;
                     m_bTitleOn = on ? 1 : 0;
                     modified();
                   }),
                   ctl::edit(C::Title).beside().chars(24), ctl::widget(C::Lists, lists).span(-1)}};
}

CRepeatPanel::CRepeatPanel(QWidget* parent) : QWidget(parent), Form(this) {
  build(*this, describe(), this);
  if (auto* e = controlAs<QLineEdit>(C::Title))
    connect(e, &QLineEdit::textChanged, this, [this](const QString& t) {
      // QLineEdit emits textChanged for setText as well as for typing, so the flag is needed here
      // too.
      if (setting_) return;
      m_strTitle = t;
      modified();
    });
}

void CRepeatPanel::modified() {
  if (onModified) onModified();
}

void CRepeatPanel::SetResults(const std::vector<CurveInfo>& curves,
                              const std::vector<RepeatRow>& rows, const GroupMap& groups) {
  stats_->SetResults(curves, rows, groups);
  detail_->SetResults(curves, rows, groups);
}

// Any nonzero value is kept as 1. The check handler returns early while setting_ is true, so
// neither onNamedOnly nor onModified runs.
void CRepeatPanel::SetNamedOnly(int on) {
  m_bNamedOnly = on ? 1 : 0;
  setting_ = true;
  setCheck(C::NamedOnly, m_bNamedOnly);
  setting_ = false;
}

void CRepeatPanel::SetTitleSettings(int on, const QString& title) {
  m_bTitleOn = on ? 1 : 0;
  // Stored directly, because the textChanged handler skips its own store while setting_ is true.
  m_strTitle = title;
  setting_ = true;
  setCheck(C::TitleOn, m_bTitleOn);
  setText(C::Title, title);
  setting_ = false;
}

// Either pointer may be null when that value is not wanted.
void CRepeatPanel::GetTitleSettings(int* on, QString* title) const {
  if (on) *on = m_bTitleOn;
  if (title) *title = m_strTitle;
}

}  // namespace kv
