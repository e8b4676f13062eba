#pragma once
// Controls registered by numeric id and data exchange between them and members.
// Dialogs and property pages are forms.
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "plat/core/gbk.h"

class QWidget;

namespace plat::ui {

class Form {
 public:
  explicit Form(QWidget* owner) : owner_(owner) {}
  virtual ~Form() = default;

  // Controls by id (the form's children; not owned here).
  void addControl(int id, QWidget* w);
  QWidget* control(int id) const;
  template <typename T>
  T* controlAs(int id) const {
    return dynamic_cast<T*>(control(id));
  }
  bool hasControl(int id) const { return control(id) != nullptr; }

  QString text(int id) const;
  void setText(int id, const QString& s);  // edits notify as if typed
  int check(int id) const;                 // 0 off, 1 on, 2 indeterminate
  void setCheck(int id, int state);
  void enable(int id, bool on = true);
  void showControl(int id, bool on = true);
  void moveBy(int id, int dx, int dy);

  // Bindings, run in the order added. Numbers: optional inclusive ranges.
  void bindInt(int id, int& v, std::optional<int> min = {}, std::optional<int> max = {});
  void bindUInt(int id, unsigned& v, std::optional<unsigned> min = {},
                std::optional<unsigned> max = {});
  void bindFloat(int id, float& v, std::optional<double> min = {}, std::optional<double> max = {});
  void bindDouble(int id, double& v, std::optional<double> min = {},
                  std::optional<double> max = {});
  // GBK member with a byte limit (0 = none).
  void bindText(int id, gbk& v, std::size_t maxBytes = 0);
  void bindText(int id, QString& v, std::size_t maxBytes = 0);
  void bindCheck(int id, int& v);
  // Radio group: the index of the checked button in `ids`, -1 when none.
  void bindRadio(std::vector<int> ids, int& v);
  void bindComboIndex(int id, int& v);
  void bindComboText(int id, QString& v);

  // save = controls -> members. A failure shows its message, focuses the control, selects
  // its text and returns false.
  bool updateData(bool save = true);

  QWidget* owner() const { return owner_; }

 private:
  struct Binding {
    int id;
    // Returns the message to show on failure (empty = fine).
    std::function<QString(bool save)> exchange;
  };
  QWidget* owner_;
  std::map<int, QWidget*> controls_;
  std::vector<Binding> bindings_;
};

// Number parsing as the data exchange does it: the whole text (blanks around allowed).
std::optional<long long> parseWholeInt(const QString& s);
std::optional<double> parseWholeDouble(const QString& s);

}  // namespace plat::ui
