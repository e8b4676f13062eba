#pragma once
// Views larger than their window: a scroll view drawn in its own coordinates, and a form view
// (a form of controls in dialog units).
#include <QPoint>
#include <QSize>

#include "plat/ui/form.h"
#include "plat/ui/view.h"

class QScrollArea;

namespace plat::ui {

class ScrollView : public View {
 public:
  explicit ScrollView(QWidget* parent = nullptr);
  // The total size in device pixels.
  void setScrollSizes(QSize total);
  QSize scrollSizes() const;
  QPoint scrollPosition() const;
  void scrollToPosition(QPoint p);
  // The drawing surface (onDraw paints on it in its own coordinates).
  QWidget* canvas() const { return canvas_; }

 private:
  QScrollArea* area_;
  QWidget* canvas_;
};

class FormView : public View, public Form {
 public:
  explicit FormView(QWidget* parent = nullptr) : View(parent), Form(this) {}
  void onInitialUpdate() override {
    updateData(false);
    View::onInitialUpdate();
  }
};

}  // namespace plat::ui
