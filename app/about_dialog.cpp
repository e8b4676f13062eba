/*
 * Shows the About box: a picture the dialog paints itself and, under it, a line with the version,
 * a check code of the running program and the build date. The layout only reserves an empty row
 * for the picture. Initialising loads the picture, fixes its rectangle and fills the text;
 * painting relies on the first two.
 */
#include "app/about_dialog.h"

#include <QPainter>
#include <cstring>

#include "plat/core/files.h"
#include "plat/core/folders.h"
#include "plat/core/identity.h"
#include "plat/core/strings.h"
#include "plat/ui/text.h"

using namespace plat::ui;

namespace {
enum class Control { Version = 1063, Picture = 1064 };
}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : Dialog(parent) {}

FormDescription CAboutDlg::describe() {
  // The picture's place: the dialog paints the picture there.
  auto place = [](QWidget* parent) {
    auto* w = new QWidget(parent);
    w->setFixedHeight(200);
    return w;
  };
  return {.dialog = kDialogId,
          .caption = Text::own(),
          .rows = {ctl::widget(Control::Picture, place), ctl::label(Control::Version).wrap()},
          .buttons = {ctl::ok()},
          .size = QSize(420, 320)};
}

void CAboutDlg::buildDate(int& year, int& month, int& day) {
  static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const char* d = __DATE__;  // "Mmm dd yyyy"
  month = 1;
  for (int i = 0; i < 12; ++i)
    if (std::strncmp(d, months[i], 3) == 0) month = i + 1;
  // A one-digit day is padded with a space, which atoi skips: in "Jan  5 2026" offset 4 gives 5
  // and offset 7 gives 2026.
  day = std::atoi(d + 4);
  year = std::atoi(d + 7);
}

QString CAboutDlg::versionText(std::uint16_t checkCode, int year, int month, int day) {
  return dialogText(kDialogId, Control::Version) + QStringLiteral(", ") +
         fromUtf8(plat::strings().fmtId(62511, checkCode)) +
         fromUtf8(plat::fmt(" (%04d-%02d-%02d) ", year, month, day));
}

bool CAboutDlg::onInitDialog() {
  const std::string root = plat::joinPath(plat::dataRoot(), "kv7400.jpg");
  const std::string installed = plat::joinPath(plat::installShareFolder(), "kv7400.jpg");
  // A picture in the data folder wins over the installed one. If neither exists the installed path
  // is still tried, and paintEvent draws nothing while the picture is empty.
  picture_.LoadFromFile(this, QString::fromStdString(plat::fs::exists(root) ? root : installed));
  pictureRect_ = QRect(10, 10, width() - 20, 190);
  int y, m, d;
  buildDate(y, m, d);
  setText(Control::Version, versionText(plat::fileCrc16("/proc/self/exe"), y, m, d));
  return true;
}

void CAboutDlg::paintEvent(QPaintEvent* e) {
  Dialog::paintEvent(e);
  if (picture_.empty()) return;
  QPainter p(this);
  picture_.Render(p, pictureRect_);
}
