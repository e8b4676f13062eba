#pragma once
// Finds what a window puts out of a person's reach on its screen: the window beyond the screen,
// a control cut off by the edge of what holds it, a part that scrolls sideways though the
// screen is wide enough for it, a dialog whose controls scroll though the screen is tall enough
// for them, and push buttons that scroll out of view with the controls.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTextEdit>
#include <string>
#include <vector>

namespace kvtest {

namespace detail {

inline std::string nameOf(const QWidget* w) {
  std::string s = w->metaObject()->className();
  if (const auto* b = qobject_cast<const QAbstractButton*>(w); b && !b->text().isEmpty())
    s += " \"" + b->text().toStdString() + "\"";
  else if (const auto* l = qobject_cast<const QLabel*>(w); l && !l->text().isEmpty())
    s += " \"" + l->text().left(30).toStdString() + "\"";
  else if (const auto* g = qobject_cast<const QGroupBox*>(w); g && !g->title().isEmpty())
    s += " \"" + g->title().toStdString() + "\"";
  return s;
}

inline std::string rectText(const QRect& r) {
  return std::to_string(r.width()) + "x" + std::to_string(r.height()) + " at " +
         std::to_string(r.x()) + "," + std::to_string(r.y());
}

// The controls a person reads or uses (not the inner parts of scroll areas and item views).
inline bool isControl(const QWidget* w) {
  if (qobject_cast<const QAbstractSlider*>(w)) return false;  // scroll bars come with their area
  if (qobject_cast<const QHeaderView*>(w)) return false;
  if (const auto* l = qobject_cast<const QLabel*>(w))
    return !l->text().isEmpty() || !l->pixmap().isNull();
  return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
         qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
         qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QTabBar*>(w) ||
         qobject_cast<const QTextEdit*>(w) || qobject_cast<const QGroupBox*>(w);
}

// The width a scroll area's content asks for, and its height.
inline QSize contentSize(const QAbstractScrollArea* area) {
  if (const auto* s = qobject_cast<const QScrollArea*>(area); s && s->widget())
    return s->widgetResizable()
               ? s->widget()->minimumSizeHint().expandedTo(s->widget()->minimumSize())
               : s->widget()->size();  // a page drawn at its own size
  if (const auto* v = qobject_cast<const QAbstractItemView*>(area)) {
    const int w = v->horizontalScrollBar()->maximum() + v->viewport()->width();
    const int h = v->verticalScrollBar()->maximum() + v->viewport()->height();
    return {w, h};
  }
  return area->viewport()->size();
}

}  // namespace detail

// Everything of `window` that a person cannot reach on its screen, described.
inline std::vector<std::string> unreachable(QWidget* window) {
  std::vector<std::string> found;
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  const QRect usable = screen->availableGeometry();
  if (!usable.contains(window->frameGeometry()))
    found.push_back("the window, " + detail::rectText(window->frameGeometry()) +
                    ", lies beyond the screen's " + detail::rectText(usable));

  QList<QWidget*> widgets = window->findChildren<QWidget*>();
  for (QWidget* w : widgets) {
    if (!w->isVisible() || w->isWindow()) continue;

    // A part that scrolls: sideways only for what is wider than the screen; a dialog's
    // controls downwards only when they are taller than the screen; never its buttons, nor the
    // push buttons of a form out of view.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
      const QSize need = detail::contentSize(area);
      if (area->horizontalScrollBar()->maximum() > 0 && need.width() <= usable.width())
        found.push_back(detail::nameOf(area) + " scrolls sideways; its " +
                        std::to_string(need.width()) + " px fit the screen");
      auto* form = qobject_cast<QScrollArea*>(area);
      if (form && form->widget() && area->verticalScrollBar()->maximum() > 0) {
        // What the dialog shows around the part (its buttons, the other controls).
        const int around = window->height() - area->viewport()->height();
        if (qobject_cast<QDialog*>(window) && need.height() + around <= usable.height())
          found.push_back(detail::nameOf(area) + " scrolls down; its " +
                          std::to_string(need.height()) + " px and the dialog's " +
                          std::to_string(around) + " around them fit the screen");
        for (const QDialogButtonBox* box : form->widget()->findChildren<QDialogButtonBox*>())
          if (box->isVisible())
            found.push_back("the buttons of " + detail::nameOf(window) +
                            " scroll with its controls");
        // A window's pane shares it with a chart: a form up to half the screen's height fits it
        // whole, a taller one (a page of a dialog's size) scrolls there.
        const bool mayScroll =
            !qobject_cast<QDialog*>(window) && need.height() > usable.height() / 2;
        const QRect seen = area->viewport()->rect();
        if (!mayScroll)
          for (const QPushButton* b : form->widget()->findChildren<QPushButton*>()) {
            const QRect at(b->mapTo(area->viewport(), QPoint(0, 0)), b->size());
            if (b->isVisible() && !seen.contains(at))
              found.push_back(detail::nameOf(b) + " is out of view in " + detail::nameOf(area));
          }
      }
    }

    if (!detail::isControl(w)) continue;
    // Cut off by what holds it: the first holder whose rectangle does not hold it whole, up to
    // the window or up to a scroll area's viewport (what scrolls is reached by scrolling).
    QRect r(QPoint(0, 0), w->size());
    const QWidget* child = w;
    for (const QWidget* p = w->parentWidget(); p; child = p, p = p->parentWidget()) {
      r.translate(child->pos());
      if (auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget());
          area && area->viewport() == p)
        break;
      const QRect holder(QPoint(0, 0), p->size());
      if (!holder.contains(r)) {
        found.push_back(detail::nameOf(w) + " runs off " + detail::nameOf(p) + ": needs " +
                        detail::rectText(r) + ", has " + detail::rectText(holder));
        break;
      }
      if (p == window) break;
    }
  }
  return found;
}

}  // namespace kvtest
