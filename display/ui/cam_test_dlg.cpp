/*
 * Shows pump cam delays as angles at a speed the user enters, for one set or for a list that can
 * be exported as text. The delays are handed in before the dialog opens; onInitDialog then fills
 * the fields at the starting speed. In both angle dialogs onOK does not close the window but reads
 * the speed into speed_ and recomputes from the stored delays. Display and export both use speed_,
 * so a speed typed but not yet applied changes neither.
 */
#include "display/ui/cam_test_dlg.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTreeWidget>
#include <cmath>

#include "data/texts.h"
#include "display/texts.h"
#include "display/cam_angles.h"
#include "plat/core/files.h"
#include "plat/core/format.h"
#include "plat/core/strings.h"
#include "plat/ui/file_dialog.h"
#include "plat/ui/message_box.h"
#include "plat/ui/item_view_width.h"
#include "plat/ui/text.h"

namespace kv {

using namespace plat::ui;

namespace {
constexpr int kColumnWidths[5] = {40, 80, 80, 80, 80};

QString speedText(float speed) { return QString::fromStdString(plat::fmt("%.1f", double(speed))); }
}  // namespace

float camSpeedOf(const QString& text) {
  // The bound keeps the narrowing to float in range, since a float ends near 3.4e38: "1e200" gives
  // 0 instead of an undefined conversion. Negative numbers pass through unchanged.
  const std::optional<double> v = parseWholeDouble(text);
  return v && std::isfinite(*v) && std::fabs(*v) < 1e30 ? float(*v) : 0.0f;
}

// ---- the mode ----

FormDescription CCamModeDlg::describe() {
  using C = Control;
  // Both radios share choice_ as a zero-based index, so the order in the braces matters: Single is
  // 0 and Double is 1, and GetMode adds one.
  return {.dialog = 340,
          .caption = Text::own(),
          .rows = {ctl::radio(C::Single).bindRadio({C::Single, C::Double}, choice_),
                   ctl::radio(C::Double)},
          .buttons = ctl::okCancel()};
}

// ---- one set of angles ----

FormDescription CCamTestDlg::describe() {
  using C = Control;
  auto angle = [](C id) { return ctl::edit(id).label().chars(12); };
  return {.dialog = 338,
          .caption = Text::own(),
          .rows = {ctl::edit(C::Speed).label().unit("rpm").chars(8), angle(C::LowPoint),
                   angle(C::HighPoint), angle(C::MainCam), angle(C::SecondaryCam)},
          .buttons = {ctl::ok().text(Text::own()), ctl::cancel().text(Text::own())}};
}

bool CCamTestDlg::onInitDialog() {
  const bool ok = Dialog::onInitDialog();
  for (Control id :
       {Control::LowPoint, Control::HighPoint, Control::MainCam, Control::SecondaryCam})
    if (auto* e = controlAs<QLineEdit>(id)) e->setReadOnly(true);
  ShowAngles(true);
  return ok;
}

// withSpeed is true only for the first fill. After that the typed speed stays as entered, because
// rewriting it with one decimal would turn 2.54 into 2.5 while the angles use 2.54.
void CCamTestDlg::ShowAngles(bool withSpeed) {
  const std::pair<Control, float> cells[] = {{Control::LowPoint, delays_.D1},
                                             {Control::HighPoint, delays_.D2},
                                             {Control::MainCam, delays_.D3},
                                             {Control::SecondaryCam, delays_.D4}};
  for (const auto& [id, minutes] : cells)
    setText(id, QString::fromStdString(camAngleText(minutes, speed_, true)));
  if (withSpeed) setText(Control::Speed, speedText(speed_));
}

void CCamTestDlg::onOK() {
  speed_ = camSpeedOf(text(Control::Speed));
  ShowAngles(false);
}

// ---- the list ----

FormDescription CCamTestListDlg::describe() {
  using C = Control;
  return {.dialog = 339,
          .caption = Text::own(),
          .rows = {ctl::widget(C::List,
                               [this](QWidget* parent) {
                                 // The Qt parent owns the tree; list_ only points to it and is
                                 // null until the form has been built, which is why FillList tests
                                 // it.
                                 list_ = new QTreeWidget(parent);
                                 list_->setMinimumSize(dluX(260), dluY(120));
                                 return list_;
                               })
                       .span(-1),
                   ctl::edit(C::Speed).label().unit("rpm").chars(8)},
          .buttons = {ctl::ok().text(Text::own()),
                      ctl::button(C::Export).onClick([this] { OnExport(); }),
                      ctl::cancel().text(Text::own())}};
}

bool CCamTestListDlg::onInitDialog() {
  const bool ok = Dialog::onInitDialog();
  InitList();
  FillList(true);
  return ok;
}

void CCamTestListDlg::InitList() {
  // The titles are one text cut at the bars. Skipping empty parts drops the piece after a closing
  // bar, which would otherwise become an extra column without a title.
  const QStringList titles =
      qtext(txt::display::camColumns).split(QLatin1Char('|'), Qt::SkipEmptyParts);
  list_->setColumnCount(int(titles.size()));
  list_->setHeaderLabels(titles);
  list_->setRootIsDecorated(false);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setAllColumnsShowFocus(true);
  // Both limits are needed: the titles come from the text table and may be fewer than the five
  // widths, or more.
  for (int c = 0; c < 5 && c < int(titles.size()); ++c)
    list_->setColumnWidth(c, dluX(kColumnWidths[c]));
  keepColumnsInSight(*list_);
}

// Rebuilds every row from rows_, so a new speed never mixes with angles worked out at the old one.
// Column 0 holds the row number counted from 1, and the four angles follow it.
void CCamTestListDlg::FillList(bool withSpeed) {
  if (!list_) return;
  list_->clear();
  for (std::size_t q = 0; q < rows_.size(); ++q) {
    const CamDelays& d = rows_[q];
    auto* item = new QTreeWidgetItem(list_);
    item->setText(0, QString::number(q + 1));
    const float minutes[] = {d.D1, d.D2, d.D3, d.D4};
    for (int c = 0; c < 4; ++c)
      item->setText(c + 1, QString::fromStdString(camAngleText(minutes[c], speed_, false)));
  }
  if (withSpeed) setText(Control::Speed, speedText(speed_));
}

void CCamTestListDlg::onOK() {
  speed_ = camSpeedOf(text(Control::Speed));
  FillList(false);
}

bool CCamTestListDlg::Export(const std::string& path) {
  // The text is made from rows_ and speed_, not from the cells of the tree, under the same titles
  // as the list.
  if (plat::fs::writeFileAtomic(path,
                                camListText(plat::text(txt::display::camColumns), rows_, speed_)))
    return true;
  msgBox(fromUtf8(plat::fmt(txt::display::camExportFailed, path)), MB_OK | MB_ICONWARNING);
  return false;
}

void CCamTestListDlg::OnExport() {
  const std::vector<QString> chosen =
      fileDialog(FileDialogMode::Save, qtext(txt::data::textFileFilter), QStringLiteral("txt"), {},
                 {}, FileDialogFlags::OverwritePrompt);
  // Nothing is written when no file was chosen. The result can be ignored because Export reports a
  // failure itself.
  if (!chosen.empty()) Export(toUtf8(chosen.front()));
}

}  // namespace kv
