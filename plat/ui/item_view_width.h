#pragma once
// An item view of a form as wide as its columns, so that only its rows scroll: the width follows
// every later change of a column (a header or list text of another language widening it).
class QAbstractItemView;

namespace plat::ui {

// Gives the view (a table or tree view) the minimum width of its frame, its columns and a
// vertical scroll bar (at most what the screen leaves room for), now and whenever a column is
// resized. Its last column stops stretching:
// a stretched column would widen the view it widens.
void keepColumnsInSight(QAbstractItemView& view);

}  // namespace plat::ui
