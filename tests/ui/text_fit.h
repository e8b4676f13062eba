#pragma once
// Finds texts a window shows cut: labels, buttons, check boxes, group titles, tabs, combo boxes,
// edit boxes, list rows and grid cells whose text is wider than the room the control gives it.
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "plat/ui/grid.h"

namespace kvtest {

namespace detail {
// The text as drawn: a single '&' marks a shortcut and takes no room.
inline QString drawn(QString s) {
  s.replace(QLatin1String("&&"), QStringLiteral("\x01"));
  s.remove(QLatin1Char('&'));
  s.replace(QChar(1), QLatin1Char('&'));
  return s;
}
inline std::string describe(const QWidget* w, const QString& text, int need, int room) {
  return std::string(w->metaObject()->className()) + " \"" + text.toStdString() + "\" needs " +
         std::to_string(need) + " px, has " + std::to_string(room);
}
}  // namespace detail

// Every shown text of `root` (and its shown children) that does not fit its control.
inline std::vector<std::string> cutTexts(QWidget* root) {
  std::vector<std::string> cut;
  auto check = [&](const QWidget* w, const QString& text, int need, int room) {
    if (need > room) cut.push_back(detail::describe(w, text, need, room));
  };
  QList<QWidget*> widgets = root->findChildren<QWidget*>();
  widgets.prepend(root);
  for (QWidget* w : widgets) {
    if (!w->isVisible()) continue;
    const QFontMetrics fm(w->font());
    const QStyle* style = w->style();
    if (auto* l = qobject_cast<QLabel*>(w)) {
      if (l->wordWrap() || l->text().isEmpty() || l->textFormat() == Qt::RichText) continue;
      const QString t = l->buddy() ? detail::drawn(l->text()) : l->text();
      for (const QString& line : t.split(QLatin1Char('\n')))
        check(l, line, fm.horizontalAdvance(line), l->contentsRect().width() - 2 * l->margin());
    } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
      // Their size hint is the indicator, its spacing and the text.
      check(w, static_cast<QAbstractButton*>(w)->text(), w->sizeHint().width(), w->width());
    } else if (auto* b = qobject_cast<QPushButton*>(w)) {
      if (b->text().isEmpty()) continue;
      const int frame = 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
      const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b);
      check(b, b->text(), fm.horizontalAdvance(detail::drawn(b->text())) + frame + margin,
            b->width());
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
      if (g->title().isEmpty()) continue;
      check(g, g->title(), fm.horizontalAdvance(detail::drawn(g->title())) + 16, g->width());
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
      // Room for the longest entry beside the arrow, as the box asks for.
      check(c, c->currentText(), c->sizeHint().width(), c->width());
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
      // A value wider than its box shows only part of itself (spin and combo boxes keep
      // their own rules).
      if (e->text().isEmpty() || e->echoMode() != QLineEdit::Normal ||
          qobject_cast<QAbstractSpinBox*>(e->parentWidget()) ||
          qobject_cast<QComboBox*>(e->parentWidget()))
        continue;
      const QMargins m = e->textMargins();
      const int frame =
          e->hasFrame() ? style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e) : 0;
      // QLineEdit keeps 2 px beside its text on each side.
      check(e, e->text(), fm.horizontalAdvance(e->text()),
            e->width() - 2 * frame - 4 - m.left() - m.right());
    } else if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
      // Each shown cell of the list's rows in its column.
      const QFontMetrics tm(tree->font());
      const int margin = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1);
      for (int col = 0; col < tree->columnCount(); ++col) {
        if (tree->isColumnHidden(col)) continue;
        for (int r = 0; r < tree->topLevelItemCount(); ++r) {
          const QString t = tree->topLevelItem(r)->text(col);
          if (!t.isEmpty())
            check(tree, t, tm.horizontalAdvance(t) + margin, tree->columnWidth(col));
        }
      }
    } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
      for (int i = 0; i < tabs->count(); ++i)
        check(tabs, tabs->tabText(i), fm.horizontalAdvance(detail::drawn(tabs->tabText(i))),
              tabs->tabRect(i).width());
    } else if (auto* grid = dynamic_cast<plat::ui::Grid*>(w)) {
      const QFontMetrics gm(grid->font());
      // The item view's text margin on each side, and the grid line the cell gives up.
      const int margin =
          2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + 1;
      for (int col = 0; col < grid->cols(); ++col) {
        if (grid->isColumnHidden(col) || grid->columnWidth(col) == 0) continue;
        for (int r = 0; r < grid->rows(); ++r)
          for (const QString& t : grid->displayText(r, col).split(QLatin1Char('\n')))
            if (!t.isEmpty())
              check(grid, t, gm.horizontalAdvance(t) + margin, grid->columnWidth(col));
      }
    }
  }
  return cut;
}

}  // namespace kvtest
