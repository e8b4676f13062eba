#include "instrument/ui/alarm_log_dlg.h"

#include <QHeaderView>
#include <QStyle>
#include <QTreeWidget>
#include <algorithm>

#include "instrument/texts.h"
#include "instrument/ui/admin_pwd_dlg.h"
#include "plat/ui/item_view_width.h"
#include "plat/ui/text.h"

using namespace plat::ui;
using C = CAlarmLogDlg::Control;

namespace {
constexpr int kColumnWidths[] = {50, 130, 320};
}  // namespace

CAlarmLogDlg::CAlarmLogDlg(int dialog, std::string path, QWidget* parent)
    : Dialog(parent), dialog_(dialog), model_(std::move(path)) {}

ControlRow CAlarmLogDlg::listRow() {
  return ctl::widget(C::List,
                     [](QWidget* parent) {
                       auto* list = new QTreeWidget(parent);
                       list->setRootIsDecorated(false);
                       list->setSelectionBehavior(QAbstractItemView::SelectRows);
                       list->setMinimumSize(520, 300);
                       return list;
                     })
      .span(-1);
}

FormDescription CAlarmLogDlg::describe() {
  // The plain viewer has no template of its own: its texts are kept under the log's name.
  return {.dialog = dialog_,
          .texts = dialog_ ? std::string() : txt::instrument::alarmLog.key(),
          .caption = Text::own(),
          .rows = {listRow(), ctl::button(C::Clear).bar().onClick([this] { clearLog(); })},
          .buttons = {ctl::cancel()}};
}

bool CAlarmLogDlg::onInitDialog() {
  Dialog::onInitDialog();
  if (auto* list = controlAs<QTreeWidget>(C::List)) {
    QStringList titles;
    for (const std::string& t : model_.columns()) titles << fromUtf8(t);
    list->setHeaderLabels(titles);
    for (int i = 0; i < titles.size() && i < 3; ++i) list->setColumnWidth(i, kColumnWidths[i]);
    // The time stamp is shown whole, seconds included, in whatever font the list has.
    const int stamp = list->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00"));
    const int margins =
        2 * list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 8;
    if (titles.size() > 1) list->setColumnWidth(1, std::max(kColumnWidths[1], stamp + margins));
    plat::ui::keepColumnsInSight(*list);
  }
  reload();
  return true;
}

void CAlarmLogDlg::reload() {
  model_.load();
  auto* list = controlAs<QTreeWidget>(C::List);
  if (!list) return;
  list->clear();
  for (const inst::AlarmLogRow& r : rows())
    list->addTopLevelItem(
        new QTreeWidgetItem(QStringList{fromGbk(r.number), fromGbk(r.time), fromGbk(r.text)}));
  // Every line whole: the text column is as wide as its longest line and the list as wide as
  // its columns; only a line longer than the screen makes it scroll sideways.
  if (list->columnCount() < 3) return;
  list->resizeColumnToContents(2);
  list->setColumnWidth(2, std::max(kColumnWidths[2], list->columnWidth(2)));
}

void CAlarmLogDlg::clearLog() {
  using R = inst::AlarmLogModel::ClearResult;
  const R result = model_.clear(
      [this] { return runAdminGate(this); },
      [](plat::TextId id) { return msgBox(id, MB_YESNO | MB_ICONQUESTION, {}, IDNO) == IDYES; });
  if (result == R::Failed)
    msgBox(qtext(txt::instrument::alarmLogNotCleared).arg(fromUtf8(model_.path())),
           MB_OK | MB_ICONWARNING);
  reload();
}
