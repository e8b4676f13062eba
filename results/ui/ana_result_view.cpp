/*
 * Connects a CAnaResult to the widgets of the result panel in both directions. The result calls
 * back through the host and page interfaces to refresh lists, method pages and chart, while list
 * edits, chart clicks, commands and export requests are passed on to it. The constructor attaches
 * the view to the result before the tabs are built, and the destructor detaches it first. The
 * document is read in the initial update, or on DOCLOADED if that has not happened yet. Chart and
 * shell callbacks may be absent, so they are tested before use.
 */
#include "results/ui/ana_result_view.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include "display/view_options.h"
#include "instcond/ui/vu_inst_cond.h"
#include "plat/core/format.h"
#include "plat/core/strings.h"
#include "plat/ui/app.h"
#include "plat/ui/document.h"
#include "plat/ui/file_dialog.h"
#include "plat/ui/message_box.h"
#include "plat/ui/text.h"
#include "plat/ui/window_classes.h"
#include "results/result_export.h"
#include "results/result_rows.h"
#include "results/texts.h"

namespace kv {

using namespace plat::ui;

namespace {

constexpr plat::TextId kResultTab = txt::results::resultTab;             // "分析结果"
constexpr plat::TextId kEvaluationTab = txt::results::systemEvaluation;  // "系统评价"
constexpr plat::TextId kEvaluationTitles = txt::results::evaluationColumns;
constexpr int kResultColumnWidth = 70, kEvaluationColumnWidth = 85;

QStringList titlesOf(plat::TextId titles) {
  // A closing '|' makes split return an empty last entry. Trailing empties are dropped, so "a|b|"
  // gives two columns, while an empty title in the middle keeps its column.
  QStringList t = qtext(titles).split(QLatin1Char('|'));
  while (!t.isEmpty() && t.back().isEmpty()) t.pop_back();
  return t;
}

CMyXTListCtrl* makeList(QWidget* parent, int id, int columns, int width) {
  auto* list = new CMyXTListCtrl(parent);
  list->setObjectName(QString::number(id));
  list->setColumnCount(columns);
  for (int c = 0; c < columns; ++c) list->setColumnWidth(c, width);
  list->header()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return list;
}

// Every column but the last takes the wider of its content and its title.
void autosize(CMyXTListCtrl* list) {
  for (int c = 0; c + 1 < list->columnCount(); ++c) list->resizeColumnToContents(c);
}

void fillRows(CMyXTListCtrl* list, const std::vector<ListRow>& rows, Qt::Alignment align) {
  // The row count comes first, so that topLevelItem finds an item for each row. A row shorter than
  // the column count is filled up with empty texts, which also clears what an earlier fill left in
  // those cells.
  list->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    QTreeWidgetItem* item = list->topLevelItem(r);
    const ListRow& row = rows[static_cast<std::size_t>(r)];
    for (int c = 0; c < list->columnCount(); ++c) {
      item->setText(c, c < static_cast<int>(row.size()) ? fromGbk(row[static_cast<std::size_t>(c)])
                                                        : QString());
      item->setTextAlignment(c, align | Qt::AlignVCenter);
    }
  }
}

// A failure message of the string table with its path.
void reportFailure(plat::TextId message, const std::string& path) {
  QString text = qtext(message);
  // The path is put in by plain replacement and not by a format call, so percent signs within it
  // are not read as format directives.
  text.replace(QStringLiteral("%s"), fromUtf8(path));
  msgBox(text, MB_OK | MB_ICONERROR);
}

}  // namespace

CAnaResultView::CAnaResultView() {
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  tabs_ = new CMyXTFlatTabCtrl(this);
  tabs_->setObjectName(QString::number(kTabId));
  tabs_->notifyTarget = this;
  lay->addWidget(tabs_);
  // Must precede create, which asks showEvaluation whether to build the evaluation list.
  result_.ShowPerformTab(TestViewOption(viewopt::SystemEval) != 0);
  result_.attachPages(this);
  result_.attachHost(this);
  create();
  declareMessages();
  bindCommands();
}

CAnaResultView::~CAnaResultView() {
  // The pages go with the tab control; the result must not reach them while they do.
  result_.attachPages(nullptr);
  result_.attachHost(nullptr);
}

void CAnaResultView::create() {
  // The result list has to exist before applyTitles writes its header, and has to be the first tab
  // because createEvaluationList inserts its own at index 1.
  resultList_ = makeList(tabs_, kResultListId, ResultTitles::kColumnCount, kResultColumnWidth);
  applyTitles();
  tabs_->addList(resultList_, qtext(kResultTab));
  if (result_.showEvaluation()) createEvaluationList();

  page1_.SetQuantPage(&page2_);
  page1_.EnableMethodChoice();
  page2_.SetComponentPage(&page3_);
  for (PropertyPage* page :
       std::initializer_list<PropertyPage*>{&page1_, &page2_, &page3_, &page4_}) {
    // A page keeps its dialog size; the pane may be lower, so it scrolls.
    auto* scroll = new QScrollArea(tabs_);
    scroll->setFrameShape(QFrame::NoFrame);
    page->ensureCreated();
    // setWidget makes the scroll area the parent of the page, although the page is a member of
    // this view. Members are destroyed before the view's child widgets, and a dying widget leaves
    // its parent, so the scroll area does not delete the page a second time.
    scroll->setWidget(page);
    scroll->setWidgetResizable(true);
    tabs_->addTab(scroll, page->caption());
    // The scroll areas are kept in page order because they, not the pages, are the tab widgets.
    // componentPageActive relies on index 2 belonging to page3_.
    pageTabs_.push_back(scroll);
  }
  // "套取峰": the component table becomes the peaks of this chromatogram.
  page3_.EnableTakePeaks(true);
  if (auto* take = page3_.controlAs<QAbstractButton>(CAnalysisPage3::Control::TakePeaks))
    connect(take, &QAbstractButton::clicked, this, [this] {
      // Entries still standing in the page's controls are stored first, so that the peaks are
      // taken from the table as it is shown.
      page3_.SaveControls();
      TakePeaks();
    });
  condPage_ = new CVuInstCond(tabs_);
  tabs_->addTab(condPage_, qtext(txt::results::instrumentConditions));
  tabs_->setCurrentIndex(0);
}

void CAnaResultView::createEvaluationList() {
  const QStringList titles = titlesOf(kEvaluationTitles);
  evalList_ =
      makeList(tabs_, kEvaluationListId, static_cast<int>(titles.size()), kEvaluationColumnWidth);
  evalList_->setHeaderLabels(titles);
  autosize(evalList_);
  tabs_->insertTab(1, evalList_, qtext(kEvaluationTab));
  // The names are edited in the result list only.
  evalList_->onLabelEdited = [](int, const QString&) { return false; };
  evalList_->onItemChanged = [this](int row) {
    // Selecting an evaluation row sends this view the StateChanged message, whose handler in
    // declareMessages selects the peak of the same row in the chart.
    sendMsg<Msg::TABCHANGED>(this, {TabChange::StateChanged, row});
  };
}

void CAnaResultView::declareMessages() {
  messages()
      .on<Msg::TABCHANGED>([this](const TabChange& change) {
        // A StateChanged message is a selection; any other kind is handled as an edited name. The
        // row is checked against the peak count because the list has rows that are not peaks: with
        // 5 peaks, rows 0 to 4 select one and row 5 selects nothing.
        if (change.kind == TabChange::StateChanged) {
          if (chart_ && change.row >= 0 && change.row < result_.peakCount()) {
            chart_->SelectPeak(change.row);
            chart_->update();
          }
        } else if (!result_.RenameResultRow(change.row, toGbk(resultList_->text(change.row, 0)))) {
          // When the result rejects the new name, the list still shows the typed text, so it is
          // filled again from the result.
          fillResultList();  // the totals row keeps its empty name
        }
        return 1;
      })
      .on<Msg::LOADMETHOD>([this](const AnalysisParam* method) {
        result_.LoadMethod(method);
        // Sent as the command and not as a direct Recalculate, so that the titles are refreshed as
        // well.
        sendCommand(this, Cmd::Reanalyse);
      })
      .on<Msg::DOCLOADED>([this] {
        // Set even if the file was loaded already, because SaveResult uses it to skip writing
        // under the document's own name.
        openedHidden_ = true;
        // Views of a hidden document have had their initial update too: read once is enough.
        if (!loaded_) load();
      })
      .on<Msg::HANDEVENT>([this](const HandEvent* ev) { result_.OnHandEventToggled(ev); })
      .on<Msg::REDRAWCHART>([this](bool zero) {
        // The integration page's zero adjustment, shown at once.
        if (!chart_) return;
        chart_->SetZeroFlag(zero ? 1 : 0);
        chart_->update();
      });
}

void CAnaResultView::bindCommands() {
  commands().add(Cmd::Reanalyse, [this] {
    result_.Recalculate();
    applyTitles();
  });
}

std::string CAnaResultView::resultFolder() const {
  return shell_.resultFolder ? shell_.resultFolder() : std::string();
}

std::string CAnaResultView::documentPath() const {
  return document() ? toUtf8(document()->pathName()) : std::string();
}

void CAnaResultView::onInitialUpdate() {
  View::onInitialUpdate();
  // The pages get their library and calibrations before load, so that page updates made while
  // loading already have these choices.
  if (shell_.methodLibrary) page1_.setLibrary(shell_.methodLibrary());
  refreshCalibrations();
  load();
}

void CAnaResultView::refreshCalibrations() {
  if (shell_.calibrations) page2_.setCalibrations(shell_.calibrations());
}

void CAnaResultView::load() {
  const std::string path = documentPath();
  // Without a path loaded_ stays false, so a later DOCLOADED can still load.
  if (path.empty()) return;
  loaded_ = true;
  // Moving the pointer out leaves chromatogram_ empty: the chromatogram already read serves one
  // load, and a further load reads the path. The local pointer keeps the data alive during the
  // call.
  if (const std::shared_ptr<ChromatogramFile> file = std::move(chromatogram_))
    result_.LoadAndCompute(path, file->file, file->samples);
  else
    result_.LoadAndCompute(path);
  // The order matters: the content header changes a title, applyTitles sets titles and column
  // count, and fillRows then writes as many cells as there are columns.
  result_.UpdateContentHeader();
  applyTitles();
  fillResultList();
  fillEvaluationList();
}

void CAnaResultView::applyTitles() {
  const ResultTitles& t = result_.titles();
  QStringList titles;
  for (const plat::gbk& title : t.titles()) titles << fromGbk(title);
  resultList_->setColumnCount(static_cast<int>(titles.size()));
  resultList_->setHeaderLabels(titles);
  // The peak number comes first.
  QHeaderView* header = resultList_->header();
  const std::vector<int> order = t.displayOrder();
  for (int visual = 0; visual < static_cast<int>(order.size()); ++visual) {
    // Each pass fixes one position from the left, and the current place is asked anew because
    // earlier moves shift the other sections. With the order 1, 0, 2, the first pass moves column
    // 1 to the front; column 0 then already stands second and nothing else moves. Logical column
    // numbers stay as they were, so cells are still addressed in list order.
    const int from = header->visualIndex(order[static_cast<std::size_t>(visual)]);
    if (from != visual) header->moveSection(from, visual);
  }
  const Qt::Alignment align = t.isScan() ? Qt::AlignHCenter : Qt::AlignRight;
  header->setDefaultAlignment(align | Qt::AlignVCenter);
  if (t.isScan()) {
    const int widths[] = {80, 150, 150};
    for (int c = 0; c < 3 && c < resultList_->columnCount(); ++c)
      resultList_->setColumnWidth(c, widths[c]);
  } else {
    autosize(resultList_);
  }
}

// ---- Lists -------------------------------------------------------------------------------------

void CAnaResultView::fillResultList() {
  // resize keeps the group marks already set and gives added rows -1. A new calculation goes
  // through showResults, which clears all marks with assign.
  groupOf_.resize(static_cast<std::size_t>(result_.peakCount()), -1);
  const bool scan = result_.titles().isScan();
  fillRows(resultList_, resultListRows(result_, groupOf_),
           scan ? Qt::AlignHCenter : Qt::AlignRight);
  if (!scan) {
    // These two columns, half width and height, are measured again now that they hold the new
    // values.
    resultList_->resizeColumnToContents(3);
    resultList_->resizeColumnToContents(4);
  }
}

void CAnaResultView::fillEvaluationList() {
  // A hidden list is not kept up to date; ShowPerformTab fills it when it is shown again.
  if (!evalList_ || !result_.showEvaluation()) return;
  fillRows(evalList_, evaluationRows(result_), Qt::AlignRight);
  autosize(evalList_);
}

void CAnaResultView::ShowPerformTab(bool show) {
  result_.ShowPerformTab(show);
  // The list can be not yet built, built but taken out of the tabs, or shown. Hiding removes just
  // the tab and keeps evalList_, so showing it again inserts the same list.
  const bool shown = evalList_ && tabs_->indexOf(evalList_) >= 0;
  if (show && !evalList_) {
    createEvaluationList();
  } else if (show && !shown) {
    tabs_->insertTab(1, evalList_, qtext(kEvaluationTab));
  } else if (!show && shown) {
    tabs_->removeTab(tabs_->indexOf(evalList_));
  }
  fillEvaluationList();
}

// ---- ResultHost --------------------------------------------------------------------------------

void CAnaResultView::showResults() {
  // Marks from the previous calculation are dropped, since the row numbers they were stored under
  // may now mean other peaks.
  groupOf_.assign(static_cast<std::size_t>(result_.peakCount()), -1);
  fillResultList();
  fillEvaluationList();
  if (!chart_) return;
  chart_->SetPeakList(result_.m_vPeaks);
  chart_->SetAnalysisRecord(result_.record());
  chart_->SetBaselines(result_.m_mapBaseLine, result_.m_mapVBaseLine);
  chart_->update();
}

void CAnaResultView::showGroupResults() { fillResultList(); }

void CAnaResultView::showGroupResult(int) { fillResultList(); }

void CAnaResultView::peakChanged(int peak) {
  if (!chart_ || peak < 0 || peak >= result_.peakCount()) return;
  chart_->SetPeakAt(result_.m_vPeaks[static_cast<std::size_t>(peak)], peak);
  chart_->update();
}

void CAnaResultView::labelGroupPeaks(int first, int last, int group) {
  groupOf_.resize(static_cast<std::size_t>(result_.peakCount()), -1);
  // The range is inclusive and clipped to the existing peaks: first = -1 and last = 2 mark rows 0,
  // 1 and 2.
  for (int k = std::max(first, 0); k <= last && k < result_.peakCount(); ++k) {
    groupOf_[static_cast<std::size_t>(k)] = group;
    // Column 1 is the peak number in list order, although it is displayed first. Rows count from 0
    // and peak numbers from 1, so row 4 is labelled as peak 5.
    resultList_->setText(k, 1, fromGbk(groupedPeakNumber(k + 1, group)));
  }
}

void CAnaResultView::samplesChanged(int first, int last, const std::vector<float>& samples) {
  if (!chart_ || first < 0 || first >= static_cast<int>(samples.size())) return;
  chart_->SetSampleRange(samples.data() + first, first, last);
  chart_->update();
}

bool CAnaResultView::storeRangesInHeader(SrcFileHeader& header) {
  // Without a chart this returns false and leaves the header untouched.
  return chart_ && chart_->StoreRangesInHeader(header) != 0;
}

void CAnaResultView::setAnalysisRecord(const AnalysisRecord& record) {
  if (chart_) chart_->SetAnalysisRecord(record);
}

bool CAnaResultView::isAutoSaveOnClose() {
  return shell_.autoSaveOnClose && shell_.autoSaveOnClose();
}

bool CAnaResultView::askRewrite() {
  return msgBox(qtext(txt::results::askRewrite), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void CAnaResultView::fileSavedAs(const std::string& path) {
  if (shell_.fileSavedAs) shell_.fileSavedAs(path);
}

std::optional<std::string> CAnaResultView::chooseExportPath(std::string_view extension,
                                                            std::string_view name,
                                                            std::string_view folder) {
  const bool text = extension == ".txt";
  const QString filter = text ? qtext(txt::results::textFilter) : qtext(txt::results::xlsFilter);
  const std::vector<QString> chosen =
      fileDialog(FileDialogMode::Save, filter, fromUtf8(extension), fromUtf8(folder),
                 fromUtf8(name), FileDialogFlags::OverwritePrompt);
  if (chosen.empty()) return std::nullopt;
  // Remembered so that the export methods can tell a failed write from a cancelled dialog, which
  // returns above and leaves the member empty.
  lastChosenExport_ = toUtf8(chosen.front());
  return lastChosenExport_;
}

void CAnaResultView::selectResultRow(int row) {
  QTreeWidgetItem* item = resultList_->topLevelItem(row);
  if (!item) return;
  resultList_->clearSelection();
  resultList_->setCurrentItem(item);
  item->setSelected(true);
  resultList_->scrollToItem(item);
  resultList_->setFocus();
}

bool CAnaResultView::componentPageActive() {
  return pageTabs_.size() > 2 && tabs_->currentWidget() == pageTabs_[2];
}

// ---- MethodPages -------------------------------------------------------------------------------

void CAnaResultView::saveControls(MethodModel&) {
  // The model argument is not used: the pages were constructed on result_.pages() and store there.
  page1_.SaveControls();
  page2_.SaveControls();
  page3_.SaveControls();
  page4_.SaveControls();
}

void CAnaResultView::saveComponentControls(MethodModel&) { page3_.SaveControls(); }

void CAnaResultView::updateControls(const MethodModel&) {
  page1_.UpdateControls();
  page2_.UpdateControls();
  page3_.UpdateControls();
  page4_.UpdateControls();
}

void CAnaResultView::showEvents(const MethodModel&) { page4_.UpdateControls(); }

void CAnaResultView::showComponents(const MethodModel&) { page3_.UpdateControls(); }

void CAnaResultView::setSignalUnit(std::string_view unit) { page1_.setSignalUnit(unit); }

void CAnaResultView::setInstCond(const InstCondRecord& c) { condPage_->SetInstCond(c); }

// ---- Entry points ------------------------------------------------------------------------------

int CAnaResultView::SaveResult(const std::string& path) {
  const std::string own = documentPath();
  const std::string target = path.empty() ? own : path;
  // Canonical paths are compared, so another spelling of the document's own path does not count as
  // a new file. An empty path has become own above and gives false.
  const bool saveAs =
      toUtf8(App::canonicalPath(fromUtf8(target))) != toUtf8(App::canonicalPath(fromUtf8(own)));
  // A document opened without a window had its results written while it was loaded; only a
  // copy under another name is still to be made.
  if (openedHidden_ && !saveAs) return 1;
  if (result_.WriteAnalysisResult(target, saveAs ? 1 : 0)) return 1;
  reportFailure(result_.lastWriteStatus() == SrcStatus::Refused ? txt::results::writeRefused
                                                                : txt::results::writeFailed,
                target);
  return 0;
}

void CAnaResultView::OnPicDblClk(int sampleIndex, int clickNumber) {
  result_.OnPicDblClk(sampleIndex, clickNumber);
}

void CAnaResultView::SelectPeakAt(int sampleIndex) { result_.SelectPeakAt(sampleIndex); }

void CAnaResultView::SetComponentTime(int row, float time) { result_.SetComponentTime(row, time); }

int CAnaResultView::UndoHandEvent() { return result_.UndoHandEvent(); }

int CAnaResultView::CanUndo() { return result_.CanUndo(); }

int CAnaResultView::ExportResultText(int automatic) {
  const ExportTarget t = exportTargetOf(documentPath(), resultFolder());
  // Cleared first, or a cancelled dialog would report the path of an earlier export.
  lastChosenExport_.clear();
  if (result_.ExportResultText(t.name, t.folder, automatic != 0)) return 1;
  // An automatic export fails without a message and only returns 0. A manual one reports the
  // failure if a path was chosen; cancelling also returns 0, but silently.
  if (!automatic && !lastChosenExport_.empty())
    reportFailure(txt::results::textExportFailed, lastChosenExport_);
  return 0;
}

int CAnaResultView::ExportResultXls() {
  const ExportTarget t = exportTargetOf(documentPath(), resultFolder());
  lastChosenExport_.clear();
  if (result_.SaveResultXls(t.name, t.folder)) return 1;
  // As with the text export, an empty path means the dialog was cancelled and there is nothing to
  // report.
  if (!lastChosenExport_.empty()) reportFailure(txt::results::xlsExportFailed, lastChosenExport_);
  return 0;
}

}  // namespace kv
