#pragma once
// Controls registered by their dialog ids and data exchange between them and members.
// Dialogs and property pages are forms.
#include <QString>
#include <compare>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "plat/core/clock.h"
#include "plat/core/gbk.h"

class QLabel;
class QWidget;

namespace plat::ui {

// A control's number in its dialog template. Made from the form's own enum of controls, so
// each number is written once, where the enum names it.
class ControlId {
 public:
  template <typename E>
  requires std::is_enum_v<E>
  constexpr ControlId(E e) : value_(static_cast<int>(e)) {}
  constexpr int value() const { return value_; }
  friend constexpr auto operator<=>(ControlId, ControlId) = default;

 private:
  int value_;
};

// The OK and Cancel buttons of a dialog template, and the number of a static text the form never
// names (never registered).
enum class StandardControl { Static = -1, Ok = 1, Cancel = 2 };

class Form;

// One row of a form's data exchange: a control, the member it shows and how the member is
// checked. Numbers take optional inclusive ranges; texts an optional GBK byte limit (0 = none).
class Field {
 public:
  Field(ControlId id, int& v, std::optional<int> min = {}, std::optional<int> max = {});
  Field(ControlId id, unsigned& v, std::optional<unsigned> min = {},
        std::optional<unsigned> max = {});
  Field(ControlId id, float& v, std::optional<double> min = {}, std::optional<double> max = {});
  Field(ControlId id, double& v, std::optional<double> min = {}, std::optional<double> max = {});
  // A text member; the control may be an edit, a combo (its text) or a label.
  Field(ControlId id, gbk& v, std::size_t maxBytes = 0);
  Field(ControlId id, QString& v, std::size_t maxBytes = 0);
  // A check box: 0 off, 1 on, 2 indeterminate.
  static Field check(ControlId id, int& v);
  // A radio group: the index of the checked button in `ids`, -1 when none.
  static Field radio(std::vector<ControlId> ids, int& v);
  static Field comboIndex(ControlId id, int& v);
  // A check box that stands for one bit of a mask (the other bits stay).
  static Field bit(ControlId id, std::uint32_t& mask, std::uint32_t bit);
  // A record's fixed text field of `width` bytes: the text is cut to the field less its
  // terminator, at a character boundary.
  static Field recordText(ControlId id, char* field, std::size_t width);
  // A date-time edit (to the second).
  static Field dateTime(ControlId id, plat::SysTime& v);

 private:
  friend class Form;
  // Returns the message to show on failure (empty = fine).
  using Exchange = std::function<QString(Form& form, bool save)>;
  Field(ControlId id, Exchange exchange) : id_(id), exchange_(std::move(exchange)) {}
  ControlId id_;
  Exchange exchange_;
};

class Form {
 public:
  explicit Form(QWidget* owner) : owner_(owner) {}
  virtual ~Form() = default;

  // Controls by id (the form's children; not owned here).
  void addControl(ControlId id, QWidget* w);
  QWidget* control(ControlId id) const;
  template <typename T>
  T* controlAs(ControlId id) const {
    return dynamic_cast<T*>(control(id));
  }
  bool hasControl(ControlId id) const { return control(id) != nullptr; }
  // The labels a description put before and after a control (none when it has none).
  void addLabels(ControlId id, QLabel* label, QLabel* unit);
  QLabel* labelOf(ControlId id) const;
  QLabel* unitOf(ControlId id) const;

  QString text(ControlId id) const;
  void setText(ControlId id, const QString& s);  // edits notify as if typed
  int check(ControlId id) const;                 // 0 off, 1 on, 2 indeterminate
  void setCheck(ControlId id, int state);
  void enable(ControlId id, bool on = true);
  void showControl(ControlId id, bool on = true);
  void moveBy(ControlId id, int dx, int dy);

  // The form's data exchange, one row per control; rows run in the order given, after those
  // of earlier calls (a derived form adds its rows after its base's).
  void exchange(std::initializer_list<Field> fields);
  void addField(Field field) { fields_.push_back(std::move(field)); }

  // save = controls -> members. A failure shows its message, focuses the control, selects
  // its text and returns false.
  bool updateData(bool save = true);

  QWidget* owner() const { return owner_; }
  // The widget that holds a dialog's described controls (not its buttons); none otherwise.
  QWidget* content() const { return content_; }
  void setContent(QWidget* w) { content_ = w; }

 private:
  QWidget* owner_;
  QWidget* content_ = nullptr;
  std::map<ControlId, QWidget*> controls_;
  std::map<ControlId, std::pair<QLabel*, QLabel*>> labels_;
  std::vector<Field> fields_;
};

// Number parsing as the data exchange does it: the whole text (blanks around allowed).
std::optional<long long> parseWholeInt(const QString& s);
std::optional<double> parseWholeDouble(const QString& s);

}  // namespace plat::ui
