#pragma once
// A push button whose outline is any region (the tray positions are round ones): it is painted
// in the region only, with a face colour per state, its caption centred and a raised or sunken
// edge that follows the outline, and it reacts to the mouse only inside the region. In check
// mode a press toggles it; a Ctrl+press on a checked button locks it, and a locked button ignores
// plain presses. A new checked face given while the button is checked may wait (pending) until
// the button is unchecked and released.
#include <QAbstractButton>
#include <QColor>
#include <QRegion>

class CRgnButton : public QAbstractButton {
 public:
  struct Faces {
    QColor normal, checked, hover, disabled;
  };
  // The faces of a button that sets none: the system button face.
  static Faces systemFaces();

  // A button at `at` (its region's bounding box moved there) whose outline is a copy of
  // `region`; border width 1 or 2 (a double edge).
  CRgnButton(const QString& text, QPoint at, const QRegion& region, QWidget* parent,
             int borderWidth = 1, Faces faces = systemFaces());

  void SetCheckMode(bool on) { checkMode_ = on; }
  bool GetCheck() const { return checked_; }
  // Unchecking also clears the lock. No repaint.
  void SetCheck(bool on);
  void SetLocked(bool on) { locked_ = on; }
  bool locked() const { return locked_; }
  // Nothing when `c` is the checked face already. An unchecked button, or `force`, takes it at
  // once; a checked one keeps its face until it is unchecked and released. No repaint.
  void SetFaceColour(const QColor& c, bool force);
  QColor checkedFace() const { return checked_face_; }
  QColor pendingFace() const { return pending_; }
  bool hovering() const { return hover_; }
  // Ctrl was held at the last press.
  bool ctrlHeld() const { return ctrl_; }
  // The face the button shows in its present state.
  QColor shownFace() const;

  QSize sizeHint() const override { return region_.boundingRect().size(); }
  bool hitButton(const QPoint& pos) const override { return inside(pos); }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override { mousePressEvent(e); }
  void leaveEvent(QEvent*) override;

 private:
  bool inside(const QPoint& p) const;
  void hoverTest(const QPoint& p);

  QRegion region_;  // with its bounding box at the origin
  int border_;
  QColor normal_, checked_face_, hover_face_, disabled_, pending_;
  bool checkMode_ = false, checked_ = false, locked_ = false, ctrl_ = false;
  bool pressed_ = false, hover_ = false;
};
