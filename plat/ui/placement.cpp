#include "plat/ui/placement.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLayout>
#include <QMargins>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "plat/ui/app.h"
#include "plat/ui/main_frame.h"

namespace plat::ui {

namespace {

// The frame a window manager puts around a window, as the anchor shows it; none before any
// window was framed.
QMargins frameOf(const QWidget* anchor) {
  if (!anchor || !anchor->isVisible()) return {};
  const QRect outer = anchor->frameGeometry();
  const QRect inner = anchor->geometry();
  return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
          outer.bottom() - inner.bottom()};
}

// A rectangle moved inside `area` as far as it fits (the top-left corner wins).
QRect inside(QRect r, const QRect& area) {
  r.moveLeft(std::max(area.left(), std::min(r.left(), area.right() - r.width() + 1)));
  r.moveTop(std::max(area.top(), std::min(r.top(), area.bottom() - r.height() + 1)));
  return r;
}

// Puts the dialog's client area at `client` (inside the usable area); a window is moved by its
// frame's corner.
void moveClient(QWidget* dialog, const QRect& client) {
  const QMargins m = frameOf(anchorWindow(dialog));
  dialog->move(client.topLeft() - QPoint(m.left(), m.top()));
}

}  // namespace

void showNewControls(QWidget* window) {
  if (!window) return;
  for (QWidget* w : window->findChildren<QWidget*>())
    if (!w->isWindow() && !(w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide)))
      w->setVisible(true);
  if (window->layout()) window->layout()->activate();
}

QWidget* anchorWindow(const QWidget* dialog) {
  if (dialog && dialog->parentWidget())
    if (QWidget* w = dialog->parentWidget()->window(); w && w != dialog && w->isVisible()) return w;
  if (App* app = App::instance())
    if (MainFrame* main = app->mainFrame(); main && main->isVisible() && main != dialog)
      return main;
  return nullptr;
}

QRect usableArea(const QWidget* dialog) {
  const QWidget* anchor = anchorWindow(dialog);
  QScreen* screen = anchor ? anchor->screen() : nullptr;
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return {};
  return screen->availableGeometry() - frameOf(anchor);
}

void placeDialog(QWidget* dialog) {
  if (!dialog) return;
  const QRect area = usableArea(dialog);
  if (area.isEmpty()) return;
  const QSize size = dialog->size().boundedTo(area.size());
  if (size != dialog->size()) dialog->resize(size);
  const QWidget* anchor = anchorWindow(dialog);
  const QPoint centre = anchor ? anchor->geometry().center() : area.center();
  QRect r(QPoint(0, 0), dialog->size());
  r.moveCenter(centre);
  moveClient(dialog, inside(r, area));
}

ContentArea::ContentArea(QWidget* content, QWidget* parent) : QScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setWidget(content);
}

QSize ContentArea::sizeHint() const {
  const QSize content =
      widget() ? widget()->sizeHint().expandedTo(widget()->minimumSizeHint()) : QSize(0, 0);
  return content.grownBy(contentsMargins());
}

void scrollIfTooLarge(QWidget* dialog, QWidget* content) {
  // Once only: the content is then the area's.
  if (!dialog || !content || !dialog->layout() || content->parentWidget() != dialog) return;
  const QRect area = usableArea(dialog);
  const QSize need = dialog->sizeHint().expandedTo(dialog->minimumSizeHint());
  if (area.isEmpty() || (need.width() <= area.width() && need.height() <= area.height())) return;
  auto* scroll = new ContentArea(nullptr, dialog);
  delete dialog->layout()->replaceWidget(content, scroll);
  // Its buttons stay below, on the screen.
  if (auto* buttons = content->findChild<QDialogButtonBox*>({}, Qt::FindDirectChildrenOnly);
      buttons && content->layout()) {
    content->layout()->removeWidget(buttons);
    if (auto* box = qobject_cast<QBoxLayout*>(dialog->layout())) box->addWidget(buttons);
  }
  scroll->setWidget(content);
  scroll->show();
  dialog->layout()->activate();
  dialog->resize(dialog->sizeHint());
}

void growDialog(QWidget* dialog, QSize wanted) {
  if (!dialog) return;
  const QRect area = usableArea(dialog);
  if (area.isEmpty()) return;
  const QSize size = dialog->size().expandedTo(wanted.boundedTo(area.size()));
  if (size == dialog->size()) return;
  // It grows around its centre, so a centred dialog stays centred.
  QRect r(QPoint(0, 0), size);
  r.moveCenter(dialog->geometry().center());
  dialog->resize(size);
  moveClient(dialog, inside(r, area));
}

}  // namespace plat::ui
